// The assembly output writer: lines built through asm_putc and asm_printf
// are kept until their newline arrives and then written at once, so that
// a whole line that is written directly (asm_puts: bank selections, psect
// directives) lands before a line still being built.  Nothing is written
// or kept while output is suppressed (the dry runs of per-function
// generation measure functions without writing them).
#include <cstdarg>
#include <cstdio>

#include "codegen/core.h"

void asm_putc(CodeGen &cg, char c) {
  if (cg.suppressOutput) return;
  // A carriage return is kept as a newline but ends no line.
  cg.asmLine.push_back(c == '\r' ? '\n' : c);
  if (c != '\n') return;
  if (cg.asmOut) std::fwrite(cg.asmLine.data(), 1, cg.asmLine.size(), cg.asmOut);
  cg.asmLine.clear();
}

void asm_printf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  for (const char *p = buf; *p; ++p) asm_putc(cg, *p);
}

void asm_puts(CodeGen &cg, const char *text) {
  if (cg.suppressOutput || !cg.asmOut) return;
  std::fputs(text, cg.asmOut);
}
