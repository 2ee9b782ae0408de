// patgen's operator list against the code-generator core's: the automaton's
// inputs are operator numbers, so the two must agree entry by entry.
#include <gtest/gtest.h>

#include "codegen/core.h"
#include "tools/patgen/patgen.h"

TEST(PatgenOperators, MatchTheCoreList) {
  // A count mismatch ends the test here, because the loop below uses one index for both lists.
  ASSERT_EQ(static_cast<uint32_t>(OP_COUNT), patgen::kOperatorCount);
  for (uint32_t op = 0; op < OP_COUNT; ++op) {
    SCOPED_TRACE(op);
    EXPECT_STREQ(kOperators[op].spelling, patgen::operator_spelling(op));
    // RESW is one value of the masked ARITY field, so a keyword has no operand count to compare.
    const uint32_t a = kOperators[op].props & ARITY;
    EXPECT_EQ(a == RESW, patgen::operator_isKeyword(op));
    if (a != RESW) {
      EXPECT_EQ(a == UNARY ? 1u : a == BINARY ? 2u : 0u, patgen::operator_arity(op));
    }
    if (op <= OP_LASTWORD && a != RESW) {
      EXPECT_EQ(icodeKeyword(kOperators[op].spelling), patgen::operator_word(kOperators[op].spelling));
    }
  }
  EXPECT_EQ(OP_CALL, static_cast<uint32_t>(patgen::operator_number("CALL", false)));
  EXPECT_EQ(OP_CONST, static_cast<uint32_t>(patgen::operator_number("CONST", false)));
  // The flag marks a spelling written with a leading quote, as in a goal's domain; without it "+"
  // gives -1, just like an unknown name.
  EXPECT_EQ(OP_SWITCH, static_cast<uint32_t>(patgen::operator_number("[\\", true)));
  EXPECT_EQ(-1, patgen::operator_number("+", false));
  EXPECT_EQ(-1, patgen::operator_number("NOSUCH", false));
}
