// Variable arguments of compiled-stack functions: where the first variable
// argument lies in a function's parameter area, and the one size at which
// a pointer travels among them.
#pragma once

#include <cstdint>

struct CodeGen;
struct SymbolRecord;

// Bytes of the fixed parameters at the start of f's parameter area: the
// offset of its first variable argument.
uint32_t vararg_base(CodeGen &cg, const SymbolRecord *f);
// The size of a pointer passed as a variable argument (to f or any other
// variadic function), which the callers store and va_arg reads: one size
// for the whole program, wide enough for any address (a data pointer of
// every bank, program memory), whatever the placement decides later.
uint32_t vararg_ptrSize(CodeGen &cg, SymbolRecord *f);
// The size of a pointer to f's parameter area (va_start's value).
uint32_t vararg_addrSize(CodeGen &cg, SymbolRecord *f);
// Raises the parameter-area size of every variadic function to the bytes
// its largest call passes (pointers counted at the widest pointer size).
void vararg_sizeAreas(CodeGen &cg);
