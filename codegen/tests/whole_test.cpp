// Unit tests of the whole-program pass on the fake target: switch planning
// over a fake strategy table, the spaces cut around absolute objects,
// placement weights and the relaxed retry, space choice for frames, frame
// priorities and pointer flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// ---- switch planning ------------------------------------------------------------

// simple: 2 instructions per case; direct: 10, fixed timing, not inlinable;
// search: never usable; jumptable: last resort, fixed.
bool costSimple(CodeGen &, SwitchInfo &s) {
  // For the three cases of SwitchChoiceByRequest this gives 6 instructions and 9 cycles, the
  // figures its report check expects.
  s.instructions = 2 * static_cast<uint32_t>(s.cases.size());
  s.cycles = 3 * static_cast<uint32_t>(s.cases.size());
  return true;
}
// Refuses a span of 16 or more by returning false, which takes the strategy out of the choice. It
// reads min and max, which info() does not fill in, so they have to be worked out from the cases
// before a cost function runs.
bool costDirect(CodeGen &, SwitchInfo &s) {
  s.instructions = 10;
  s.cycles = 4;
  return s.max - s.min < 16;
}
bool costNever(CodeGen &, SwitchInfo &) { return false; }
bool costTable(CodeGen &, SwitchInfo &s) {
  s.instructions = 1;
  s.cycles = 1;
  return true;
}
// The emit callbacks are plain functions with no access to the fixture, so they reach the running
// test's list through this pointer. While it is null, emitName records nothing.
std::vector<std::string> *g_emitted = nullptr;
// Writes no code, just the strategy's name and the number of cases, such as "simple_byte/2". The
// strategy must already be set in the switch, because its name is read from there.
void emitName(CodeGen &, SwitchInfo &s) {
  if (g_emitted) g_emitted->push_back(std::string(s.strategy->name) + "/" + std::to_string(s.cases.size()));
}

const SwitchStrategy kSimple = {"simple_byte", 1, 0x2, false, false, true, true, costSimple, emitName};
const SwitchStrategy kDirect = {"direct_byte", 1, 0x8, true, false, true, false, costDirect, emitName};
const SwitchStrategy kSearch = {"search_byte", 1, 0x4, false, false, true, true, costNever, emitName};
// Its cost of 1 and 1 is the lowest of the four, yet the automatic choice for three cases is
// simple_byte. A last resort therefore does not win on cost while another strategy is usable; it
// has to be requested or be what remains.
const SwitchStrategy kTable = {"jumptable", 1, 0x80, true, true, true, false, costTable, emitName};

// Each test gets its own CodeGen with the basic spaces set up and messages captured. No switch
// strategy is registered here, so a test that plans switches calls registerAll first.
struct Whole : ::testing::Test {
  CodeGen cg;
  std::vector<std::string> emitted;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    g_emitted = &emitted;
  }
  void TearDown() override {
    // The list belongs to the fixture and dies with it, so the global pointer must not outlive the
    // test.
    g_emitted = nullptr;
    msg_setPosition(nullptr, nullptr);
  }
  // The order matters to the report text checked in SwitchChoiceByRequest, which lists the usable
  // strategies in this same order.
  void registerAll() {
    for (const SwitchStrategy *s : {&kSimple, &kDirect, &kSearch, &kTable}) switch_register(cg, s);
  }
  // Builds a switch without a tree, for calling the planner directly. Labels count up from 100 in
  // the order given, so {3, 1, 2} gets 100, 101 and 102, and each case can be told apart even
  // before the values are sorted.
  SwitchInfo info(uint32_t size, std::vector<uint64_t> values, uint32_t requested = 0) {
    SwitchInfo i;
    i.size = size;
    i.requested = requested;
    uint32_t label = 100;
    for (uint64_t v : values) i.cases.push_back(SwitchCase{v, label++, size});
    return i;
  }
  // A switch tree over a selector of the type: COMMA(CBRANCH(value, label), ..., default).
  TreeNode *switchTree(const char *type, std::vector<int64_t> values) {
    TreeNode *sel = new_node(cg, OP_ID);
    sel->t_sym = symLookup(cg, "_sel");
    sel->t_type = typeParse(cg, type);
    // The innermost right operand is the default label, 99, which no case label made below can
    // equal with the few values used here.
    TreeNode *tail = new_node(cg, OP_CONST);
    tail->t_val = 99;
    // The list is built from its end so that the first value becomes the outermost COMMA. For {1,
    // 300, 1} the last 1 is wrapped around the default first, and the first 1 ends up at the top.
    // Testing before the decrement lets the unsigned index stop cleanly at 0, also for an empty
    // list.
    for (size_t i = values.size(); i-- > 0;) {
      TreeNode *br = new_node(cg, OP_CBRANCH);
      br->t_left = new_node(cg, OP_CONST);
      br->t_left->t_val = values[i];
      br->t_right = new_node(cg, OP_CONST);
      // The label comes from the position, not the value, so two cases with the same value still
      // have different labels: the two 1s of {1, 300, 1} get 10 and 12.
      br->t_right->t_val = static_cast<int64_t>(10 + i);
      TreeNode *comma = new_node(cg, OP_COMMA);
      comma->t_left = br;
      comma->t_right = tail;
      tail = comma;
    }
    TreeNode *sw = new_node(cg, OP_SWITCH);
    sw->t_left = sel;
    sw->t_right = tail;
    return sw;
  }
};

TEST_F(Whole, SwitchChoiceByRequest) {
  registerAll();
  // In these rows a request of 2, 3 or 7 picks the strategy whose third field is 1 shifted left by
  // that number: 0x4, 0x8 and 0x80. Request 2 names search_byte, whose cost function refuses, so
  // the choice falls back to simple_byte and warns. Request 6 goes by time, where direct_byte's 4
  // cycles beat simple_byte's 9.
  struct Case {
    uint32_t requested;
    const char *chosen;
    bool warns;
  } cases[] = {{0, "simple_byte", false}, {6, "direct_byte", false}, {3, "direct_byte", false},
               {2, "simple_byte", true},  {7, "jumptable", false},   {4, "direct_byte", false}};
  for (const Case &c : cases) {
    // The messages are cleared for each row, so a 1380 from an earlier request cannot satisfy or
    // spoil a later check.
    testmsg::out.clear();
    SwitchInfo i = info(1, {3, 1, 2}, c.requested), chosen;
    i.tree = nullptr;
    ASSERT_TRUE(switchChoose(cg, i, chosen)) << c.requested;
    EXPECT_STREQ(chosen.strategy->name, c.chosen) << c.requested;
    EXPECT_EQ(testmsg::out.find("(1380)") != std::string::npos, c.warns) << c.requested;
  }
  SwitchInfo i = info(1, {3, 1, 2}), chosen;
  ASSERT_TRUE(switchChoose(cg, i, chosen));
  // The range is 1 to 3 although the cases were given as 3, 1, 2. search_byte is missing from the
  // table because its cost function returned false.
  EXPECT_EQ(chosen.comment,
            "; Switch size 1, requested type \"auto\"\n; Number of cases is 3, Range of values is 1 to 3\n"
            "; switch strategies available:\n; Name         Instructions Cycles\n"
            "; simple_byte            6     9 (average)\n; direct_byte           10     4 (fixed)\n"
            "; jumptable              1     1 (fixed)\n;\tChosen strategy is simple_byte\n\n");
}

// The two-byte values have the high bytes 1, 1 and 2, so the top switch has two cases. The first
// sub-switch tests the low bytes 1 and 2, the second just 1.
TEST_F(Whole, WideSwitchesSplitByTheHighPart) {
  registerAll();
  SwitchInfo two = info(2, {0x0101, 0x0102, 0x0201}), plan;
  ASSERT_TRUE(switchPlan(cg, two, plan));
  EXPECT_EQ(plan.size, 1u);
  ASSERT_EQ(plan.cases.size(), 2u);
  EXPECT_EQ(plan.cases[0].value, 1u);
  EXPECT_EQ(plan.cases[1].value, 2u);
  ASSERT_EQ(plan.subs.size(), 2u);
  EXPECT_EQ(plan.subs[0].cases.size(), 2u);
  EXPECT_EQ(plan.subs[1].cases.size(), 1u);
  EXPECT_EQ(plan.subs[1].cases[0].value, 1u);
  // This shared label is the link between the levels: a top-level case jumps to the start of its
  // sub-switch.
  EXPECT_EQ(plan.cases[0].label, plan.subs[0].label);
  EXPECT_NE(plan.comment.find("; Switch on 2 bytes has been partitioned into a top level switch of size 1, and 2 sub-switches\n"),
            std::string::npos);
  // Three bytes: the high byte first, then a two-byte part split again.
  SwitchInfo three = info(3, {0x010203, 0x010204, 0x020304}), plan3;
  ASSERT_TRUE(switchPlan(cg, three, plan3));
  EXPECT_EQ(plan3.size, 1u);
  // The offset is the byte of the selector that is tested, counted from the low end, so 2 is the
  // high byte of three. Under high byte 1 both values have the middle byte 2, which leaves one
  // case there and one sub-switch for 3 and 4.
  EXPECT_EQ(plan3.offset, 2u);
  ASSERT_EQ(plan3.subs.size(), 2u);
  EXPECT_EQ(plan3.subs[0].size, 1u);
  ASSERT_EQ(plan3.subs[0].subs.size(), 1u);
  EXPECT_EQ(plan3.subs[0].subs[0].cases.size(), 2u);
  emitted.clear();
  switchEmit(cg, plan3);
  // Emission goes depth first: the top switch, then the first sub-switch with its own sub-switch,
  // then the second pair. The counts are 2 for the high bytes, 1 and 2 for 0x0203 and 0x0204, then
  // 1 and 1 for 0x0304.
  EXPECT_EQ(emitted, (std::vector<std::string>{"simple_byte/2", "simple_byte/1", "simple_byte/2", "simple_byte/1",
                                               "simple_byte/1"}));
}

TEST_F(Whole, SwitchCasesChecked) {
  registerAll();
  SymbolRecord *f = symLookup(cg, "_f");
  // genSwitch marks the current function when the chosen strategy cannot be inlined, so one must
  // be set before the call.
  cg.whole.curFunc = f;
  // 300 does not fit an unsigned byte and the second 1 repeats the first; both are reported, and
  // the remaining switch leaves the function inlinable.
  genSwitch(cg, switchTree("uc", {1, 300, 1}));
  EXPECT_NE(testmsg::out.find("(696) out-of-range case label (300)"), std::string::npos);
  EXPECT_NE(testmsg::out.find("(695) duplicate case label (1)"), std::string::npos);
  EXPECT_FALSE(f->s_flags & SF_NOINLINE);
  testmsg::out.clear();
  // A signed byte takes -1 (0xFF, too wide a range for direct_byte, so a
  // time request falls to the fixed-timing last resort).
  TreeNode *t = switchTree("c", {-1, 2});
  t->t_swkind = 6;
  genSwitch(cg, t);
  EXPECT_TRUE(testmsg::messageNumbers().empty()) << testmsg::out;
  // The list still holds what the first genSwitch emitted, so the last entry is the one to check.
  // The span from 2 to 0xFF is 253, well past direct_byte's limit of 15.
  EXPECT_EQ(emitted.back(), "jumptable/2");
  EXPECT_TRUE(f->s_flags & SF_NOINLINE);
  // No strategy at all.
  CodeGen bare;
  // Strategies are registered per CodeGen: those given to cg do not reach this one, so planning
  // even a single case fails and returns false.
  symInitSpaces(bare);
  testmsg::out.clear();
  SwitchInfo i = info(1, {1}), plan;
  EXPECT_FALSE(switchPlan(bare, i, plan));
}

// ---- spaces, weights and placement ------------------------------------------------------

VarSpace *bank(CodeGen &cg, const char *name, uint32_t base, uint32_t size) {
  VarSpace *s = varspaceNew(cg, name, 8, nullptr, 1, VF_CSTACK);
  s->v_base = base;
  s->v_size = size;
  s->v_bss = psectNew(cg, (std::string("bss") + name).c_str(), 2, PK_BSS, nullptr);
  s->v_data = psectNew(cg, (std::string("data") + name).c_str(), 2, PK_DATA, nullptr);
  cg.stackSpaces.push_back(s);
  return s;
}

// The elements are of type "uc", so the dimension is also the size in bytes.
TypeRecord *array(CodeGen &cg, uint32_t n) {
  TypeRecord *a = typeDerive(cg, cg.basicTypes["uc"], T_ARRAY);
  a->t_dim = n;
  return a;
}

// Declares an external variable and queues it for allocation. An address of -1, the default, means
// that placement is left to the allocator; 0 or more makes the object absolute.
SymbolRecord *global(CodeGen &cg, const char *name, const char *type, int64_t address = -1) {
  SymbolRecord *s = symLookup(cg, name);
  s->s_class = SC_VAR;
  s->s_storage = STOR_EXTERN;
  // After a "[" just the number is read: stoul stops at the first other character, so "[4]uc" and
  // "[4]" both give four elements of "uc".
  s->s_type = type[0] == '[' ? array(cg, static_cast<uint32_t>(std::stoul(type + 1))) : typeParse(cg, type);
  if (address >= 0) {
    s->s_flags |= SF_ABSADDR;
    s->s_address = static_cast<uint64_t>(address);
  }
  cg.allocList.push_back(s);
  return s;
}

// BANK0 covers 0x20 to 0x6F and the two-byte object takes 0x30 and 0x31. That leaves 0x10 bytes
// below it and 0x3E bytes from 0x32 up.
TEST_F(Whole, SpacesCutAroundAbsoluteObjects) {
  VarSpace *mid = bank(cg, "BANK0", 0x20, 0x50);
  VarSpace *low = bank(cg, "BANK1", 0xA0, 0x50);
  VarSpace *whole = bank(cg, "BANK2", 0x120, 2);
  VarSpace *bits = bank(cg, "BANK3", 0x1A0, 0x10);
  global(cg, "_inmid", "i", 0x30);
  global(cg, "_atbase", "uc", 0xA0);
  global(cg, "_all", "i", 0x120);
  // An object of type "b" has its address in bits, hence the base times 8.
  global(cg, "_flag", "b", 0x1A0 * 8 + 0x2F);
  SymbolRecord *rom = global(cg, "_rom", "Duc", 0x20);
  // The const object sits at BANK0's base but goes to the code space, so it takes nothing from the
  // bank. Were it counted there, the low part would be shorter than the 0x10 bytes expected below.
  rom->s_type = typeQualify(cg, cg.basicTypes["uc"], Q_CONST);
  varspaceReserveAbsolute(cg);
  // The existing record becomes the low part and is renamed along with its psects; the high part
  // is a new record, found by name.
  EXPECT_STREQ(mid->v_name, "BANK0l");
  EXPECT_EQ(mid->v_size, 0x10u);
  EXPECT_STREQ(mid->v_bss->pd_name, "bssBANK0l");
  VarSpace *high = varspaceFind(cg, "BANK0h");
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->v_base, 0x32u);
  EXPECT_EQ(high->v_size, 0x3Eu);
  EXPECT_STREQ(high->v_bss->pd_name, "bssBANK0h");
  EXPECT_TRUE(high->v_flags & VF_CUT);
  // An object at the very start leaves no low part, so the space keeps its name and its base moves
  // up by the one byte taken.
  EXPECT_EQ(low->v_base, 0xA1u);
  EXPECT_EQ(low->v_size, 0x4Fu);
  // The object fills both bytes of the space, so nothing is left to keep. The space can no longer
  // be found by name, though its record can still be read.
  EXPECT_EQ(varspaceFind(cg, "BANK2"), nullptr);
  EXPECT_FALSE(whole->v_kept);
  // Bit address 0x2F past the base is byte 5: the space keeps bytes 0 to 4.
  EXPECT_EQ(bits->v_size, 5u);
  EXPECT_EQ(rom->s_space, cg.spCode);
  // Parents: a space inside no other gets DATA.
  EXPECT_EQ(high->v_parent, cg.spData);
}

TEST_F(Whole, ParentsAreTheLargestEnclosingSpaces) {
  VarSpace *all = bank(cg, "ALL", 0x20, 0x100);
  VarSpace *b0 = bank(cg, "BANK0", 0x20, 0x50);
  VarSpace *b1 = bank(cg, "BANK1", 0xA0, 0x50);
  VarSpace *apart = bank(cg, "APART", 0x400, 0x10);
  varspaceReserveAbsolute(cg);
  EXPECT_EQ(b0->v_parent, all);
  EXPECT_EQ(b1->v_parent, all);
  EXPECT_EQ(all->v_parent, cg.spData);
  EXPECT_EQ(apart->v_parent, cg.spData);
  // A child's usage counts in its parent, and a full parent refuses more.
  SymbolRecord *x = global(cg, "_x", "[8]");
  // The size is replaced before allocation: 0xF8 bytes fit none of the 0x50-byte banks and go to
  // ALL, which then has 8 bytes left.
  x->s_type = array(cg, 0xF8);
  varsAllocate(cg, false);
  ASSERT_NE(x->s_space, nullptr);
  EXPECT_EQ(varspaceUsed(all), 0xF8u);
  SymbolRecord *y = global(cg, "_y", "[8]");
  y->s_type = array(cg, 0x10);
  varsAllocate(cg, false);
  // The 0x10 bytes would fit BANK0 or BANK1 by themselves, but both lie inside ALL, where 8 bytes
  // remain. APART is outside it and exactly large enough.
  EXPECT_EQ(y->s_space, apart);
}

TEST_F(Whole, SectionObjectsGetTheSectionsSpace) {
  bank(cg, "BANK0", 0x20, 0x50);
  Section *sec = cg.sectionRecs.make();
  sec->name = "mysec";
  SymbolRecord *a = global(cg, "_a", "i");
  SymbolRecord *b = global(cg, "_b", "i");
  SymbolRecord *c = global(cg, "_c", "i");
  a->s_section = b->s_section = c->s_section = sec;
  // Marking c as initialised makes it clash with a, which is placed first and settles what kind of
  // object the section holds.
  cg.whole.initialised.insert(c);
  VarSpace *s = symAssignSpace(cg, a, true);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->v_name, "mysec");
  EXPECT_TRUE(s->v_flags & VF_SECTION);
  EXPECT_EQ(s->v_size, 0x8ffffffu);
  ASSERT_NE(s->v_bss, nullptr);
  EXPECT_STREQ(s->v_bss->pd_flags, "space=1");
  // A section's space is kept in its own list, apart from the ordinary spaces, and is entered
  // once.
  EXPECT_EQ(std::count(cg.sectionSpaces.begin(), cg.sectionSpaces.end(), s), 1);
  EXPECT_EQ(std::count(cg.spaceList.begin(), cg.spaceList.end(), s), 0);
  // The second object of the section finds the space made for the first instead of creating
  // another.
  EXPECT_EQ(symAssignSpace(cg, b, true), s);
  // An initialised object in a section of uninitialised ones: 1435, and an
  // ordinary space.
  VarSpace *other = symAssignSpace(cg, c, true);
  EXPECT_NE(testmsg::out.find("(1435) variable \"c\" is incompatible with other objects in section \"mysec\""),
            std::string::npos)
      << testmsg::out;
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(other->v_name, "BANK0");
}

TEST_F(Whole, WeightsAndTheRelaxedRetry) {
  // Twelve bytes hold small and big exactly, 4 + 8, so the 6 bytes of third cannot fit.
  bank(cg, "BANK0", 0x20, 12);
  SymbolRecord *small = global(cg, "_small", "[4]uc");
  SymbolRecord *big = global(cg, "_big", "[8]uc");
  SymbolRecord *third = global(cg, "_third", "[6]uc");
  // By use, small comes first (more uses per byte) and big takes the rest.
  cg.whole.uses[small] = 10;
  cg.whole.uses[big] = 8;
  cg.whole.uses[third] = 1;
  EXPECT_GT(varWeight(cg, small, false), varWeight(cg, big, false));
  // With the flag set the order turns round: big, with 8 bytes, outweighs small, with 4, although
  // small is used more.
  EXPECT_GT(varWeight(cg, big, true), varWeight(cg, small, true));
  varsAllocate(cg, false);
  // One message in the relaxed pass, for the object left over.
  const size_t at = testmsg::out.find("(1250) could not find space (6 bytes) for variable third");
  EXPECT_NE(at, std::string::npos) << testmsg::out;
  EXPECT_EQ(testmsg::out.find("(1250)", at + 1), std::string::npos);
  EXPECT_NE(testmsg::out.find("could not find space (6 bytes) for variable third"), std::string::npos);
  EXPECT_NE(small->s_space, nullptr);
  EXPECT_NE(big->s_space, nullptr);
  // A bank-qualified variable under require weighs at least 1073741823.
  SymbolRecord *q = global(cg, "_q", "Pi");
  q->s_type = typeQualify(cg, cg.tyInt, 0x10000);
  cg.opt.addrqual = AQ_REQUIRE;
  EXPECT_GE(varWeight(cg, q, false), 1073741823u);
}

TEST_F(Whole, FrameSpacesAndPriorities) {
  VarSpace *b0 = bank(cg, "BANK0", 0x20, 4);
  // Made directly rather than with bank(), because it needs the bit flag and a unit of 1 instead
  // of 8.
  VarSpace *bits = varspaceNew(cg, "BITBANK0", 1, nullptr, 1, VF_BIT | VF_CSTACK);
  bits->v_size = 4;
  cg.stackSpaces.push_back(bits);
  SymbolRecord *f = symLookup(cg, "_f");
  f->s_type = typeDerive(cg, cg.tyVoid, T_FTN);
  // In this call and the next the size is 0 and the type decides: a bit goes to the bit space, a
  // "uc" to the byte bank. The third call gives no type and asks for 5 bytes, more than the 4 of
  // BANK0.
  EXPECT_EQ(usage_chooseSpace(cg, f, 0, cg.tyBit, 0, nullptr), bits);
  EXPECT_EQ(usage_chooseSpace(cg, f, 0, cg.basicTypes["uc"], 0, nullptr), b0);
  EXPECT_EQ(usage_chooseSpace(cg, f, 5, nullptr, 0, nullptr), nullptr);
  // A full parent refuses the object although the space has room.
  VarSpace *parent = varspaceNew(cg, "BIGGER", 8, nullptr, 1, 0);
  parent->v_size = 2;
  // The parent's 2 bytes are both in use, so even one byte is refused while BANK0 itself is still
  // empty.
  parent->v_bytes = 2;
  b0->v_parent = parent;
  EXPECT_EQ(usage_chooseSpace(cg, f, 1, nullptr, 0, nullptr), nullptr);
  // Ten bytes referenced twice: (2 * 1 * 256 + 1280) / 10.
  SymbolRecord *arr = symLookup(cg, "_arr");
  arr->s_type = array(cg, 10);
  arr->s_refcount = 2;
  // That is (512 + 1280) / 10 = 179.2, cut to 179 by the integer division.
  EXPECT_EQ(auto_priority(arr), 179u);
}

TEST_F(Whole, PointerFlagBanksComeInPairs) {
  ptrflags_init(cg, 4);
  EXPECT_EQ(ptrflag(cg, 5)->name, "NULL");
  // Bank n has the flag 16 + n, and the two banks of a pair share one record, so 16 and 17 give
  // the same pointer. With four banks the last flag is 19.
  EXPECT_EQ(ptrflag(cg, 16)->name, "BANK0/1");
  EXPECT_EQ(ptrflag(cg, 16), ptrflag(cg, 17));
  EXPECT_EQ(ptrflag(cg, 18)->name, "BANK2/3");
  EXPECT_EQ(ptrflag(cg, 19), ptrflag(cg, 18));
  EXPECT_EQ(ptrflag(cg, 20), nullptr);
  CodeGen three;
  ptrflags_init(three, 3);
  // With an odd number of banks the last pair keeps its full name, but the flag of the absent bank
  // 3 has no record.
  EXPECT_EQ(ptrflag(three, 18)->name, "BANK2/3");
  EXPECT_EQ(ptrflag(three, 19), nullptr);
}

TEST_F(Whole, PointerFlagSets) {
  ptrflags_init(cg, 4);
  FlagSet p;
  flags_set_bank(cg, p, 1);
  // Setting bank 1 also sets bank 0, as both stand for the same pair, and the count is in pairs: 1
  // here, and 2 once all four banks are set.
  EXPECT_TRUE(flags_has_bank(cg, p, 0));
  EXPECT_EQ(flags_bank_count(cg, p), 1u);
  FlagSet q;
  flags_addv(cg, q, {5, 2});
  // Keeping returns the flags present in both: {5, 2} with {2, 3} leaves just 2.
  EXPECT_EQ(flags_keep(cg, q, {2, 3}).flags.size(), 1u);
  EXPECT_TRUE(flags_has(cg, flags_keep(cg, q, {2, 3}), 2));
  FlagSet empty, one;
  flags_add(cg, one, 5);
  // The question is whether the set holds a flag outside the list. An empty set does not, nor does
  // {5} against {5}; {5, 2} does, because of the 2.
  EXPECT_FALSE(flags_has_otherv(cg, empty, {5}));
  EXPECT_FALSE(flags_has_otherv(cg, one, {5}));
  EXPECT_TRUE(flags_has_otherv(cg, q, {5}));
  EXPECT_TRUE(flags_is(cg, one, 5));
  EXPECT_FALSE(flags_is(cg, q, 5));
  EXPECT_FALSE(flags_same_banks(cg, p, one));
  flags_set_all_banks(cg, one);
  EXPECT_EQ(flags_bank_count(cg, one), 2u);
  testmsg::out.clear();
  // With four banks 40 is no known flag, so adding it reports 1502.
  flags_add(cg, one, 40);
  EXPECT_NE(testmsg::out.find("(1502)"), std::string::npos);
}

TEST_F(Whole, LevelNamesAndInterruptOptions) {
  EXPECT_EQ(undefint_parse(cg, "SWBP"), 3u);
  EXPECT_STREQ(undefint_text(cg), "software breakpoint instruction");
  // An unknown name is reported and the result is still the 3 set by the call before, so the order
  // of these calls matters.
  EXPECT_EQ(undefint_parse(cg, "bogus"), 3u);
  EXPECT_NE(testmsg::out.find("(1502)"), std::string::npos);
  // The negative values are states rather than addresses: -3 before any option is read, -2 for
  // "none" and -1 for "default". An address is read as hexadecimal without a prefix, and one with
  // stray characters, such as "12zz", gives -1.
  EXPECT_EQ(cg.whole.ivtbase, -3);
  EXPECT_EQ(ivtbase_parse(cg, "1f00"), 0x1F00);
  EXPECT_EQ(ivtbase_parse(cg, "none"), -2);
  EXPECT_EQ(ivtbase_parse(cg, "default"), -1);
  EXPECT_EQ(ivtbase_parse(cg, "12zz"), -1);
  EXPECT_EQ(int_maskName(1), "");
  // The argument is a mask with one bit set, and the level is that bit's number: 4 is bit 2, so
  // "i2", and 2 is bit 1, so level 1. Bit 0 has an empty name.
  EXPECT_EQ(int_maskName(4), "i2");
  EXPECT_EQ(int_maskLevel(2), 1u);
}

}  // namespace
