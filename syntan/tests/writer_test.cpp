// Records of the writer that the statement and initialiser modules use:
// expression statements, switches, initialisers, assembler lines and
// labels, and the record table shared with the code generators.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "syntan/icformat.h"
#include "syntan/icput.h"
#include "syntan/icwriter.h"
#include "syntan/tests/support.h"

using syntest::SynRun;

namespace {

// Makes the node for a name of the parsed source. The name must be declared there, as the symbol
// is used without a null test; the node takes over the symbol's type.
syn::ExprNode *ident(SynRun &r, const char *name) {
  syn::ExprNode *e = syn::expr_new(*r.s, syn::OP_IDENT);
  e->sym = r.find(name);
  e->type = e->sym->sy_type;
  return e;
}

// Joins two operands without going through tree_build, so no conversions are added and the
// expected output shows just what the test put in.
syn::ExprNode *binary(SynRun &r, int op, syn::ExprNode *a, syn::ExprNode *b) {
  syn::ExprNode *e = syn::expr_new(*r.s, op);
  e->left = a;
  e->right = b;
  return e;
}

TEST(Writer, ExpressionsAndSwitches) {
  SynRun r({}, "int x; enum col { red, green } c;");
  syn::Syn &s = *r.s;
  FILE *code = s.ic.code;
  // Output starts at the beginning of the stream. code() flushes and rewinds again before reading,
  // which stdio requires between writing and reading.
  std::rewind(code);
  syn::ic_expr_stmt(s, binary(r, syn::OP_ASSIGN, ident(r, "x"), syn::expr_iconst(s, 1, syn::TINT)), code);
  // A missing expression still gives a record, with the constant 1 in its place.
  syn::ic_expr_stmt(s, nullptr, code);
  // Without cases the switch record holds just the value and the default label, 3.
  syn::ic_switch(s, ident(r, "x"), {}, 3);
  // Each case pairs a value with its label, and the default label 6 comes last in the record. The
  // enum constant green is written through the number of its enum symbol and its own value 1.
  syn::ic_switch(s, ident(r, "x"), {{syn::expr_iconst(s, 1, syn::TINT), 4}, {ident(r, "green"), 5}}, 6);
  const std::string out = r.code();
  const std::string col = std::to_string(r.find("green")->sy_owner->sy_number);
  EXPECT_NE(out.find("[e = _x -> 1 `i ]\n[e 1 ]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[e [\\ _x 3 ]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[e [\\ _x , $ -> 1 `i 4\n , $ . `E" + col + " 1 5\n 6 ]\n"), std::string::npos) << out;
}

// The ".." marks bracket one brace level of the initialiser, so every opened level must be closed
// before the record itself is.
TEST(Writer, InitialisersAndAssembler) {
  SynRun r({}, "int t[2];");
  syn::Syn &s = *r.s;
  FILE *code = s.ic.code;
  syn::ic_init_open(s, r.find("t"), code);
  syn::ic_init_level(s, true, code);
  syn::ic_init_elem(s, syn::expr_iconst(s, 7, syn::TINT), code);
  syn::ic_init_level(s, false, code);
  syn::ic_init_close(s, code);
  syn::ic_asm_label(s, "u", 12);
  // The template is cut at its newline into one record per line. Each record repeats the full
  // operand and clobber lists, because %0 and %1 may be used in either line.
  syn::ic_xasm(s, "movf %0,w\nmovwf %1", {{true, "o", "=r", "_x"}, {false, "i", "r", "_y"}}, {"wreg"});
  const std::string out = r.code();
  EXPECT_NE(out.find("[i _t\n:U ..\n-> 7 `i\n..\n]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[; <\" global u12 ;# \">\n[; <\" u12: ;# \">\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[; <\" movf %0,w ;# \"> o[o]\"=r\"(_x) i[i]\"r\"(_y) !wreg\n"
                     "[; <\" movwf %1 ;# \"> o[o]\"=r\"(_x) i[i]\"r\"(_y) !wreg\n"),
            std::string::npos)
      << out;
}

TEST(Writer, RecordTable) {
  using icfmt::IcRecord;
  // A row's kind has to equal its position, which keeps the table in the order of the enum.
  // Looking up the opening text must give back the same row, so no two rows may share an opening.
  for (int i = 0; i < static_cast<int>(IcRecord::Count); ++i) {
    const icfmt::IcRecordFormat &f = icfmt::kIcRecords[i];
    EXPECT_EQ(static_cast<int>(f.kind), i);
    EXPECT_EQ(icfmt::ic_findRecord(f.open), &f);
    EXPECT_EQ(f.open[0], '[');
  }
  EXPECT_EQ(icfmt::ic_findRecord("[q"), nullptr);
  EXPECT_STREQ(icfmt::ic_record(IcRecord::Decl).open, "[v");
  EXPECT_STREQ(icfmt::ic_record(IcRecord::Text).open, "[;");
}

}  // namespace

// The writer's own number and text output must give printf's bytes for
// every value, the extremes included, and pass other formats to printf.
TEST(Writer, TextOutputMatchesPrintf) {
  char *buf = nullptr;
  size_t len = 0;
  // The memory stream settles buf and len on a flush or close, which is why they are read after
  // fclose. The buffer then belongs to the caller and is freed at the end.
  FILE *f = open_memstream(&buf, &len);
  ASSERT_NE(f, nullptr);
  char want[512];
  std::string expect;
  // n is the length snprintf reports. It has to stay below the size of want, or append would read
  // past the array.
  auto both = [&](int n) { expect.append(want, static_cast<size_t>(n)); };
  // The smallest values are written as "-max - 1" because the positive number in a literal like
  // -9223372036854775808 doesn't fit long long.
  const long long ll[] = {0, 1, -1, 9, 10, -10, 2147483647LL, -2147483647LL - 1, 9223372036854775807LL,
                          -9223372036854775807LL - 1};
  for (long long v : ll) {
    syn::ic_printf(f, "[%lld|%d|%ld]", v, static_cast<int>(v), static_cast<long>(v));
    both(std::snprintf(want, sizeof want, "[%lld|%d|%ld]", v, static_cast<int>(v), static_cast<long>(v)));
    syn::ic_printf(f, "%llu %u %lu", static_cast<unsigned long long>(v), static_cast<unsigned>(v),
                   static_cast<unsigned long>(v));
    both(std::snprintf(want, sizeof want, "%llu %u %lu", static_cast<unsigned long long>(v),
                       static_cast<unsigned>(v), static_cast<unsigned long>(v)));
  }
  const std::string longText(300, 'x');
  const char *none = std::getenv("KV8_WRITER_TEST_UNSET");  // null, unknown to the compiler
  ASSERT_EQ(none, nullptr);
  // The null string goes to ic_printf alone. The expected side spells out "(null)", since passing
  // null to %s is undefined for snprintf. The precision of 250 keeps the 300-character text within
  // want.
  syn::ic_printf(f, "%c%s%% %.3s|%.250s|%s", 'q', "ab", "abcdef", longText.c_str(), none);
  both(std::snprintf(want, sizeof want, "%c%s%% %.3s|%.250s|%s", 'q', "ab", "abcdef", longText.c_str(), "(null)"));
  syn::ic_printf(f, "%6u:%-3d|%x", 42u, 7, 255u);  // not written by the writer itself
  both(std::snprintf(want, sizeof want, "%6u:%-3d|%x", 42u, 7, 255u));
  syn::ic_puts("tail", f);
  syn::ic_putc('\n', f);
  expect += "tail\n";
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(std::string(buf, len), expect);
  std::free(buf);
}
