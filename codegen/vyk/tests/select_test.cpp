// Unit tests of the 12/14-bit register tables and predicates with the core:
// the sets of registers and classes, choosing registers from classes,
// pragma register lists and the texts of registers and sets, the class
// edits of each architecture and stack model, and the target predicates.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/tests/support/exprtree.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// Reads the source directory from KV8_TEST_SRCDIR and falls back to the working directory, so the
// relative data path resolves either way. VYK16A87 becomes vyk16a87.ini; the cast to unsigned char
// is there because tolower is undefined for negative char values.
std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

RegisterSet setOf(std::initializer_list<uint32_t> regs) {
  RegisterSet s;
  for (uint32_t r : regs) s.add(r);
  return s;
}

// Both ends are included: range(11, 14) is {11, 12, 13, 14}. A from above to gives the empty set.
RegisterSet range(uint32_t from, uint32_t to) {
  RegisterSet s;
  for (uint32_t r = from; r <= to; ++r) s.add(r);
  return s;
}

// gtest builds a new fixture for each TEST_F, so every test starts with its own CodeGen and no
// class edit, need set or funcUsed of one test reaches the next.
struct Regs : ::testing::Test {
  CodeGen cg;
  void SetUp() override { testmsg::captureMessages(); }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
};

// A register wider than a byte, or a class, is expanded to the byte registers it covers, so 78
// gives 2 and 3. Numbers from 100 up are temporaries and stand for themselves.
TEST_F(Regs, SetsOfRegistersClassesAndTemporaries) {
  EXPECT_EQ(regset_of(cg, 78), setOf({2, 3}));           // fsr0
  EXPECT_EQ(regset_of(cg, 96), setOf({2, 3, 4, 5}));     // fsr0, fsr1
  EXPECT_EQ(regset_of(cg, 101), setOf({101}));
  EXPECT_EQ(regset_of(cg, 57), setOf({9, 10}));          // status
  EXPECT_EQ(regset_of(cg, 80), setOf({6, 7}));           // the second fsr1 pair
  EXPECT_EQ(regset_of(cg, 90), range(11, 22));           // the wtemp pairs
  const RegisterSet all = regset_of(cg, 87);
  EXPECT_FALSE(all.has(8));                               // bsr
  EXPECT_FALSE(all.has(55));                              // pc
  EXPECT_TRUE(all.has(86) && all.has(7) && all.has(54));
  EXPECT_EQ(regset_of_mask(cg, 1), setOf({1}));
  // A pair is available only when both of its bytes are free: 59 needs 13 and 14, so 13 alone is
  // refused.
  EXPECT_TRUE(reg_available(cg, setOf({13, 14}), 59));
  EXPECT_FALSE(reg_available(cg, setOf({13}), 59));
  // A temporary takes no real register, so it is available even from an empty set.
  EXPECT_TRUE(reg_available(cg, RegisterSet{}, 104));
  RegisterSet leaves;
  // Adds to the set it is given and goes down to single bytes: 83 yields the fsr0 pair 2 and 3
  // plus 12, which is btemp+1.
  regset_add_leaves(cg, leaves, 83);                      // fsr0btemp1
  EXPECT_EQ(leaves, setOf({2, 3, 12}));
  EXPECT_EQ(class_has_temp(cg, 89), 1);
  EXPECT_EQ(class_has_temp(cg, 99), 0);
  EXPECT_EQ(class_has_temp(cg, 5), 0);
  // A number in the temporary range counts as having a temporary itself, though it is no class; a
  // plain register such as 5 does not.
  EXPECT_EQ(class_has_temp(cg, 150), 1);
}

// pick_reg returns the first member of the class whose bytes are all free, then the class's
// temporary if it has one, and 0 when nothing fits. Register 0 therefore means "none" throughout
// these tests.
TEST_F(Regs, PickingFromClasses) {
  const RegisterSet all = regset_of(cg, 87);
  EXPECT_EQ(pick_reg(cg, all, 90), 59u);                  // wtemp1, first in the list
  EXPECT_EQ(pick_reg(cg, setOf({11, 12}), 90), 58u);      // only wtemp0 fits
  EXPECT_EQ(pick_reg(cg, all - range(11, 22), 89), 101u); // no btemp: a temporary
  // The same free set as for class 89, but class 99 holds no temporary to fall back on, so the
  // result is 0.
  EXPECT_EQ(pick_reg(cg, all - range(11, 22), 99), 0u);
  EXPECT_EQ(pick_reg(cg, setOf({1}), 1), 1u);
  // Only half of fsr0 is free, and half a pair is no match.
  EXPECT_EQ(pick_reg(cg, setOf({2}), 78), 0u);
  EXPECT_EQ(pick_reg(cg, RegisterSet{}, 102), 102u);
  // Among equals a register the function already uses is preferred.
  cg.sel.funcUsed = setOf({14});
  EXPECT_EQ(pick_reg(cg, all, 89), 14u);
  cg.sel.funcUsed = RegisterSet{};
  // Within a wanted set.
  EXPECT_EQ(pick_reg_in(cg, all, 90, setOf({17, 18})), 61u);
  // An empty wanted set means no restriction, not that nothing is wanted: the answer is the same
  // 59 that pick_reg gives.
  EXPECT_EQ(pick_reg_in(cg, all, 90, RegisterSet{}), 59u);
  EXPECT_EQ(pick_reg_in(cg, all, 1, setOf({2})), 0u);
  EXPECT_EQ(pick_reg_in(cg, all, 102, setOf({2})), 102u);
  // The wanted set binds real registers only. With 11 to 22 taken, class 89 still yields its
  // temporary 101, although 101 is not in {1}.
  EXPECT_EQ(pick_reg_in(cg, all - range(11, 22), 89, setOf({1})), 101u);
}

// The three sets passed are the free, the near and the wanted registers, in that order. A near set
// only steers the choice, a wanted set limits it, and a request that fails returns 0 and records
// in sel.need what was missing.
TEST_F(Regs, AllocatingForNewValues) {
  const RegisterSet all = regset_of(cg, 87);
  // Cheapest: equal kinds, the later one wins; temporaries come last.
  EXPECT_EQ(alloc_reg(cg, all, RegisterSet{}, RegisterSet{}, 90, true), 63u);
  // Not cheapest with a near set: the first one that meets it.
  EXPECT_EQ(alloc_reg(cg, all, setOf({15}), RegisterSet{}, 90, false), 60u);
  // With no near set the list order decides, so 59 comes out again, where the cheapest search over
  // the same free registers ends on 63.
  EXPECT_EQ(alloc_reg(cg, all, RegisterSet{}, RegisterSet{}, 90, false), 59u);
  // Inside the wanted set.
  EXPECT_EQ(alloc_reg(cg, all, RegisterSet{}, setOf({11, 12}), 90, false), 58u);
  // A wanted set that the free registers miss joins the need set.
  cg.sel.need = RegisterSet{};
  EXPECT_EQ(alloc_reg(cg, setOf({1}), RegisterSet{}, setOf({2, 3}), 95, false), 0u);
  EXPECT_TRUE(cg.sel.need.has(2) && cg.sel.need.has(3));
  // Need accumulates over calls. Without this reset, 2 and 3 would still be in it and the exact
  // comparison with {1} below would fail.
  cg.sel.need = RegisterSet{};
  EXPECT_EQ(alloc_reg(cg, setOf({2}), RegisterSet{}, RegisterSet{}, 1, false), 0u);
  // No wanted set was given, so the register asked for goes into need itself.
  EXPECT_EQ(cg.sel.need, setOf({1}));
  EXPECT_EQ(alloc_reg(cg, RegisterSet{}, RegisterSet{}, RegisterSet{}, 103, true), 103u);
}

// The result is 100 plus the offset of the first free byte, and a request above 100 takes its
// width from the number. The byte node takes offset 0, the request for 104 takes offsets 1 to 4
// despite its byte type, and the third lands on offset 5. That makes 100, 101 and 105, with six
// bytes in use.
TEST_F(Regs, TemporaryArea) {
  TreeNode byte{};
  byte.t_type = cg.basicTypes["uc"];
  temp_reset(cg);
  EXPECT_EQ(alloc_temp(cg, &byte, 100), 100u);
  EXPECT_EQ(alloc_temp(cg, &byte, 104), 101u);
  EXPECT_EQ(alloc_temp(cg, nullptr, 100), 105u);
  EXPECT_EQ(cg.sel.tempMax, 6u);
  temp_reset(cg);
  EXPECT_EQ(alloc_temp(cg, &byte, 102), 100u);
  // temp_reset rewinds the offset but keeps tempMax, which is a high-water mark: the two bytes
  // just taken do not lower the 6 reached before.
  EXPECT_EQ(cg.sel.tempMax, 6u);
}

TEST_F(Regs, PragmaListsAndNames) {
  EXPECT_EQ(parse_reg_list(cg, "wreg, fsr1"), setOf({1, 4, 5}));
  // Case does not matter, a tab separates names as a comma does, and the closing bracket after a
  // name is ignored. btemp+3 is 11 + 3 = 14.
  EXPECT_EQ(parse_reg_list(cg, "WREG\tbtemp+3]"), setOf({1, 14}));
  EXPECT_TRUE(parse_reg_list(cg, "").empty());
  // Empties the captured text so that the searches below can only match messages of the next call.
  testmsg::out.clear();
  // regset_name prints both of these names, but the parser does not accept them as input. Each is
  // reported and adds nothing, and the first does not stop the second from being read.
  EXPECT_TRUE(parse_reg_list(cg, "allreg wregfsr0").empty());
  EXPECT_NE(testmsg::out.find("(749)"), std::string::npos);
  EXPECT_NE(testmsg::out.find("\"allreg\""), std::string::npos);
  EXPECT_NE(testmsg::out.find("\"wregfsr0\""), std::string::npos);

  // A set with a name of its own gets that name. Otherwise runs of three or more are written
  // first-last, while shorter ones are joined with a plus: in the last case 3, 4, 5 become
  // fsr0h-fsr1h, but 101 and 102 become T1+T2.
  struct Case {
    RegisterSet set;
    const char *text;
  } sets[] = {
      {setOf({1, 2, 3}), "[wregfsr0]"},       {range(11, 15), "[btemp+0-btemp+4]"},
      {setOf({1, 2}), "[wreg+fsr0l]"},        {setOf({1, 3}), "[wreg+fsr0h]"},
      {setOf({2, 3}), "[fsr0]"},              {regset_of(cg, 87), "[allreg]"},
      {RegisterSet{}, "[]"},                  {setOf({1, 3, 4, 5, 101, 102}), "[wreg+fsr0h-fsr1h+T1+T2]"},
  };
  for (const Case &c : sets) EXPECT_EQ(regset_name(cg, c.set), c.text);
  EXPECT_EQ(reg_name(cg, 98), "(wregfsr0|wregfsr1)");
  const std::string c89 = reg_name(cg, 89);
  // The ten characters cut off are exactly "|TEMPREG1)", which shows that the temporary is the
  // last member of class 89. A text shorter than ten characters would make substr throw.
  EXPECT_EQ(c89.substr(c89.size() - 10), "|TEMPREG1)");
  EXPECT_EQ(reg_name(cg, 100), "TEMPREG");
  EXPECT_EQ(reg_name(cg, 105), "TEMPREG5");
  EXPECT_EQ(reg_name(cg, 88), "58");
  // A number outside the tables prints as U and its hexadecimal value: 70000 is 0x11170.
  EXPECT_EQ(reg_name(cg, 70000), "U11170");
  EXPECT_EQ(reg_name(cg, 9), "status,2");
}

// An edit returns 1 when it changed the class and 0 when there was nothing to do. That covers a
// plain register (5), a number that is not in the list (87), and a byte that is only part of a
// member (11).
TEST_F(Regs, ClassEdits) {
  EXPECT_EQ(class_drop_temps(cg, 5), 0);
  EXPECT_EQ(class_remove_reg(cg, 92, 87), 0);
  EXPECT_EQ(class_remove_reg(cg, 92, 11), 0);
  EXPECT_EQ(class_remove_reg(cg, 92, 73), 1);
  EXPECT_EQ(class_members(cg, 92), (std::vector<uint32_t>{70, 71, 72, 104}));
  EXPECT_EQ(regset_of(cg, 92), range(11, 22));  // ltemp3's bytes are the others'
  EXPECT_EQ(class_drop_temps(cg, 92), 1);
  EXPECT_EQ(class_has_temp(cg, 92), 0);
  // Before the edits an empty free set would still have given 104; without the temporary there is
  // nothing left to give.
  EXPECT_EQ(pick_reg(cg, RegisterSet{}, 92), 0u);
}

// The class edits and allocatable registers of each architecture and
// stack model, as init_reg_sets leaves them.
struct Arch : ::testing::Test {
  CodeGen cg;
  void SetUp() override { testmsg::captureMessages(); }
  void start(const char *device, const char *common, uint32_t stack) {
    cg.chip = chipinfo_load(iniPath(device).c_str(), device);
    cg.opt.stackModel = stack;
    target_chip_setup(cg);
    parse_memory_space(keep(std::string("1:data:0@COMMON=") + common), &cg.memorySpaces);
    parse_memory_space("1:data:0@BANK0=020h-06Fh", &cg.memorySpaces);
    symInitSpaces(cg);
    emit_macro_header(cg);
    init_reg_sets(cg);
    init_reg_sets(cg);  // once per input: the edits repeat harmlessly
  }
  static const char *keep(const std::string &s) {
    static std::vector<std::string> texts;
    texts.push_back(s);
    return texts.back().c_str();
  }
};

TEST_F(Arch, BaselineClassesLoseTheirTemporaries) {
  start("VYK12A50", "07Ch-07Fh", STACK_COMPILED);
  EXPECT_EQ(class_has_temp(cg, 89), 0);
  EXPECT_EQ(class_has_temp(cg, 93), 0);
  EXPECT_EQ(class_has_temp(cg, 94), 1);
  // Only the temporary 104 has gone. Member 73 stays here, unlike on the mid-range device below.
  EXPECT_EQ(class_members(cg, 92), (std::vector<uint32_t>{70, 71, 72, 73}));
  const RegisterSet a = cg.sel.allocatable;
  // inside asks for every register of the range, meets for a single one in common. Together they
  // pin the free btemp bytes to exactly 11 to 14.
  EXPECT_TRUE(range(11, 14).inside(a));
  EXPECT_FALSE(a.meets(range(15, 54)));
  EXPECT_TRUE(a.has(1) && a.has(86));
}

TEST_F(Arch, MidRangeKeepsTemporariesWithoutLtemp3) {
  start("VYK16A87", "070h-07Fh", STACK_COMPILED);
  EXPECT_EQ(class_members(cg, 92), (std::vector<uint32_t>{70, 71, 72, 104}));
  EXPECT_EQ(class_has_temp(cg, 89), 1);
  const RegisterSet a = cg.sel.allocatable;
  EXPECT_TRUE(a.has(12));
  EXPECT_FALSE(a.has(11) || a.has(13));
  // Both fsr1 bytes are free under the compiled stack; the hybrid model on the same device takes
  // them away.
  EXPECT_TRUE(a.has(4) && a.has(5));
  // Only btemp+1 is free on mid-range: a byte class falls back to it, a
  // word class to a temporary.
  EXPECT_EQ(pick_reg(cg, a, 89), 12u);
  EXPECT_EQ(pick_reg(cg, a, 90), 102u);
}

TEST_F(Arch, EnhancedMidRangeHasNoFreeBtemp) {
  start("VYK16E82", "070h-07Fh", STACK_COMPILED);
  EXPECT_FALSE(cg.sel.allocatable.meets(range(11, 54)));
  // The same request gives btemp+1 (12) on the mid-range device; here no btemp byte is free, so
  // the temporary is used.
  EXPECT_EQ(pick_reg(cg, cg.sel.allocatable, 89), 101u);
}

TEST_F(Arch, SoftwareStackTakesFsr1AndTheTemporaries) {
  start("VYK16A87", "070h-07Fh", STACK_HYBRID);
  const RegisterSet a = cg.sel.allocatable;
  EXPECT_FALSE(a.has(4) || a.has(5));
  // Classes 89 to 93 lose their temporaries in this model, and all of 11 to 22 is open to them
  // instead. Class 92 loses both 73 and 104.
  EXPECT_TRUE(range(11, 22).inside(a));
  for (uint32_t c = 89; c <= 93; ++c) EXPECT_EQ(class_has_temp(cg, c), 0) << c;
  EXPECT_EQ(class_members(cg, 92), (std::vector<uint32_t>{70, 71, 72}));
}

struct Preds : ::testing::Test {
  CodeGen cg;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    IcodeStream st;
    // One object for each kind of type the predicates tell apart. _vi differs from _i only by the
    // V in its type, which is enough to make WORD_NONVOL fail.
    icode_openText(st, "t",
                   "Version 3.2 x\n[v _c `c ~T0 @X0 1 e ]\n[v _uc `uc ~T0 @X0 1 e ]\n[v _i `i ~T0 @X0 1 e ]\n"
                   "[v _ui `ui ~T0 @X0 1 e ]\n[v _l `l ~T0 @X0 1 e ]\n[v _ul `ul ~T0 @X0 1 e ]\n"
                   "[v _um `um ~T0 @X0 1 e ]\n[v _fl `f ~T0 @X0 1 e ]\n[v _p `*uc ~T0 @X0 1 e ]\n"
                   "[v _vi `Vi ~T0 @X0 1 e ]\n[v _fn `(uc ~T0 @X0 1 e ]\n[v ___nop `(v ~T0 @X0 1 e ]\n"
                   "[v _x___bmul `(uc ~T0 @X0 1 e ]\n",
                   true);
    blockEnter(cg);
    parseIcode(cg, st);
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  TreeNode *tree(const std::string &expr) {
    TreeNode *t = expr_fromText(cg, expr);
    // A fatal gtest assertion needs a function returning void, so a failed parse is only recorded
    // here and the null pointer still goes back to the caller.
    EXPECT_NE(t, nullptr) << expr;
    return t;
  }
  // Every register gets the byte type, pairs included, so the register predicates are tested on
  // the number in t_val rather than on a matching type.
  TreeNode *reg(uint32_t r) {
    TreeNode *n = new_node(cg, 84);
    n->t_val = r;
    n->t_type = cg.basicTypes["uc"];
    return n;
  }
};

// Limits are tested from both sides. 768 is 3 * 256 and has a zero low byte, which 769 lacks;
// 16843009 is 0x01010101, four equal bytes, and one more breaks the pattern. The number in an
// ONEBIT name is the lowest bit of the byte tested: 512 is bit 9, so it passes ONEBIT_8.
TEST_F(Preds, TableOfCases) {
  struct Case {
    // Operators come before their operands, and "->" is followed by a value and its target type.
    // In "+ _c _i" the left operand is _c, so LSIGNBYTE holds even though the right one is a word.
    const char *expr;
    const char *pred;
    bool holds;
  } cases[] = {
      // sizes and classes
      {"_p", "ISPTR", true},           {"_i", "ISPTR", false},          {"_c", "ISSIGNBYTE", true},
      {"_uc", "ISSIGNBYTE", false},    {"_uc", "ISUNSBYTE", true},      {"_fl", "ISFLOAT", true},
      {"_fl", "NOTFLOAT", false},      {"_fl", "TRIFLOAT", true},       {"_um", "UNSSHLONG", true},
      {"_i", "SIGNWORD", true},        {"_ui", "UNSWORD", true},        {"_l", "SIGNLONG", true},
      {"_ul", "UNSLONG", true},        {"_fn", "ISFTN", true},          {"_l", "STRUCT4", true},
      {"+ _i _c", "LWORD", true},      {"+ _c _i", "LSIGNBYTE", true},  {"+ _p _i", "LPTR", true},
      {"+ _i _i", "SAMESAME", true},   {"+ _fl _fl", "SAMESAME", false}, {"_vi", "WORD_NONVOL", false},
      {"_i", "WORD_NONVOL", true},     {"_i", "ISBYTE_NONVOL", false},  {"_c", "SIGNED", true},
      // conversions
      {"-> _c `l", "SIGNBYTE_TO_LONG", true},   {"-> _uc `l", "SIGNBYTE_TO_LONG", false},
      {"-> _ui `ul", "UNSWORD_TO_LONG", true},  {"-> _l `uc", "LONG_TO_BYTE", true},
      {"-> _i `uc", "WORD_TO_BYTE", true},      {"-> _c `i", "SIGNCONV", true},
      {"-> _uc `i", "UNSCONV", true},           {"-> _uc `i", "UNSCONV_NOT_PTR", true},
      {"-> _uc `*uc", "UNSCONV_NOT_PTR", false}, {"-> _um `l", "UNSSHLONG_TO_LONG", true},
      // constants
      {"255", "SMALLCONST", true},     {"256", "SMALLCONST", false},    {"-1", "MINUSONE", true},
      {"-256", "SMALLNEG", true},      {"-257", "SMALLNEG", false},     {"0", "SMALLNEG", false},
      {"-32", "INDEXED", true},        {"31", "INDEXED", true},         {"32", "INDEXED", false},
      {"768", "SECONDBYTE", true},     {"769", "SECONDBYTE", false},    {"65536", "BYTE65536", true},
      {"15", "NIBBLE", true},          {"16", "NIBBLE", false},         {"512", "CONST_LOW_ZERO", true},
      {"16843009", "DWORDSAMEBYTECONST", true}, {"16843010", "DWORDSAMEBYTECONST", false},
      {"8", "ONEBIT", true},           {"12", "ONEBIT", false},         {"0", "ONEBIT", false},
      {"128", "ONEBIT_IN_1ST", true},  {"256", "ONEBIT_IN_1ST", false}, {"512", "ONEBIT_IN_2ND", true},
      {"512", "ONEBIT_8", true},       {"2147483648", "ONEBIT_24", true}, {"4294967296", "ONEBIT_32", false},
      {"0", "ISZERO", true},           {"1", "ISZERO", false},          {"0", "POSITIVE", true},
      {"31", "FIVEBIT", true},         {"32", "FIVEBIT", false},
      // objects and calls
      {"= _i + _i 1", "SAMEID", true}, {"= _i + _ui 1", "SAMEID", false}, {"= _i _ui", "OK_PTR_ASSIGN", true},
      {"= _i _uc", "OK_PTR_ASSIGN", false}, {"___nop", "NOOP", true}, {"_x___bmul", "BMULOP", true},
      {"( _fn 0", "RETV_IN_WREG", true}, {"= _c 1", "SIDE_EFFECT", true}, {"+ _c 1", "SIDE_EFFECT", false},
      {"_p", "ISBANKPTR", false},
  };
  // Looks ids up by name so that the table need not carry numbers. 0 is never searched and serves
  // as "not found"; the bound must grow if ids of 226 or above are to be found.
  auto idOf = [](const char *name) {
    for (uint32_t id = 1; id < 226; ++id)
      if (std::string(pred_name(id)) == name) return id;
    // Written 0u because the lambda declares no return type, so both returns must deduce the same
    // one.
    return 0u;
  };
  for (const Case &c : cases) {
    const uint32_t id = idOf(c.pred);
    // A misspelt predicate name ends the test here instead of passing id 0 to pred_eval.
    ASSERT_NE(id, 0u) << c.pred;
    EXPECT_EQ(pred_eval(cg, tree(c.expr), id), c.holds) << c.expr << " " << c.pred;
  }
}

TEST_F(Preds, WidthsFloatsAndRegisters) {
  // One-byte complements.
  TreeNode *fe = tree("254");
  // The complement is taken at the width of the type. As a byte, 254 is 0xFE and its complement is
  // 1, a single bit; 0xFC below leaves 3, which is two bits.
  fe->t_type = cg.basicTypes["uc"];
  EXPECT_TRUE(pred_eval(cg, fe, 187));   // ONEBITCOMP
  fe->t_val = 0xFC;
  EXPECT_FALSE(pred_eval(cg, fe, 187));
  // The long-long width decides the top bit.
  EXPECT_FALSE(pred_eval(cg, tree("-9223372036854775808"), 116));
  // Needed before the next three checks. Bit 63 was just refused by the same predicate, and
  // 4294967296 (bit 32) fails ONEBIT_32 in the table above, where this option is untouched.
  cg.opt.longlong = 3;
  EXPECT_TRUE(pred_eval(cg, tree("-9223372036854775808"), 116));   // ONEBIT_56
  EXPECT_TRUE(pred_eval(cg, tree("4294967296"), 119));             // ONEBIT_32
  EXPECT_TRUE(pred_eval(cg, tree("1099511627776"), 118));          // ONEBIT_40
  // Single-precision zero tests on 4-byte floating constants.
  cg.basicTypes["d"]->t_size = 4;
  // The value is not zero but lies below the smallest normal single-precision number, about
  // 1.18e-38, and predicate 213 counts it as zero.
  TreeNode *tiny = tree(".1e-40");
  EXPECT_TRUE(pred_eval(cg, tiny, 213));
  tiny->t_fval = 1.0;
  EXPECT_FALSE(pred_eval(cg, tiny, 213));
  // Negative zero has its sign bit set, and predicate 214 must still accept it.
  tiny->t_fval = -0.0;
  EXPECT_TRUE(pred_eval(cg, tiny, 214));
  // Registers of REG nodes.
  EXPECT_TRUE(pred_eval(cg, reg(1), 192));
  EXPECT_TRUE(pred_eval(cg, reg(79), 193));
  EXPECT_TRUE(pred_eval(cg, reg(22), 194));
  EXPECT_TRUE(pred_eval(cg, reg(72), 197));
  EXPECT_FALSE(pred_eval(cg, reg(73), 197));   // ltemp3 is no HASLTEMP
  // A node that is not a REG holds no register, so the test is simply false.
  EXPECT_FALSE(pred_eval(cg, tree("_c"), 192));
  // A reentrant variadic function does not return its byte in W.
  SymbolRecord *fn = symFind(cg, "_fn");
  ASSERT_NE(fn, nullptr);
  // The same call passes RETV_IN_WREG in the table above. Both flags are set here, so this does
  // not show whether one alone would be enough. The second goes on the type below any qualifiers.
  fn->s_track |= TR_REENTRANT;
  typeUnqual(fn->s_type)->t_flags |= TF_VARIADIC;
  EXPECT_FALSE(pred_eval(cg, tree("( _fn 0"), 3));
  // Ids the target does not know end the run.
  const std::string out = testmsg::fatalOf([&] { pred_eval(cg, tree("_c"), 29); });
  EXPECT_NE(out.find("(689)"), std::string::npos);
  EXPECT_NE(out.find("\"RETCOPY\""), std::string::npos);
}

}  // namespace

namespace {

// Real trees selected with the generated 12/14-bit tables on a mid-range
// and an enhanced mid-range device, towards the code goal within the
// allocatable registers: the pattern chosen for each node, levels joined
// by "/", nodes in prefix order.
struct RealTables : ::testing::Test {
  void SetUp() override { testmsg::captureMessages(); }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  // Writes down what select_tree left in the nodes. "id_mem/w_mem" is one node with two levels,
  // first matched as a memory operand and then brought into W; a node without any level shows as
  // "-", so the words always line up with the nodes.
  static std::string covers(CodeGen &cg, TreeNode *t) {
    const PatternTable &tab = pattern_table();
    std::string out;
    tree_walk(t, [&](TreeNode *n) {
      if (!out.empty()) out += " ";
      if (!n->t_nlevel) out += "-";
      for (uint32_t k = 0; k < n->t_nlevel; ++k) {
        if (k) out += "/";
        out += tab.patternName(static_cast<uint32_t>(n->t_pat[k]));
      }
    });
    (void)cg;
    return out;
  }
};

TEST_F(RealTables, StatementsOnBothMidRangeCores) {
  struct Case {
    const char *expr;
    // The two columns differ only where a word is added: addto_w against addto_w_e, and the ar_
    // patterns of a stored sum.
    const char *mid, *enhanced;
  } cases[] = {
      {"= _a _b", "st_b_w id_mem id_mem/w_mem", "st_b_w id_mem id_mem/w_mem"},
      {"= _a 0", "st_b_zero id_mem k_zero", "st_b_zero id_mem k_zero"},
      {"= _a + _b _c", "st_b_w id_mem add_b_mm id_mem id_mem", "st_b_w id_mem add_b_mm id_mem id_mem"},
      {"= _a + + _b _c _d", "st_b_w id_mem add_b_wm add_b_mm id_mem id_mem id_mem",
       "st_b_w id_mem add_b_wm add_b_mm id_mem id_mem id_mem"},
      {"=+ _a 1", "inc_b_one id_mem k_one", "inc_b_one id_mem k_one"},
      {"=+ _i _j", "addto_w id_mem id_mem", "addto_w_e id_mem id_mem"},
      {"= _i _j", "st_copy_2 id_mem id_mem/wv_mem", "st_copy_2 id_mem id_mem/wv_mem"},
      // A sum is stored straight into its destination.
      {"= _i + _j _k", "ar_stadv2 id_mem ar_adv2_p id_mem/wv_mem id_mem/wv_mem",
       "ar_stadv_2 id_mem ar_adv_p id_mem/wv_mem id_mem/wv_mem"},
      {"; = _a _b = _i 0", "seq st_b_w id_mem id_mem/w_mem st_zero_2 id_mem k_zero",
       "seq st_b_w id_mem id_mem/w_mem st_zero_2 id_mem k_zero"},
  };
  for (const char *device : {"VYK16A87", "VYK16E82"}) {
    // Each device gets a new CodeGen, so neither symbols nor register sets of the first carry over
    // to the second.
    auto cg = std::make_unique<CodeGen>();
    cg->chip = chipinfo_load(iniPath(device).c_str(), device);
    cg->opt.stackModel = STACK_COMPILED;
    target_chip_setup(*cg);
    parse_memory_space("1:data:0@COMMON=070h-07Fh", &cg->memorySpaces);
    parse_memory_space("1:data:0@BANK0=020h-06Fh", &cg->memorySpaces);
    symInitSpaces(*cg);
    emit_macro_header(*cg);
    IcodeStream st;
    icode_openText(st, "t",
                   "Version 3.2 x\n[v _a `uc ~T0 @X0 1 e ]\n[v _b `uc ~T0 @X0 1 e ]\n[v _c `uc ~T0 @X0 1 e ]\n"
                   "[v _d `uc ~T0 @X0 1 e ]\n[v _i `ui ~T0 @X0 1 e ]\n[v _j `ui ~T0 @X0 1 e ]\n"
                   "[v _k `ui ~T0 @X0 1 e ]\n[v _fn `(uc ~T0 @X0 1 e ]\n",
                   true);
    blockEnter(*cg);
    parseIcode(*cg, st);
    // Any device other than this one is checked against the mid column, so a third device would
    // need a column of its own.
    const bool enhanced = std::string(device) == "VYK16E82";
    for (const Case &c : cases) {
      // Every case builds its own tree, because selection writes its levels and patterns into the
      // nodes.
      TreeNode *t = expr_fromText(*cg, c.expr);
      ASSERT_NE(t, nullptr) << c.expr;
      // 0 means the whole tree is covered. On failure need names the registers that were lacking,
      // and the test ends, since covers would have no complete result to print.
      ASSERT_EQ(select_tree(*cg, t, pattern_table().goalCode, cg->sel.allocatable), 0)
          << device << ": " << c.expr << " need " << regset_name(*cg, cg->sel.need);
      EXPECT_EQ(covers(*cg, t), enhanced ? c.enhanced : c.mid) << device << ": " << c.expr;
    }
    // b = f(a): a byte argument in W, a byte result in W.
    IcodeStream e;
    // The 0 is only a placeholder argument that lets the call parse; it is replaced by a
    // hand-built argument list below.
    icode_openText(e, "e", "= _b ( _fn 0", false);
    std::vector<TreeNode *> list;
    ASSERT_TRUE(readExprWords(*cg, e, list));
    TreeNode *t = buildtree(*cg, list);
    ASSERT_NE(t, nullptr);
    TreeNode *call = t->t_right;
    // The placeholder must be released before call->t_right is overwritten, as nothing else in
    // this test points to it.
    free_tree(*cg, call->t_right);
    TreeNode *args = new_node(*cg, 87);
    args->t_type = cg->tyVoid;
    // An argument passed in a register is an assignment to a REG node: register 1, which is W, on
    // the left and _a on the right. Types are filled in by hand because these nodes do not come
    // from the parser.
    TreeNode *arg = new_node(*cg, OP_ASSIGN);
    arg->t_left = new_node(*cg, 84);
    arg->t_left->t_val = 1;
    arg->t_left->t_type = cg->basicTypes["uc"];
    arg->t_right = new_node(*cg, OP_ID);
    arg->t_right->t_sym = symFind(*cg, "_a");
    arg->t_right->t_type = arg->t_right->t_sym->s_type;
    arg->t_type = arg->t_left->t_type;
    args->t_args = {arg};
    call->t_right = args;
    // The W argument is computed into W itself: W as the destination holds
    // no value of its own (wr_dw_reg), so the store into the REG is not
    // ordered against its value and the call is covered.
    ASSERT_EQ(select_tree(*cg, t, pattern_table().goalCode, cg->sel.allocatable), 0)
        << device << " need " << regset_name(*cg, cg->sel.need);
    // Eight nodes in prefix order: the store, _b, the call, _fn, the argument list, the argument's
    // assignment, its REG and _a. _a is loaded into W for the call, and call_w leaves the result
    // in W, where st_b_w picks it up.
    EXPECT_EQ(covers(*cg, t), "st_b_w id_mem call_w fn_id args wr_arg_w wr_dw_reg id_mem/w_mem") << device;
  }
}

}  // namespace
