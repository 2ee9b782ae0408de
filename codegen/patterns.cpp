// Lookup in the pattern automaton: an open hash table of (goal, operator)
// keys with linear probing from the home slot (input x state) mod slots.
#include "codegen/patterns.h"

int pattern_lookup(const PatternTable &table, uint32_t state, uint32_t input) {
  if (state >= table.exactBase) {
    uint32_t k = state - table.exactBase;
    if (k == 0 || k >= table.recordCount) return 0;
    uint32_t op = table.records[k].p_op;
    return op == input || op >= table.firstGoal ? -static_cast<int>(k) : 0;
  }
  if (table.slotCount == 0) return 0;
  uint32_t h = static_cast<uint32_t>(input * state) % table.slotCount;
  // Bounded by the slot count: a full table without the key ends the probe.
  for (uint32_t n = 0; n < table.slotCount; n++) {
    const PatternSlot &s = table.slots[h];
    if (s.next == 0) return 0;
    if (static_cast<uint32_t>(s.state) == state && static_cast<uint32_t>(s.input) == input) return s.next;
    if (++h == table.slotCount) h = 0;
  }
  return 0;
}
