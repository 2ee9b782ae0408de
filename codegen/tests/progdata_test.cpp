// Unit tests of program data on the fake target: the makers of compiler-made
// symbols and label numbers, function areas and local names, the order and
// sharing of string tails, the allocation lists and the float pool.
#include <gtest/gtest.h>

#include <string>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

struct Data : ::testing::Test {
  CodeGen cg;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  void read(const std::string &text) {
    IcodeStream st;
    icode_openText(st, "t", "Version 3.2 test\n" + text, true);
    blockEnter(cg);
    parseIcode(cg, st);
  }
  SymbolRecord *func(const char *name) {
    SymbolRecord *f = symNew(cg, name);
    f->s_type = typeDerive(cg, cg.tyInt, T_FTN);
    f->s_storage = STOR_EXTERN;
    return f;
  }
};

TEST_F(Data, LabelNumbersShareOneCounter) {
  cg.rd.nextLabel = 5;
  EXPECT_EQ(newLabel(cg), 7);
  EXPECT_EQ(newLabel(cg), 9);
  int scope = 0;
  EXPECT_EQ(labelFor(cg, &scope, 4), 10);
  EXPECT_EQ(labelFor(cg, &scope, 4), 10);
  EXPECT_EQ(labelFor(cg, &scope, 5), 11);
}

TEST_F(Data, TemporariesAndRecycledTemporaries) {
  SymbolRecord *f = func("_f");
  TreeNode *n = new_node(cg, OP_CONST);
  n->t_type = cg.tyBit;
  SymbolRecord *a = symNewTemp(cg, f, n), *b = symNewTemp(cg, f, n);
  EXPECT_EQ(std::string(a->s_basename), "_f$" + std::to_string(a->s_serial));
  EXPECT_STREQ(a->s_lexname, "Fake");
  EXPECT_NE(a, b);
  EXPECT_EQ(a->s_type, cg.basicTypes["uc"]);  // never the bit type
  EXPECT_EQ(a->s_storage, STOR_AUTO);
  EXPECT_EQ(symData(cg, f).gentemps.size(), 2u);

  SymbolRecord *r[3];
  for (SymbolRecord *&s : r) s = symFakeFor(cg, f, n);
  EXPECT_NE(r[0], r[1]);
  EXPECT_NE(r[1], r[2]);
  symResetTemps(cg, f);
  EXPECT_TRUE(symData(cg, f).gentemps.empty());
  for (SymbolRecord *s : r) EXPECT_EQ(symFakeFor(cg, f, n), s);
  // The rebuild dropped the listed temporaries but kept the recycled ones.
  EXPECT_EQ(f->s_autos.size(), 3u);
}

TEST_F(Data, AbsoluteArraysAndStringSymbols) {
  SymbolRecord *p = symAbsArray(cg, "_PORTA", Q_VOLATILE, 1, 5);
  EXPECT_EQ(p->s_flags & 0x100080u, 0x100080u);
  EXPECT_EQ(p->s_address, 5u);
  EXPECT_EQ(typeQuals(p->s_type), uint64_t(Q_VOLATILE));
  EXPECT_EQ(typeUnqual(p->s_type)->t_item, T_ARRAY);
  EXPECT_EQ(typeUnqual(p->s_type)->t_next, cg.basicTypes["uc"]);
  EXPECT_EQ(strSym(cg, 3), strSym(cg, 3));
  EXPECT_STREQ(strSym(cg, 3)->s_basename, "STR_3");
  EXPECT_EQ(strSym(cg, 3)->s_space, cg.spCode);
}

TEST_F(Data, AreaSymbolsAndLocalNames) {
  SymbolRecord *f = func("_main");
  funcMakeAreaSyms(cg, f);
  EXPECT_STREQ(funcParamAreaSym(cg, f)->s_basename, "?_main");
  EXPECT_STREQ(funcAutoAreaSym(cg, f)->s_basename, "??_main");
  SymbolRecord *x = symNew(cg, "_x");
  x->s_realname = x->s_basename;
  funcLocalName(cg, f, x);
  EXPECT_STREQ(x->s_basename, "main@x");
  // A second local of that name takes its serial number.
  SymbolRecord *y = symNew(cg, "_x");
  y->s_realname = y->s_basename;
  funcLocalName(cg, f, y);
  EXPECT_EQ(std::string(y->s_basename), "main@x_" + std::to_string(y->s_serial));
  // Parameters in memory follow one another in the parameter area.
  SymbolRecord *a = symNew(cg, "_a"), *b = symNew(cg, "_b");
  a->s_type = cg.basicTypes["c"];
  b->s_type = cg.tyInt;
  f->s_paramlist = {a, b};
  EXPECT_EQ(funcLayoutParams(cg, f), 3u);
  EXPECT_EQ(b->s_offset, 1u);
}

TEST_F(Data, StringTailsShareTheirStorage) {
  read("[a 1 97 98 99 ]\n[a 2 98 99 ]\n[a 3 120 98 99 ]\n[a 4 98 99 ]\n[a 5 ]\n");
  shareStringTails(cg);
  ASSERT_EQ(cg.data.strings.size(), 3u);
  EXPECT_EQ(cg.data.strings[0]->number, 3u);  // "xbc", "abc", then the empty one
  EXPECT_EQ(cg.data.strings[1]->number, 1u);
  EXPECT_EQ(cg.data.strings[2]->number, 5u);
  ASSERT_EQ(cg.data.sharedStrings.size(), 2u);
  EXPECT_EQ(cg.data.sharedStrings[0]->number, 2u);
  EXPECT_EQ(cg.data.sharedStrings[0]->basis->number, 1u);
  EXPECT_EQ(cg.data.sharedStrings[0]->offset, 1u);
  EXPECT_EQ(cg.data.sharedStrings[1]->basis->number, 1u);  // the same bytes as 2
  EXPECT_EQ(typeSizeof(strSym(cg, 1)->s_type), 3u);
}

TEST_F(Data, ObjectsGoOnTheirLists) {
  read("[v _c `Ci ~T0 @X0 1 e ]\n"
       "[v _z `i ~T0 @X0 1 e ]\n[i _z\n-> 0 `i\n]\n"
       "[v _v `i ~T0 @X0 1 e ]\n[i _v\n-> 3 `i\n]\n"
       "[v _u `*c ~T0 @X0 1 e ]\n"
       "[v _a `x ~T0 @X0 -> 0 `ux e ]\n[i _a\n:U ..\n-> 1 `i\n-> 2 `i\n-> 3 `i\n..\n]\n");
  testmsg::out.clear();
  prepareAllocation(cg);
  EXPECT_NE(testmsg::out.find("(746)"), std::string::npos);
  auto on = [&](const char *name) { return symData(cg, symFind(cg, name)).queue; };
  EXPECT_EQ(on("_c"), Q_CONSTLIST);
  EXPECT_EQ(on("_z"), Q_UNINITLIST);  // a zero value keeps it uninitialised
  EXPECT_EQ(on("_v"), Q_INITLIST);
  EXPECT_EQ(on("_u"), Q_UNINITLIST);
  EXPECT_EQ(on("_a"), Q_INITLIST);
  EXPECT_EQ(typeUnqual(symFind(cg, "_a")->s_type)->t_dim, 3u);  // sized by its initialiser
}

TEST_F(Data, PragmaRecordsRenameNumberAndDisable) {
  read("\"1 a.c\n[p s text=mytext ]\n\"1 b.c\n[p w jumptable ]\n[p g 738 ]\n[p r 300 ]\n");
  // Renames hold in the file that gave them; elsewhere only "renamed somewhere".
  cg.rd.srcFile = "a.c";
  EXPECT_STREQ(psectRename(cg, "text"), "mytext");
  cg.rd.srcFile = "b.c";
  EXPECT_STREQ(psectRename(cg, "text"), "text");
  EXPECT_TRUE(psectIsRenamedAnywhere(cg, "text"));
  EXPECT_FALSE(psectIsRenamedAnywhere(cg, "strings"));
  EXPECT_EQ(cg.data.pendingSwitch, 7u);
  // The record before made the error a warning.
  EXPECT_NE(testmsg::out.find("(738) unreasonable return offset (300) specified with pragma \"return_offset\" (warning)"),
            std::string::npos)
      << testmsg::out;
  read("[p y ]\n");  // the overrides end with the test
  EXPECT_EQ(cg.data.returnOffset, static_cast<uint8_t>(300));
  // Library numbers: the subsets cycle after the library files.
  cg.data.libraryCount = 2;
  read("[p mintzl_subsets 3 ]\n");
  uint32_t got[4];
  for (uint32_t &n : got) n = nextLibnum(cg);
  EXPECT_EQ(got[0], 3u);
  EXPECT_EQ(got[1], 4u);
  EXPECT_EQ(got[2], 5u);
  EXPECT_EQ(got[3], 3u);
  read("[p libnum 9 ]\n");
  EXPECT_EQ(nextLibnum(cg), 9u);
}

TEST_F(Data, FloatPoolNumbersEachValueOnce) {
  EXPECT_EQ(fconstLabel(cg, 1.5, 3, 0), 1u);
  EXPECT_EQ(fconstLabel(cg, 2.5, 3, 0), 2u);
  EXPECT_EQ(fconstLabel(cg, 1.5, 3, 0), 1u);
  EXPECT_EQ(fconstLabel(cg, 1.5, 4, 0), 3u);
}

}  // namespace
