// Unit tests of the register locations of variables on the fake target
// (whose register name is "r"): the SDB records of a parameter that
// arrives in a register and of a variable held in one, the -S comments of
// register loads and stores, and that trials write nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

const char *kUnit =
    "Version 3.2 Tandrel Software Intermediate Code\n\"1 t.c\n"
    "[v _f `(v ~T0 @X0 1 ef2`uc`uc ]\n"
    "[e :U _f ]\n"
    "[v _n `uc ~T0 @X0 1 r1 ]\n"
    "[v _m `uc ~T0 @X0 1 r2 ]\n"
    "[f ]\n"
    "{\n"
    "[v _a `uc ~T0 @X0 1 a ]\n"
    "\"2\n"
    "[e = _a _n ]\n"
    "[e :UE 1 ]\n"
    "}\n";

struct Trial : ::testing::Test {
  CodeGen cg;
  char *asmText = nullptr;
  size_t asmLen = 0;
  std::string sdbPath;
  SymbolRecord *f = nullptr, *n = nullptr, *m = nullptr, *a = nullptr;

  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    cg.asmOut = open_memstream(&asmText, &asmLen);
    char name[] = "/tmp/trialsdbXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    sdbPath = name;
    sdbOpen(cg, sdbPath.c_str());
    IcodeStream st;
    icode_openText(st, "t", kUnit, true);
    blockEnter(cg);
    parseIcode(cg, st);
    f = symFind(cg, "_f");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->s_paramlist.size(), 2u);
    ASSERT_EQ(f->s_autos.size(), 1u);
    n = f->s_paramlist[0];
    m = f->s_paramlist[1];
    a = f->s_autos[0];
    n->s_refcount = m->s_refcount = a->s_refcount = 1;
    n->s_track |= 0x1;
    m->s_track |= 0x1;
    m->s_offset = 2;
    a->s_track |= 0x1;
    a->s_offset = 3;
  }
  void TearDown() override {
    msg_setPosition(nullptr, nullptr);
    if (cg.whole.sdb) std::fclose(cg.whole.sdb);
    cg.whole.sdb = nullptr;
    std::remove(sdbPath.c_str());
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(asmText);
  }
  std::string sdbText() {
    std::fflush(cg.whole.sdb);
    std::string s;
    if (FILE *in = std::fopen(sdbPath.c_str(), "r")) {
      char buf[512];
      size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) s.append(buf, got);
      std::fclose(in);
    }
    return s;
  }
  std::string asmOutput() {
    std::fflush(cg.asmOut);
    return std::string(asmText, asmLen);
  }
  // The "[v" records of the SDB file, one per line.
  std::string records() {
    std::string out, all = sdbText();
    for (size_t at = 0; (at = all.find("[v ", at)) != std::string::npos;) {
      const size_t end = all.find('\n', at);
      out += all.substr(at, end - at) + "\n";
      at = end;
    }
    return out;
  }
};

// On entry a parameter that its function keeps in the register that
// carries it is described there; the second parameter and the auto are at
// their places in memory.
TEST_F(Trial, EntryRecordsOfParameters) {
  n->s_parmreg = 1;
  sdbFunction(cg, f);
  const std::string r = records();
  EXPECT_NE(r.find("[v f@n n `uc  1 p 1 r ]\n[v f@m m `uc  1 p 1 2 ]\n[v f@a a `uc  1 a 1 3 ]\n"), std::string::npos)
      << r;
  // The entry record leaves the parameter's own location as it was.
  EXPECT_FALSE(sym_inReg(n));
  EXPECT_EQ(n->s_reg, 0u);
}

// A variable held in a register is found there until its location is
// cleared; clearing keeps the variable's other tracking bits.
TEST_F(Trial, RecordsFollowTheRegisterLocation) {
  symSetRegLoc(a, 1);
  EXPECT_TRUE(sym_inReg(a));
  sdbSymLoc(cg, a, 1);
  symClearRegLoc(a);
  EXPECT_FALSE(sym_inReg(a));
  EXPECT_EQ(a->s_track & 0x1, 0x1u);
  sdbSymLoc(cg, a, 1);
  EXPECT_EQ(records(), "[v f@a a `uc  1 a 1 r ]\n[v f@a a `uc  1 a 1 3 ]\n");
}

// Loads and stores outside a trial write the -S comments and a location
// record each (the loaded variable in its register, the stored one at
// home); in a trial they write nothing; a variable already in the
// register needs no load.
TEST_F(Trial, LoadsAndStoresWriteCommentsAndRecordsOutsideTrials) {
  cg.opt.regRemarks = true;
  cg.rd.srcFile = "t.c";
  cg.rd.srcLine = 2;
  cg.emit.curFunc = f;
  cg.trial.inTrial = true;
  free_tree(cg, emitLoadReg(cg, a, 1));
  free_tree(cg, emitStoreReg(cg, a, 1));
  EXPECT_EQ(asmOutput(), "");
  EXPECT_TRUE(cg.trial.sdbPending.empty());
  cg.trial.inTrial = false;

  TreeNode *load = emitLoadReg(cg, a, 1);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->t_op, uint32_t{OP_ASSIGN});
  ASSERT_NE(load->t_left, nullptr);
  EXPECT_EQ(load->t_left->t_op, uint32_t{OP_REG});
  free_tree(cg, load);
  TreeNode *store = emitStoreReg(cg, a, 1);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->t_op, uint32_t{OP_ASSIGN});
  ASSERT_NE(store->t_right, nullptr);
  EXPECT_EQ(store->t_right->t_op, uint32_t{OP_REG});
  free_tree(cg, store);
  EXPECT_EQ(asmOutput(), "; f@a loaded to r\n;f@a stored from r\n");
  // The records come inside the function's block, after its variables,
  // with the line of the code that moved the variable.
  sdbFunction(cg, f);
  const std::string text = sdbText();
  const size_t block = text.find("{\n");
  ASSERT_NE(block, std::string::npos) << text;
  EXPECT_NE(text.find("[v f@a a `uc  1 a 1 3 ]\n\"2\n[v f@a a `uc  1 a 1 r ]\n[v f@a a `uc  1 a 1 3 ]\n", block),
            std::string::npos)
      << text;
  EXPECT_TRUE(cg.trial.sdbPending.empty());

  symSetRegLoc(a, 1);
  TreeNode *again = emitLoadReg(cg, a, 1);
  EXPECT_EQ(again->t_op, uint32_t{OP_EMPTY});
  free_tree(cg, again);
  EXPECT_EQ(asmOutput(), "; f@a loaded to r\n;f@a stored from r\n");
}

}  // namespace
