// The assembler core on a fake device line: expressions and their
// precedence, radixes and constants, temporary labels, symbols, macros and
// repetitions (golden node lists), directive errors, source input.
#include <cctype>

#include <gtest/gtest.h>

#include "asm/expr.h"
#include "asm/tests/support/asmtest.h"

using asmtest::assemble;
using asmtest::dump;

namespace {

// The value of the operand of a one-line "fload" statement.
std::string operandOf(const std::string &text, std::string *numbers = nullptr) {
  // A fresh assembly is made for each call, so no symbol or radix carries over from one operand to
  // the next. The result is the dump of the nodes, which is why the expected strings hold the
  // mnemonic and the line end as well as the value.
  asmtest::Result r = assemble(" fload " + text + "\n");
  // Callers that look only at the node leave the pointer null; the messages are then dropped, not
  // checked.
  if (numbers) *numbers = r.numbers();
  return dump(*r.ctx);
}

// Most rows pin one rule of reading or of binding. 1-2-3 gives -4, so subtraction groups from the
// left. 1&2+3*4&5 gives 4, where C's order, with & below +, would give 1&14&5 = 0. A real number
// becomes the bit pattern of its 32-bit float, printed unsigned: 1.0 is 0x3F800000 = 1065353216.
// float24 keeps the upper three bytes of that, 0x3F8000 = 4161536.
TEST(Expressions, PrecedenceRadixesAndConstants) {
  struct Case {
    const char *text;
    const char *value;
  } cases[] = {
      {"1+2*3-4", "fload 3\n"},        {"2+3<<1", "fload 10\n"},       {"1<<2*3", "fload 12\n"},
      {"1&2+3*4&5", "fload 4\n"},      {"1-2-3", "fload -4\n"},        {"1*2+3", "fload 5\n"},
      {"(1+2)*3", "fload 9\n"},        {"high 0x1234", "fload 18\n"},  {"highword 0x12345678", "fload 4660\n"},
      {"low 1234h", "fload 52\n"},     {"10h", "fload 16\n"},          {"0x10", "fload 16\n"},
      {"$10", "fload 16\n"},           {"16", "fload 16\n"},           {"101B", "fload 5\n"},
      {"%101", "fload 5\n"},           {"0b101", "fload 5\n"},         {"@17", "fload 15\n"},
      // A hexadecimal number whose digits start with B, as the code
      // generator writes it, is not a binary one.
      {"0BCh", "fload 188\n"},         {"0b1h", "fload 177\n"},
      {"17o", "fload 15\n"},           {"17q", "fload 15\n"},          {"'a'", "fload 97\n"},
      {"1<2", "fload 1\n"},            {"3 eq 3", "fload 1\n"},        {"3 = 4", "fload 0\n"},
      {"7 mod 3", "fload 1\n"},        {"not 0", "fload -1\n"},        {"~1", "fload -2\n"},
      {"-1", "fload -1\n"},            {"8 shr 2", "fload 2\n"},       {"1 shl 4", "fload 16\n"},
      {"1 rol 3", "fload 1\n"},        {"float24 1.0", "fload 4161536\n"}, {"1.0", "fload 1065353216\n"},
      {"-1.0", "fload 3212836864\n"},  {"defined \"__TANDREL__\"", "fload 1\n"},
  };
  for (const Case &c : cases) {
    std::string numbers;
    EXPECT_EQ(operandOf(c.text, &numbers), c.value) << c.text;
    // The right value is not enough, since an operand can report an error and still yield one, as
    // 'ab' does in the next test.
    EXPECT_EQ(numbers, "") << c.text;
  }
}

// A row lists the exact messages of one operand, so a second message caused by the first would
// fail it too. In "19q" the suffix makes the number octal, and its digit 9 is refused.
TEST(Expressions, ErrorsOfOperands) {
  struct Case {
    const char *text;
    const char *numbers;
  } cases[] = {
      {"'ab'", "875"},     // the first character is used
      {"6/0", "2143"},     // division by a constant zero
      {"8 mod 0", "2143"},
      {"19q", "223"},      // a digit not below the radix
      {"1.5h", "788"},
      {"x<2", "846"},      // a relational operator cannot go to the linker
      {"(1+2", "876"},
      {"float24 x", "786"},
  };
  for (const Case &c : cases) {
    std::string numbers;
    operandOf(c.text, &numbers);
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
  // The statement still becomes a node after its error, with a fallback value: 'ab' counts as 'a'
  // = 97, and a division by zero as 0.
  EXPECT_EQ(operandOf("'ab'"), "fload 97\n");
  EXPECT_EQ(operandOf("6/0"), "fload 0\n");
}

// What can be computed is folded even beside an unknown address: x+3-1 becomes x+2, and x-x
// becomes 0. The rest stays a tree for the linker, printed with the operator's number first: 1 for
// low, 10 for &, 11 for |. The constants inside are folded too, so "not 0x1FF" appears as -512.
TEST(Expressions, RelocatableValuesStayForTheLinker) {
  asmtest::Result r = assemble(
      " extrn x\n"
      " fload low x\n"
      " fload x+3-1\n"
      " fload x-x\n"
      " fload x & 0x1FF | (y & not 0x1FF)\n"
      " fload seg x\n");
  EXPECT_EQ(dump(*r.ctx),
            "fload (1 x)\n"
            "fload x+2\n"
            "fload 0\n"
            "fload (11 (10 x 511) (10 y -512))\n"
            "fload seg x\n");
  // y is neither defined nor declared, and that alone brings no message.
  EXPECT_EQ(r.numbers(), "");
}

TEST(Expressions, RadixDirectiveAndLineMarkers) {
  asmtest::Result r = assemble(
      " radix hex\n"
      " fload 10\n"
      "# 10 \"x.c\"\n"
      " fload 10\n"
      " fload 1e5\n"
      " radix oct\n"
      " fload 10\n"
      " radix dec\n"
      " fload 10\n");
  // The second 16 shows that a line marker leaves the radix as it was. 1e5 is read as a real
  // number even under radix hex: 1203982336 is 0x47C35000, the float 100000.0, while the
  // hexadecimal reading would give 485. The same digits 10 then give 8 and 10 under the other two
  // radixes.
  EXPECT_EQ(dump(*r.ctx), "fload 16\nfload 16\nfload 1203982336\nfload 8\nfload 10\n");
  EXPECT_EQ(r.numbers(), "");

  // A marker line dropped after a syntax error still gives its radix back.
  asmtest::Result bad = assemble(" radix hex\n# 5 5 junk\n fload 10\n");
  EXPECT_EQ(bad.numbers(), "876");
  // 10 here would mean that the decimal reading of the marker line had stayed in force.
  EXPECT_EQ(dump(*bad.ctx), "fload 16\n");
}

TEST(Expressions, Float24AndNormalize32) {
  EXPECT_EQ(float_to_float24(0x3F800000u), 0x3F8000u);
  EXPECT_EQ(float_to_float24(0), 0u);
  // The dropped low byte 0xFF rounds 0x7F7FFF up to 0x7F8000, the pattern of infinity; the largest
  // value of 0x7FFFFF is expected in its place.
  EXPECT_EQ(float_to_float24(0x7F7FFFFFu), 0x7FFFFFu);  // the rounding carry saturates
  EXPECT_EQ(normalize32(200), 200);
  // The result holds eight value bits with a count above them, which fits a 32-bit right rotation
  // by twice the count: 3 rotated right by 24 is 0x300. A value below 256 such as 200 needs no
  // count.
  EXPECT_EQ(normalize32(0x300), (0x300 >> 8) | (12 << 8));
  // 0x201 has bits 0 and 9 set, too far apart for eight neighbouring bits, so -1 says that there
  // is no such form.
  EXPECT_EQ(normalize32(0x201), -1);
}

// A number with b means the nearest definition before the jump, one with f the nearest after it.
// The jumps are looked up once the whole source has been read, so each operand must still tell
// where it stood: the first and third jumps are both written 1b but lead to different labels.
TEST(TemporaryLabels, NearestDefinitionForwardsAndBackwards) {
  asmtest::Result r = assemble(
      "1: fnop\n"
      " fjump 1b\n"
      " fjump 1f\n"
      "1: fnop\n"
      " fjump 1b\n"
      " fjump 2f\n");
  AsmContext &ctx = *r.ctx;
  // The one message is for 2f, which has no definition.
  EXPECT_EQ(r.numbers(), "803");
  // The number 1 is defined twice without a conflict, and each definition gets its own entry in
  // source order. An ordinary label defined twice gives 845.
  ASSERT_EQ(ctx.tlabels.size(), 2u);
  const NodeList &l = ctx.defaultPsect->s_psect->p_node;
  std::vector<OpNode *> jumps;
  // The nodes of a psect lie between the head and tail nodes, which are no statements themselves,
  // so the walk begins after the one and stops before the other.
  for (OpNode *n = l.head->next; n != l.tail; n = n->next)
    if (n->op_type == 311) jumps.push_back(n);
  // An ASSERT ends the test here if a jump is absent; the lines below index the vector without a
  // check.
  ASSERT_EQ(jumps.size(), 4u);
  EXPECT_EQ(tlab_lookup(ctx, jumps[0]->op1, false), &ctx.tlabels[0]);
  EXPECT_EQ(tlab_lookup(ctx, jumps[1]->op1, false), &ctx.tlabels[1]);
  EXPECT_EQ(tlab_lookup(ctx, jumps[2]->op1, false), &ctx.tlabels[1]);
  EXPECT_EQ(tlab_lookup(ctx, jumps[3]->op1, false), nullptr);
}

// An equ may be repeated with the same constant but not with another, and not with $, even where
// the text is the same. A set may change its value. A second macro of the same name gives 858, and
// 1260 follows only where the bodies differ. "_fload" is free for use as a name because the
// keyword lookup does not match it.
TEST(Symbols, DefinitionsAndTheirConflicts) {
  struct Case {
    const char *source;
    const char *numbers;
  } cases[] = {
      {"x equ 1\nx equ 1\n", ""},
      {"x equ 1\nx equ 2\n", "845"},
      {"x equ $\nx equ $\n", "845"},
      {"x set 1\nx set 2\n", ""},
      {"l: fnop\nl: fnop\n", "845"},
      {" extrn e\ne: fnop\n", "848"},
      {"d equ 1\n extrn d\n", "862"},
      {" extrn e\n public e\n", "863"},
      {"m macro\n endm\nm macro\n endm\n", "858"},
      {"m macro\n fnop\n endm\nm macro\n fnop\n fnop\n endm\n", "858 1260"},
      {"m macro\n endm\nm equ 1\n", "843 876"},
      {"_fload equ 3\n fload _fload\n", ""},
      {" fnew 1\n", "849"},  // outside the instruction's mask
  };
  // The device is named because the last row depends on it: the mask of fnew must lack this
  // device's bit for 849 to appear.
  for (const Case &c : cases) EXPECT_EQ(assemble(c.source, ARCH_VYK14).numbers(), c.numbers) << c.source;
}

TEST(Symbols, LabelsPsectsAndSpaces) {
  asmtest::Result r = assemble(
      " psect abc\n"
      "abc: lab2: fnop\n"
      " fload abc\n");
  AsmContext &ctx = *r.ctx;
  Symbol *label = sym_find(ctx, "abc");
  Symbol *psect = sym_findIn(ctx, "abc", NS_PSECT);
  ASSERT_TRUE(label && psect);
  // One spelling gives two symbols, as psects and ordinary names have separate name spaces. The
  // label records the psect it was defined in.
  EXPECT_NE(label, psect);
  EXPECT_EQ(label->labelPsect, psect);
  EXPECT_EQ(dump(ctx, "abc"), "abc:\nlab2:\nfnop\nfload abc\n");
  EXPECT_TRUE(ctx.defaultPsect->flags & SF_ABS);
  EXPECT_TRUE(ctx.defaultPsect->flags & SF_OVRLD);
}

TEST(Macros, ArgumentsLocalsAndRepetitionsExpandAsWritten) {
  asmtest::Result r = assemble(
      "m macro a,b\n"
      " fload a\n"
      "lab&b: fnop\n"
      " endm\n"
      " m 1\n"
      " m 3,2,99\n"
      "m2 macro\n"
      " local there\n"
      "there: fjump there\n"
      " endm\n"
      " m2\n"
      " m2\n"
      " rept 2\n"
      " local l\n"
      "l: fnop\n"
      " endm\n"
      " rept 0\n"
      " fload 99\n"
      " endm\n"
      " irpc c,ab\n"
      " fload 'c'\n"
      " endm\n"
      " irp x,1,<2,3>\n"
      " db x\n"
      " endm\n"
      "q macro a\n"
      " db \"a\",a\n"
      " endm\n"
      " q 5\n");
  EXPECT_EQ(r.numbers(), "");
  // Parameters are replaced inside single quotes but not inside double quotes: 'c' becomes 'a' and
  // 'b', giving 97 and 98, while "a" stays the letter 97 although a is 5.
  EXPECT_EQ(dump(*r.ctx),
            "endm\n"
            "fload 1\nlab:\nfnop\n"
            "fload 3\nlab2:\nfnop\n"
            "endm\n"
            "??0000:\nfjump ??0000\n"
            "??0001:\nfjump ??0001\n"
            "endm\n"
            "??0002:\nfnop\n??0003:\nfnop\n"
            "endm\n"
            "endm\n"
            "fload 97\nfload 98\n"
            "endm\n"
            "d1 1\nd1 2,3\n"
            "endm\n"
            "d1 97,5\n");
}

// A body line is copied as it stands around its parameters' uses: at its
// start and end, between operators, after a number, before a string and
// a comment, and before an ENDM on the same line.
TEST(Macros, ParameterUsesAmongTheTextOfALine) {
  asmtest::Result r = assemble(
      "m macro a,bb\n"
      "a equ bb\n"
      " db a+bb*2,(bb-a),1+a\n"
      " db 0x1a,a ; a\n"
      " db bb,\"a\"\n"
      " db bb,1 endm\n"
      " m v,4\n");
  EXPECT_EQ(r.numbers(), "");
  // With a = v and bb = 4, the first line defines v as 4, so a+bb*2 is 4+8 = 12, bb-a is 0 and 1+a
  // is 5. The a in 0x1a belongs to the number and stays, giving 26. The text before an ENDM on the
  // same line is still part of the body, hence the last node.
  EXPECT_EQ(dump(*r.ctx), "endm\nv equ 4\nd1 12,0,5\nd1 26,4\nd1 4,97\nd1 4,1\n");
}

TEST(Macros, NestingAndDefinitionsInsideDefinitions) {
  // The inner ENDM must not close the outer macro. Expanding outer replaces only its own parameter
  // n, so "p&3" has to reach the body of inner5 with its & intact; the use with 7 then joins the
  // two to 73.
  asmtest::Result r = assemble(
      "outer macro n\n"
      "inner&n macro p\n"
      " fload p&3\n"
      " endm\n"
      " endm\n"
      " outer 5\n"
      " inner5 7\n"
      " rept 2\n"
      " irp v,1,2\n"
      " db v\n"
      " endm\n"
      " endm\n"
      "pm macro\n"
      " psect lp,local\n"
      " fnop\n"
      " endm\n"
      " pm\n");
  EXPECT_EQ(r.numbers(), "");
  // sym_findIn does not create the symbol, so finding lp proves that the psect directive inside
  // the expansion took effect.
  Symbol *lp = sym_findIn(*r.ctx, "lp", NS_PSECT);
  ASSERT_TRUE(lp);
  EXPECT_TRUE(lp->flags & SF_LOCAL);
  EXPECT_EQ(dump(*r.ctx, "lp"), "fnop [cj]\n");  // the first node of a new psect
  EXPECT_EQ(dump(*r.ctx),
            "endm\n"  // outer
            "endm\n"  // inner5, defined by the expansion
            "fload 73\n"
            "endm\n"  // rept
            "endm\nd1 1\nd1 2\n"
            "endm\nd1 1\nd1 2\n"
            "endm\n");  // pm
}

TEST(Macros, ErrorsAndBounds) {
  struct Case {
    const char *source;
    const char *numbers;
  } cases[] = {
      {" rept -1\n fnop\n endm\n", "799"},
      {"m macro a,1\n endm\n", "2140"},
      {"m macro\n local 1\n endm\n", "797"},
      {"m macro a\n local a\n endm\n", "798"},
      {"m macro\n fnop\n", "791"},
      {"m macro a\n db a\n endm\n m <1,2\n", "793"},
      {"r macro\n r\n endm\n r\n", "2141 exit"},
  };
  for (const Case &c : cases) {
    asmtest::Result r = assemble(c.source);
    std::string got = r.numbers();
    // The numbers alone cannot tell an error after which reading goes on from one that ends the
    // assembly, so the exit is added to the string. Only the macro that calls itself is expected
    // to end that way.
    if (r.messages.find("exit ") != std::string::npos) got += " exit";
    EXPECT_EQ(got, c.numbers) << c.source;
  }
}

// A macro's name is expanded unless the rest of its line begins with
// "equ", "set" (message 843) or "macro" (a definition again), in any case,
// after blanks, as a whole word, read on through an argument's text into
// the line it stands in.
TEST(Macros, ANameBeforeADefinitionWord) {
  // The nodes show which way was taken: the first endm is from the definition of m, and an fnop
  // appears only where m was expanded. In the rows with n, the word after the parameter decides:
  // "a equ 1" with m as argument is refused, while "a&x equ 1" forms the new name mx and defines
  // it.
  struct Case {
    const char *use;
    const char *numbers;
    const char *nodes;
  } cases[] = {
      {"m\tEQU 1\n", "843 876", "endm\n"},
      {"m  set 1\n", "843 876", "endm\n"},
      {"m equx\n", "", "endm\nfnop\n"},
      {"m eq\n", "", "endm\nfnop\n"},
      {"m;equ\n", "", "endm\nfnop\n"},
      {"m\n", "", "endm\nfnop\n"},
      {"m", "", "endm\nfnop\n"},
      {"m Macro\n fnop\n endm\n", "858", "endm\nendm\n"},
      {"m macros\n", "", "endm\nfnop\n"},
      {"n macro a\n a equ 1\n endm\n n m\n", "843 876", "endm\nendm\n"},
      {"n macro a\n a\n endm\n n m\n", "", "endm\nendm\nfnop\n"},
      {"n macro a\n a&x equ 1\n endm\n n m\n", "", "endm\nendm\nmx equ 1\n"},
  };
  for (const Case &c : cases) {
    asmtest::Result r = assemble(std::string("m macro\n fnop\n endm\n") + c.use);
    EXPECT_EQ(r.numbers(), c.numbers) << c.use;
    EXPECT_EQ(dump(*r.ctx), c.nodes) << c.use;
  }
}

// A psect may be named again, and a flag given twice must then agree with its first value: size=4
// twice is silent, size=4 and then 6 gives 865. Rows with one psect line test a value or a
// combination that is refused at once, apart from the config row, which must pass.
TEST(Directives, PsectFlagsAndTheirConflicts) {
  struct Case {
    const char *source;
    const char *numbers;
  } cases[] = {
      {" psect text,size=4\n psect text,size=4\n", ""},
      {" psect text,size=4\n psect text,size=6\n", "865"},
      {" psect p,size=-1\n", "864"},
      {" psect p,reloc=2\n psect p,reloc=4\n", "867"},
      {" psect p,delta=1\n psect p,delta=2\n", "869"},
      {" psect p,space=1\n psect p,space=2\n", "872"},
      {" psect p,local,global\n", "857"},
      {" psect n,note,optim=peep\n", "1519"},
      {" psect p,merge=2\n", "1415"},
      {" psect p,merge=1\n psect p,merge=0\n", "1416"},
      {" psect p,split=3\n", "1417"},
      {" psect p,class=A\n psect p,class=B\n", "873"},
      {" psect p,with=a\n psect p,with=b\n", "874"},
      {" psect p,group=x\n", "847"},
      {" psect config,class=CONFIG\n", ""},
      {" psect p,nosuch\n", "876"},
  };
  for (const Case &c : cases) EXPECT_EQ(assemble(c.source).numbers(), c.numbers) << c.source;

  asmtest::Result r = assemble(" psect n,note,optim=peep:jump,size=6\n psect o,optim=merge:split:\n");
  // The reference points into the symbol table owned by r's context, so r has to outlive it.
  PsectPart &n = *sym_findIn(*r.ctx, "n", NS_PSECT)->s_psect;
  // The optim list of a note psect is refused as a whole, without even PO_GIVEN left, but the flag
  // after it on the line is still read: declSize is 6.
  EXPECT_EQ(n.optim, 0u);
  EXPECT_EQ(n.p_space, 6);
  EXPECT_EQ(n.noexec, 1);
  EXPECT_EQ(n.declSize, 6u);
  PsectPart &o = *sym_findIn(*r.ctx, "o", NS_PSECT)->s_psect;
  // The colon at the end of "merge:split:" is accepted. Naming merge and split in the list also
  // sets the fields of those names, and keep as well, with no flag of their own on the line.
  EXPECT_EQ(o.optim, PO_GIVEN | PO_MERGE | PO_SPLIT);
  EXPECT_EQ(o.split, 1u);
  EXPECT_EQ(o.merge, 1);
  EXPECT_EQ(o.keep, 1);
}

// "asmopt pop" needs an earlier push, so the same word gives 1507 alone and nothing after a push.
TEST(Directives, OperandChecksAndSettings) {
  struct Case {
    const char *source;
    const char *numbers;
  } cases[] = {
      {" ds -1\n", "854"},
      {" org x\n", "855"},
      {" asmopt pop\n", "1507"},
      {" asmopt push\n asmopt off\n asmopt pop\n", ""},
      {" fnsize fn,-1,2\n", "853"},
      {" list n=10\n", "835"},
      {" list c=40\n", "860"},
      {" list c=y\n", "859"},
      {" list r=hex\n", "2069"},
      {" opt list\n", "2068"},
      {" df 1.0\n", "876"},
      {" fadd 5, 2\n", "876"},
      {" fclr 5, w\n", "851"},
  };
  for (const Case &c : cases) EXPECT_EQ(assemble(c.source).numbers(), c.numbers) << c.source;

  asmtest::Result r = assemble(" fnsize fn,2,3\n fnsize fn,1,4\n fncall fn,g\n fncall fn,g\n fnroot fn\n signat fn,4217\n");
  Symbol *f = sym_find(*r.ctx, "fn");
  ASSERT_TRUE(f);
  // Repeated fnsize lines keep the larger value of each field on its own: from 2,3 and 1,4 come 2
  // autos and 4 args.
  EXPECT_EQ(f->fnsizeAutos, 2);
  EXPECT_EQ(f->fnsizeArgs, 4);
  ASSERT_TRUE(f->arcs);
  // The second identical fncall adds no second callee.
  EXPECT_EQ(f->arcs->callees.size(), 1u);
  EXPECT_TRUE(f->flags & SF_ROOT);
  EXPECT_EQ(f->signature, 4217);

  asmtest::Result a = assemble(" asmopt off\n fnop\n asmopt on\n fnop\n");
  const NodeList &l = a.ctx->defaultPsect->s_psect->p_node;
  // asmopt leaves no node, so the first node is the fnop after "off" and the next one the fnop
  // after "on". The flag is set on a node as it is made and is not changed by a later directive.
  EXPECT_TRUE(l.head->next->op_flags & NF_NOOPT);
  EXPECT_FALSE(l.head->next->next->op_flags & NF_NOOPT);
}

TEST(Input, IncludesLineNumbersAndCaseFallbacks) {
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += " fnop\n";
  std::string source;
  for (int i = 1; i < 20; ++i) source += "\n";
  source += " include \"TEN.AS\"\n fload 1";  // line 20, then 21 without a newline
  // The old level is kept and put back right after the assembly, before any check, so that the
  // tests that follow run with the level they expect.
  int32_t level = msg_setWarningLevel(-9);  // 337 is a warning of level -1
  // The source asks for TEN.AS while only ten.as exists; the file is found in the other case, and
  // 337 reports it.
  asmtest::Result r = assemble(source, ARCH_VYK14, {{"ten.as", ten}});
  msg_setWarningLevel(level);
  EXPECT_EQ(r.numbers(), "337");
  const NodeList &l = r.ctx->defaultPsect->s_psect->p_node;
  OpNode *last = l.tail->prev;
  EXPECT_EQ(last->op_type, 317);
  // Each node carries the line of the file it came from: the count starts at 1 in the included
  // file, reaches 10, and goes on at 21 in the including one. The include leaves its own node
  // ahead of the nodes it brings in.
  EXPECT_EQ(last->srcLine, 21);
  EXPECT_EQ(last->prev->srcLine, 10);  // the last line of the included file
  OpNode *include = l.head->next;
  EXPECT_EQ(include->op_type, TK_INCLUDE);
  EXPECT_EQ(include->srcLine, 20);

  asmtest::Result self = assemble(" include \"self.as\"\n", ARCH_VYK14, {{"self.as", " include \"self.as\"\n"}});
  // A file that includes itself ends the assembly with exit status 1 instead of recursing without
  // end.
  EXPECT_EQ(self.numbers(), "2142");
  EXPECT_NE(self.messages.find("exit 1"), std::string::npos);
  EXPECT_EQ(assemble(" include \"nosuch.as\"\n").numbers(), "140");
}

// ;volatile sets one flag, ;volsfr that flag and NF_NOOPT. The mask leaves other flags out of the
// comparison, and the third node shows that a mark does not carry over to the next line.
TEST(Input, SpecialCommentsMarkTheirNodes) {
  asmtest::Result r = assemble(" fnop ;volatile\n fnop ;volsfr\n fnop\n");
  const NodeList &l = r.ctx->defaultPsect->s_psect->p_node;
  OpNode *n = l.head->next;
  EXPECT_EQ(n->op_flags & (NF_VOLATILE | NF_NOOPT), NF_VOLATILE);
  // The std::string makes this a comparison of the text, which keeps its semicolon.
  EXPECT_EQ(n->trailingComment, std::string(";volatile"));
  EXPECT_EQ(n->next->op_flags & (NF_VOLATILE | NF_NOOPT), NF_VOLATILE | NF_NOOPT);
  EXPECT_EQ(n->next->next->op_flags & (NF_VOLATILE | NF_NOOPT), 0u);
}

TEST(Keywords, LookupIgnoresCaseAndKeepsItsTables) {
  KeywordTables t;
  // Without this check the next line would also pass if both lookups failed, since two null
  // pointers are equal.
  ASSERT_TRUE(t.main.find("FLOAD"));
  EXPECT_EQ(t.main.find("FLoad"), t.main.find("fload"));
  EXPECT_EQ(t.main.find("_fload"), nullptr);
  EXPECT_EQ(t.optControls.find("include")->value, 1);
  EXPECT_EQ(t.asmoptArgs.find("POP")->token, TK_ASMOPT_POP);
  EXPECT_EQ(t.psectFlags.find("inpage")->value, 0x800);
  EXPECT_EQ(t.listOptions.find("c")->token, TK_LIST_C);
  EXPECT_EQ(KeywordTable::hash(""), 0u);
}

// The filter of the words that shape a macro body, made with the layout:
// each of them passes it in any case; a word of a length or a first letter
// none of them has does not.
TEST(Keywords, TheWordsThatShapeABodyPassTheirFilter) {
  KeywordTables t;
  size_t n = 0;
  const KeywordEntry *e = target_keywords(&n);
  int shaping = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!keyword_shapesBody(e[i].token)) continue;
    ++shaping;
    std::string upper(e[i].name);
    // The cast to unsigned char is needed because toupper is undefined for a negative char.
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(t.mayShapeBody(e[i].name)) << e[i].name;
    EXPECT_TRUE(t.mayShapeBody(upper)) << upper;
  }
  // The count guards the loop: if no keyword counted as shaping, its checks would pass without
  // having run.
  EXPECT_EQ(shaping, 7);  // the fake line has one word of each
  // The filter may let other words through, so only words it must refuse are listed here, the
  // empty one and some over-long ones among them.
  for (const char *w : {"", "fload", "zz", "Zzzzz", "m2345678"}) EXPECT_FALSE(t.mayShapeBody(w)) << w;
  EXPECT_FALSE(t.mayShapeBody(std::string(64, 'm')));
}

// The layouts are made at compile time: every entry of every table is found
// by its own name, in any case (a duplicate name finds its first entry).
TEST(Keywords, EveryEntryIsFoundByItsName) {
  KeywordTables t;
  const struct {
    const KeywordTable *table;
    // Each function returns the array its table is built over, so find can be checked by the
    // address of the entry and not just by its name.
    const KeywordEntry *(*entries)(size_t *);
  } tables[] = {{&t.main, target_keywords},
                {&t.psectFlags, psect_flag_entries},
                {&t.optControls, opt_control_entries},
                {&t.asmoptArgs, asmopt_arg_entries},
                {&t.listOptions, list_option_entries}};
  for (const auto &row : tables) {
    size_t n = 0;
    const KeywordEntry *e = row.entries(&n);
    for (size_t i = 0; i < n; ++i) {
      // The search needs no bound, because it stops at entry i itself at the latest. For a name
      // that occurs twice it stops at the earlier entry, the one find must return for both.
      const KeywordEntry *first = e;
      while (std::string_view(first->name) != e[i].name) ++first;
      std::string upper(e[i].name);
      for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(row.table->find(e[i].name), first) << e[i].name;
      EXPECT_EQ(row.table->find(upper), first) << upper;
    }
    // A miss has to end in null for each table, not in the entry of some other word.
    EXPECT_EQ(row.table->find("zzqx"), nullptr);
  }
}

}  // namespace
