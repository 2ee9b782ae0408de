// Comparisons against constants, driven through the core's template
// expander on hand-built comparison nodes: the byte sequences of the
// equality and order escapes for operands reached directly, through an
// indirection register at an offset or stepping through the bytes, the
// cheap tests of the bytes 0x00, 0x01 and 0xFF, minus zero under the C99
// library, the enhanced core's subtraction with borrow (every byte of a
// volatile operand), and constants outside the operand's range.  The
// end-to-end runs of tests/gencode/cmp-run.test cover what C reaches.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/tests/support/patterntexts.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/state.h"
#include "common/tests/support/testmsg.h"

namespace {

std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

// Fixture records by the operator the access kind is read from: 1 direct,
// 2 a literal, 3 indexed, 4 and 5 pointed.
const char *const kDirect[] = {"E40N(SN)E45N"};
const char *const kValue[] = {"VN"};
const char *const kReg[] = {"SN"};
PatternTexts fixtureTexts;  // filled by the records below before the table is made
PatternRecord makeRecord(uint32_t op, const char *const *opnd) {
  PatternRecord r{};
  r.p_op = op;
  fixtureTexts.setOperands(r, 1, opnd);
  return r;
}
const PatternRecord kRecords[] = {PatternRecord{},        makeRecord(114, kDirect), makeRecord(82, kValue),
                                  makeRecord(160, kReg), makeRecord(162, kReg),    makeRecord(179, kReg)};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
const PatternTable kTable = {"fixture", kRecords, 6, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 4, nullptr, nullptr,
                             fixtureTexts.pool.data(), static_cast<uint32_t>(fixtureTexts.pool.size()),
                             fixtureTexts.operandList.data(), static_cast<uint32_t>(fixtureTexts.operandList.size())};

enum { DIRECT = 1, INDEXED = 3, POINTED = 4, POINTED2 = 5 };

struct Compare : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;

  void SetUp() override { testmsg::captureMessages(); }
  void TearDown() override {
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }
  void device(const char *name) {
    cg.chip = chipinfo_load(iniPath(name).c_str(), name);
    cg.opt.optLevel = 9;
    symInitSpaces(cg);
    cg.patterns = &kTable;
    cg.asmOut = open_memstream(&buf, &len);
    SymbolRecord *func = symNew(cg, "_main");
    func->s_type = typeParse(cg, "(v");
    cg.tmpl.func = func;
  }
  // The escape's text with the labels' numbers taken out ("u1", "u0").
  std::string escape(TreeNode *cmp, const char *text) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    asm_putc(cg, '\t');
    expand_template(cg, cmp, text, 0);
    asm_putc(cg, '\n');
    cg.tmpl.firstBlank = false;
    std::fflush(cg.asmOut);
    std::string s(buf + start, len - start), out;
    for (size_t i = 0; i < s.size(); ++i) {
      out += s[i];
      if (s[i] == 'u' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        size_t j = i + 1;
        while (j + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 1]))) ++j;
        out += s[j];  // the suffix digit stays
        i = j;
      }
    }
    return out;
  }
  TreeNode *var(const char *name, const char *type, int record = DIRECT) {
    SymbolRecord *s = symNew(cg, name);
    s->s_type = typeParse(cg, type);
    VarSpace *sp = cg.spaces.make();
    sp->v_name = "BANKn";
    sp->v_bank = 0;
    s->s_space = sp;
    TreeNode *t = new_node(cg, OP_ID);
    t->t_sym = s;
    t->t_type = s->s_type;
    t->t_nlevel = 1;
    t->t_pat[0] = static_cast<int16_t>(record);
    t->t_ret[0] = 78;   // the indirection register, for the indirect kinds
    t->t_xreg[0] = 1;   // W, as the gathering register
    return t;
  }
  TreeNode *cmp(const char *op, TreeNode *v, int64_t value, const char *ctype = "ui") {
    TreeNode *c = new_node(cg, OP_CONST);
    c->t_val = value;
    c->t_type = typeParse(cg, ctype);
    c->t_nlevel = 1;
    c->t_pat[0] = 2;
    TreeNode *n = new_node(cg, static_cast<uint32_t>(icodeKeyword(op)));
    n->t_left = v;
    n->t_right = c;
    n->t_type = typeParse(cg, "b");
    n->t_nlevel = 1;
    return n;
  }
};

TEST_F(Compare, EqualityOfDirectOperands) {
  device("VYK16A87");
  struct Case {
    const char *op, *type;
    int64_t value;
    const char *text;
  } cases[] = {
      // Zero bytes are OR-ed together.
      {"==", "ui", 0, "\t\tmovf\t((_a)),w\n\tiorwf\t((_a+1)),w\n\tbtfsc\tstatus,2\n\tgoto\tu1\n\tgoto\tu0\n"},
      // 0xFF and 0x01 by incf and decf; a difference found jumps out.
      {"!=", "ui", 0x01FF, "\t\tincf\t((_a)),w\n\tskipz\n\tgoto\tu1\n\tdecf\t((_a+1)),w\n"
                            "\tbtfss\tstatus,2\n\tgoto\tu1\n\tgoto\tu0\n"},
      // Other bytes by xorwf; a difference already found skips the next.
      {"==", "ui", 0x1234, "\t\tmovlw\t52\n\txorwf\t((_a)),w\n\tmovlw\t18\n\tskipnz\n\txorwf\t((_a+1)),w\n"
                            "\tbtfsc\tstatus,2\n\tgoto\tu1\n\tgoto\tu0\n"},
      // A zero byte among others is OR-ed in after them.
      {"==", "ul", 0x00050000, "\t\tmovlw\t5\n\txorwf\t((_a+2)),w\n\tiorwf\t((_a)),w\n\tiorwf\t((_a+1)),w\n"
                                "\tiorwf\t((_a+3)),w\n\tbtfsc\tstatus,2\n\tgoto\tu1\n\tgoto\tu0\n"},
  };
  for (const Case &c : cases) {
    TreeNode *n = cmp(c.op, var("_a", c.type), c.value);
    EXPECT_EQ(escape(n, "E19N"), c.text) << c.op << " " << c.value;
  }
}

TEST_F(Compare, EqualityThroughIndirectionRegisters) {
  device("VYK16E82");
  const std::string fsr = "fsr0";
  // A pointed word against 0: the short form, one load stepping and one
  // OR of the next byte.
  std::string s = escape(cmp("==", var("_p", "ui", POINTED), 0), "E19N");
  EXPECT_NE(s.find("moviw\t" + fsr + "++\n\tiorwf"), std::string::npos) << s;
  EXPECT_NE(s.find("btfsc\tstatus,2"), std::string::npos) << s;
  // The other pointed kind takes the byte loop: each difference gathered.
  s = escape(cmp("!=", var("_q", "ui", POINTED2), 0x0102), "E19N");
  EXPECT_NE(s.find("xorlw\t1\n"), std::string::npos) << s;
  EXPECT_NE(s.find("xorlw\t2\n"), std::string::npos) << s;
  EXPECT_NE(s.find("movwf"), std::string::npos) << s;
  EXPECT_NE(s.find("btfss\tstatus,2"), std::string::npos) << s;
  // Indexed: each byte at its offset.
  s = escape(cmp("==", var("_r", "ui", INDEXED), 0x0300), "E19N");
  EXPECT_NE(s.find("moviw\t[_r+0]" + fsr + "\n\tmovwf"), std::string::npos) << s;
  EXPECT_NE(s.find("moviw\t[_r+1]" + fsr + "\n\txorlw\t3\n\tiorwf"), std::string::npos) << s;
}

TEST_F(Compare, FloatingZeroIgnoresTheSignOnlyWithTheC99Library) {
  device("VYK16A87");
  auto zero = [&](const char *name) {
    TreeNode *v = var(name, "f");
    TreeNode *c = new_node(cg, OP_FCONST);
    c->t_fval = 0.0;
    c->t_type = typeParse(cg, "f");
    c->t_nlevel = 1;
    c->t_pat[0] = 2;
    TreeNode *n = new_node(cg, static_cast<uint32_t>(icodeKeyword("==")));
    n->t_left = v;
    n->t_right = c;
    n->t_nlevel = 1;
    return escape(n, "E19N");
  };
  cg.opt.stdlibGiven = true;
  cg.opt.c90lib = true;
  EXPECT_EQ(zero("_f").find("07fh"), std::string::npos);
  cg.opt.c90lib = false;
  // The top byte of the (3-byte) float is tested without its sign bit.
  const std::string s = zero("_g");
  EXPECT_NE(s.find("movlw\t07fh\n\tandwf\t((_g+2)),w\n\tiorwf\t((_g)),w"), std::string::npos) << s;
}

TEST_F(Compare, OrderOnTheMidRangeCore) {
  device("VYK16A87");
  // Unsigned against 0 is decided without a look at the operand.
  EXPECT_EQ(escape(cmp("<", var("_u", "ui"), 0), "E29N"), "\t\tgoto\tu0\n\n");
  EXPECT_EQ(escape(cmp(">=", var("_v", "ui"), 0), "E29N"), "\t\tgoto\tu1\n\n");
  // A signed byte against 5: the sign decides first, then a subtraction.
  EXPECT_EQ(escape(cmp("<", var("_s", "c"), 5, "c"), "E29N"),
            "\t\tbtfsc\t(_s),7\n\tgoto\tu1\n\tmovlw\t5\n\tsubwf\t(_s),w\n\tskipz\n\tgoto\tu3\n"
            "u3:\n\tbtfss\tstatus,0\n\tgoto\tu1\n\tgoto\tu0\n\n");
  // A constant the operand cannot hold: an unsigned byte is below 300, a
  // signed byte above -200.
  EXPECT_EQ(escape(cmp("<", var("_b", "uc"), 300), "E29N"), "\t\tgoto\tu1\n\n");
  EXPECT_EQ(escape(cmp(">=", var("_c", "c"), -200, "i"), "E29N"), "\t\tgoto\tu1\n\n");
}

TEST_F(Compare, OrderOnTheEnhancedCoreSubtractsWithBorrow) {
  device("VYK16E82");
  // The zero high byte is tested, the zero low byte never subtracted.
  std::string s = escape(cmp(">=", var("_x", "ui"), 0x1200), "E29N");
  EXPECT_EQ(s.find("(_x),w"), std::string::npos) << s;
  EXPECT_NE(s.find("movlw\t18\n\tsubwf\t (_x+1),w\n\tbtfsc\tstatus,0"), std::string::npos) << s;
  // A volatile operand is read at every byte.
  s = escape(cmp(">=", var("_y", "Vui"), 0x1200), "E29N");
  EXPECT_NE(s.find("movlw\t0\n\tsubwf\t (_y),w\n\tmovlw\t18\n\tsubwfb\t(_y+1),w"), std::string::npos) << s;
}

}  // namespace
