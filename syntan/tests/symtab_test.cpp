// The symbol table: redeclarations, unused-symbol reports, names in the
// intermediate code, reclamation, and the cross-reference and prototype
// files.
#include <gtest/gtest.h>

#include "syntan/tests/support.h"

using syntest::SynRun;

namespace {

// One row of the table below: a source text, the message numbers it should give while being
// parsed, and whether parsing should be cut short by the throwing exit hook.
struct RedeclCase {
  const char *source;
  const char *messages;  // the numbers, in order, each as "(n)"
  bool fatal;
};

// Each row gets its own SynRun, so declarations of one row can't collide with those of the next.
// finish() is not called, so reports made at the end of the file stay out of the expected lists.
// In this table 1098 appears exactly in the rows marked fatal, as their last number.
TEST(Redeclaration, Table) {
  const RedeclCase cases[] = {
      {"int f(); int f(void);", "(349)", false},
      {"int f(); int f(int);", "(349)(987)(1098)", true},
      {"int f(int); int f(int, int);", "(988)(1098)", true},
      {"int f(int); int f(char);", "(987)(1098)", true},
      {"extern int v; static int v;", "(367)", false},
      {"char a[4]; char a[5];", "(251)(1098)", true},
      {"extern char a[]; char a[5];", "", false},
      {"typedef int T; typedef char T;", "", false},
      {"int x; char x;", "(984)(1098)", true},
      {"int x; const int x;", "(985)(1098)", true},
      {"struct s { int a; int a; };", "(261)", false},
      {"struct s { int a; }; struct s { int b; };", "(262)", false},
      {"int g(int a) { }", "", false},
      {"register int r;", "(270)", false},
      {"unsigned float uf;", "(274)", false},
      {"short long sl;", "(269)", false},
      {"long long ll;", "(1516)", false},
      {"void v;", "(288)", false},
      {"struct u x;", "(198)", false},
      {"int f(void) const;", "(290)", false},
      {"enum e2 z;", "(260)", false},
      {"int (*p)[3][];", "(283)", false},
  };
  for (const RedeclCase &c : cases) {
    SynRun r({}, c.source);
    std::string got;
    // messages() returns a copy; binding it to a const reference keeps that copy alive to the end
    // of the loop body.
    const std::string &m = r.messages();
    // Message texts may hold parentheses of their own, such as a position "(c.c:3)". Only a group
    // whose first character is a digit counts as a number, so two messages 349 and 987 give
    // "(349)(987)".
    for (size_t p = m.find('('); p != std::string::npos; p = m.find('(', p + 1)) {
      const size_t e = m.find(')', p);
      // The test e > p + 1 skips an empty "()" before m[p + 1] is looked at. The cast is needed
      // because isdigit is undefined for negative char values.
      if (e != std::string::npos && e > p + 1 && std::isdigit(static_cast<unsigned char>(m[p + 1])))
        got += m.substr(p, e - p + 1);
    }
    // Comparing one joined string checks the order and the number of messages as well as their
    // presence.
    EXPECT_EQ(got, c.messages) << c.source << "\n" << m;
    EXPECT_EQ(r.fatal, c.fatal) << c.source;
  }
}

// The tag s is first met inside a parameter list and defined later at file scope. If the list kept
// its own s, the second f would take a pointer to another structure and conflict with the first.
TEST(Redeclaration, TagOfAParameterListBelongsToTheFileScope) {
  SynRun r({}, "void f(struct s *p); struct s { int a; }; void f(struct s *p) { }");
  EXPECT_FALSE(r.fatal) << r.messages();
  // The open prefix "(98" catches the whole group of conflict numbers, 984, 985, 987 and 988 among
  // them.
  EXPECT_EQ(r.messages().find("(98"), std::string::npos) << r.messages();
  EXPECT_EQ(r.messages().find("(252)"), std::string::npos) << r.messages();
}

// After both declarations the symbol must carry the list of the second one, so that later calls
// are held against "(void)" and not against the empty list.
TEST(Redeclaration, EmptyListTakesTheLaterPrototype) {
  SynRun r({}, "int f(); int f(void);");
  const syn::ProtoList *p = syn::typeProto(r.find("f")->sy_type);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(syn::protoIsVoid(p));
}

TEST(Redeclaration, ConflictNamesThePosition) {
  SynRun r({}, "# 3 \"c.c\"\nint f(int);\n\nint f(int, int);\n");
  EXPECT_NE(r.messages().find("conflicting declarations for variable \"f\" (c.c:3)"), std::string::npos) << r.messages();
}

// The reports come from finish(), which closes the file scope. The static pointer sp and the
// static function h are reported, the plain static int si is not, and neither are the external
// names e and g.
TEST(Unused, FileScopeStatics) {
  SynRun r({}, "static int *sp; static int si; static void h(void) { } static int used; int e; int g(void) { }");
  r.finish();
  const std::string m = r.messages();
  EXPECT_NE(m.find("(350) unused variable definition \"sp\" (from line 1)"), std::string::npos) << m;
  EXPECT_EQ(m.find("\"si\""), std::string::npos) << m;
  EXPECT_NE(m.find("(967) unused function definition \"h\" (from line 1)"), std::string::npos) << m;
  EXPECT_EQ(m.find("\"e\""), std::string::npos) << m;
  EXPECT_EQ(m.find("\"g\""), std::string::npos) << m;
  // These two are unused static pointers as well, yet no message at all is expected for them.
  SynRun quiet({}, "static char *rcsid; static char *sccsid;");
  quiet.finish();
  EXPECT_EQ(quiet.messages(), "");
}

// Message 349 is meant for an external declaration with an empty list. The static g and the
// definition of main, both with empty lists too, must stay silent.
TEST(Unused, NonPrototypedDeclaration) {
  SynRun r({}, "int f(); static int g(); int main() { }");
  EXPECT_NE(r.messages().find("(349) non-prototyped function declaration for \"f\""), std::string::npos);
  EXPECT_EQ(r.messages().find("\"g\""), std::string::npos);
  EXPECT_EQ(r.messages().find("\"main\""), std::string::npos);
}

// External names keep their spelling behind an underscore even under --shroud. There a static is
// named by its symbol number instead, and an anonymous symbol gets "F" and its number. The
// expected texts are built from sy_number, so they don't depend on how many symbols exist already.
TEST(Names, IntermediateCodeNames) {
  SynRun plain({}, "int x; int f(int a) { }");
  EXPECT_STREQ(syn::symIcName(*plain.s, plain.find("x")), "_x");
  SynRun shroud({"--shroud"}, "int x; static int s;");
  EXPECT_STREQ(syn::symIcName(*shroud.s, shroud.find("x")), "_x");
  const syn::ParserSymbol *st = shroud.find("s");
  EXPECT_EQ(std::string(syn::symIcName(*shroud.s, st)), "_" + std::to_string(st->sy_number));
  syn::ParserSymbol *anon = syn::symNewAnon(*plain.s);
  EXPECT_EQ(std::string(syn::symIcName(*plain.s, anon)), "F" + std::to_string(anon->sy_number));
}

TEST(Reclamation, ManyScopesReuseRecords) {
  // Each function body opens and closes scopes holding symbols; records are
  // reclaimed, so far more symbols than fit in the blocks can pass through.
  std::string src;
  // Each function brings its own name, two parameters and three locals. That makes 120000 symbols
  // in all, of which the 20000 function names have to remain.
  for (int i = 0; i < 20000; ++i) src += "int f" + std::to_string(i) + "(int a, int b) { int x, y, z; }\n";
  SynRun r({}, src);
  EXPECT_FALSE(r.fatal) << r.messages();
  EXPECT_LE(r.s->syms.blocks.size(), syn::SymTab::kMaxBlocks);
  // The file-scope names made before and after each reclamation survive it.
  for (const char *name : {"f0", "f1023", "f1024", "f12345", "f19999"}) EXPECT_NE(r.find(name), nullptr) << name;
}

// The run is built without a source so that both streams can be put in place before parse() starts
// writing to them.
TEST(SideFiles, CrossReferenceAndPrototypes) {
  const std::string dir = testmsg::makeTempDir("syntanxref");
  SynRun r({"-C" + dir + "/x.crf", "-p" + dir + "/p.pro"});
  syn::Syn &s = *r.s;
  s.syms.xref = std::fopen((dir + "/x.crf").c_str(), "a");
  s.syms.proto = std::fopen((dir + "/p.pro").c_str(), "w");
  // With protoVoid set, an empty list is written as "(void)", which is why k() is expected as
  // k(void) below.
  s.syms.protoVoid = true;
  r.parse("int v;\nunsigned char f(int *p)\n{\n}\nint g(void) { }\nint k() { }\nchar *h(int a[], ...) { }\n");
  // Closing flushes the buffered text, so it has to happen before the files are read back. The
  // pointers are cleared so that the run can't use the closed streams when it is released.
  std::fclose(s.syms.xref);
  std::fclose(s.syms.proto);
  s.syms.xref = s.syms.proto = nullptr;
  // The variable v gives no line here. A plain int is spelled "signed int", and the array
  // parameter a[] appears as the pointer it is adjusted to.
  EXPECT_EQ(testmsg::slurp(dir + "/p.pro"),
            "extern unsigned char f(signed int *);\n"
            "extern signed int g(void);\n"
            "extern signed int k(void);\n"
            "extern signed char * h(signed int *, ...);\n");
  const std::string x = testmsg::slurp(dir + "/x.crf");
  EXPECT_NE(x.find("v 1\n#v 1\n"), std::string::npos) << x;
  EXPECT_NE(x.find("f 2\n"), std::string::npos) << x;
  EXPECT_NE(x.find("#p 3\n"), std::string::npos) << x;
  testmsg::removeTree(dir);
}

// With protoVoid off, k() keeps its empty list. The old-style m(a) is written the same way,
// without its parameter, while the prototyped n keeps its enum tag.
TEST(SideFiles, PrototypesWithEmptyLists) {
  const std::string dir = testmsg::makeTempDir("syntanpro");
  SynRun r({});
  r.s->syms.proto = std::fopen((dir + "/p.pro").c_str(), "w");
  r.s->syms.protoVoid = false;
  r.parse("int k() { }\nint m(a) int a; { }\nenum col { R }; int n(enum col c) { }\n");
  std::fclose(r.s->syms.proto);
  r.s->syms.proto = nullptr;
  EXPECT_EQ(testmsg::slurp(dir + "/p.pro"), "extern signed int k();\nextern signed int m();\nextern signed int n(enum col);\n");
  testmsg::removeTree(dir);
}

}  // namespace
