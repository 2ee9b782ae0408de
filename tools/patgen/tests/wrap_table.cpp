// Lookups in tables that patgen generated from tests/fixtures/wrap.pat
// into an 11-slot table: every key finds exactly its list, keys stored
// past the last slot are found after wrapping to slot 0, and pairs that no
// pattern covers find nothing, also when their probe wraps.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "vyk14_patterns.h"

namespace {

std::vector<int> listAt(const PatternTable &t, int next) {
  if (next < 0) return {-next};
  std::vector<int> out;
  for (int i = next;; ++i) {
    const int v = t.candidates[i];
    out.push_back(v < 0 ? -v : v);
    if (v < 0) break;
  }
  return out;
}

uint32_t home(const PatternTable &t, uint32_t state, uint32_t input) { return (input * state) % t.slotCount; }

}  // namespace

TEST(PatgenWrap, EveryDeclaredKeyFindsItsList) {
  const PatternTable &t = pattern_table();
  ASSERT_EQ(11u, t.slotCount);
  for (uint32_t i = 0; i < vyk14::kDeclaredKeyCount; ++i) {
    const vyk14::DeclaredKey &k = vyk14::kDeclaredKeys[i];
    SCOPED_TRACE(testing::Message() << "key " << k.state << "," << k.input);
    const int next = pattern_lookup(t, k.state, k.input);
    ASSERT_NE(0, next);
    std::vector<int> want(vyk14::kDeclaredLists + k.first, vyk14::kDeclaredLists + k.first + k.count);
    EXPECT_EQ(want, listAt(t, next));
    // Within the probe bound of its home slot.
    bool found = false;
    for (uint32_t d = 0; d <= vyk14::kMaxProbe; ++d) {
      const PatternSlot &s = t.slots[(home(t, k.state, k.input) + d) % t.slotCount];
      found |= static_cast<uint32_t>(s.state) == k.state && static_cast<uint32_t>(s.input) == k.input;
    }
    EXPECT_TRUE(found);
  }
  // The preferred constant pattern first.
  const int next = pattern_lookup(t, vyk14::kGoalCode, 82);
  EXPECT_EQ((std::vector<int>{vyk14::P_k_code2, vyk14::P_k_code}), listAt(t, next));
  // The chain rule is listed under the operator its source covers.
  EXPECT_EQ(-static_cast<int>(vyk14::P_c_d), pattern_lookup(t, static_cast<uint32_t>(vyk14::Goal::c), 82));
}

TEST(PatgenWrap, KeysAndProbesWrapPastTheLastSlot) {
  const PatternTable &t = pattern_table();
  int wrapped = 0;
  for (uint32_t s = 0; s < t.slotCount; ++s) {
    const PatternSlot &slot = t.slots[s];
    if (slot.next && home(t, slot.state, slot.input) > s) ++wrapped;
  }
  EXPECT_GE(wrapped, 1) << "the fixture no longer stores a key past the last slot";
  std::set<std::pair<uint32_t, uint32_t>> declared;
  for (uint32_t i = 0; i < vyk14::kDeclaredKeyCount; ++i)
    declared.insert({vyk14::kDeclaredKeys[i].state, vyk14::kDeclaredKeys[i].input});
  int probedAcross = 0;
  for (uint32_t goal = t.firstGoal; goal < t.exactBase; ++goal)
    for (uint32_t op = 1; op < 96; ++op) {
      if (declared.count({goal, op})) continue;
      EXPECT_EQ(0, pattern_lookup(t, goal, op)) << goal << "," << op;
      if (home(t, goal, op) == t.slotCount - 1 && t.slots[t.slotCount - 1].next) ++probedAcross;
    }
  EXPECT_GE(probedAcross, 1);
}
