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

#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/textfmt.h"

void asm_putc(CodeGen &cg, char c) {
  if (cg.suppressOutput) return;
  // A carriage return is kept as a newline but ends no line.
  cg.asmLine.push_back(c == '\r' ? '\n' : c);
  if (c != '\n') return;
  if (cg.asmOut) std::fwrite(cg.asmLine.data(), 1, cg.asmLine.size(), cg.asmOut);
  cg.asmLine.clear();
}

// n characters as asm_putc would take them one by one: each newline ends
// (and writes) the line, a carriage return is kept as a newline.
void asm_write(CodeGen &cg, const char *p, size_t n) {
  if (cg.suppressOutput) return;
  while (n > 0) {
    if (cg.asmLine.empty()) {
      // Whole lines without a carriage return go out as they are.  Most
      // texts end with their newline, which needs no search; of the others,
      // the forward search tells those that hold none, so the search from
      // the end (a C-library function of its own, bound at its first call)
      // runs only for a text with a newline before its end.
      const char *last = p + n - 1;
      if (*last != '\n')
        last = std::memchr(p, '\n', n - 1) ? static_cast<const char *>(memrchr(p, '\n', n - 1)) : nullptr;
      const size_t k = last ? static_cast<size_t>(last - p) + 1 : 0;
      if (k && !std::memchr(p, '\r', k)) {
        if (cg.asmOut) std::fwrite(p, 1, k, cg.asmOut);
        p += k;
        n -= k;
        continue;
      }
    }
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

void asm_text(CodeGen &cg, const LineText &text) { asm_write(cg, text.data(), text.size()); }

void asm_printf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const FormattedText text(format, ap);
  va_end(ap);
  asm_write(cg, text.data(), text.size());
}

void asm_puts(CodeGen &cg, const char *text) {
  if (cg.suppressOutput || !cg.asmOut) return;
  std::fwrite(text, 1, std::strlen(text), cg.asmOut);
}

void asm_putsf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const FormattedText text(format, ap);
  va_end(ap);
  if (cg.asmOut) std::fwrite(text.data(), 1, text.size(), cg.asmOut);
}
