// The 12/14-bit target's object placement state: the byte-temporary
// register records, the linear objects and the placement flags.
#pragma once

#include <cstdint>
#include <vector>

struct SymbolRecord;

struct PlacementState {
  SymbolRecord *btemp[44] = {};
  std::vector<SymbolRecord *> linear;
  bool anyLinear = false, placed = false, absConst = false, sectionConst = false;
};
