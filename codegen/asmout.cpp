// The assembly output writer: lines built through asm_putc and asm_printf
// are kept until their newline arrives and then written at once, so that
// a whole line that is written directly (asm_puts: bank selections, psect
// directives) lands before a line still being built.  Nothing is written
// or kept while output is suppressed (the dry runs of per-function
// generation measure functions without writing them).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "codegen/core.h"

void asm_putc(CodeGen &cg, char c) {
  if (cg.suppressOutput) return;
  // A carriage return is kept as a newline but ends no line.
  cg.asmLine.push_back(c == '\r' ? '\n' : c);
  if (c != '\n') return;
  if (cg.asmOut) std::fwrite(cg.asmLine.data(), 1, cg.asmLine.size(), cg.asmOut);
  cg.asmLine.clear();
}

namespace {

// n characters as asm_putc would take them one by one: each newline ends
// (and writes) the line, a carriage return is kept as a newline.
void putText(CodeGen &cg, const char *p, size_t n) {
  while (n > 0) {
    const char *nl = static_cast<const char *>(std::memchr(p, '\n', n));
    const size_t k = nl ? static_cast<size_t>(nl - p) + 1 : n;
    const size_t from = cg.asmLine.size();
    cg.asmLine.append(p, k);
    std::replace(cg.asmLine.begin() + static_cast<std::ptrdiff_t>(from), cg.asmLine.end(), '\r', '\n');
    if (nl) {
      if (cg.asmOut) std::fwrite(cg.asmLine.data(), 1, cg.asmLine.size(), cg.asmOut);
      cg.asmLine.clear();
    }
    p += k;
    n -= k;
  }
}

// The formatted text, whatever its length (a fixed buffer would cut long
// lines short), up to its first NUL.  A format without conversions is its
// own text and is not run through the formatter.
class Formatted {
 public:
  Formatted(const char *format, va_list ap) {
    if (std::strchr(format, '%') == nullptr) {
      text_ = format;
      size_ = std::strlen(format);
      return;
    }
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(small_, sizeof small_, format, ap);
    if (n > 0 && static_cast<size_t>(n) < sizeof small_) {
      text_ = small_;
      size_ = static_cast<size_t>(n);
    } else if (n > 0) {
      large_.resize(static_cast<size_t>(n) + 1);
      std::vsnprintf(large_.data(), large_.size(), format, again);
      large_.resize(static_cast<size_t>(n));
      text_ = large_.data();
      size_ = large_.size();
    }
    va_end(again);
    if (const void *z = std::memchr(text_, 0, size_)) size_ = static_cast<size_t>(static_cast<const char *>(z) - text_);
  }
  Formatted(const Formatted &) = delete;
  Formatted &operator=(const Formatted &) = delete;
  const char *data() const { return text_; }
  size_t size() const { return size_; }

 private:
  const char *text_ = "";
  size_t size_ = 0;
  char small_[512];
  std::string large_;
};

}  // namespace

void asm_printf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const Formatted text(format, ap);
  va_end(ap);
  putText(cg, text.data(), text.size());
}

void asm_puts(CodeGen &cg, const char *text) {
  if (cg.suppressOutput || !cg.asmOut) return;
  std::fputs(text, cg.asmOut);
}

void asm_putsf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const Formatted text(format, ap);
  va_end(ap);
  if (cg.asmOut) std::fwrite(text.data(), 1, text.size(), cg.asmOut);
}
