// The assembly output writer: every line of the assembly file goes through
// asm_printf, which writes nothing while output is suppressed (the dry runs
// of per-function generation measure functions without writing them).
#include <cstdarg>
#include <cstdio>

#include "codegen/core.h"

void asm_printf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput || !cg.asmOut) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(cg.asmOut, format, ap);
  va_end(ap);
}

void asm_puts(CodeGen &cg, const char *text) {
  if (cg.suppressOutput || !cg.asmOut) return;
  std::fputs(text, cg.asmOut);
}
