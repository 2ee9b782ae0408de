// Placeholder tables of the 12/14-bit line until its generated tables are
// linked in: no patterns, every lookup finds nothing.
#include "codegen/patterns.h"

namespace {
const PatternRecord kRecords[1] = {};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
}  // namespace

const PatternTable &pattern_table() {
  static const PatternTable table = {"vyk14", kRecords, 1, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 4,
                                     nullptr, nullptr};
  return table;
}
