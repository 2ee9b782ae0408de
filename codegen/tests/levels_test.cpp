// The whole-program pass on a program with an interrupt level, on the fake
// target: a function that main and the interrupt function call gets a copy
// for the level, each with its own frame; named by the interrupt_level
// pragma it keeps one frame, placed in the level's walk.  (A file of its
// own: the pass stops when an earlier test left errors counted.)
#include <gtest/gtest.h>

#include <string>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// Intermediate code of main and an interrupt function that both call
// shared(int).
const char *kTwoLevels =
    "Version 3.2 x\n\"1 t.c\n[v _shared `(v ~T0 @X0 1 ef1`i ]\n[e :U _shared ]\n[v _v `i ~T0 @X0 1 r1 ]\n[f ]\n{\n"
    "[e :UE 1 ]\n}\n[v _isr `(Iv ~T0 @X0 1 ef ]\n[e :U _isr ]\n[f ]\n{\n[e ( _shared (1 -> 1 `i ]\n[e :UE 2 ]\n}\n"
    "[v _main `(i ~T0 @X0 1 ef ]\n[e :U _main ]\n[f ]\n{\n[e ( _shared (1 -> 2 `i ]\n[e :UE 3 ]\n}\n";

void readProgram(CodeGen &cg, const char *text) {
  IcodeStream st;
  icode_openText(st, "t", text, true);
  blockEnter(cg);
  parseIcode(cg, st);
  while (!cg.rd.autmark.empty()) blockExit(cg);
}

TEST(Levels, TwoLevelsCopyOrOneFrameByPragma) {
  testmsg::captureMessages();
  CodeGen cg;
  symInitSpaces(cg);
  readProgram(cg, kTwoLevels);
  gen_program(cg);
  SymbolRecord *shared = symFind(cg, "_shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(testmsg::out.find("(1510)"), std::string::npos);
  SymbolRecord *copy = funcForLevel(cg, shared, 2);
  ASSERT_NE(copy, shared);
  EXPECT_STREQ(copy->s_basename, "i1_shared");
  EXPECT_EQ(int_funcLevel(cg, symFind(cg, "_isr")), 1u);
  EXPECT_EQ(int_funcLevel(cg, shared), 0u);
  ASSERT_EQ(int_allFuncs(cg).size(), 1u);
  EXPECT_NE(int_levelRecord(cg, 1), nullptr);
  EXPECT_EQ(int_levelRecord(cg, 2), nullptr);
  EXPECT_TRUE(int_isMain(symFind(cg, "_main")));
  cg.whole.curFunc = copy;
  cg.whole.curLevel = 2;
  EXPECT_EQ(int_currentLevelName(cg), "i1");
  cg.whole.curLevel = 1;
  EXPECT_EQ(int_currentLevelName(cg), "");
  cg.whole.curFunc = nullptr;
  // The copy's frame comes first (level walk), the main line's above it.
  EXPECT_EQ(copy->s_paramlist.at(0)->s_offset, 0u);
  EXPECT_EQ(shared->s_paramlist.at(0)->s_offset, 2u);

  // Named by the interrupt_level pragma for level 1: no copy, one frame.
  CodeGen named;
  symInitSpaces(named);
  readProgram(named, kTwoLevels);
  symFind(named, "_shared")->s_func->f_pragmalevels = 3;
  testmsg::out.clear();
  gen_program(named);
  EXPECT_EQ(testmsg::out.find("(1510)"), std::string::npos);
  SymbolRecord *one = symFind(named, "_shared");
  EXPECT_EQ(funcForLevel(named, one, 2), one);
  EXPECT_EQ(one->s_levels, 3u);
  EXPECT_EQ(one->s_paramlist.at(0)->s_offset, 0u);
}

}  // namespace
