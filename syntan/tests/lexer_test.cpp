// The lexer: its tokens, its numbered errors, and that it goes on after
// each of them.
#include <gtest/gtest.h>

#include "syntan/optab.h"
#include "syntan/tests/support.h"

using syntest::SynRun;

namespace {

// Collects the codes up to T_EOF, which is left out. The limit of 1000 ends the loop even if the
// lexer stops advancing after an error.
std::vector<int> tokens(SynRun &r, const std::string &text) {
  syn::lex_setSource(*r.s, text, "l.c");
  std::vector<int> out;
  for (int i = 0; i < 1000; ++i) {
    const int t = syn::lex_next(*r.s);
    if (t == syn::T_EOF) break;
    out.push_back(t);
  }
  return out;
}

TEST(Lexer, Operators) {
  SynRun r({});
  using namespace syn;
  // Blanks may stand between an operator and the = of its compound form, so "+ =" is one token,
  // while "= =" stays two assignments and never becomes OP_EQ.
  EXPECT_EQ(tokens(r, "a + = b"), (std::vector<int>{OP_IDENT, OP_ADDEQ, OP_IDENT}));
  EXPECT_EQ(tokens(r, "a = = b"), (std::vector<int>{OP_IDENT, OP_ASSIGN, OP_ASSIGN, OP_IDENT}));
  // The lexer cannot tell prefix from postfix, so ++ and -- come out under the prefix codes here.
  EXPECT_EQ(tokens(r, "x <<= 1 >>\t= 2 == != <= >= && || ++ -- -> ..."),
            (std::vector<int>{OP_IDENT, OP_SHLEQ, OP_ICONST, OP_SHREQ, OP_ICONST, OP_EQ, OP_NE, OP_LE, OP_GE,
                              OP_ANDAND, OP_OROR, OP_PREINC, OP_PREDEC, OP_ARROW, T_DOTS}));
  EXPECT_EQ(tokens(r, "{ } ; ( ) [ ] , ? : ~ ! . @ __at"),
            (std::vector<int>{T_LBRACE, T_RBRACE, T_SEMI, OP_LPAREN, OP_RPAREN, OP_LBRACKET, OP_RBRACKET, OP_COMMA,
                              OP_QUEST, OP_COLON, OP_COMPL, OP_NOT, OP_DOT, OP_AT, OP_AT}));
  EXPECT_EQ(tokens(r, "static int while sizeof"), (std::vector<int>{T_SCLASS, OP_TYPE, K_WHILE, OP_SIZEOF}));
}

TEST(Lexer, ErrorsAndRecovery) {
  struct Case {
    const char *text;
    const char *message;
    // The closing semicolon is counted too: "$ a ;" gives 2 because the bad character yields no
    // token, and "12f ;" gives 3 because the number, the f and the semicolon are separate.
    size_t count;  // tokens read in spite of the error
  };
  const Case cases[] = {
      {"0x ;", "(221)", 2},
      {"0b ;", "(222)", 2},
      {"0b2 ;", "(223)", 2},
      {"089 ;", "(223)", 2},
      {"1e ;", "(220)", 2},
      {"12f ;", "(1499)", 3},
      {".. ;", "(227)", 2},
      {"'' ;", "(225)", 2},
      {"'ab' ;", "(226)", 2},
      {"'a\n;", "(311)", 2},
      {"\"abc\n;", "(311)", 2},
      {"$ a ;", "(228)", 2},
      {"\x80 a ;", "(228)", 2},
      {"#foo\na ;", "(224)", 2},
      {"__attribute__ x ;", "(317)", 3},
      {"__attribute__((1)) ;", "(1323)", 2},
      {"__attribute__((a b)) ;", "(372)", 2},
      {"123456789012345678901234567890123456789012345678901234567890123456789 ;", "(2120)", 2},
      {"1.23456789012345678901234567890123456789012345678901234567890123456789 ;", "(2120)", 2},
  };
  for (const Case &c : cases) {
    // A fresh run for each row keeps the message numbers of earlier rows out of the search.
    SynRun r({});
    const std::vector<int> t = tokens(r, c.text);
    EXPECT_NE(r.messages().find(c.message), std::string::npos) << c.text << ": " << r.messages();
    EXPECT_EQ(t.size(), c.count) << c.text;
    // Ending on the semicolon shows that recovery did not swallow the text after the error; in the
    // rows with an unclosed quote it stands on the next line. The empty check is needed because
    // back() on an empty vector is undefined.
    EXPECT_EQ(t.empty() ? 0 : t.back(), syn::T_SEMI) << c.text;
  }
}

TEST(Lexer, AttributeLists) {
  SynRun r({});
  using namespace syn;
  // The whole attribute list comes back as one OP_ATTR, with its text rebuilt in attrText without
  // the blanks, so "aligned (2)" reads "aligned(2)".
  EXPECT_EQ(tokens(r, "__attribute__((packed, section(\"x\"), aligned (2))) int"),
            (std::vector<int>{OP_ATTR, OP_TYPE}));
  EXPECT_EQ(r.s->lex.attrText, "((packed,section(\"x\"),aligned(2)))");
  EXPECT_EQ(r.messages(), "");
}

TEST(Lexer, Values) {
  SynRun r({});
  tokens(r, "0 8 9");
  SynRun r2({});
  syn::lex_setSource(*r2.s, "089", "v.c");
  EXPECT_EQ(syn::lex_next(*r2.s), syn::OP_ICONST);
  // The digits 8 and 9 are not octal; they are consumed with the number but add nothing to its
  // value.
  EXPECT_EQ(r2.s->lex.ival, 0u);
  // The number ends at the first character that is not a hexadecimal digit: 0x1f is 31, and g
  // starts an identifier.
  syn::lex_setSource(*r2.s, "0x1fg", "v.c");
  EXPECT_EQ(syn::lex_next(*r2.s), syn::OP_ICONST);
  EXPECT_EQ(r2.s->lex.ival, 31u);
  EXPECT_EQ(syn::lex_next(*r2.s), syn::OP_IDENT);
  EXPECT_STREQ(r2.s->lex.ident, "g");
  syn::lex_setSource(*r2.s, "'ab'", "v.c");
  EXPECT_EQ(syn::lex_next(*r2.s), syn::OP_ICONST);
  EXPECT_EQ(r2.s->lex.ival, 97u);
  syn::lex_setSource(*r2.s, ".5e+3F 1.0L", "v.c");
  EXPECT_EQ(syn::lex_next(*r2.s), syn::OP_FCONST);
  // The text gains a leading 0 and loses the suffix, which shows only in ftype.
  EXPECT_EQ(r2.s->lex.ftext, "0.5e+3");
  EXPECT_EQ(r2.s->lex.ftype, syn::TFLOAT);
  EXPECT_EQ(syn::lex_next(*r2.s), syn::OP_FCONST);
  EXPECT_EQ(r2.s->lex.ftype, syn::TDOUBLE);
}

TEST(Lexer, Strings) {
  SynRun r({"-W-9"});
  syn::lex_setSource(*r.s, "\"a\\tb\\x41\\101\\q\" \"c\"\n# 7 \"x.c\"\n  \"d\\\n e\"", "s.c");
  EXPECT_EQ(syn::lex_next(*r.s), syn::OP_STRING);
  EXPECT_EQ(r.s->lex.str, "a\tbAAqcd e");
  EXPECT_NE(r.messages().find("(336)"), std::string::npos);
  EXPECT_STREQ(r.s->lex.file, "x.c");
  EXPECT_EQ(r.s->lex.line, 8u);
}

TEST(Lexer, LineMarkers) {
  SynRun r({});
  // A marker numbers the line after it, and the digits behind the file name do not disturb this.
  // The name "<built-in>" becomes an empty one, while an empty name goes back to the one given to
  // lex_setSource.
  syn::lex_setSource(*r.s, "# 10 \"one.c\" 1 3\na\n# 20 \"<built-in>\"\nb\n# 30 \"\"\nc\n", "in.c");
  EXPECT_EQ(syn::lex_next(*r.s), syn::OP_IDENT);
  EXPECT_STREQ(r.s->lex.file, "one.c");
  EXPECT_EQ(r.s->lex.line, 10u);
  EXPECT_EQ(syn::lex_next(*r.s), syn::OP_IDENT);
  EXPECT_STREQ(r.s->lex.file, "");
  EXPECT_EQ(r.s->lex.line, 20u);
  EXPECT_EQ(syn::lex_next(*r.s), syn::OP_IDENT);
  EXPECT_STREQ(r.s->lex.file, "in.c");
  EXPECT_EQ(r.s->lex.line, 30u);
}

TEST(Lexer, SignificantLength) {
  const std::string a40(40, 'a');
  {
    SynRun r({"-N31"});
    // The two names differ only in their 41st character, so cut to 31 they are the same name.
    tokens(r, "int " + a40 + "x; int " + a40 + "y;");
    EXPECT_NE(r.messages().find("(1390)"), std::string::npos);
    EXPECT_NE(r.find(std::string(31, 'a').c_str()), nullptr);
  }
  {
    SynRun r({"-N10"});
    // Lengths outside 31 to 255 are brought to the nearer limit: 10 becomes 31 and 1000 becomes
    // 255.
    EXPECT_EQ(r.s->opt.identLength, 31u);
    SynRun r2({"-N1000"});
    EXPECT_EQ(r2.s->opt.identLength, 255u);
  }
}

TEST(Lexer, AsmBlocksAndSourceLines) {
  SynRun r({"-S"}, "# 1 \"dir/src.c\"\nint a;\n#asm\n  movlw 1\n\n#endasm\nint b;\n");
  const std::string code = r.code();
  EXPECT_NE(code.find("[; <\"   movlw 1 ;# \">\n"), std::string::npos) << code;
  EXPECT_NE(code.find("[; ;src.c: 1: int a;\n"), std::string::npos) << code;
  EXPECT_NE(code.find("[; ;src.c: 6: int b;\n"), std::string::npos) << code;
}

TEST(Lexer, InlineAsmBlocksOfTheOlderDialect) {
  SynRun r({"--cmode=ulm"}, "int a;\n_asm\n  movlw 1\n  nop _endasm\nint b;\n_asm clrf x\n");
  const std::string code = r.code();
  // Text before _endasm on the same line is still part of the block and gets a record of its own.
  EXPECT_NE(code.find("[; <\"   movlw 1 ;# \">\n\"4\n[; <\"   nop  ;# \">\n"), std::string::npos) << code;
  EXPECT_NE(code.find("[v _b `i"), std::string::npos) << code;
  EXPECT_NE(code.find("[; <\"  clrf x ;# \">\n"), std::string::npos) << code;
  // Here an unclosed block is reported after its text was written, whereas an unclosed #asm ends
  // the run as fatal.
  EXPECT_NE(r.messages().find("assembler message: end of file in _asm block"), std::string::npos);
}

TEST(Lexer, EndOfFileInAsmIsFatal) {
  SynRun r({}, "#asm\n nop\n");
  EXPECT_TRUE(r.fatal);
  EXPECT_NE(r.messages().find("(298)"), std::string::npos);
}

}  // namespace
