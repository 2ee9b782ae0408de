// The 12/14-bit target's answers to the tree passes: assignment splitting,
// comparison normal form, operand ranks, parameters and return values in W.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/tests/support/exprtree.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// The symbols come from intermediate-code text read through the normal reader: _a and _b have type
// i, _c uc, _l and _m l, while _f and _g are functions returning uc and i.
struct TreeHooks : ::testing::Test {
  CodeGen cg;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    IcodeStream st;
    icode_openText(st, "t",
                   "Version 3.2 x\n[v _a `i ~T0 @X0 1 e ]\n[v _b `i ~T0 @X0 1 e ]\n[v _c `uc ~T0 @X0 1 e ]\n"
                   "[v _l `l ~T0 @X0 1 e ]\n[v _m `l ~T0 @X0 1 e ]\n[v _f `(uc ~T0 @X0 1 e ]\n[v _g `(i ~T0 @X0 1 e ]\n",
                   true);
    blockEnter(cg);
    parseIcode(cg, st);
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  // Expressions are in prefix form, the operator before its operands: "= _a * _a _b" assigns the
  // product of _a and _b to _a.
  TreeNode *parse(const std::string &expr) {
    TreeNode *t = expr_fromText(cg, expr);
    EXPECT_NE(t, nullptr) << expr;
    return t;
  }
};

// Only > and <= are rewritten, and their operands change places to keep the meaning: a > b becomes
// b < a. The last case is already in normal form and must keep its order.
TEST_F(TreeHooks, SwapCompareExchangesGreaterForms) {
  EXPECT_EQ(rw_text(swap_compare(cg, parse("> _a _b"))), "< _b _a");
  EXPECT_EQ(rw_text(swap_compare(cg, parse("<= _a _b"))), ">= _b _a");
  EXPECT_EQ(rw_text(swap_compare(cg, parse("< _a _b"))), "< _a _b");
}

TEST_F(TreeHooks, AssignHookSplitsOnlyCheapRightSides) {
  EXPECT_FALSE(mach_assignHook(cg, parse("= _a * _a _b")));
  EXPECT_TRUE(mach_assignHook(cg, parse("= _l + _l _m")));
  EXPECT_FALSE(mach_assignHook(cg, parse("= _a _b")));
  EXPECT_FALSE(mach_assignHook(cg, parse("= _c & _c _c")));
  EXPECT_TRUE(mach_assignHook(cg, parse("= _a & _a _b")));
}

// The ranks come from different branches. The address of a symbol has the fixed rank 12, yet the
// sum of that address and a constant counts as constant and ranks 1. The values 2, 9 and 7 are the
// operator table's own ranks.
TEST_F(TreeHooks, OperandRanks) {
  EXPECT_EQ(mach_operandRank(cg, parse("&U _a")), 12u);
  EXPECT_EQ(mach_operandRank(cg, parse("-> 3 `i")), 0u);
  EXPECT_EQ(mach_operandRank(cg, parse("_a")), 2u);
  EXPECT_EQ(mach_operandRank(cg, parse("+ &U _a -> 1 `i")), 1u);
  EXPECT_EQ(mach_operandRank(cg, parse("+ _a _b")), 9u);
  EXPECT_EQ(mach_operandRank(cg, parse("-U _a")), 7u);
}

TEST_F(TreeHooks, ParametersAndReturnValuesInW) {
  SymbolRecord *f = symFind(cg, "_f");
  SymbolRecord *p1 = symFake(cg), *p2 = symFake(cg), *p3 = symFake(cg);
  p1->s_type = p2->s_type = cg.basicTypes["uc"];
  p3->s_type = cg.tyInt;
  for (SymbolRecord *p : {p1, p2, p3}) {
    // mach_paramInW goes from the parameter to its owner and then compares it with the head of the
    // owner's list, so both links must be set.
    p->s_owner = f;
    p->s_refcount = 1;
  }
  f->s_paramlist = {p1, p2};
  // Nothing travels in W before the pointer graph says what pointers reach.
  EXPECT_EQ(mach_paramInW(cg, p1, 0), 0u);
  // Until this is set every function counts as reachable by a pointer, which is why the same call
  // answered 0 just above.
  cg.pointGraphComplete = true;
  // Only the first parameter, of one byte, of a function called directly.
  EXPECT_EQ(mach_paramInW(cg, p1, 0), 1u);
  EXPECT_EQ(mach_paramInW(cg, p2, 1), 0u);
  // p3 is refused for its size, before its absence from the parameter list could matter.
  EXPECT_EQ(mach_paramInW(cg, p3, 0), 0u);
  struct Case {
    const char *what;
    uint32_t track;
    const char *name;
    uint32_t runtime;
  };
  // Each case adds one obstacle to a function that otherwise qualifies, and the loop puts the old
  // state back afterwards, so every refusal has a single cause. The name ___bmul is refused for
  // its "___" prefix.
  for (const Case &c : {Case{"address taken", 0x100, "_f", 0}, Case{"jump-table call", 0x8000000, "_f", 0},
                        Case{"reentrant", 0x4000, "_f", 0}, Case{"runtime helper", 0, "___bmul", 0},
                        Case{"calls beyond the hardware stack", 0, "_f", RT_STACKCALL},
                        Case{"profiled", 0, "_f", RT_FLP}}) {
    const uint32_t track = f->s_track;
    const char *name = f->s_basename, *call = f->s_callname;
    f->s_track |= c.track;
    f->s_basename = f->s_callname = c.name;
    cg.opt.runtime |= c.runtime;
    EXPECT_EQ(mach_paramInW(cg, p1, 0), 0u) << c.what;
    f->s_track = track;
    f->s_basename = name;
    f->s_callname = call;
    cg.opt.runtime &= ~c.runtime;
  }
  f->s_paramlist.clear();
  EXPECT_EQ(mach_retvInW(cg, f), 1u);
  EXPECT_EQ(mach_retvInW(cg, symFind(cg, "_g")), 0u);
  // The 12-bit mode alone turns the answer for _f from 1 to 0.
  cg.opt.mode |= M_VYK12;
  EXPECT_EQ(mach_retvInW(cg, f), 0u);
  TreeNode *inc = parse("++ _c -> 1 `uc");
  EXPECT_TRUE(mach_allowIncDec(cg, inc));
  EXPECT_FALSE(mach_leftFloatOrBool(cg, inc));
}

}  // namespace
