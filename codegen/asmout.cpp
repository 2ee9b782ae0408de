// The assembly output writer: lines built through asm_putc and asm_printf
// are kept until their newline arrives and then written at once, so that
// a whole line that is written directly (asm_puts: bank selections, psect
// directives) lands before a line still being built.  Nothing is written
// or kept while output is suppressed (the dry runs of per-function
// generation measure functions without writing them).
#include <cstdarg>
#include <cstdio>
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

// The formatted text, whatever its length (a fixed buffer would cut long
// lines short).
std::string formatted(const char *format, va_list ap) {
  va_list again;
  va_copy(again, ap);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, format, ap);
  std::string text;
  if (n < 0) {
    va_end(again);
    return text;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return text;
}

}  // namespace

void asm_printf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const std::string text = formatted(format, ap);
  va_end(ap);
  for (char c : text) {
    if (!c) break;
    asm_putc(cg, c);
  }
}

void asm_puts(CodeGen &cg, const char *text) {
  if (cg.suppressOutput || !cg.asmOut) return;
  std::fputs(text, cg.asmOut);
}

void asm_putsf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const std::string text = formatted(format, ap);
  va_end(ap);
  asm_puts(cg, text.c_str());
}
