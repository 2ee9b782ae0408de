// Text put into the assembly output as asm_printf puts its formatted text:
// each newline ends (and writes) the line being built, a carriage return is
// kept as a newline; nothing while output is suppressed.
#pragma once

#include <cstddef>

struct CodeGen;

void asm_write(CodeGen &cg, const char *text, size_t n);
