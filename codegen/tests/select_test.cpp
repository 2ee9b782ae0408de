// Unit tests of the code selector on the fake target with a small pattern
// table written here: candidate order, falling back to a later candidate
// for want of registers, the need set of a failure, a call pattern that
// fails its whole node, reordered call arguments, the memo of failed
// matches, and the bounded work of selecting long expressions.  Also the
// generic predicates and pattern_accepts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <pthread.h>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/tests/support/exprtree.h"
#include "codegen/tests/support/patterntexts.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// Goals of the fixture.
enum : uint32_t { G_CODE = 97, G_ACC, G_MEM, G_IMM, G_TMP, G_RACC, G_RANY, G_FN, G_NONE };
// Registers of the fake target.
enum : uint32_t { R_ACC = 1, R_T0 = 4, R_T1 = 5, R_TEMP = 100 };
constexpr uint64_t kAccMask = 1;
// Result kinds and flags of p_bits.
enum : uint64_t {
  K_LEFT = 1, K_RIGHT = 2, K_X = 3, K_OWN = 5, K_NONE = 6,
  F_CALL = 1u << 4, F_LSETS = 1u << 9, F_RSETS = 1u << 10, F_LRES = 1u << 11, F_RRES = 1u << 12,
  F_XVAL = 1u << 13, F_OWNVAL = 1u << 14, F_XSHARE = (1u << 5) | (1u << 6),
};
// Operators.
enum : uint32_t { O_CALL = 12, O_PLUS = 21, O_SEQ = 37, O_ASSIGN = 42, O_ID = 81, O_CONST = 82, O_REG = 84, O_ARGS = 87 };

const char *const kOpndS[] = {"SN"};
const char *const kOpndV[] = {"VN"};
const char *const kOpndX[] = {"XN"};
const char *const kOpndXHigh[] = {"X1N"};

struct Pat {
  const char *name;
  uint32_t op, left, right;
  uint64_t bits;
  uint32_t need = 0, lreg = 0, rreg = 0;
  uint64_t clobber = 0;
  uint32_t pred = 0;
  const char *const *opnd = nullptr;
};

// A pattern table built from records and keyed candidate lists, with the
// automaton's hash and probing.
struct Fixture {
  std::vector<PatternRecord> recs{PatternRecord{}};
  PatternTexts texts;
  std::vector<uint32_t> names{0};
  std::map<std::string, uint32_t> byName;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::string>> keys;
  std::vector<PatternSlot> slots;
  std::vector<int16_t> cands;
  PatternTable table{};

  void add(const Pat &p) {
    PatternRecord r{};
    r.p_op = p.op;
    r.p_left = p.left;
    r.p_right = p.right;
    r.p_bits = p.bits;
    r.p_need = p.need;
    r.p_lreg = p.lreg;
    r.p_rreg = p.rreg;
    r.p_clobber = p.clobber;
    r.p_pred[0] = p.pred;
    if (p.opnd) texts.setOperands(r, 1, p.opnd);
    byName[p.name] = static_cast<uint32_t>(recs.size());
    recs.push_back(r);
    names.push_back(texts.text(p.name));
  }
  uint32_t number(const std::string &n) const { return byName.at(n); }
  const PatternTable &finish(uint32_t slotCount = 31) {
    slots.assign(slotCount, PatternSlot{0, 0, 0});
    cands.assign(1, 0);
    for (const auto &[key, list] : keys) {
      if (list.empty()) continue;
      int16_t next;
      if (list.size() == 1) {
        next = static_cast<int16_t>(-static_cast<int>(number(list[0])));
      } else {
        next = static_cast<int16_t>(cands.size());
        for (size_t i = 0; i < list.size(); ++i) {
          const int v = static_cast<int>(number(list[i]));
          cands.push_back(static_cast<int16_t>(i + 1 == list.size() ? -v : v));
        }
      }
      uint32_t h = (key.second * key.first) % slotCount;
      while (slots[h].next != 0) h = (h + 1) % slotCount;
      slots[h] = {static_cast<int16_t>(key.first), static_cast<int16_t>(key.second), next};
    }
    table = {"fixture", recs.data(), static_cast<uint32_t>(recs.size()), slots.data(), slotCount, cands.data(),
             static_cast<uint32_t>(cands.size()), 97, G_CODE, 370, 382, 4, names.data(), nullptr,
             nullptr, 0, nullptr, 0};
    texts.attach(table);
    return table;
  }
};

// The patterns of a byte machine with one accumulator.
Fixture basePatterns() {
  Fixture f;
  f.add({"seq", O_SEQ, G_CODE, G_CODE, K_NONE});
  f.add({"st_acc", O_ASSIGN, G_MEM, G_ACC, K_NONE, 0, 0, R_ACC});
  f.add({"st_acc2", O_ASSIGN, G_MEM, G_ACC, K_NONE, 0, 0, R_ACC});
  f.add({"st_imm", O_ASSIGN, G_MEM, G_IMM, K_NONE, 0, 0, 0, kAccMask});
  f.add({"st_t0", O_ASSIGN, G_MEM, G_ACC, K_NONE, R_T0, 0, R_ACC});
  f.add({"mem_id", O_ID, 0, 0, K_NONE, 0, 0, 0, 0, 0, kOpndS});
  // Results named by the operand template: X, and byte 1 of the X pair.
  f.add({"acc_mem_t", G_MEM, 0, 0, (1u << 8), R_ACC, 0, 0, 0, 0, kOpndX});
  f.add({"x_mem_hi", G_MEM, 0, 0, (1u << 8), 8, 0, 0, 0, 0, kOpndXHigh});
  f.add({"imm_k", O_CONST, 0, 0, K_NONE, 0, 0, 0, 0, 0, kOpndV});
  f.add({"acc_mem", G_MEM, 0, 0, K_X | F_XVAL, R_ACC, 0, 0, 0, 0, kOpndX});
  f.add({"acc_imm", G_IMM, 0, 0, K_X | F_XVAL, R_ACC, 0, 0, 0, 0, kOpndX});
  f.add({"acc_add", O_PLUS, G_ACC, G_MEM, K_LEFT | F_LSETS | F_LRES, 0, R_ACC, 0, kAccMask});
  f.add({"acc_addr", O_PLUS, G_MEM, G_ACC, K_RIGHT | F_RSETS | F_RRES, 0, 0, R_ACC, kAccMask});
  f.add({"acc_addt", O_PLUS, G_ACC, G_TMP, K_LEFT | F_LSETS | F_LRES, 0, R_ACC, R_TEMP, kAccMask});
  // Wants its left operand in a temporary: fails once the operand is in acc.
  f.add({"acc_add_tl", O_PLUS, G_ACC, G_MEM, K_LEFT | F_LSETS | F_LRES, 0, R_TEMP, 0, kAccMask});
  f.add({"acc_none", O_PLUS, G_ACC, G_NONE, K_LEFT | F_LSETS | F_LRES, 0, R_ACC});
  f.add({"tmp_acc", G_ACC, 0, 0, K_X, R_TEMP, 0, 0, 0, 0, kOpndX});
  f.add({"fn_id", O_ID, 0, 0, K_NONE, 0, 0, 0, 0, 0, kOpndS});
  f.add({"call_v", O_CALL, G_FN, 0, K_NONE | F_CALL});
  f.add({"call_plain", O_CALL, G_FN, 0, K_NONE});
  f.add({"racc", O_REG, 0, 0, K_OWN | F_OWNVAL, 0, 0, 0, 0, 192});
  f.add({"rany", O_REG, 0, 0, K_OWN | F_OWNVAL});
  // The value is computed into the register itself: no order check.
  f.add({"arg_in_acc", O_ASSIGN, G_RACC, G_ACC, K_RIGHT | F_RSETS | F_RRES | F_XSHARE, 0, 0, R_ACC});
  f.add({"arg_via_acc", O_ASSIGN, G_RANY, G_ACC, K_LEFT | F_LRES, 0, 0, R_ACC, kAccMask});
  f.add({"args", O_ARGS, 0, 0, K_NONE});
  f.keys[{G_CODE, O_SEQ}] = {"seq"};
  f.keys[{G_CODE, O_ASSIGN}] = {"st_imm", "st_acc", "arg_in_acc", "arg_via_acc"};
  f.keys[{G_CODE, O_CALL}] = {"call_v", "call_plain"};
  f.keys[{G_CODE, O_ARGS}] = {"args"};
  f.keys[{G_MEM, O_ID}] = {"mem_id"};
  f.keys[{G_IMM, O_CONST}] = {"imm_k"};
  f.keys[{G_ACC, O_ID}] = {"acc_mem"};
  f.keys[{G_ACC, O_CONST}] = {"acc_imm"};
  f.keys[{G_ACC, O_PLUS}] = {"acc_add", "acc_addr", "acc_addt"};
  f.keys[{G_TMP, O_ID}] = {"tmp_acc"};
  f.keys[{G_TMP, O_CONST}] = {"tmp_acc"};
  f.keys[{G_TMP, O_PLUS}] = {"tmp_acc"};
  f.keys[{G_FN, O_ID}] = {"fn_id"};
  f.keys[{G_RACC, O_REG}] = {"racc"};
  f.keys[{G_RANY, O_REG}] = {"rany"};
  return f;
}

struct Select : ::testing::Test {
  CodeGen cg;
  Fixture fx = basePatterns();
  RegisterSet all;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    IcodeStream st;
    std::string decls = "Version 3.2 x\n[v _fn `(uc ~T0 @X0 1 e ]\n";
    for (char c = 'a'; c <= 'z'; ++c) decls += std::string("[v _") + c + " `uc ~T0 @X0 1 e ]\n";
    for (int i = 0; i < 40; ++i) decls += "[v _v" + std::to_string(i) + " `uc ~T0 @X0 1 e ]\n";
    icode_openText(st, "t", decls, true);
    blockEnter(cg);
    try {
      parseIcode(cg, st);
    } catch (const testmsg::Exited &) {
      FAIL() << testmsg::out;
    }
    all = regset_of(cg, reg_tables(cg).allReg);
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  void use() { cg.patterns = &fx.finish(); }
  TreeNode *tree(const std::string &expr) {
    TreeNode *t = expr_fromText(cg, expr);
    EXPECT_NE(t, nullptr) << expr;
    return t;
  }
  TreeNode *reg(uint32_t r) {
    TreeNode *n = new_node(cg, O_REG);
    n->t_val = r;
    n->t_type = cg.basicTypes["uc"];
    return n;
  }
  std::string pat(const TreeNode *n, uint32_t level = 0) {
    return n->t_nlevel > level ? fx.table.patternName(static_cast<uint32_t>(n->t_pat[level])) : "-";
  }
  RegisterSet without(std::initializer_list<uint32_t> regs) {
    RegisterSet s = all;
    for (uint32_t r : regs) s.remove(r);
    return s;
  }
};

TEST_F(Select, ChainsAndLeavesOfAStore) {
  use();
  TreeNode *t = tree("= _a _b");
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t), "st_acc");
  EXPECT_EQ(pat(t->t_left), "mem_id");
  ASSERT_EQ(t->t_right->t_nlevel, 2);
  EXPECT_EQ(pat(t->t_right, 0), "mem_id");
  EXPECT_EQ(pat(t->t_right, 1), "acc_mem");
  EXPECT_EQ(t->t_right->t_xreg[1], R_ACC);
  EXPECT_EQ(top_ret(t->t_right), R_ACC);
  EXPECT_TRUE(t->t_right->t_value.has(R_ACC));
  EXPECT_TRUE(t->t_used.has(R_ACC));
  EXPECT_FALSE(t->t_flag & TN_LEFTFIRST);
}

TEST_F(Select, ResultsNamedByOperandTemplates) {
  fx.keys[{G_ACC, O_ID}] = {"acc_mem_t"};
  use();
  TreeNode *t = tree("= _a _b");
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t->t_right, 1), "acc_mem_t");
  EXPECT_EQ(top_ret(t->t_right), R_ACC);
  EXPECT_TRUE(t->t_right->t_value.has(R_ACC));
  fx.keys[{G_ACC, O_ID}] = {"x_mem_hi"};
  use();
  // The parent wants acc: the high byte of x is no place for the value.
  EXPECT_NE(select_tree(cg, t, G_CODE, all), 0);
  fx.keys[{G_CODE, O_ASSIGN}] = {"st_imm"};
  fx.keys[{G_IMM, O_ID}] = {"x_mem_hi"};
  fx.keys[{G_MEM, O_ID}] = {"mem_id"};
  use();
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(t->t_right->t_xreg[1], 8u);
  EXPECT_EQ(top_ret(t->t_right), 3u);
  EXPECT_EQ(t->t_right->t_value, regset_of(cg, 3));
}

TEST_F(Select, CandidateOrderDecides) {
  use();
  TreeNode *t = tree("= _a 5");
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t), "st_imm");
  fx.keys[{G_CODE, O_ASSIGN}] = {"st_acc", "st_imm"};
  use();
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t), "st_acc");
  EXPECT_EQ(pat(t->t_right, 1), "acc_imm");
}

TEST_F(Select, ShortOfRegistersTakesALaterCandidate) {
  fx.keys[{G_CODE, O_ASSIGN}] = {"st_t0", "st_acc"};
  use();
  TreeNode *t = tree("= _a _b");
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t), "st_t0");
  EXPECT_EQ(t->t_xreg[0], R_T0);
  ASSERT_EQ(select_tree(cg, t, G_CODE, without({R_T0})), 0);
  EXPECT_EQ(pat(t), "st_acc");
  EXPECT_EQ(t->t_xreg[0], 0u);
}

TEST_F(Select, FailureNamesTheMissingRegisters) {
  use();
  TreeNode *t = tree("= _a _b");
  EXPECT_EQ(select_tree(cg, t, G_CODE, without({R_ACC})), MATCH_NEED);
  EXPECT_TRUE(cg.sel.need.has(R_ACC));
  EXPECT_FALSE(cg.sel.need.has(R_T0));
  // No pattern for the operator at all: a shape failure.
  EXPECT_EQ(select_tree(cg, tree("- _a _b"), G_CODE, all), MATCH_SHAPE);
}

TEST_F(Select, CallPatternFailsTheWholeNode) {
  use();
  TreeNode *t = tree("( _fn 0");
  SymbolRecord *f = symFind(cg, "_fn");
  ASSERT_NE(f, nullptr);
  RegisterSet calleeUses;
  calleeUses.add(R_T1);
  cg.sel.calleeRegs[f] = calleeUses;
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t), "call_v");
  EXPECT_TRUE(t->t_used.has(R_T1));
  // Without t1 the call cannot be made; the later pattern is not tried.
  EXPECT_EQ(select_tree(cg, t, G_CODE, without({R_T1})), MATCH_NEED);
  EXPECT_TRUE(cg.sel.callFlag);
  EXPECT_EQ(t->t_goal, G_CODE);
  EXPECT_TRUE(cg.sel.need.has(R_T1));
}

TEST_F(Select, ArgumentsAreReorderedWhenAnEarlierOneHoldsARegister) {
  use();
  TreeNode *args = new_node(cg, O_ARGS);
  args->t_type = cg.tyVoid;
  TreeNode *inAcc = new_node(cg, O_ASSIGN);
  inAcc->t_left = reg(R_ACC);
  inAcc->t_right = tree("_a");
  inAcc->t_type = inAcc->t_left->t_type;
  TreeNode *viaAcc = new_node(cg, O_ASSIGN);
  viaAcc->t_left = reg(R_T0);
  viaAcc->t_right = tree("_b");
  viaAcc->t_type = viaAcc->t_left->t_type;
  args->t_args = {inAcc, viaAcc};
  ASSERT_EQ(select_tree(cg, args, G_CODE, all), 0);
  ASSERT_EQ(args->t_args.size(), 2u);
  EXPECT_EQ(args->t_args[0], viaAcc);
  EXPECT_EQ(args->t_args[1], inAcc);
  EXPECT_EQ(pat(inAcc), "arg_in_acc");
  EXPECT_EQ(pat(viaAcc), "arg_via_acc");
  EXPECT_TRUE(inAcc->t_value.has(R_ACC));
  EXPECT_TRUE(viaAcc->t_value.has(R_T0));
  EXPECT_TRUE(args->t_used.has(R_ACC) && args->t_used.has(R_T0));
  EXPECT_TRUE(args->t_named.has(R_ACC) && args->t_named.has(R_T0));
  // An argument for a register that is not allowed fails for it.
  TreeNode *again = new_node(cg, O_ARGS);
  again->t_type = cg.tyVoid;
  TreeNode *one = new_node(cg, O_ASSIGN);
  one->t_left = reg(R_T0);
  one->t_right = tree("_c");
  one->t_type = one->t_left->t_type;
  again->t_args = {one};
  EXPECT_EQ(select_tree(cg, again, G_CODE, without({R_T0})), MATCH_NEED);
  EXPECT_TRUE(cg.sel.need.has(R_T0));
}

TEST_F(Select, FailedSubtreesAreAnsweredFromTheMemo) {
  fx.keys[{G_CODE, O_ASSIGN}] = {"st_acc", "st_acc2"};
  fx.keys[{G_ACC, O_PLUS}] = {"acc_none"};
  use();
  TreeNode *t = tree("= _a + _b _c");
  const uint64_t hits = cg.sel.memoHits;
  EXPECT_EQ(select_tree(cg, t, G_CODE, all), MATCH_SHAPE);
  // The second store pattern asks for the same subtree with the same sets.
  EXPECT_EQ(cg.sel.memoHits, hits + 1);
  // The memo lives for one selection only.
  EXPECT_EQ(select_tree(cg, t, G_CODE, all), MATCH_SHAPE);
  EXPECT_EQ(cg.sel.memoHits, hits + 2);
}

// Sums of 40 terms, leaning left, leaning right and balanced, each within
// a small multiple of its node count of matching calls, also when the
// first candidate of every sum fails only after its operands matched.
TEST_F(Select, FortyTermsTakeBoundedWork) {
  fx.keys[{G_ACC, O_PLUS}] = {"acc_add_tl", "acc_add", "acc_addr", "acc_addt"};
  use();
  auto left = [](int n) {
    std::string s = "= _a";
    for (int i = 1; i < n; ++i) s += " +";
    for (int i = 0; i < n; ++i) s += " _v" + std::to_string(i);
    return s;
  };
  auto right = [](int n) {
    std::string s = "= _a";
    for (int i = 0; i + 1 < n; ++i) s += " + _v" + std::to_string(i);
    return s + " _v" + std::to_string(n - 1);
  };
  std::function<std::string(int, int)> balanced = [&](int from, int n) -> std::string {
    if (n == 1) return " _v" + std::to_string(from);
    return " +" + balanced(from, n / 2) + balanced(from + n / 2, n - n / 2);
  };
  const std::vector<std::pair<const char *, std::string>> cases = {
      {"left", left(40)}, {"right", right(40)}, {"balanced", "= _a" + balanced(0, 40)}};
  for (const auto &[name, text] : cases) {
    TreeNode *t = tree(text);
    ASSERT_NE(t, nullptr) << name;
    const uint64_t before = cg.sel.matchCalls;
    ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0) << name;
    const uint64_t calls = cg.sel.matchCalls - before;
    // 81 nodes below the store.
    EXPECT_LT(calls, 81u * 4) << name << ": " << calls;
    EXPECT_EQ(pat(t->t_right), "acc_add" + std::string(name == std::string("right") ? "r" : name == std::string("balanced") ? "t" : "")) << name;
    RecordProperty(name, static_cast<int>(calls));
  }
}

// Runs `fn` on a thread with a stack of its own: the sanitizers' frames are
// several times the size of a normal build's, and the deep match below
// would end a default stack there.
void onLargeStack(const std::function<void()> &fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t{256} << 20);
  pthread_t thread;
  auto body = [](void *p) -> void * {
    (*static_cast<const std::function<void()> *>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()> *>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(Select, DeepMatchingIsReportedOnce) {
  use();
  std::string text = "= _a";
  for (int i = 1; i < 1100; ++i) text += " +";
  for (int i = 0; i < 1100; ++i) text += " _v" + std::to_string(i % 40);
  TreeNode *t = tree(text);
  ASSERT_NE(t, nullptr);
  testmsg::out.clear();
  int result = -1;
  onLargeStack([&] { result = select_tree(cg, t, G_CODE, all); });
  EXPECT_EQ(result, 0);
  const std::string out = testmsg::out;
  ASSERT_NE(out.find("(701)"), std::string::npos);
  EXPECT_EQ(out.find("(701)", out.find("(701)") + 1), std::string::npos);
  // A cycle of chain rules ends in a failure, not in the stack's end.
  fx.add({"loop_a", G_TMP, 0, 0, K_NONE});
  fx.add({"loop_b", G_FN, 0, 0, K_NONE});
  fx.keys[{G_FN, O_CONST}] = {"loop_a"};
  fx.keys[{G_TMP, O_CONST}] = {"loop_b"};
  use();
  TreeNode *seven = tree("7");
  onLargeStack([&] { result = select_tree(cg, seven, G_FN, all); });
  EXPECT_NE(result, 0);
}

TEST_F(Select, SequencesAndInlineAssembly) {
  use();
  TreeNode *t = tree("; = _a _b = _c 1");
  ASSERT_EQ(select_tree(cg, t, G_CODE, all), 0);
  EXPECT_EQ(pat(t), "seq");
  EXPECT_EQ(pat(t->t_left), "st_acc");
  EXPECT_EQ(pat(t->t_right), "st_imm");
  TreeNode *a = new_node(cg, OP_ASM);
  EXPECT_EQ(select_tree(cg, a, G_CODE, RegisterSet{}), 0);
}

TEST_F(Select, PredicateWordsAndConstantRanges) {
  PatternRecord r[5] = {};
  r[1].p_bits = 1u << 16;
  r[1].p_lo = -1;
  r[1].p_hi = 4;
  r[2].p_pred[0] = 1;             // ISBYTE
  r[2].p_pred[1] = 5 | 0x2000;    // not WORD
  r[3].p_pred[0] = 8 | 0x4000;    // the left operand is a DWORD (constants are long)
  r[4].p_pred[0] = 33 | 0x2000;   // not LONG
  PatternTable t{};
  t.records = r;
  t.recordCount = 5;
  t.predicateWords = 4;
  cg.patterns = &t;
  struct Case {
    const char *expr;
    uint32_t pattern;
    bool accepts;
  } cases[] = {
      {"4", 1, true}, {"-1", 1, true}, {"5", 1, false}, {"-2", 1, false}, {"_a", 1, false},
      {"_a", 2, true}, {"5", 2, false}, {"+ 1 _a", 3, true}, {"+ _a 1", 3, false}, {"_a", 4, true}, {"1", 4, false},
  };
  for (const Case &c : cases) EXPECT_EQ(pattern_accepts(cg, c.pattern, tree(c.expr)), c.accepts) << c.expr;
  // A record without predicates accepts anything.
  EXPECT_TRUE(pattern_accepts(cg, 0 + 2 - 2 + 2, tree("_b")));
  PatternRecord none[2] = {};
  t.records = none;
  t.recordCount = 2;
  EXPECT_TRUE(pattern_accepts(cg, 1, tree("7")));
}

TEST_F(Select, GenericPredicates) {
  struct Case {
    const char *expr;
    uint32_t id;
    bool holds;
  } cases[] = {
      {"_a", 1, true},     {"_a", 53, true},   {"1", 1, false},   {"1", 8, true},     {"1", 57, true},
      {"1", 76, true},     {"1", 173, false},  {"_a", 173, true}, {"1", 152, false},  {"_a", 215, true},
      {"1", 215, false},   {"_a", 33, false},  {"1", 33, true},   {"== _a _b", 225, true}, {"+ _a _b", 225, false}, {"_a", 80, false},
      {"_a", 2, false},    {"_a", 206, true},  {"_a", 209, false},
  };
  for (const Case &c : cases) EXPECT_EQ(pred_eval(cg, tree(c.expr), c.id), c.holds) << c.expr << " " << c.id;
  EXPECT_FALSE(pred_eval(cg, nullptr, 1));
  cg.sel.inRewrite = true;
  EXPECT_TRUE(pred_eval(cg, tree("_a"), 80));
  // The delay limits.
  EXPECT_TRUE(pred_eval(cg, tree("8"), 24));
  EXPECT_FALSE(pred_eval(cg, tree("9"), 24));
  EXPECT_TRUE(pred_eval(cg, tree("50463240"), 27));
  testmsg::out.clear();
  EXPECT_FALSE(pred_eval(cg, tree("50463241"), 27));
  EXPECT_NE(testmsg::out.find("(1274)"), std::string::npos);
  EXPECT_NE(testmsg::out.find("50463240"), std::string::npos);
  // A 4-byte float is no LONG.
  TreeNode *fl = tree("_a");
  fl->t_type = cg.basicTypes["d"];
  cg.basicTypes["d"]->t_size = 4;
  EXPECT_TRUE(pred_eval(cg, fl, 57));
  EXPECT_FALSE(pred_eval(cg, fl, 33));
  // Other ids go to the target.
  TreeNode *acc = reg(R_ACC);
  EXPECT_TRUE(pred_eval(cg, acc, 192));
  EXPECT_FALSE(pred_eval(cg, reg(R_T0), 192));
  EXPECT_STREQ(pred_name(225), "IS_BOOL_OP");
  EXPECT_STREQ(pred_name(154), "DIRECT_ADDR");
}

// ---- trial selection ---------------------------------------------------------------
// A statement that lacks the register a parameter still holds: the
// parameter gives it up (back to memory) and the statement is selected on
// the second try; a statement the holder cannot help fails with 712.
TEST_F(Select, TrialGivesUpAParameterRegister) {
  use();
  cg.sel.freeRegs = all;
  FuncRecord fr;
  SymbolRecord *p = symFind(cg, "_z");
  ASSERT_NE(p, nullptr);
  symSetRegLoc(p, R_ACC);
  const std::vector<SymbolRecord *> params{p};
  TreeNode *t = tree("= _a _b");
  EXPECT_EQ(trial_select(cg, &fr, t, &params, nullptr), 0);
  EXPECT_EQ(pat(t), "st_acc");
  EXPECT_FALSE(sym_inReg(p));
  EXPECT_FALSE(cg.trial.held.has(R_ACC));
  EXPECT_FALSE(cg.trial.inTrial);
  EXPECT_EQ(testmsg::out, "");
  // Nothing covers a call of a constant: no holder to give up, one 712.
  TreeNode *bad = tree("( 5 ..");
  EXPECT_NE(trial_select(cg, &fr, bad, &params, nullptr), 0);
  EXPECT_NE(testmsg::out.find("(712)"), std::string::npos) << testmsg::out;
  // The register is missing and nobody holds it: 1466, whose register list
  // is one backspace.
  testmsg::out.clear();
  cg.sel.freeRegs = without({R_ACC});
  TreeNode *lacking = tree("= _c _d");
  EXPECT_NE(trial_select(cg, &fr, lacking, &params, nullptr), 0);
  EXPECT_NE(testmsg::out.find("(1466) registers \b unavailable"), std::string::npos) << testmsg::out;
}

}  // namespace

// The selector's tables forget everything at a clear, also after they grew,
// and keep every entry through growth.
TEST(SelectTableTest, ClearForgetsAndGrowthKeeps) {
  SelectTable<const TreeNode *, uint64_t, NodeAddressHash> t;
  std::vector<TreeNode> nodes(300);
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_EQ(t.find(&nodes[i]), nullptr);
      t[&nodes[i]] = i + 1000u * static_cast<uint64_t>(round);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      const uint64_t *v = t.find(&nodes[i]);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(*v, i + 1000u * static_cast<uint64_t>(round));
    }
    t.clear();
  }
}

// Members below a bound, across the two words of the set.
TEST(RegisterSetTest, BelowKeepsTheLowerMembers) {
  RegisterSet all;
  for (uint32_t r = 0; r < RegisterSet::kLimit; ++r) all.add(r);
  for (uint32_t n : {0u, 1u, 63u, 64u, 65u, 100u, 127u, 128u, 200u}) {
    const RegisterSet b = all.below(n);
    for (uint32_t r = 0; r < RegisterSet::kLimit; ++r) EXPECT_EQ(b.has(r), r < n) << "bound " << n << " member " << r;
  }
}
