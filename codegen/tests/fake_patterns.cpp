// The fake target's code-selection tables: no patterns.  Tests of the
// selector point CodeGen::patterns at fixtures of their own.
#include "codegen/patterns.h"

namespace {
const PatternRecord kRecords[1] = {};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
const char kText[1] = "";
const uint32_t kOperandTexts[1] = {0};
}  // namespace

const PatternTable &pattern_table() {
  static const PatternTable table = {"fake", kRecords, 1, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 4,
                                     nullptr, nullptr, kText, 1, kOperandTexts, 1};
  return table;
}
