// The first byte parameter travelling in W on the 12/14-bit devices.
#pragma once

struct CodeGen;
struct SymbolRecord;

// Whether calls of the function pass its first parameter in W (the caller
// loads it last, just before the call; the function stores it into its
// own frame on entry).  The answer depends only on what is settled before
// the allocation loop, so callers and callee always agree.
bool wreg_takesFirstInW(const CodeGen &cg, const SymbolRecord *func);
