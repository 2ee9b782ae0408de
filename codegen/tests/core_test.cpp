// Unit tests of the code-generator core on the fake target: type strings,
// the keyword search, the header's version and the numbers of words, the
// tokenizer's line markers and name escapes, scopes, the option scan and the
// call-graph levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/icrecords.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

struct Core : ::testing::Test {
  CodeGen cg;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  void read(const std::string &text) {
    IcodeStream st;
    icode_openText(st, "t", text, true);
    blockEnter(cg);
    parseIcode(cg, st);
  }
};

TEST_F(Core, TypeStrings) {
  TypeRecord *p = typeParse(cg, "*uc");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->t_item, T_PTR);
  EXPECT_EQ(typeSizeof(p), 2u);
  TypeRecord *cv = typeParse(cg, "DV*c");
  EXPECT_EQ(cv->t_item, T_QUAL);
  EXPECT_EQ(cv->t_quals, 0x400002u);
  EXPECT_EQ(typeParse(cg, "X*c")->t_quals, 0x20000u);
  TypeRecord *s = typeParse(cg, "S7");
  EXPECT_EQ(s->t_item, T_STRUCT);
  EXPECT_EQ(typeParse(cg, "S7"), s);
  EXPECT_EQ(typeString(typeParse(cg, "(*i")), "(*i");
  testmsg::out.clear();
  EXPECT_EQ(typeParse(cg, "?x"), nullptr);
  EXPECT_NE(testmsg::out.find("(1097)"), std::string::npos);
  // 64-bit integers become 32-bit ones unless enabled.
  EXPECT_EQ(typeParse(cg, "o"), cg.basicTypes["l"]);
  cg.opt.longlong = 1;
  EXPECT_EQ(typeParse(cg, "uo"), cg.basicTypes["uo"]);
  EXPECT_EQ(cg.opt.longlong, 3u);
}

// The basic types by letters: every basic type's own letters find it (the
// letters its symbol and name carry), and letters that only begin, extend
// or differ in case from a basic type's find none and read as null.
TEST_F(Core, BasicTypesByTheirLetters) {
  const struct {
    const char *letters;
    uint32_t size;
  } known[] = {{"i", 2},  {"s", 2},  {"c", 1},  {"l", 4},  {"o", 8},   {"ui", 2}, {"us", 2},
               {"uc", 1}, {"ul", 4}, {"uo", 8}, {"f", 3},  {"d", 3},   {"x", 2},  {"ux", 2},
               {"nx", 1}, {"unx", 1}, {"a", 1}, {"b", 0},  {"v", 1},   {"m", 3},  {"um", 3}};
  for (const auto &k : known) {
    SCOPED_TRACE(k.letters);
    TypeRecord *t = cg.basicTypes[k.letters];
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->t_name, k.letters);
    EXPECT_EQ(t->t_size, k.size);
    EXPECT_EQ(symFind(cg, k.letters)->s_type, t);
    ASSERT_NE(cg.basicTypes.find(k.letters), cg.basicTypes.end());
    EXPECT_EQ(cg.basicTypes.find(k.letters)->second, t);
  }
  for (const char *none : {"", "u", "n", "un", "unxx", "uix", "ii", "D", "UC", "I", "abcd"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(cg.basicTypes[none], nullptr);
    EXPECT_EQ(cg.basicTypes.find(none), cg.basicTypes.end());
  }
  EXPECT_EQ(cg.basicTypes["uc"]->t_size, 1u);
}

TEST_F(Core, KeywordSearch) {
  EXPECT_EQ(icodeKeyword("!"), 1);
  EXPECT_EQ(icodeKeyword("~"), 78);
  EXPECT_EQ(icodeKeyword("[v"), 71);
  EXPECT_EQ(icodeKeyword("RECIP"), -1);
  for (int i = 1; i < static_cast<int>(OP_LASTWORD); ++i) EXPECT_LT(std::strcmp(kOperators[i].spelling, kOperators[i + 1].spelling), 0);
  // The lookup agrees with a search of the sorted keywords on every
  // keyword, each of them cut short or made one byte longer, the words
  // beyond the keywords and bytes above 0x7F.
  auto sorted = [](const char *w) {
    for (int i = 0; i <= static_cast<int>(OP_LASTWORD); ++i)
      if (std::strcmp(w, kOperators[i].spelling) == 0) return i;
    return -1;
  };
  std::vector<std::string> words{"", "\xff", "\x80+", "[z", "CALLARGS", ";(", "RECIP", "=<<=", "=>>x", "$UEX"};
  for (int i = 0; i < static_cast<int>(OP_COUNT); ++i) {
    const std::string w = kOperators[i].spelling;
    words.push_back(w);
    if (!w.empty()) words.push_back(w.substr(0, w.size() - 1));
    for (const char c : {'=', 'U', 'E', '\x01'}) words.push_back(w + c);
  }
  for (const std::string &w : words) EXPECT_EQ(icodeKeyword(w.c_str()), sorted(w.c_str())) << w;
}

// The header's version and the numbers of a word are read in place when
// they are plain; every line and word reads as the C library's scan and
// strtoul read it, the plain ones at their edges included.
TEST(IcodeNumbers, ReadAsTheLibraryReadsThem) {
  for (const char *line : {"Version 3.2 Tandrel Software Intermediate Code", "Version 4.0", "Version 0003.0002x",
                           "Version 9999.9999", "Version 10000.2", "Version 3.20000", "Version  3.2", "Version 3. 2",
                           "Version +3.2", "Version -1.2", "Version 3", "Version 3.", "Version .2", "Version 3.2.1",
                           "Version 99999999999.1", "Version", "version 3.2", " Version 3.2", "Version3.2", ""}) {
    unsigned major = 7, minor = 7, majorLib = 7, minorLib = 7;
    const bool both = std::sscanf(line, icrec::kHeaderScan, &majorLib, &minorLib) == 2;
    EXPECT_EQ(icrec::readHeaderVersion(line, major, minor), both) << line;
    EXPECT_EQ(major, majorLib) << line;
    EXPECT_EQ(minor, minorLib) << line;
  }
  for (const char *word : {"0", "7]", "123456789", "1234567890", "99999999999999999999999", "12ab", "", "x1", "+5",
                           "-5", " 5", "007", "4294967296"}) {
    char *libEnd = nullptr;
    const unsigned long lib = std::strtoul(word, &libEnd, 10);
    const char *end = nullptr;
    EXPECT_EQ(icrec::decimal(word, &end), lib) << word;
    EXPECT_EQ(end, libEnd) << word;
  }
}

TEST_F(Core, TokenizerMarkersAndNames) {
  IcodeStream st;
  icode_openText(st, "t", "\"12\nA \"3 my file.c\tX " + std::string(510, 'w') + " Y", false);
  EXPECT_STREQ(getToken(cg, st), "A");
  EXPECT_EQ(cg.rd.srcLine, 12u);
  EXPECT_STREQ(getToken(cg, st), "X");
  EXPECT_STREQ(cg.rd.srcFile, "my file.c");
  EXPECT_EQ(cg.rd.srcLine, 3u);
  EXPECT_EQ(std::strlen(getToken(cg, st)), 510u);
  pushBackToken(st, "P");
  EXPECT_STREQ(getToken(cg, st), "P");
  EXPECT_STREQ(getToken(cg, st), "Y");
  EXPECT_EQ(getToken(cg, st), nullptr);
  // A word longer than 510 bytes goes on in the next word without losing a
  // byte, and the rest of a line is read whole after a word.
  icode_openText(st, "t", "ab\tcd " + std::string(515, 'v') + "\n[; x y\nZ", false);
  EXPECT_STREQ(getToken(cg, st), "ab");
  EXPECT_STREQ(getToken(cg, st), "cd");
  EXPECT_EQ(std::string(getToken(cg, st)), std::string(510, 'v'));
  EXPECT_STREQ(getToken(cg, st), "vvvvv");
  EXPECT_STREQ(getToken(cg, st), "[;");
  EXPECT_EQ(streamGetLine(st), " x y");
  EXPECT_STREQ(getToken(cg, st), "Z");
  EXPECT_EQ(getToken(cg, st), nullptr);
  EXPECT_STREQ(escapeName("caf\xe9"), "caf_0uE9");
  EXPECT_STREQ(escapeName("a\xc3\xa9z"), "a_0uC3A9z");
}

TEST_F(Core, ScopesRestoreOuterDeclarations) {
  read("Version 3.2 x\n[v _x `c ~T0 @X0 1 e ]\n[v _main `(i ~T0 @X0 1 ef ]\n[e :U _main ]\n{\n"
       "[v _x `l ~T0 @X0 1 a ]\n");
  SymbolRecord *inner = symFind(cg, "_x");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->s_storage, STOR_AUTO);
  blockExit(cg);
  SymbolRecord *outer = symFind(cg, "_x");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->s_storage, STOR_EXTERN);
  EXPECT_EQ(typeSizeof(outer->s_type), 1u);
}

TEST_F(Core, StringNumbersOfTwoInputsDiffer) {
  read("Version 3.2 x\n[a 1 65 0 ]\n");
  blockExit(cg);
  cg.rd.stringBase = cg.rd.stringHigh;
  read("Version 3.2 x\n[a 1 66 0 ]\n");
  ASSERT_EQ(cg.strings.size(), 2u);
  EXPECT_NE(cg.strings[0].number, cg.strings[1].number);
}

TEST_F(Core, SectionsShareOneRecord) {
  read("Version 4.0 x\n[x X3 mysec ]\n[x X4 mysec ]\n");
  EXPECT_EQ(cg.rd.sectionByNumber[3], cg.rd.sectionByNumber[4]);
  EXPECT_TRUE(testmsg::messageNumbers().empty());
}

TEST_F(Core, ConflictingRedeclarationIsFatal) {
  try {
    read("Version 3.2 x\n[v _x `c ~T0 @X0 0 e ]\n[v _x `l ~T0 @X0 1 e ]\n");
    FAIL() << "no fatal message";
  } catch (const testmsg::Exited &) {
  }
  EXPECT_NE(testmsg::out.find("(1098)"), std::string::npos);
}

struct Options : ::testing::Test {
  CodeGen cg;
  void SetUp() override { testmsg::captureMessages(); }
  void scan(std::vector<std::string> words) {
    words.insert(words.begin(), "gencode");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    gencode_parseOptions(cg, static_cast<int>(argv.size()), argv.data());
  }
};

TEST_F(Options, OptimisationLevelSettlesAfterTheScan) {
  struct Case {
    std::vector<std::string> args;
    int level;
    const char *summary;
  } cases[] = {{{"-Og"}, 1, "Og1"}, {{"-Og5"}, 9, "Og9"}, {{"-Og9s"}, 9, "Og9s"},
               {{"-Os", "-q"}, 1, "O1"}, {{"-Og9fk"}, 9, "Og9fk"}, {{"-Ou0x9"}, 9, "Og9"}};
  for (const Case &c : cases) {
    CodeGen fresh;
    std::vector<std::string> words = c.args;
    words.insert(words.begin(), "gencode");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    gencode_parseOptions(fresh, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(fresh.opt.optLevel, c.level) << c.args[0];
    EXPECT_EQ(optimisationSummary(fresh.opt), c.summary) << c.args[0];
  }
}

TEST_F(Options, DriverFormsAndWords) {
  scan({"-w9", "-fp", "-C", "dev.ini", "-A", "out.fea", "--stack=Reentrant", "-Mglobopt", "-PVYKVYK16A87,VEMORA=2",
        "-Bisr:3", "-Nf:4:2", "-Qa:b", "--addrqual=reject", "in.syntan"});
  EXPECT_EQ(cg.opt.warnLevel, 9);
  EXPECT_TRUE(cg.opt.firstRun);
  EXPECT_EQ(cg.opt.chipFile, "dev.ini");
  EXPECT_EQ(cg.opt.outName, "out.fea");
  EXPECT_TRUE(cg.opt.multiInput);
  EXPECT_EQ(cg.opt.stackModel, uint32_t(STACK_REENTRANT));
  EXPECT_TRUE(cg.opt.mode & M_GLOBOPT);
  EXPECT_EQ(cg.opt.chipName, "VYK16A87");
  ASSERT_EQ(cg.opt.subOptions.size(), 1u);
  EXPECT_EQ(cg.opt.bTable.at(0).second, 3u);
  EXPECT_EQ(cg.opt.nTable.at(0).autos, 4u);
  EXPECT_STREQ(cg.opt.qTable.at(0).callee, "b");
  EXPECT_EQ(cg.opt.addrqual, uint32_t(AQ_REJECT));
  EXPECT_EQ(cg.opt.positional, std::vector<std::string>{"in.syntan"});
  CodeGen other;
  std::string a0 = "gencode", a1 = "--stack=none";
  char *argv[] = {a0.data(), a1.data()};
  gencode_parseOptions(other, 2, argv);
  EXPECT_EQ(other.opt.stackModel, 0u);
}

TEST_F(Core, CallGraphLevelsAreLongestDistances) {
  read("Version 3.2 x\n"
       "[v _c `(v ~T0 @X0 1 ef ]\n[e :U _c ]\n{\n[e :UE 1 ]\n}\n"
       "[v _b `(v ~T0 @X0 1 ef ]\n[e :U _b ]\n{\n[e ( _c .. ]\n[e :UE 2 ]\n}\n"
       "[v _main `(i ~T0 @X0 1 ef ]\n[e :U _main ]\n{\n[e ( _b .. ]\n[e ( _c .. ]\n[e ( _main .. ]\n[e :UE 3 ]\n}\n");
  gen_program(cg);
  EXPECT_EQ(symFind(cg, "_main")->s_calls->c_depth, 1u);
  EXPECT_EQ(symFind(cg, "_b")->s_calls->c_depth, 2u);
  EXPECT_EQ(symFind(cg, "_c")->s_calls->c_depth, 3u);
}

}  // namespace

namespace {

TEST_F(Core, LabelsOfJumpsAndSwitchesMapToProgramLabels) {
  read("Version 3.2 x\n[v _g `i ~T0 @X0 1 e ]\n[v _main `(i ~T0 @X0 1 ef ]\n[e :U _main ]\n{\n"
       "[e [\\ _g , 1 7 ]\n[e $U 7 ]\n[e :U 7 ]\n[e :UE 1 ]\n}\n");
  FuncRecord *f = symFind(cg, "_main")->s_func;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->f_lists.size(), 5u);
  const int64_t sw = f->f_lists[1].back()->t_val, jump = f->f_lists[2].back()->t_val, label = f->f_lists[3].back()->t_val;
  EXPECT_EQ(sw, label);
  EXPECT_EQ(jump, label);
  EXPECT_NE(label, 7);
}

}  // namespace

namespace {

// The operators that type their node from more than the left operand, as
// the statement trees of a function are built: a member named through its
// type is a constant (an enumeration constant's value, a struct member's
// offset), a member of an object has the member's type, the address of an
// array points to its element, a sequence has its last part's type.
TEST_F(Core, TreesTakeTheTypesOfTheirOperators) {
  read("Version 3.2 x\n[s S1 `c 1 `l 1 ]\n[c E6 0 7 .. ]\n[v _s `S1 ~T0 @X0 1 e ]\n"
       "[v _arr `Cuc ~T0 @X0 -> 4 `i e ]\n[v _y `l ~T0 @X0 1 e ]\n[v _x `i ~T0 @X0 1 e ]\n"
       "[v _main `(i ~T0 @X0 1 ef ]\n[e :U _main ]\n[f ]\n{\n"
       "[e = . _s 1 -> -> 1 `i `l ]\n[e &U _arr ]\n[e = _y ; = _x -> 1 `i _y ]\n[e ) . `E6 1 ]\n"
       "[e . `S1 1 ]\n[e = _x ? -> 0 `i : _x -> 3 `i ]\n[e = _x - _x -U _x ]\n[e = _x ? 2 : -> 5 `i _x ]\n"
       "[e :UE 2 ]\n}\n");
  FuncRecord *f = symFind(cg, "_main")->s_func;
  ASSERT_NE(f, nullptr);
  std::vector<TreeNode *> t;
  for (const auto &list : f->f_lists) t.push_back(buildtree(cg, list));
  ASSERT_GE(t.size(), 7u);
  ASSERT_TRUE(t[1] && t[1]->t_left);
  EXPECT_EQ(typeString(t[1]->t_left->t_type), "l");  // s.b
  EXPECT_NE(t[1]->t_left->t_sym, nullptr);
  ASSERT_TRUE(t[2]);
  EXPECT_EQ(typeString(t[2]->t_type), "*Duc");  // &arr: to the const element, not to the array
  ASSERT_TRUE(t[3] && t[3]->t_right);
  EXPECT_EQ(typeString(t[3]->t_right->t_type), "l");  // (x = 1, y)
  ASSERT_TRUE(t[4] && t[4]->t_left);
  EXPECT_EQ(t[4]->t_left->t_op, OP_CONST);
  EXPECT_EQ(t[4]->t_left->t_val, 7);
  EXPECT_EQ(typeString(t[4]->t_left->t_type), "E6");
  ASSERT_TRUE(t[5]);
  EXPECT_EQ(t[5]->t_op, OP_CONST);
  EXPECT_EQ(t[5]->t_val, 1);  // the offset of the struct's second member
  // A conditional on a plain constant is the arm it chooses (a converted
  // one stays for the folder); x - -x is x + x.
  ASSERT_GE(t.size(), 10u);
  ASSERT_TRUE(t[6] && t[7] && t[8]);
  EXPECT_EQ(tree_text(t[6]), "= _x ? -> 0 `i : _x -> 3 `i");
  EXPECT_EQ(tree_text(t[7]), "= _x + _x _x");
  EXPECT_EQ(tree_text(t[8]), "= _x -> 5 `i");
  for (TreeNode *n : t) free_tree(cg, n);
}

// Whether a list makes a tree is told without building it, as the build
// itself tells: operands missing, words left over, a tree too deep.
TEST_F(Core, ListsThatMakeNoTreeAreToldWithoutBuilding) {
  const uint32_t plus = static_cast<uint32_t>(icodeKeyword("+")), neg = static_cast<uint32_t>(icodeKeyword("-U"));
  auto list = [&](std::vector<uint32_t> ops) {
    std::vector<TreeNode *> v;
    for (uint32_t op : ops) v.push_back(new_node(cg, op));
    return v;
  };
  auto chain = [&](size_t n) {
    std::vector<uint32_t> ops(n, neg);
    ops.push_back(OP_CONST);
    return ops;
  };
  const struct {
    std::vector<uint32_t> ops;
    bool tree;
  } cases[] = {
      {{OP_CONST}, true},
      {{plus, OP_CONST, OP_CONST}, true},
      {{plus, plus, OP_CONST, OP_CONST, OP_CONST}, true},
      {{}, false},
      {{plus, OP_CONST}, false},
      {{OP_CONST, OP_CONST}, false},
      {{plus, OP_CONST, OP_CONST, OP_CONST}, false},
      {chain(2000), true},
      {chain(2001), false},
  };
  for (const auto &c : cases) {
    const std::vector<TreeNode *> v = list(c.ops);
    TreeNode *t = buildtree(cg, v);
    EXPECT_EQ(t != nullptr, c.tree) << c.ops.size();
    EXPECT_EQ(buildtree_isTree(v), c.tree) << c.ops.size();
    free_tree(cg, t);
    for (TreeNode *n : v) free_node(cg, n);
  }
}

}  // namespace
