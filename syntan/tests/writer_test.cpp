// Records of the writer that the statement and initialiser modules use:
// expression statements, switches, initialisers, assembler lines and
// labels, and the record table shared with the code generators.
#include <gtest/gtest.h>

#include "syntan/icformat.h"
#include "syntan/icwriter.h"
#include "syntan/tests/support.h"

using syntest::SynRun;

namespace {

syn::ExprNode *ident(SynRun &r, const char *name) {
  syn::ExprNode *e = syn::expr_new(*r.s, syn::OP_IDENT);
  e->sym = r.find(name);
  e->type = e->sym->sy_type;
  return e;
}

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
  std::rewind(code);
  syn::ic_expr_stmt(s, binary(r, syn::OP_ASSIGN, ident(r, "x"), syn::expr_iconst(s, 1, syn::TINT)), code);
  syn::ic_expr_stmt(s, nullptr, code);
  syn::ic_switch(s, ident(r, "x"), {}, 3);
  syn::ic_switch(s, ident(r, "x"), {{syn::expr_iconst(s, 1, syn::TINT), 4}, {ident(r, "green"), 5}}, 6);
  const std::string out = r.code();
  const std::string col = std::to_string(r.find("green")->sy_owner->sy_number);
  EXPECT_NE(out.find("[e = _x -> 1 `i ]\n[e 1 ]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[e [\\ _x 3 ]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[e [\\ _x , $ -> 1 `i 4\n , $ . `E" + col + " 1 5\n 6 ]\n"), std::string::npos) << out;
}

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
