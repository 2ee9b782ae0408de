// The first byte parameter travelling in W on the 12/14-bit devices.
#pragma once

#include <unordered_set>

struct CodeGen;
struct SymbolRecord;

// The functions some pointer of the program may reach (their callers
// through the pointer store every argument in memory), gathered once the
// pointer graph is complete.
struct WregState {
  bool gathered = false;
  std::unordered_set<const SymbolRecord *> pointed;
};

// Whether calls of the function pass its first parameter in W (the caller
// loads it last, just before the call; the function stores it into its
// own frame on entry).  The answer depends only on what is settled before
// the allocation loop, so callers and callee always agree.
bool wreg_takesFirstInW(CodeGen &cg, const SymbolRecord *func);
