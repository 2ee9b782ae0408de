// The generated code-selection tables of the 12/14-bit line: record 0 is
// zero, every key of the automaton finds exactly its list within the probe
// bound, pairs no pattern covers find nothing, exact-pattern references
// accept what the selector relies on, and the rows other code names hold.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "codegen/patterns.h"
#include "vyk14_patterns.h"

namespace {

std::vector<int> listAt(const PatternTable &t, int next) {
  if (next < 0) return {-next};
  std::vector<int> out;
  for (int i = next; i < static_cast<int>(t.candidateCount); ++i) {
    const int v = t.candidates[i];
    out.push_back(v < 0 ? -v : v);
    if (v < 0) break;
  }
  return out;
}

const PatternRecord &rec(uint32_t k) { return pattern_table().records[k]; }

}  // namespace

TEST(Vyk14Patterns, TableShape) {
  const PatternTable &t = pattern_table();
  EXPECT_STREQ("vyk14", t.line);
  EXPECT_EQ(vyk14::kSlotCount, t.slotCount);
  EXPECT_EQ(vyk14::kPatternCount + 1, t.recordCount);
  EXPECT_EQ(97u, t.firstGoal);
  EXPECT_EQ(97u, t.goalCode);
  EXPECT_EQ(370u, t.goalRewrite);
  EXPECT_EQ(382u, t.exactBase);
  EXPECT_EQ(4u, t.predicateWords);
  EXPECT_EQ(0, t.candidates[0]);
  EXPECT_EQ(114u, static_cast<uint32_t>(vyk14::Goal::mem));
  EXPECT_EQ(113u, static_cast<uint32_t>(vyk14::Goal::wtmp));
  EXPECT_EQ(98u, static_cast<uint32_t>(vyk14::Goal::w8));
  EXPECT_STREQ("mem", t.goalName(114));
  EXPECT_STREQ("switch_b", t.patternName(2));
  EXPECT_STREQ("", t.patternName(0));
  EXPECT_EQ(nullptr, t.patternName(t.recordCount));
  EXPECT_STREQ("ISBYTE", vyk14::predicate_name(1));
  EXPECT_STREQ("DIRECT_ADDR", vyk14::predicate_name(154));
  EXPECT_STREQ("IS_BOOL_OP", vyk14::predicate_name(225));
  EXPECT_EQ(nullptr, vyk14::predicate_name(226));
  EXPECT_EQ(226u, vyk14::kPredicateNameCount);
}

TEST(Vyk14Patterns, RecordZeroIsZero) {
  const PatternRecord &r = rec(0);
  EXPECT_EQ(0u, r.p_cond);
  for (uint32_t w : r.p_pred) EXPECT_EQ(0u, w);
  EXPECT_EQ(0u, r.p_lreg | r.p_rreg | r.p_need | r.p_extra | r.p_op | r.p_left | r.p_right | r.p_nopnd);
  EXPECT_EQ(0, r.p_lo | r.p_hi);
  EXPECT_EQ(0u, r.p_clobber | r.p_bits);
  EXPECT_EQ(0u, r.p_code | r.p_post | r.p_opnd);
  EXPECT_STREQ("", pattern_table().code(r));
  EXPECT_STREQ("", pattern_table().post(r));
}

// Every offset of a record and of the name tables lies inside the pool,
// at the start of a text, and every operand list inside the list array.
TEST(Vyk14Patterns, TextsLieInThePool) {
  const PatternTable &t = pattern_table();
  ASSERT_GT(t.textSize, 1u);
  EXPECT_EQ('\0', t.text[0]);
  EXPECT_EQ('\0', t.text[t.textSize - 1]);
  auto startsText = [&](uint32_t at) { return at == 0 || (at < t.textSize && t.text[at - 1] == '\0'); };
  for (uint32_t k = 0; k < t.recordCount; ++k) {
    const PatternRecord &r = t.records[k];
    SCOPED_TRACE(testing::Message() << "record " << k);
    EXPECT_TRUE(startsText(r.p_code));
    EXPECT_TRUE(startsText(r.p_post));
    EXPECT_TRUE(startsText(t.patternNames[k]));
    ASSERT_LE(r.p_opnd + r.p_nopnd, t.operandTextCount);
    for (uint32_t i = 0; i < r.p_nopnd; ++i) EXPECT_TRUE(startsText(t.operandTexts[r.p_opnd + i]));
  }
  for (uint32_t g = t.firstGoal; g < t.exactBase; ++g) EXPECT_TRUE(startsText(t.goalNames[g - t.firstGoal]));
  for (uint32_t i = 0; i < vyk14::kRegisterCount; ++i) {
    const vyk14::RegisterEntry &r = vyk14::kRegisters[i];
    EXPECT_TRUE(startsText(r.name) && startsText(r.spelling)) << i;
  }
}

TEST(Vyk14Patterns, EveryDeclaredKeyFindsExactlyItsList) {
  const PatternTable &t = pattern_table();
  ASSERT_GT(vyk14::kDeclaredKeyCount, 0u);
  for (uint32_t i = 0; i < vyk14::kDeclaredKeyCount; ++i) {
    const vyk14::DeclaredKey &k = vyk14::kDeclaredKeys[i];
    SCOPED_TRACE(testing::Message() << "key " << k.state << "," << k.input);
    const std::vector<int> want(vyk14::kDeclaredLists + k.first, vyk14::kDeclaredLists + k.first + k.count);
    EXPECT_EQ(want, listAt(t, pattern_lookup(t, k.state, k.input)));
    const uint32_t home = (k.input * k.state) % t.slotCount;
    bool within = false;
    for (uint32_t d = 0; d <= vyk14::kMaxProbe && d <= 14; ++d) {
      const PatternSlot &s = t.slots[(home + d) % t.slotCount];
      within |= static_cast<uint32_t>(s.state) == k.state && static_cast<uint32_t>(s.input) == k.input;
    }
    EXPECT_TRUE(within);
  }
}

TEST(Vyk14Patterns, UndeclaredPairsFindNothing) {
  const PatternTable &t = pattern_table();
  std::set<std::pair<uint32_t, uint32_t>> declared;
  for (uint32_t i = 0; i < vyk14::kDeclaredKeyCount; ++i)
    declared.insert({vyk14::kDeclaredKeys[i].state, vyk14::kDeclaredKeys[i].input});
  for (uint32_t goal = t.firstGoal; goal < t.exactBase; ++goal)
    for (uint32_t op = 1; op < 96; ++op) {
      if (declared.count({goal, op})) continue;
      EXPECT_EQ(0, pattern_lookup(t, goal, op)) << goal << "," << op;
    }
}

TEST(Vyk14Patterns, ExactReferences) {
  const PatternTable &t = pattern_table();
  // A family record answers only for its representative operator.
  const uint32_t fam = vyk14::P_log_b_wm;
  ASSERT_EQ(9u, rec(fam).p_op);  // '&', listed for '|' and '^' too
  EXPECT_EQ(-static_cast<int>(fam), pattern_lookup(t, t.exactBase + fam, 9));
  EXPECT_EQ(0, pattern_lookup(t, t.exactBase + fam, 75));
  EXPECT_NE(0, pattern_lookup(t, 98, 75));
  // A chain record answers for any operator.
  const uint32_t chain = vyk14::P_w_mem;
  ASSERT_EQ(114u, rec(chain).p_op);
  EXPECT_EQ(-static_cast<int>(chain), pattern_lookup(t, t.exactBase + chain, 81));
  EXPECT_EQ(-static_cast<int>(chain), pattern_lookup(t, t.exactBase + chain, 21));
  // The address-of pattern names its child exactly.
  EXPECT_EQ(t.exactBase + vyk14::P_id_mem, rec(vyk14::P_a_imm).p_left);
}

TEST(Vyk14Patterns, TellingRows) {
  // Row 1: a sequence over two statements, nothing else.
  const PatternRecord &seq = rec(1);
  EXPECT_EQ(37u, seq.p_op);
  EXPECT_EQ(97u, seq.p_left);
  EXPECT_EQ(97u, seq.p_right);
  EXPECT_EQ(0u, seq.p_pred[0]);
  EXPECT_STREQ("", pattern_table().code(seq));
  EXPECT_EQ(0u, seq.p_nopnd);
  EXPECT_EQ(-1, pattern_lookup(pattern_table(), 97, 37));
  // Row 2: the switch on a byte, goals 98 and 99, code "ON".
  const PatternRecord &sw = rec(2);
  EXPECT_EQ(60u, sw.p_op);
  EXPECT_EQ(98u, sw.p_left);
  EXPECT_EQ(99u, sw.p_right);
  EXPECT_EQ(1u, sw.p_pred[0]);  // ISBYTE
  EXPECT_EQ(0u, sw.p_pred[1]);
  // fsr0l, fsr0h and the zero and carry flags (registers 2, 3, 9, 10).
  EXPECT_EQ((1ull << 1) | (1ull << 2) | (1ull << 8) | (1ull << 9), sw.p_clobber);
  EXPECT_STREQ("ON", pattern_table().code(sw));
  // A constant-range row and a multi-part operand row.
  const PatternRecord &zero = rec(vyk14::P_k_zero);
  EXPECT_TRUE(zero.p_bits & (1u << 16));
  EXPECT_EQ(0, zero.p_lo);
  EXPECT_EQ(0, zero.p_hi);
  const PatternRecord &adr = rec(vyk14::P_a_imm);
  ASSERT_EQ(2u, adr.p_nopnd);
  EXPECT_STREQ("low(SL)", pattern_table().operand(adr, 0));
  EXPECT_STREQ("high(SL)", pattern_table().operand(adr, 1));
  // The per-byte repeat of a 3-byte constant store.
  EXPECT_STREQ("movlw ~0/3R\nmovwf ~0/3L\nmovlw ~1/3R\nmovwf ~1/3L\nmovlw ~2/3R\nmovwf ~2/3L",
               pattern_table().code(rec(vyk14::P_st_k_3)));
  // The enhanced and mid-range word additions by mode bit.
  EXPECT_EQ(1u << 10, rec(vyk14::P_addto_w_e).p_cond);
  EXPECT_EQ(1u << 12, rec(vyk14::P_addto_w).p_cond);
}

TEST(Vyk14Patterns, RegisterTable) {
  // The numbers and masks the clobber words are made of.
  ASSERT_EQ(98u, vyk14::kRegisterCount);  // 87 registers, 11 classes
  const vyk14::RegisterEntry &w = vyk14::kRegisters[0];
  EXPECT_EQ(1u, w.number);
  EXPECT_STREQ("wreg", vyk14::register_spelling(w));
  EXPECT_EQ(1ull, w.mask);
  const vyk14::RegisterEntry &z = vyk14::kRegisters[8];
  EXPECT_EQ(static_cast<uint32_t>(vyk14::Reg::zflag), z.number);
  EXPECT_STREQ("status,2", vyk14::register_spelling(z));
  EXPECT_STREQ("zflag", vyk14::register_name(z));
  const vyk14::RegisterEntry &cstack = vyk14::kRegisters[85];
  EXPECT_EQ(86u, cstack.number);
  EXPECT_EQ(1ull << 56, cstack.mask);
  // A composite register is the union of its parts; a class keeps its
  // members in preference order, ending in a temporary.
  const vyk14::RegisterEntry &wtemp6 = vyk14::kRegisters[63];
  EXPECT_EQ(64u, wtemp6.number);
  ASSERT_EQ(2u, wtemp6.partCount);
  EXPECT_EQ(12u, vyk14::register_part(wtemp6, 0));
  EXPECT_EQ(13u, vyk14::register_part(wtemp6, 1));
  EXPECT_EQ((1ull << 11) | (1ull << 12), wtemp6.mask);
  const vyk14::RegisterEntry &c90 = vyk14::kRegisters[88];
  EXPECT_EQ(90u, c90.number);
  EXPECT_TRUE(c90.isClass);
  ASSERT_EQ(7u, c90.partCount);
  EXPECT_EQ(59u, vyk14::register_part(c90, 0));  // wtemp1 first
  EXPECT_EQ(102u, vyk14::register_part(c90, 6));
  EXPECT_EQ(static_cast<uint32_t>(vyk14::Reg::allreg), vyk14::kRegisters[86].number);
  EXPECT_EQ(0u, vyk14::kRegisters[86].mask & (1ull << 7));  // allreg leaves out bsr
}
