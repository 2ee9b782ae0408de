// The 12/14-bit target's indirect-access escapes, driven through the
// template expander on hand-made nodes: the IRP bit written once per bank
// pair, the high byte of a bank pair, the enhanced core's FSR high byte,
// nothing on the baseline cores, the string-table call and its marks, and
// the entries of constant tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/indirect.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/tests/support/testmsg.h"

namespace {

std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

struct Indirect : ::testing::Test {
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
    cg.asmOut = open_memstream(&buf, &len);
    SymbolRecord *f = symNew(cg, "_main");
    f->s_type = typeParse(cg, "(v");
    cg.tmpl.func = f;
  }
  // What one escape writes (the line end ends the emitter's line).
  std::string esc(TreeNode *node, uint32_t n) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    EXPECT_EQ(emit_extraspecial(cg, node, n, 5, 0), 5);
    asm_putc(cg, '\n');
    std::fflush(cg.asmOut);
    std::string s(buf + start, len - start);
    if (!s.empty()) s.pop_back();
    return s;
  }
  VarSpace *bank(int32_t n) {
    VarSpace *s = cg.spaces.make();
    s->v_name = "BANKn";
    s->v_bank = n;
    return s;
  }
  TreeNode *var(const char *name, int32_t inBank, const char *type = "uc") {
    SymbolRecord *s = symNew(cg, name);
    s->s_type = typeParse(cg, type);
    s->s_space = bank(inBank);
    TreeNode *t = new_node(cg, OP_ID);
    t->t_sym = s;
    t->t_type = s->s_type;
    return t;
  }
  // A one-byte pointer whose targets have the given pointer flags.
  TreeNode *pointer(const char *name, uint64_t flags) {
    TreeNode *t = var(name, 0, "*uc");
    t->t_type->t_size = 1;  // sized by its targets
    PointRecord *p = pointNew(cg);
    p->p_sym = t->t_sym;
    p->p_flags = flags;
    cg.data.syms[t->t_sym].point = p;
    return t;
  }
  TreeNode *star(TreeNode *of) {
    TreeNode *t = new_node(cg, OP_STAR);
    t->t_left = of;
    t->t_type = typeParse(cg, "uc");
    return t;
  }
  TreeNode *constant(int64_t v, const char *type) {
    TreeNode *t = new_node(cg, OP_CONST);
    t->t_val = v;
    t->t_type = typeParse(cg, type);
    return t;
  }
};

TEST_F(Indirect, MidRangeIrpFollowsThePointersBankPair) {
  device("VYK16A87");
  TreeNode *hi = pointer("_hi", pflag(PF_BANK0 + 2) | pflag(PF_NULL));
  TreeNode *lo = pointer("_lo", pflag(PF_BANK0 + 1));
  TreeNode *com = pointer("_com", pflag(PF_COMMON));
  EXPECT_EQ(esc(star(hi), 48), "\tbsf\tstatus, 7\t;select IRP bank2\n");
  EXPECT_EQ(esc(star(hi), 48), "");  // known now
  EXPECT_EQ(esc(star(lo), 48), "\tbcf\tstatus, 7\t;select IRP bank0\n");
  EXPECT_EQ(esc(star(com), 48), "");  // common memory is in every pair
  // Escape 47 on an object in bank 3, then escape 51 forgets the bit.
  TreeNode *x = var("_x", 3);
  EXPECT_EQ(esc(x, 47), "\tbsf\tstatus, 7\t;select IRP bank3\n");
  EXPECT_EQ(esc(x, 47), "");
  EXPECT_EQ(esc(x, 51), "");
  EXPECT_EQ(esc(x, 47), "\tbsf\tstatus, 7\t;select IRP bank3\n");
  // Escape 50 takes the pair from the pointer when the tree does not say.
  EXPECT_EQ(esc(lo, 50), "\tbcf\tstatus, 7\t;select IRP bank0\n");
  // The enhanced-only escapes write nothing here.
  EXPECT_EQ(esc(hi, 53), "");
  EXPECT_EQ(esc(hi, 54), "");
}

TEST_F(Indirect, HighByteOfABankPair) {
  device("VYK16E82");
  TreeNode *five = pointer("_five", pflag(PF_BANK0 + 5));
  TreeNode *unknown = var("_u", BANK_UNKNOWN, "*uc");
  EXPECT_EQ(esc(five, 52), "0x2");
  EXPECT_EQ(esc(unknown, 52), "0x00");
  EXPECT_EQ(esc(five, 54), "0");
  // Escape 50 loads the pair's high byte; escape 53 then sets FSR0H from W.
  EXPECT_EQ(esc(five, 50), "\tmovlw 2\t; select bank4/5\n");
  TreeNode *access = star(five);
  access->t_ret[0] = 78;
  EXPECT_EQ(esc(access, 53), "\tmovwf fsr0h\t\n");
  // An object in the first pair clears it.
  TreeNode *addr = new_node(cg, OP_ADDR);
  addr->t_left = var("_b1", 1);
  EXPECT_EQ(esc(addr, 52), "0x0");
  EXPECT_EQ(esc(addr, 50), "");
  EXPECT_EQ(esc(access, 53), "\tclrf fsr0h\t\n");
}

TEST_F(Indirect, BaselineWritesNoBankOfAPointee) {
  device("VYK16B50");
  TreeNode *p = pointer("_p", pflag(PF_BANK0 + 1));
  for (uint32_t n : {47u, 48u, 50u, 51u, 53u, 54u}) EXPECT_EQ(esc(star(p), n), "") << n;
  EXPECT_EQ(esc(p, 52), "0x00");
  // The string-table call of a pointer that may reach RAM adds btemp.
  EXPECT_EQ(esc(star(p), 43), "stringtab\n\taddwf\tbtemp,w");
}

TEST_F(Indirect, StringTableCallAndMarks) {
  device("VYK16A87");
  vyk14_selectIrp(cg, 2);
  TreeNode *p = pointer("_cp", pflag(PF_CODEM));
  EXPECT_EQ(esc(star(p), 43), "stringtab");
  EXPECT_TRUE(cg.target->dataout.strtabRamAccess);
  EXPECT_FALSE(facts_known(cg, KS_IRP));
  EXPECT_EQ(esc(p, 86), "");
  EXPECT_TRUE(cg.target->dataout.strtabNeeded);
  EXPECT_TRUE(cg.tmpl.func->s_track & TR_STRLEVEL);
  EXPECT_FALSE(cg.target->prog.saveBtemp1);
  cg.tmpl.levelMask = 2;  // at an interrupt level btemp+1 is saved too
  esc(p, 86);
  EXPECT_TRUE(cg.target->prog.saveBtemp1);
  EXPECT_EQ(esc(p, 97), "");
  EXPECT_TRUE(cg.target->btempUsed);
}

TEST_F(Indirect, WidenedHighByteOfAOneBytePointer) {
  device("VYK16A87");
  TreeNode *ram = pointer("_r", pflag(PF_BANK0 + 2) | pflag(PF_NULL));
  EXPECT_EQ(esc(ram, 57), "andlw 0xff\nskipz\nmovlw\t0x1\n");
  TreeNode *code = pointer("_c", pflag(PF_CODEM));
  EXPECT_EQ(esc(code, 57), "movlw 0x80\n");
}

TEST_F(Indirect, ConstantTableEntries) {
  device("VYK16A87");
  EXPECT_EQ(esc(constant(0x1234, "ui"), 72), "\tretlw\t52\n\tretlw\t18\n");
  EXPECT_EQ(esc(constant(7, "uc"), 72), "\tretlw\t7\n");
  EXPECT_EQ(esc(constant(0x01020304, "ul"), 72), "\tretlw\t4\n\tretlw\t3\n\tretlw\t2\n\tretlw\t1\n");
  EXPECT_EQ(testmsg::out, "");
}

}  // namespace
