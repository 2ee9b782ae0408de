// Constant evaluation of dimensions and other constant expressions, and
// the types the lexer gives integer constants.
#include <gtest/gtest.h>

#include "syntan/tests/support.h"

using syntest::SynRun;
using syntest::evalText;

namespace {

struct EvalCase {
  const char *text;
  bool constant;
  // Compared only in rows marked constant; the 0 in the other rows is a filler.
  int64_t value;
};

TEST(ConstEval, Table) {
  // Arithmetic is expected to wrap in 64 bits. The shift count works modulo 64, so 1 << 65 shifts
  // by 1 and gives 2, and a right shift copies the sign, so 1 << 63 >> 63 is -1. The cast row
  // keeps 300, so (char) does not narrow the value. Rows with % and ?: expect no constant although
  // their operands are literals.
  const EvalCase cases[] = {
      {"1 << 65", true, 2},
      {"-8 >> 1", true, -4},
      {"1 + 2 * 3 - 4 / 2", true, 5},
      {"(7 & 3) | 8 ^ 1", true, 11},
      {"!0 + !5 + ~0", true, 0},
      {"3 < 4 && 4 <= 4 || 0", true, 1},
      {"5 == 5 != 0", true, 1},
      {"10 % 3", false, 0},
      {"1 ? 2 : 3", false, 0},
      {"sizeof(int)", true, 2},
      {"sizeof(long)", true, 4},
      {"sizeof(const int)", false, 0},
      {"sizeof(float)", false, 0},
      {"sizeof(int *)", false, 0},
      {"(char)300", true, 300},
      {"'a'", true, 97},
      {"'\\377'", true, -1},
      {"0x7fffffffffffffff + 1", true, INT64_MIN},
      {"-9223372036854775807 - 1", true, INT64_MIN},
      {"(-9223372036854775807 - 1) / -1", true, INT64_MIN},
      {"-(-9223372036854775807 - 1)", true, INT64_MIN},
      {"0xffffffffffffffff * 2", true, -2},
      {"1 << 63 >> 63", true, -1},
      {"x", false, 0},
  };
  for (const EvalCase &c : cases) {
    int64_t v = 0;
    const bool k = evalText({"-O"}, c.text, v);
    EXPECT_EQ(k, c.constant) << c.text;
    // A row that disagrees on being constant has failed already, so its value is not compared as
    // well.
    if (k && c.constant) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(ConstEval, DivideByZeroGivesTheLeftValue) {
  int64_t v = 0;
  std::string m;
  EXPECT_TRUE(evalText({}, "7 / 0", v, &m));
  EXPECT_EQ(v, 7);
  EXPECT_NE(m.find("(743)"), std::string::npos);
}

TEST(ConstEval, Dimensions) {
  // B follows A as 6, so x gets 5 * 2 + 1 = 11 and y gets 6; z keeps the left operand 7, and s is
  // 4 * 2 = 8.
  SynRun r({}, "enum { A = 5, B }; int x[A * 2 + 1]; int y[B]; unsigned char z[7/0]; int s[sizeof(long) * 2];");
  EXPECT_EQ(r.find("x")->sy_type.ty_dim, 11u);
  EXPECT_EQ(r.find("y")->sy_type.ty_dim, 6u);
  EXPECT_EQ(r.find("z")->sy_type.ty_dim, 7u);
  EXPECT_EQ(r.find("s")->sy_type.ty_dim, 8u);
  EXPECT_NE(r.messages().find("(743)"), std::string::npos);
  SynRun bad({}, "int a[0]; int b[-1];");
  EXPECT_NE(bad.messages().find("(284)"), std::string::npos);
}

TEST(ConstEval, DimensionPrinter) {
  SynRun r({}, "enum { N = 4 }; int a[N]; int b[N + 1]; int c[];");
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  // Prints the expression kept in the type, not the computed ty_dim, so a shows the name N rather
  // than 4.
  syn::expr_print(*r.s, r.find("a")->sy_type.ty_dimexpr, f);
  std::fputs("|", f);
  syn::expr_print(*r.s, r.find("b")->sy_type.ty_dimexpr, f);
  std::fputs("|", f);
  syn::expr_print(*r.s, r.find("c")->sy_type.ty_dimexpr, f);
  // The stream must be closed before buf and len are read, since open_memstream settles them only
  // on a flush or close; the buffer is then the caller's to free.
  std::fclose(f);
  EXPECT_EQ(std::string(buf, len), "N|(N+)|");
  std::free(buf);
}

struct ConstTypeCase {
  std::vector<std::string> options;
  const char *text;
  uint32_t type;
  uint64_t value;
};

TEST(IntegerConstants, Types) {
  // Adding 1 to a type code gives its unsigned form, as the u rows show. 65535 does not fit the
  // default int: in decimal it moves on to TLONG, in hexadecimal it takes unsigned int first. The
  // -Z row alters the sizes so that it fits TINT.
  const ConstTypeCase cases[] = {
      {{}, "32767", syn::TINT, 32767},
      {{}, "65535", syn::TLONG, 65535},
      {{}, "0xFFFF", syn::TINT + 1, 65535},
      {{}, "65535u", syn::TINT + 1, 65535},
      {{}, "0x10000", syn::TLONG, 65536},
      {{}, "0xFFFFFFFF", syn::TLONG + 1, 0xFFFFFFFFu},
      {{}, "4294967296", syn::TLONG + 1, 4294967296u},
      {{"-O"}, "4294967296", syn::TLONGLONG, 4294967296u},
      {{"-O"}, "0xFFFFFFFFFFFFFFFF", syn::TLONGLONG + 1, ~uint64_t{0}},
      {{}, "1L", syn::TLONG, 1},
      {{}, "1UL", syn::TLONG + 1, 1},
      {{}, "1LU", syn::TLONG + 1, 1},
      {{}, "1LL", syn::TLONG, 1},
      {{"-O"}, "1LL", syn::TLONGLONG, 1},
      {{"-O"}, "1ull", syn::TLONGLONG + 1, 1},
      {{}, "0b101", syn::TINT, 5},
      {{}, "017", syn::TINT, 15},
      {{"-Z1,2,4,4,8,2,4,8,1"}, "65535", syn::TINT, 65535},
      {{}, "'a'", syn::TINT, 97},
      {{"-U"}, "'\\xff'", syn::TINT + 1, 255},
  };
  for (const ConstTypeCase &c : cases) {
    SynRun r(c.options);
    syn::lex_setSource(*r.s, c.text, "n.c");
    ASSERT_EQ(syn::lex_next(*r.s), syn::OP_ICONST) << c.text;
    EXPECT_EQ(r.s->lex.itype, c.type) << c.text;
    EXPECT_EQ(r.s->lex.ival, c.value) << c.text;
  }
}

}  // namespace
