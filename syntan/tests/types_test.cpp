// Types of declarations: their type strings in the intermediate code, their
// English descriptions, their C form in the prototype file and their sizes.
#include <gtest/gtest.h>

#include <regex>

#include "syntan/tests/support.h"

using syntest::SynRun;

namespace {

// A declaration and the type string expected for one of its names, under the given options.
struct TypeCase {
  std::vector<std::string> options;
  const char *source;
  const char *name;
  // The pattern has to match the whole string, so "i" does not accept "ui". The characters * and (
  // are part of the notation and must be escaped.
  const char *typeString;  // a regular expression
};

// In these strings a qualifier letter stands before the level it qualifies: "char * const * pq"
// gives "*C*c", a pointer to a const pointer to char. An array of a simple type shows just its
// element, so int a[3] gives "i". Structures, enums and hidden typedefs end in a symbol number,
// which the patterns leave open.
TEST(TypeStrings, TableOfDeclarations) {
  const TypeCase cases[] = {
      {{}, "int i;", "i", "i"},
      {{}, "unsigned long ul;", "ul", "ul"},
      {{}, "signed char sc;", "sc", "c"},
      {{"-U"}, "char uc;", "uc", "uc"},
      {{}, "short sh;", "sh", "s"},
      {{}, "long int li;", "li", "l"},
      {{"-O"}, "long long ll;", "ll", "o"},
      {{}, "long long l2;", "l2", "l"},
      {{}, "float f; ", "f", "f"},
      {{}, "long double ld;", "ld", "d"},
      {{"-J"}, "short long sl;", "sl", "m"},
      {{"-J"}, "unsigned short long usl;", "usl", "um"},
      {{}, "__uint24 u24;", "u24", "um"},
      {{"--bool=1"}, "_Bool b;", "b", "a"},
      {{"-B"}, "bit bt;", "bt", "b"},
      {{}, "const unsigned char *p;", "p", "\\*Cuc"},
      {{}, "char * const q;", "q", "C\\*c"},
      {{}, "char * const * pq;", "pq", "\\*C\\*c"},
      {{}, "volatile int * const * v;", "v", "\\*C\\*Vi"},
      {{}, "int f(void);", "f", "\\(i"},
      {{}, "char *g(int);", "g", "\\(\\*c"},
      {{}, "char *(*fp)(int);", "fp", "\\*\\(\\*c"},
      {{}, "int a[3];", "a", "i"},
      {{}, "int *pa[3];", "pa", "\\*i"},
      {{}, "int (*ap)[3];", "ap", "\\*F[0-9]+"},
      {{}, "int m[2][3];", "m", "F[0-9]+"},
      {{}, "typedef int T; T t;", "t", "i"},
      {{}, "typedef int A[3]; A x;", "x", "i"},
      {{}, "typedef int A[3]; const A y;", "y", "Ci"},
      {{}, "typedef char *P; P const r;", "r", "C\\*c"},
      {{}, "typedef int F(int); F *pf;", "pf", "\\*\\(i"},
      {{}, "typedef int F(int); const F *pf;", "pf", "\\*C_F"},
      {{}, "struct s { int a; } sv;", "sv", "S[0-9]+"},
      {{}, "typedef unsigned char U; struct m { U b : 3; U *p; } mv; U *up;", "up", "\\*uc"},
      {{}, "enum e { A } ev;", "ev", "E[0-9]+"},
      {{"-QF_,0,far"}, "far int fi;", "fi", "Fi"},
      {{"-QF_,0,far"}, "__far int fu;", "fu", "Fi"},
      {{"-QE0,0,eeprom"}, "eeprom int ee;", "ee", "i"},
      {{"-QN,0,near", "-QY,0,__near"}, "near int * __near np;", "np", "Y\\*Ni"},
  };
  for (const TypeCase &c : cases) {
    SynRun r(c.options, c.source);
    EXPECT_TRUE(std::regex_match(r.typeString(c.name), std::regex(c.typeString)))
        << c.source << " gives " << r.typeString(c.name) << ", not " << c.typeString << "\n" << r.messages();
  }
}

// Each block has a run of its own, because the qualifier table is filled from that run's options.
TEST(TypeStrings, QualifierRules) {
  // Without -Q a device qualifier is an ordinary identifier.
  {
    SynRun r({}, "int near;");
    EXPECT_EQ(r.typeString("near"), "i");
  }
  // Two names for one letter share one bit.
  {
    SynRun r({"-QX,0,far", "-QX,0,__far"}, "far int a; __far int b;");
    EXPECT_EQ(r.typeString("a"), "Xi");
    EXPECT_EQ(r.typeString("b"), "Xi");
  }
  // Under -strict only the "__" form is a keyword.
  {
    SynRun r({"-strict", "-QX,0,far"}, "__far int a; int far;");
    EXPECT_EQ(r.typeString("a"), "Xi");
    EXPECT_EQ(r.typeString("far"), "i");
  }
  // Without -strict "__near" needs the "_" flag.
  {
    SynRun r({"-QN,0,near"}, "int __near;");
    EXPECT_EQ(r.typeString("__near"), "i");
  }
  // A 33rd qualifier ends the run with 307.
  {
    std::vector<std::string> opts;
    // These 31 names have to bring the table to its 33rd entry, so two places are taken
    // beforehand. The letters start again after 26 while the names stay distinct, so the limit
    // counts names and not letters.
    for (int i = 0; i < 31; ++i) opts.push_back("-Q" + std::string(1, static_cast<char>('a' + (i % 26))) + ",0,q" + std::to_string(i));
    bool ended = false;
    try {
      // The exit is thrown while the constructor parses the options, where SynRun doesn't catch
      // it. No object exists afterwards, so the test keeps its own flag and reads the captured
      // text directly.
      SynRun r(opts);
    } catch (const testmsg::Exited &) {
      ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_NE(testmsg::out.find("(307)"), std::string::npos);
  }
}

// -Anear adds the qualifier to the pointer of a parameter written "char *p". The same pointer with
// its name in parentheses, "char *(q)", is left as written, which gives a way to opt out.
TEST(TypeStrings, AutoQualifiersOnParameterPointers) {
  SynRun r({"-QN,0,near", "-Anear"}, "int f(char *p, char *(q));");
  const syn::ProtoList *proto = syn::typeProto(r.find("f")->sy_type);
  ASSERT_NE(proto, nullptr);
  EXPECT_STREQ(syn::make_type_string(*r.s, proto->entries[0], false, false, false), "N*c");
  EXPECT_STREQ(syn::make_type_string(*r.s, proto->entries[1], false, false, false), "*c");
}

// The target's qualifiers come first and the source's second. Bits 0x1 and 0x2 may be gained by an
// assignment but not lost.
TEST(TypeStrings, AssignablePointerTargets) {
  SynRun r({"-QN,0,near", "-QI,0,interrupt"});
  syn::Syn &s = *r.s;
  EXPECT_TRUE(syn::typeQualsAssignable(s, 0x1, 0x0));   // const char * = char *
  EXPECT_FALSE(syn::typeQualsAssignable(s, 0x0, 0x1));  // char * = const char *
  EXPECT_FALSE(syn::typeQualsAssignable(s, 0x0, 0x2));
  // The bit of a device qualifier is looked up by name because it is handed out while the options
  // are read. The rule is the reverse of const: a near target doesn't take a plain source, while a
  // plain target takes a near one.
  const uint64_t nearBit = syn::qual_lookup(s, "near");
  EXPECT_FALSE(syn::typeQualsAssignable(s, nearBit, 0));
  EXPECT_TRUE(syn::typeQualsAssignable(s, 0, nearBit));
}

// The description reads from the name outwards, so char *(*f)(int) starts with the pointer, goes
// on with the function and ends with what it returns.
TEST(TypeDescriptions, English) {
  SynRun r({}, "char *(*f)(int); int a[3]; const char *p; unsigned long u; int g(void); struct st { int x; } sv;");
  syn::Syn &s = *r.s;
  // The name must be declared in the source above, since the result of find() is used without a
  // test.
  auto text = [&](const char *n) { return syn::describe_type_text(s, r.find(n)->sy_type); };
  EXPECT_EQ(text("f"), "pointer to function with arguments(int) returning pointer to char");
  EXPECT_EQ(text("a"), "array[3] of int");
  EXPECT_EQ(text("p"), "pointer to const char");
  EXPECT_EQ(text("u"), "unsigned long");
  EXPECT_EQ(text("g"), "function with no arguments returning int");
  EXPECT_EQ(text("sv"), "struct st");
}

// This form puts the type before the name, as the prototype file needs it. The parameter a[] is
// already a pointer when it is stored, and struct s can be named by its tag although it is defined
// after h.
TEST(TypeDescriptions, DeclarationForm) {
  SynRun r({}, "enum col { R } e; unsigned char *h(int a[], struct s *p); struct s { int z; };");
  syn::Syn &s = *r.s;
  const syn::ProtoList *proto = syn::typeProto(r.find("h")->sy_type);
  ASSERT_NE(proto, nullptr);
  ASSERT_EQ(proto->count(), 2u);
  EXPECT_EQ(syn::type_prefix(s, proto->entries[0]), "signed int *");
  EXPECT_EQ(syn::type_prefix(s, proto->entries[1]), "struct s *");
  // typeDeref changes its argument in place, so it works on a copy and h keeps its function type.
  // Taking one level off the function leaves its return type.
  syn::ParserType ret = r.find("h")->sy_type;
  syn::typeDeref(s, ret);
  EXPECT_EQ(syn::type_prefix(s, ret), "unsigned char *");
  EXPECT_EQ(syn::type_prefix(s, r.find("e")->sy_type), "enum col");
}

// The structure is 1 + 4 = 5 bytes because no padding is put between its members, and the union is
// as large as its long, 4. With 2-byte int and pointers both arrays come to 3 * 2 = 6.
TEST(TypeSizes, DefaultAndZ) {
  {
    SynRun r({}, "struct a { char c; long l; } s1; union u { char c; long l; } u1; int a3[3]; int *p3[3]; enum e { X } en;");
    syn::Syn &s = *r.s;
    EXPECT_EQ(syn::typeSize(s, r.find("s1")->sy_type), 5u);
    EXPECT_EQ(syn::typeSize(s, r.find("u1")->sy_type), 4u);
    EXPECT_EQ(syn::typeSize(s, r.find("a3")->sy_type), 6u);
    EXPECT_EQ(syn::typeSize(s, r.find("p3")->sy_type), 6u);
    EXPECT_EQ(syn::typeSize(s, r.find("en")->sy_type), 2u);
  }
  {
    // The trailing p2 sets the pointer size by itself: int and the index type are 4 bytes here
    // while a pointer stays at 2.
    SynRun r({"-Z1,2,4,4,8,4,4,8,1,p2"}, "int i; int *p; long long ll;");
    syn::Syn &s = *r.s;
    EXPECT_EQ(syn::typeSize(s, r.find("i")->sy_type), 4u);
    EXPECT_EQ(syn::typeSize(s, r.find("p")->sy_type), 2u);
    EXPECT_EQ(syn::sizes_of(s, syn::TINDEX), 4u);
    EXPECT_EQ(r.messages(), "");
  }
  {
    // Without -J the list has no entry for short long, which keeps its size.
    SynRun r({"-Z1,2,2,4,8,2,4,8,1"});
    EXPECT_EQ(syn::sizes_of(*r.s, syn::TSHORTLONG), 3u);
    EXPECT_EQ(syn::sizes_of(*r.s, syn::TLONG), 4u);
    EXPECT_EQ(syn::sizes_of(*r.s, syn::T_BOOL), 0u);  // no _Bool support
  }
  {
    // Long long is twice long when supported, whatever its entry says; the
    // entry still sets its largest value.
    SynRun r({"-O", "-Z1,2,2,4,2,2,4,8,1"});
    // Long is 4 here, so long long comes out at 8 although its entry, the fifth, says 2. The
    // largest value still follows that entry: 2^15 - 1 = 32767.
    EXPECT_EQ(syn::sizes_of(*r.s, syn::TLONGLONG), 8u);
    EXPECT_EQ(syn::sizes_largest(*r.s, syn::SL_LONGLONG), 32767);
  }
  {
    // A zero for int is reported with 210, and the size is still stored as 0.
    SynRun r({"-Z1,2,0,4,8,2,4,8,1"});
    EXPECT_NE(r.messages().find("(210)"), std::string::npos);
    EXPECT_EQ(syn::sizes_of(*r.s, syn::TINT), 0u);
  }
  {
    // A list that stops too early gets the same message as a zero entry.
    SynRun r({"-Z1,2"});
    EXPECT_NE(r.messages().find("(210)"), std::string::npos);
  }
}

// Adding 1 to a type code gives its unsigned form. 200 is beyond signed char but fits unsigned
// char, and 40000 is beyond 32767 but fits unsigned short. The value -128 is expected to need a
// short, so the lower limit used for TCHAR lies above it.
TEST(TypeSizes, SmallestType) {
  SynRun r({});
  EXPECT_EQ(syn::sizes_smallest(*r.s, 200), syn::TCHAR + 1);
  EXPECT_EQ(syn::sizes_smallest(*r.s, -128), syn::TSHORT);
  EXPECT_EQ(syn::sizes_smallest(*r.s, 40000), syn::TSHORT + 1);
  EXPECT_EQ(syn::sizes_smallest(*r.s, INT64_MIN), syn::TLONGLONG);
}

// Two different enum types compare equal, while pointers to two different structures do not. A
// structure holding a pointer to itself is complete once its body is closed; one known just by its
// tag is not.
TEST(TypeRelations, EqualityAndCompleteness) {
  SynRun r({}, "enum a x; enum b y; struct s *p; struct t *q; struct n { struct n *next; } node; struct fwd fw_decl_only;");
  syn::Syn &s = *r.s;
  EXPECT_TRUE(syn::typeEqual(s, r.find("x")->sy_type, r.find("y")->sy_type, false));
  EXPECT_FALSE(syn::typeEqual(s, r.find("p")->sy_type, r.find("q")->sy_type, false));
  EXPECT_TRUE(syn::typeComplete(s, r.find("node")->sy_type, true));
  EXPECT_FALSE(syn::typeComplete(s, r.find("fw_decl_only")->sy_type, true));
  // A typedef of a pointer stays a link under a qualifier, and is a pointer.
  SynRun r2({}, "typedef char *P; P const q;");
  EXPECT_EQ(r2.find("q")->sy_type.ty_basic, syn::TLINK);
  EXPECT_TRUE(syn::isptr(r2.find("q")->sy_type));
}

// The second declaration has one star fewer than the first, so the two runs stand on either side
// of the limit.
TEST(TypeRelations, TooMuchIndirection) {
  SynRun r({}, "int *****************p;");
  EXPECT_NE(r.messages().find("(256)"), std::string::npos);
  SynRun ok({}, "int ****************p;");
  EXPECT_EQ(ok.messages().find("(256)"), std::string::npos);
}

}  // namespace
