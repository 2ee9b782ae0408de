// Text put into the assembly output as asm_printf puts its formatted text:
// each newline ends (and writes) the line being built, a carriage return is
// kept as a newline; nothing while output is suppressed.
#pragma once

#include <cstddef>

struct CodeGen;
class LineText;

void asm_write(CodeGen &cg, const char *text, size_t n);
// The text put together (textfmt.h), as asm_write puts it.
void asm_text(CodeGen &cg, const LineText &text);
