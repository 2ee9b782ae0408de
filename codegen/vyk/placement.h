// The 12/14-bit target's object placement state: the byte-temporary
// register records, the linear objects and the placement flags.
#pragma once

#include <cstdint>
#include <vector>

struct CodeGen;
struct SymbolRecord;

struct PlacementState {
  SymbolRecord *btemp[44] = {};
  std::vector<SymbolRecord *> linear;
  bool anyLinear = false, placed = false, absConst = false, sectionConst = false;
};

// The bank of the current function's temporaries (BANK_NONE in common
// memory, BANK_UNKNOWN before its frame is placed).
int32_t temp_bank(CodeGen &cg);
// Selects the bank of the current function's temporaries ahead of an
// operand that names one.
void temp_selectBank(CodeGen &cg);
