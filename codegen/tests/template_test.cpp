// Templates expanded on hand-selected nodes over a small fixture table,
// with the fake target: operand references and byte parts, line
// structure (tabs, backspace, comments, ';'), Z blocks, labels, constants,
// registers and temporaries, line repetition, the side errors, E escapes
// reaching the target, the floating images, and the known-state facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/tests/support/patterntexts.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// Fixture records: 1 a name operand, 2 a value operand, 3 per-byte name
// operands, 4 a register result, 5 an operand that is an E escape.
const char *const kName[] = {"SN"};
const char *const kValue[] = {"VN"};
const char *const kParts[] = {"low(SN)", "high(SN)"};
const char *const kEscape[] = {"E40N(SN)E45N"};
const char *const kReg[] = {"XN"};
PatternTexts fixtureTexts;  // filled by the records below before the table is made
PatternRecord makeRecord(uint32_t n, const char *const *opnd) {
  PatternRecord r{};
  fixtureTexts.setOperands(r, n, opnd);
  return r;
}
const PatternRecord kRecords[] = {
    PatternRecord{}, makeRecord(1, kName), makeRecord(1, kValue), makeRecord(2, kParts),
    makeRecord(1, kReg), makeRecord(1, kEscape),
};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
const PatternTable kTable = {"fixture", kRecords, 6, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 4, nullptr, nullptr,
                             fixtureTexts.pool.data(), static_cast<uint32_t>(fixtureTexts.pool.size()),
                             fixtureTexts.operandList.data(), static_cast<uint32_t>(fixtureTexts.operandList.size())};

struct Template : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    cg.patterns = &kTable;
    cg.asmOut = open_memstream(&buf, &len);
  }
  void TearDown() override {
    std::fclose(cg.asmOut);
    std::free(buf);
  }
  // What the expansion wrote, with the line still being built ended.
  std::string expand(TreeNode *node, const char *text, uint32_t level = 0) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    expand_template(cg, node, text, level);
    asm_putc(cg, '\n');
    cg.tmpl.firstBlank = false;
    std::fflush(cg.asmOut);
    std::string s(buf + start, len - start);
    s.pop_back();
    return s;
  }
  TreeNode *id(const char *name, const char *type, int16_t pat = 1) {
    SymbolRecord *s = symNew(cg, name);
    s->s_type = typeParse(cg, type);
    TreeNode *t = new_node(cg, OP_ID);
    t->t_sym = s;
    t->t_type = s->s_type;
    t->t_nlevel = 1;
    t->t_pat[0] = pat;
    return t;
  }
  TreeNode *constant(int64_t v, const char *type) {
    TreeNode *t = new_node(cg, OP_CONST);
    t->t_val = v;
    t->t_type = typeParse(cg, type);
    t->t_nlevel = 1;
    t->t_pat[0] = 2;
    return t;
  }
  TreeNode *binary(const char *op, TreeNode *l, TreeNode *r) {
    TreeNode *t = new_node(cg, static_cast<uint32_t>(icodeKeyword(op)));
    t->t_left = l;
    t->t_right = r;
    t->t_type = l->t_type;
    t->t_nlevel = 1;
    return t;
  }
};

TEST_F(Template, OperandReferencesAndLines) {
  TreeNode *add = binary("+", id("_x", "uc"), constant(5, "uc"));
  EXPECT_EQ(expand(add, "movf L,w\naddlw R"), "movf\t_x,w\n\taddlw\t05h");
  // Later blanks stay blanks; a backspace line is not indented; a backquote is a comment.
  EXPECT_EQ(expand(add, "movf L, w\n\bu1: `x"), "movf\t_x, w\nu1:\t;x");
  // ';;' writes one ';' and stops; text after ';' is the register annotation.
  EXPECT_EQ(expand(add, "clrf L;;more"), "clrf\t_x;");
  EXPECT_EQ(expand(add, "clrf L;wreg"), "clrf\t_x");
  EXPECT_EQ(expand(add, "a~~b"), "a~b");
  // The pending comment ends the current line.
  cg.tmpl.comment = "volatile";
  EXPECT_EQ(expand(add, "movwf L\nnop"), "movwf\t_x\t;volatile\n\tnop");
  EXPECT_TRUE(cg.tmpl.comment.empty());
}

TEST_F(Template, BytePartsOfOperands) {
  // One operand template: the part becomes an offset of the name.
  TreeNode *one = binary("=", id("_w", "i"), constant(0x1234, "i"));
  EXPECT_EQ(expand(one, "movf ~1/2L,w"), "movf\t_w+1,w");
  EXPECT_EQ(expand(one, "movlw ~1/2R\nmovlw ~0/2R"), "movlw\t012h\n\tmovlw\t034h");
  EXPECT_EQ(cg.tmpl.offset, 0);
  EXPECT_EQ(cg.tmpl.base, 0);
  // Two per-part templates: the second template at offset 0.
  TreeNode *two = binary("=", id("_w", "i", 3), constant(0, "i"));
  EXPECT_EQ(expand(two, "movf ~1/2L,w"), "movf\thigh(_w),w");
  EXPECT_EQ(expand(two, "movf L,w"), "movf\tlow(_w),w");
  // ~9 is the whole value whatever part is pending.
  cg.tmpl.offset = 1;
  cg.tmpl.base = 2;
  EXPECT_EQ(expand(one, "movlw ~9L"), "movlw\t_w");
  EXPECT_EQ(cg.tmpl.offset, 1);
  cg.tmpl.offset = cg.tmpl.base = 0;
  // D writes the byte offset scaled to bytes and clears it.
  TreeNode *l = id("_l", "l");
  EXPECT_EQ(expand(l, "D/2N"), "0");
  cg.tmpl.offset = 1;
  cg.tmpl.base = 2;
  EXPECT_EQ(expand(l, "DN"), "2");
  EXPECT_EQ(cg.tmpl.base, 0);
}

TEST_F(Template, ZBlocksWriteTheBlockOfTheOffset) {
  TreeNode *x = id("_x", "i");
  const char *text = "Z=1Nmovlw 1\rmovwf SN\nZ=2Nclrf SN";
  cg.tmpl.offset = 1;
  EXPECT_EQ(expand(x, text), "movlw\t1\n\tmovwf\t_x+1\n\t");
  cg.tmpl.offset = 2;
  EXPECT_EQ(expand(x, text), "clrf\t_x+2");
  EXPECT_EQ(expand(x, "Z=-1NZN"), "2");
  EXPECT_EQ(cg.tmpl.offset, 0);
  // Z+ keeps the rest of the line for a later Z-.
  EXPECT_EQ(expand(x, "Z+Nnop SN\nZ-N"), "\n\tnop\t_x");
}

TEST_F(Template, LocalLabelsConstantsAndPieces) {
  TreeNode *cmp = binary("!=", id("_x", "uc"), constant(255, "uc"));
  const std::string first = expand(cmp, "goto uNN1\nuNN1:");
  EXPECT_EQ(first, "goto\tu11\n\tu11:");
  EXPECT_EQ(expand(cmp->t_left, "uNN0"), "u20");
  cg.tmpl.levelMask = 3;
  EXPECT_EQ(expand(cmp, "uNN1"), "u1_31");
  cg.tmpl.levelMask = 1;
  EXPECT_EQ(expand(cmp, "VR"), "0FFh");
  EXPECT_EQ(expand(constant(0, "i"), "VN"), "0");
  EXPECT_EQ(expand(constant(-1, "c"), "VN"), "-1");
  EXPECT_EQ(expand(constant(0x80, "uc"), "TN"), "7");
  EXPECT_EQ(expand(constant(0xFFEF, "ui"), "TN"), "4");
  EXPECT_EQ(expand(cmp, "OL|ON|AL"), "|n|l");
  EXPECT_EQ(expand(binary("=+", id("_i", "i"), constant(1, "i")), "___AWON"), "___aadd");
}

TEST_F(Template, RegistersAndTemporaries) {
  SymbolRecord *f = symNew(cg, "_f");
  f->s_type = typeParse(cg, "(i");
  cg.tmpl.func = f;
  TreeNode *x = id("_x", "i", 4);
  x->t_xreg[0] = 102;
  x->t_ret[0] = 101;
  EXPECT_EQ(expand(x, "movwf XN"), "movwf\t??_f+2+0");
  EXPECT_EQ(expand(x, "movwf X1N"), "movwf\t??_f+2+0+1");
  // A temporary as the operand template of a parent, and its result register.
  TreeNode *p = binary("=", x, constant(0, "i"));
  EXPECT_EQ(expand(p, "movwf ~1/2L"), "movwf\t??_f+2+1");
  EXPECT_EQ(expand(p, "movwf GL"), "movwf\t??_f+1+0");
  // GN is the node's own register: a REG node's.
  TreeNode *r = new_node(cg, OP_REG);
  r->t_val = 40;
  r->t_type = typeParse(cg, "i");
  EXPECT_EQ(expand(r, "GN"), "r");
  // Parts of a composite register.
  x->t_xreg[0] = 40;
  testmsg::out.clear();
  cg.tmpl.regs = RegisterSet{};
  expand(p, "movwf ~1/2L\nmovwf X0L");
  EXPECT_TRUE(cg.tmpl.regs.has(42));
  EXPECT_TRUE(cg.tmpl.regs.has(41));
  EXPECT_FALSE(cg.tmpl.regs.has(40));
  x->t_xreg[0] = 102;
  f->s_track |= TR_REENTRANT;
  EXPECT_EQ(expand(x, "XN"), "2+0");
  // A real register joins the template set.
  x->t_xreg[0] = 1;
  cg.tmpl.regs = RegisterSet{};
  expand(x, "XN");
  EXPECT_TRUE(cg.tmpl.regs.has(1));
}

TEST_F(Template, SideErrors) {
  TreeNode *x = id("_x", "i");
  testmsg::out.clear();
  EXPECT_EQ(expand(x, "GN"), "");
  EXPECT_NE(testmsg::out.find("(703)"), std::string::npos);
  testmsg::out.clear();
  TreeNode *e = binary("=", x, constant(1, "i"));
  EXPECT_EQ(expand(e, "I+L"), "");
  EXPECT_NE(testmsg::out.find("(705)"), std::string::npos);
  SymbolRecord *f = symNew(cg, "_f");
  f->s_track |= TR_REENTRANT;
  cg.tmpl.func = f;
  x->t_sym->s_storage = STOR_AUTO;
  testmsg::out.clear();
  EXPECT_EQ(expand(x, "SN"), "");
  EXPECT_NE(testmsg::out.find("(707)"), std::string::npos);
}

TEST_F(Template, LineRepetitionAndStackAdjustment) {
  TreeNode *sh = binary(">>", id("_x", "uc"), constant(3, "uc"));
  EXPECT_EQ(expand(sh, "rrf L,fV-R"), "rrf\t_x,f\n\trrf\t_x,f\n\trrf\t_x,f");
  EXPECT_EQ(expand(sh, "clrc\nrrf L,fV-R\nnop"), "clrc\n\trrf\t_x,f\n\trrf\t_x,f\n\trrf\t_x,f\n\tnop");
  SymbolRecord *f = symNew(cg, "_f");
  cg.tmpl.func = f;
  TreeNode *x = id("_x", "i");
  EXPECT_EQ(expand(x, "I+NI+3NIN"), "??_f+5");
  EXPECT_EQ(expand(x, "I-NIN"), "??_f+3");
  EXPECT_EQ(cg.tmpl.stackMax, 5);
}

TEST_F(Template, EscapesReachTheTarget) {
  // The fake target marks each escape with the offset and level it got.
  TreeNode *x = id("_x", "i", 5);
  TreeNode *st = binary("=", x, constant(1, "i"));
  EXPECT_EQ(expand(st, "movwf ~1/2L"), "movwf\t<E40@1/0>(_x+1)<E45@1/0>");
  EXPECT_EQ(expand(st, "E19N"), "<E19@0/0>");
  // A chain level: L is the node one level down, and a J path reaches it too.
  st->t_nlevel = 2;
  EXPECT_EQ(expand(st, "E8LE300J00N", 1), "<E8@0/0><E300@0/0>");
}

TEST_F(Template, FloatImages) {
  EXPECT_EQ(float_image(3, false, 1.5), 0x3FC000u);
  EXPECT_EQ(float_image(4, false, 1.5), 0x3FC00000u);
  EXPECT_EQ(float_image(4, true, -0.0), 0x80000000u);
  EXPECT_EQ(float_image(4, false, -0.0), 0u);
  EXPECT_EQ(float_image(3, false, -2.0), 0xC00000u);
  TreeNode *f = new_node(cg, OP_FCONST);
  f->t_fval = 1.5;
  f->t_type = typeParse(cg, "f");
  EXPECT_EQ(expand(f, "VN"), "0x3fc000");
}

TEST_F(Template, KnownStateFacts) {
  facts_set(cg, 0x300, 0x100);
  EXPECT_TRUE(facts_known(cg, 0x100));
  EXPECT_FALSE(facts_known(cg, 0x700));
  EXPECT_EQ(facts_value(cg, 0x700), 0x100u);
  // Two states that know a bit with different values meet without it.
  auto [m, v] = facts_meet(0x300, 0x100, 0x300, 0x300);
  EXPECT_EQ(m, 0x100u);
  EXPECT_EQ(v, 0x100u);
  // After a call: bits the callee leaves keep their values even when its
  // exit facts hold them; the others take its exit facts.
  SymbolRecord *g = symNew(cg, "_g");
  g->s_type = typeParse(cg, "(i");
  FuncFacts &gf = facts_of(cg, g);
  gf.unchanged = 0x100;
  gf.exitMask = 0x300;
  gf.exitValues = 0x200;
  TreeNode *call = new_node(cg, OP_CALL);
  call->t_funptr = g;
  facts_from_callees(cg, call);
  EXPECT_TRUE(facts_known(cg, 0x300));
  EXPECT_EQ(facts_value(cg, 0x300), 0x300u);
  // Entry facts at level 1 for a compiled-stack callee stay empty (call
  // sites are recorded while the facts passes run).
  cg.tmpl.facts.recording = 1;
  cg.phase = kFactsPhase;
  cg.opt.optLevel = 1;
  facts_to_callees(cg, call);
  EXPECT_TRUE(gf.entryRecorded);
  EXPECT_EQ(gf.entryMask, 0u);
  gf.entryRecorded = false;
  cg.opt.optLevel = 9;
  facts_to_callees(cg, call);
  EXPECT_EQ(gf.entryMask, cg.tmpl.facts.known);
  facts_forget(cg, 0x200);
  facts_to_callees(cg, call);
  EXPECT_EQ(gf.entryMask & 0x200, 0u);
  EXPECT_EQ(gf.entryMask & 0x100, 0x100u);
}

TEST_F(Template, MalformedTextsEndCleanly) {
  // A leaf without children, operand templates or registers: escapes that
  // name what is missing write nothing, and nothing loops or recurses
  // without end.
  TreeNode *k = constant(0x7FFF, "i");
  k->t_pat[0] = 0;
  const char *texts[] = {"L",   "R",     "~1/2L", "J1N",   "J11",  "E40L", "Z+",   "Z-N",  "Z=",   "~",
                         "~~~", "~G",    "X",     ";",     "",     "\n\n", "JN",   "D/0N", "~0/0N", "~99999/99999N",
                         "B-N", "V-N",   "V+N",   "I",     "C/7N", "H/3N",  "Q9N", "~+!N", "~-!N", "~<<<N",
                         "G12345678N", "\b", "Z-!N", "~9/"};
  for (const char *t : texts) {
    cg.tmpl.offset = cg.tmpl.base = 0;
    EXPECT_NO_THROW(expand(k, t)) << t;
  }
  // A text that names itself through the saved line stops at the nesting bound.
  TreeNode *x = id("_x", "i");
  cg.tmpl.savedLine = "Z-N";
  cg.tmpl.savedNode = x;
  EXPECT_EQ(expand(x, "Z-N"), "");
  EXPECT_EQ(cg.tmpl.depth, 0u);
  // A repeat count from a huge constant is cut.
  TreeNode *sh = binary(">>", x, constant(1000000, "l"));
  const std::string lines = expand(sh, "rlf LV-R");
  EXPECT_EQ(static_cast<long>(std::count(lines.begin(), lines.end(), '\n')), 4095);
}

}  // namespace
