// The tree passes on the fake target: intermediate-code expressions and
// statements with the trees (or statement lists) each rule family turns
// them into, delay sequences whose cycles are counted by running them, and
// random constant trees folded to the value a direct evaluation at the
// target's widths gives.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/tests/support/exprtree.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// The tree with every name and constant followed by its type.
void typedText(const TreeNode *t, std::string &out) {
  // A missing operand adds neither text nor a separator, so callers can pass a child without
  // testing it.
  if (!t) return;
  // The one string is shared by the whole recursion. The space goes in front of a node once
  // something has been written, so the finished text has no leading blank and can be compared
  // exactly.
  if (!out.empty()) out += ' ';
  const uint32_t arity = kOperators[t->t_op].props & ARITY;
  switch (t->t_op) {
    case OP_ID: out += std::string(t->t_sym ? t->t_sym->s_basename : "?") + "`" + typeString(t->t_type); break;
    case OP_CONST: out += std::to_string(t->t_val) + "`" + typeString(t->t_type); break;
    case OP_TYPE: out += "`" + typeString(t->t_type); break;
    default: out += kOperators[t->t_op].spelling; break;
  }
  // An argument list comes between the operator and its operands. The recursive call supplies the
  // space after "[" and after "|", which gives texts such as "CALLARGS [ Push _j`i | Push _i`i ]
  // ..", where ".." is the left operand.
  if (!t->t_args.empty()) {
    out += " [";
    for (size_t i = 0; i < t->t_args.size(); ++i) {
      if (i) out += " |";
      typedText(t->t_args[i], out);
    }
    out += " ]";
  }
  // Operands follow their operator in prefix order, and the operator table decides how many are
  // visited. The child pointers of a leaf are therefore not read, whatever they hold.
  if (arity == UNARY || arity == BINARY) typedText(t->t_left, out);
  if (arity == BINARY) typedText(t->t_right, out);
}

std::string typed(const TreeNode *t) {
  std::string s;
  typedText(t, s);
  return s;
}

// Looks for the number in parentheses in the captured message text. That text keeps growing until
// something clears it, so a message from an earlier statement of the same test also counts; a
// check that a message is absent has to come before the statement that produces it.
bool said(int number) { return testmsg::out.find("(" + std::to_string(number) + ")") != std::string::npos; }

// Gives each test a fresh generator with one variable for most of the types the rules tell apart,
// plus a function to work in. The helpers take prefix intermediate code, run the passes over it
// and return text, so an expectation is a plain string comparison.
struct Rewrite : ::testing::Test {
  CodeGen cg;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    read("Version 3.2 x\n"
         "[v _c `uc ~T0 @X0 1 e ]\n[v _d `uc ~T0 @X0 1 e ]\n[v _s `c ~T0 @X0 1 e ]\n"
         "[v _x `ui ~T0 @X0 1 e ]\n[v _y `ui ~T0 @X0 1 e ]\n[v _i `i ~T0 @X0 1 e ]\n[v _j `i ~T0 @X0 1 e ]\n"
         "[v _l `l ~T0 @X0 1 e ]\n[v _u `ul ~T0 @X0 1 e ]\n[v _m `m ~T0 @X0 1 e ]\n[v _um `um ~T0 @X0 1 e ]\n[v _b `a ~T0 @X0 1 e ]\n[v _e `a ~T0 @X0 1 e ]\n"
         "[v _p `*uc ~T0 @X0 1 e ]\n[v _fl `f ~T0 @X0 1 e ]\n[v _fm `f ~T0 @X0 1 e ]\n[v _v `Vuc ~T0 @X0 1 e ]\n[v _g `(i ~T0 @X0 1 e ]\n"
         "[v _main `(i ~T0 @X0 1 ef ]\n");
    // The function can only be looked up after the declarations have been read. Temporaries made
    // while rewriting belong to it, which is why expected texts contain names such as _main$1.
    cg.rw.func = symFind(cg, "_main");
    // The expected texts below hold for this optimisation level together with the speed option.
    // The random tests further down overwrite both settings for each tree.
    cg.opt.optLevel = 9;
    cg.opt.mode |= M_SPEEDOPT;
    cg.opt.warnLevel = 0;
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  void read(const std::string &text) {
    IcodeStream st;
    icode_openText(st, "t", text, true);
    // The block opened here is left open, so names from earlier reads can still be found when a
    // test reads more declarations and then uses both sets.
    blockEnter(cg);
    parseIcode(cg, st);
  }
  // Reports text that does not parse together with the text itself, but still returns the null
  // tree, since a helper with a return value cannot use the ASSERT forms.
  TreeNode *parse(const std::string &expr) {
    TreeNode *t = expr_fromText(cg, expr);
    EXPECT_NE(t, nullptr) << expr;
    return t;
  }
  // The expression transformed and rewritten, typed.
  std::string expr(const std::string &e) { return typed(optimise_tree(cg, parse(e))); }
  // The statement lowered into its list, statements joined by " ; ".
  std::string stmts(const std::string &e) {
    // Lowering appends to this list. A statement without effect leaves it empty, and the result is
    // then the empty string, which the tables use for statements that disappear.
    std::vector<TreeNode *> list;
    tree_to_list(cg, optimise_tree(cg, parse(e)), list);
    std::string s;
    for (TreeNode *t : list) s += (s.empty() ? "" : " ; ") + typed(t);
    return s;
  }
};

// Constant folding at 8, 16, 24 and 32 bits, signed and unsigned.
TEST_F(Rewrite, FoldsConstantsAtTheTargetsWidths) {
  // Each result wraps or truncates at the width of its type. For example, 200 + 100 is 300, less
  // 256 gives 44 in one byte; 300 * 300 is 90000, less 65536 gives 24464 in two bytes. Signed
  // division truncates toward zero, so -7 / 2 is -3 with remainder -1. Comparisons give type `b
  // whatever their operands are.
  const struct {
    const char *in, *out;
  } cases[] = {
      {"+ -> 200 `uc -> 100 `uc", "44`uc"},
      {"- -> 0 `uc -> 1 `uc", "255`uc"},
      {">> -> 128 `uc -> 1 `uc", "64`uc"},
      {">> -> -128 `c -> 1 `c", "-64`c"},
      {"/ -> -7 `c -> 2 `c", "-3`c"},
      {"% -> -7 `c -> 2 `c", "-1`c"},
      {"/ -> 250 `uc -> 7 `uc", "35`uc"},
      {"~ -> 0 `uc", "255`uc"},
      {"< -> 255 `uc -> 1 `uc", "0`b"},
      {"< -> -1 `c -> 1 `c", "1`b"},
      {"* -> 300 `i -> 300 `i", "24464`i"},
      {"+ -> 32767 `i -> 1 `i", "-32768`i"},
      {"/ -> 65535 `ui -> 2 `ui", "32767`ui"},
      {">> -> 32768 `ui -> 15 `uc", "1`ui"},
      {"<< -> 1 `i -> 15 `uc", "-32768`i"},
      {"+ -> 8388607 `m -> 1 `m", "-8388608`m"},
      {"- -> 0 `um -> 1 `um", "16777215`um"},
      {">> -> 8388608 `um -> 23 `uc", "1`um"},
      {"* -> 65536 `l -> 65536 `l", "0`l"},
      {"/ -> 4294967295 `ul -> 2 `ul", "2147483647`ul"},
      {">> -> -2147483648 `l -> 31 `uc", "-1`l"},
      {"- -> 0 `ul -> 1 `ul", "4294967295`ul"},
      {"> -> 4294967295 `ul -> 0 `ul", "1`b"},
      {"& -> 61680 `ui ^ -> 255 `ui -> 65535 `ui", "61440`ui"},
  };
  for (const auto &c : cases) EXPECT_EQ(expr(c.in), c.out) << c.in;
  // Wrapping while folding must stay silent, so the whole table has to finish without one message.
  EXPECT_TRUE(testmsg::messageNumbers().empty()) << testmsg::out;
}

// An unsigned operand shifts in zeros even below a signed node.
TEST_F(Rewrite, UnsignedRightShiftNeverGoesNegative) {
  // The type is changed after parsing so that a signed node sits above an unsigned operand. 128 >>
  // 1 must give 64; reading the operand as signed would start from -128 and give -64.
  TreeNode *t = parse(">> -> 128 `uc -> 1 `uc");
  t->t_type = cg.basicTypes["c"];
  EXPECT_EQ(typed(optimise_tree(cg, t)), "64`c");
}

TEST_F(Rewrite, DivisionByZeroIsReportedAndLeft) {
  // The division has no value to fold to, so the tree must come back unchanged, and both messages
  // are required.
  EXPECT_EQ(expr("/ -> 7 `i -> 0 `i"), "/ 7`i 0`i");
  EXPECT_TRUE(said(743) && said(755)) << testmsg::out;
}

// One row per rule family: the expression and the tree it becomes.
TEST_F(Rewrite, RuleFamiliesRewriteExpressions) {
  // Both columns are in prefix order, and "-> x `t" converts x to type t. The constants follow
  // from the widths: (x << 3) >> 5 on 16 bits keeps 16 - 5 = 11 bits, so it becomes x >> 2 masked
  // with 2047. Shifting (x & 240) right by 4 moves the mask to 15. Dividing a byte by 300 gives 0,
  // because a byte reaches only 255. A test i <= 5 turns into i < 6.
  const struct {
    const char *family, *in, *out;
  } cases[] = {
      // common rules
      {"zero", "+ _i -> 0 `i", "_i`i"},
      {"complement", "+ ~ _i 1", "-U _i`i"},
      {"absolute", "*U -> 32 `*uc", "Fake`uc"},
      {"sequence", "+ ; = _j -> 0 `i _i -> 1 `i", "; = _j`i 0`i + _i`i 1`i"},
      {"sequencedropped", "+ ; _j _i -> 1 `i", "+ _i`i 1`i"},
      // strength reduction
      {"mul", "* _x -> 8 `ui", "<< _x`ui 3`uc"},
      {"mulneg", "* _i -4", "-U << _i`i 2`c"},
      {"div", "/ _x -> 16 `ui", ">> _x`ui 4`uc"},
      {"mod", "% _x -> 16 `ui", "& _x`ui 15`ui"},
      {"divsigned", "/ _i -> 16 `i", "/ _i`i 16`i"},
      {"divbig", "/ _c -> 300 `i", "0`uc"},
      // bitwise and shifts
      {"and0", "& _i 0", "0`i"},
      {"andmask", "& _c -> 511 `uc", "_c`uc"},
      {"orall", "| _c -> 255 `uc", "255`uc"},
      {"xorall", "^ _x -> 65535 `ui", "~ _x`ui"},
      {"shlshr", ">> << _x -> 3 `uc -> 5 `uc", "& >> _x`ui 2`uc 2047`ui"},
      {"andshr", ">> & _x -> 240 `ui -> 4 `uc", "& >> _x`ui 4`uc 15`ui"},
      {"shlout", "<< _c -> 8 `uc", "0`uc"},
      {"shlshl", "<< << _x -> 2 `uc -> 3 `uc", "<< _x`ui 5`uc"},
      {"complement255", "- -> 65535 `ui _x", "~ _x`ui"},
      // sums of terms
      {"cancel", "- + _i _j _i", "_j`i"},
      {"selfdiff", "- _i _i", "0`i"},
      {"merge", "+ + * _i -> 3 `i * _i -> 5 `i + -> 1 `i -> 2 `i", "+ << _i`i 3`c 3`i"},
      {"triple", "+ + _i _i _i", "* _i`i 3`i"},
      {"five", "+ + + + _i _i _i _i _i", "* _i`i 5`i"},
      {"order", "+ + _p -> 4 `ui -> _c `ui", "+ + _p`*uc -> _c`uc `ui 4`ui"},
      {"double", "+ _i _i", "<< _i`i 1`c"},
      // pointer indexing
      {"index", "+ _p _l", "+ _p`*uc _l`i"},
      // char narrowing
      {"andwide", "& -> _c `i -> _d `i", "-> & _c`uc _d`uc `i"},
      {"xorwide", "^ -> _c `i -> _d `i", "-> ^ _c`uc _d`uc `i"},
      {"mask", "& -> _c `i 15", "-> & _c`uc 15`uc `i"},
      {"truncsum", "-> + _i _j `uc", "+ _i`uc _j`uc"},
      {"bytecompare", "< -> _c `i -> 200 `i", "< _c`uc 200`uc"},
      {"bytesread", ">> _u -> 16 `uc", "-> -> *U + &U _u`ul 2`ux `ui `ul"},
      // comparisons and truth values
      {"outofrange", "== -> _c `i -> -1 `i", "0`b"},
      {"signedbyte", "< -> -> _s `i `ui -> 5 `ui", "< -> _s`c `uc 5`uc"},
      {"negate", "! < _i _j", ">= _i`i _j`i"},
      {"demorgan", "! && _b _e", "|| ! _b`a ! _e`a"},
      {"notnot", "! ! _b", "_b`a"},
      {"le", "<= _i -> 5 `i", "< _i`i 6`i"},
      {"gtconst", "> -> 5 `i _i", "< _i`i 5`i"},
      {"unsignedlt0", "< _x -> 0 `ui", "0`b"},
      {"unsignedgt0", "> _x -> 0 `ui", "!= _x`ui 0`ui"},
      {"signedmax", ">= _s -> 127 `c", "== _s`c 127`c"},
      {"bitmask", "== & _c -> 8 `uc -> 8 `uc", "!= & _c`uc 8`uc 0`uc"},
      {"bitmask2", "== & _c -> 12 `uc -> 12 `uc", "== & _c`uc 12`uc 12`uc"},
      {"cond10", "-> ? _b : -> 1 `i -> 0 `i `i", "-> _b`a `i"},
      {"cond01", "-> ? _b : -> 0 `i -> 1 `i `i", "-> ! _b`a `i"},
      {"condconst", "? -> 1 `i : _i _j", "_i`i"},
      {"andconst", "&& _b 1", "_b`a"},
      {"truthwide", "== -> != _i -> 0 `i `i -> 1 `i", "!= _i`i 0`i"},
      {"truthwidezero", "== -> < _i _j `i -> 0 `i", ">= _i`i _j`i"},
      {"truthorder", "< -> < _i _j `i -> 1 `i", ">= _i`i _j`i"},
      {"truthalways", "< -> < _i _j `i -> 2 `i", "1`b"},
      {"truthright", "> _x -> != _i -> 0 `i `ui", "!= ? != _i`i 0`i : -> >= _x`ui 2`ui `uc -> != _x`ui 0`ui `uc 0`uc"},
      {"truthtruth", "== -> < _i _j `i -> != _c -> 0 `uc `i",
       "!= ? < _i`i _j`i : -> != _c`uc 0`uc `uc -> == _c`uc 0`uc `uc 0`uc"},
      {"condfold", "? != -> 7 `i -> 0 `i : _i _j", "_i`i"},
  };
  // The rows share one generator, and each parses its own tree. A mismatch is reported with the
  // family name and the loop goes on, so one run shows every row that changed.
  for (const auto &c : cases) {
    EXPECT_EQ(expr(c.in), c.out) << c.family << ": " << c.in;
  }
}

// Statements: assignments, compound assignments, sequences, lowered values and updates.
TEST_F(Rewrite, StatementsBecomeSimpleStatementLists) {
  // In the results "$ c n" jumps to label n when c is true, "$U n" always jumps and ":U n" is the
  // label. "x = y - x" cannot become a compound assignment, because subtraction does not commute.
  // Shifts by 3 and 5 make a rotate, since they add up to 8 bits. "x = x && b" does not clear x
  // first, because x still has to be read. In a switch on a byte, case 300 can never match and is
  // dropped; for a signed char widened to unsigned, 65535 becomes case -1 and 128 is dropped.
  const struct {
    const char *family, *in, *out;
  } cases[] = {
      {"self", "= _x _x", ""},
      {"compound", "= _x + _x _y", "=+ _x`ui _y`ui"},
      {"compoundcommut", "= _x + _y _x", "=+ _x`ui _y`ui"},
      {"noncompound", "= _x - _y _x", "= _x`ui - _y`ui _x`ui"},
      {"split", "= _x + * _y _y -> _c `ui", "= _x`ui * _y`ui _y`ui ; =+ _x`ui -> _c`uc `ui"},
      {"nosplit", "= _x + * _y _x -> _c `ui", "= _x`ui + * _y`ui _x`ui -> _c`uc `ui"},
      {"andzero", "=& _x -> 0 `ui", "= _x`ui 0`ui"},
      {"orall", "=| _c -> 255 `uc", "= _c`uc 255`uc"},
      {"xorzero", "=^ _x -> 0 `ui", ""},
      {"complement", "= _c ~ _c", "=^ _c`uc 255`uc"},
      {"rotate", "= _c | << _c -> 3 `uc >> _c -> 5 `uc", "<<>= _c`uc 3`uc"},
      {"rotateright", "= _c | >> _c -> 4 `uc << _c -> 4 `uc", ">><= _c`uc 4`uc"},
      {"boolplus", "=+ _b -> 3 `i", "= _b`a 1`a"},
      {"boolminus", "=- _b -> 1 `i", "= _b`a -> != + -> _b`a `i -1`i 0`i `a"},
      {"boolxor", "=^ _b -> 2 `i", "= _b`a 1`a"},
      {"sequence", "; _x = _y -> 1 `ui", "= _y`ui 1`ui"},
      {"seqinc", "; ++ _i -> 1 `i = _y -> 1 `ui", "=+ _i`i 1`i ; = _y`ui 1`ui"},
      {"andand",
       "= _x && _b _e", "= _x`ui 0`ui ; $ ! _b`a 1`l ; $ ! _e`a 1`l ; = _x`ui 1`ui ; :U 1`l"},
      {"oror", "= _x || _b _e", "= _x`ui 1`ui ; $ _b`a 1`l ; $ _e`a 1`l ; = _x`ui 0`ui ; :U 1`l"},
      {"andandself", "= _x && _x _b",
       "$ ! _x`ui 1`l ; $ ! _b`a 1`l ; = _x`ui 1`ui ; $U 2`l ; :U 1`l ; = _x`ui 0`ui ; :U 2`l"},
      {"question", "= _x ? _b : _y -> 3 `ui", "= _x`ui 3`ui ; $ ! _b`a 1`l ; = _x`ui _y`ui ; :U 1`l"},
      {"questionself", "= _x ? _b : _x _y",
       "$ _b`a 1`l ; = _x`ui _y`ui ; $U 2`l ; :U 1`l ; = _x`ui _x`ui ; :U 2`l"},
      {"questioncall", "= _i ? _b : -> 1 `i ( _g ..",
       "$ _b`a 1`l ; = _i`i ( _g`(i CALLARGS .. ; $U 2`l ; :U 1`l ; = _i`i 1`i ; :U 2`l"},
      {"questionplus", "=+ _x ? _b : -> 1 `ui -> 2 `ui",
       "$ _b`a 1`l ; =+ _x`ui 2`ui ; $U 2`l ; :U 1`l ; =+ _x`ui 1`ui ; :U 2`l"},
      {"andstmt", "&& _b = _x -> 1 `ui", "$ ! _b`a 1`l ; = _x`ui 1`ui ; :U 1`l"},
      {"orstmt", "|| _b = _x -> 1 `ui", "$ _b`a 1`l ; = _x`ui 1`ui ; :U 1`l"},
      {"questionstmt", "? _b : = _x -> 1 `ui = _y -> 2 `ui",
       "$ ! _b`a 1`l ; = _x`ui 1`ui ; $U 2`l ; :U 1`l ; = _y`ui 2`ui ; :U 2`l"},
      {"branchand", "$ && _b _e 9", "$ ! _b`a 2`l ; $ _e`a 1`l ; :U 2`l"},
      {"branchor", "$ || _b _e 9", "$ _b`a 1`l ; $ _e`a 1`l"},
      {"postinc", "= _y ++ _x -> 1 `ui", "= _y`ui _x`ui ; =+ _x`ui 1`ui"},
      {"floatinc", "= _fm ++ _fl .1", "= _fm`f _fl`f ; =+ _fl`f FCONST"},
      {"floatincbranch", "$ < ++ _fl .1 -> 0 `f 7",
       "= _main$1`f _fl`f ; =+ _fl`f FCONST ; $ < _main$1`f FCONST 1`l"},
      {"boolpostdec", "= _e -- _b -> 1 `a", "= _e`a _b`a ; = _b`a -> ! _b`a `a"},
      {"returnor", ") || _b _e", "$ _b`a 1`l ; $ _e`a 1`l ; ) 0`b ; $U 2`l ; :U 1`l ; ) 1`b ; :U 2`l"},
      {"notbool", "$ ! _b 7", "$ ! _b`a 1`l"},
      {"booleq0", "$ == _b -> 0 `a 7", "$ ! _b`a 1`l"},
      {"incstmt", "++ _x -> 1 `ui", "=+ _x`ui 1`ui"},
      {"name", "_x", ""},
      {"volatile", "_v", "_v`Vuc"},
      {"nestedvalue", "= _x || && _b _e && _e _b",
       "= _x`ui 1`ui ; $ ! _b`a 2`l ; $ _e`a 1`l ; :U 2`l ; $ ! _e`a 3`l ; $ _b`a 1`l ; :U 3`l ; = _x`ui 0`ui ; :U 1`l"},
      {"switchnarrow", "[\\ -> _c `i , $ -> 0 `i 5 , $ -> 255 `i 6 , $ -> 300 `i 7 8",
       "[\\ _c`uc , $ 0`uc 1`l , $ 255`uc 2`l 3`l"},
      {"switchsigned", "[\\ -> _s `ui , $ -> 65535 `ui 5 , $ -> 128 `ui 6 8", "[\\ _s`c , $ -1`c 1`l 3`l"},
  };
  for (const auto &c : cases) {
    // The expected texts contain label numbers, so the counter starts again for each row. Without
    // this, a row's text would depend on the labels used by the rows before it.
    cg.rd.nextLabel = 0;
    EXPECT_EQ(stmts(c.in), c.out) << c.family << ": " << c.in;
  }
}

TEST_F(Rewrite, MembersAndBitFields) {
  // The bit fields are three bits and one bit wide, which decides the operations expected below.
  // Storing 7 sets all three bits and becomes an OR, storing 0 becomes an AND, and 9 is cut to 9 &
  // 7 = 1. Adding 1 to the one-bit field only toggles it, hence the exclusive OR.
  read("Version 3.2 x\n[s S1 `c 1 `uc 1 `uc 1 `i 1 ]\n[v _st `S1 ~T0 @X0 1 e ]\n[s S2 :3 `uc 1 :1 `uc 1 ]\n[v _bf `S2 ~T0 @X0 1 e ]\n");
  // The program's tag numbers are the reader's own: the types are compared
  // by the tag they name.
  const std::string st = typeString(symFind(cg, "_st")->s_type), bf = typeString(symFind(cg, "_bf")->s_type);
  // Member 3 lies behind three one-byte members, so its address is that of the structure plus 3.
  EXPECT_EQ(expr(". _st 3"), "*U + &U _st`" + st + " 3`ux");
  EXPECT_EQ(stmts("= . _bf 0 -> 7 `uc"), "=| BITFIELD *U &U _bf`" + bf + " 7`uc");
  EXPECT_EQ(stmts("= . _bf 0 -> 0 `uc"), "=& BITFIELD *U &U _bf`" + bf + " 0`uc");
  EXPECT_EQ(stmts("= . _bf 0 -> 9 `uc"), "= BITFIELD *U &U _bf`" + bf + " 1`uc");
  EXPECT_EQ(stmts("=+ . _bf 1 -> 1 `uc"), "=^ BITFIELD *U &U _bf`" + bf + " 1`uc");
  EXPECT_TRUE(said(762)) << testmsg::out;
}

// A post-increment passed to a call takes effect before the call.
TEST_F(Rewrite, PostIncrementInAnArgumentUpdatesBeforeTheCall) {
  const std::string s = stmts("( _g ++ _x -> 1 `ui");
  // Three positions in the lowered text stand for the order of events: old value saved, variable
  // updated, function called. Each is first checked for being found, because npos is the largest
  // size_t and a missing call would otherwise pass as coming last.
  const size_t save = s.find("= _main$1`ui _x`ui"), upd = s.find("=+ _x`ui 1`ui"), call = s.find("( _g");
  ASSERT_NE(save, std::string::npos) << s;
  ASSERT_NE(upd, std::string::npos) << s;
  ASSERT_NE(call, std::string::npos) << s;
  EXPECT_LT(save, upd) << s;
  EXPECT_LT(upd, call) << s;
  EXPECT_NE(s.find("Push _main$1`ui"), std::string::npos) << s;
}

TEST_F(Rewrite, CallsGetArgumentListsInReverseOrder) {
  // The two functions differ in their declared parameters: _k takes two ints, _h is declared with
  // none. Both calls get the same argument list, but only the one to _h is reported. The _k call
  // has to run first, as the message text is not cleared in between.
  read("Version 3.2 x\n[v _h `(i ~T0 @X0 1 ef0 ]\n[v _k `(i ~T0 @X0 1 ef2`i`i ]\n");
  EXPECT_EQ(stmts("( _k , _i _j"), "( _k`(i CALLARGS [ Push _j`i | Push _i`i ] ..");
  EXPECT_FALSE(said(1464));
  EXPECT_EQ(stmts("( _h , _i _j"), "( _h`(i CALLARGS [ Push _j`i | Push _i`i ] ..");
  EXPECT_TRUE(said(1464)) << testmsg::out;
  // The message names the function without its leading underscore.
  EXPECT_NE(testmsg::out.find("\"h\""), std::string::npos) << testmsg::out;
}

// A call the target asks extra stack bytes for starts its argument list
// with a Pushsp of that count.
TEST_F(Rewrite, CallsNeedingRoomForTheirValueStartWithPushsp) {
  // The fake target's call_retvExtra recognises _vwide by its name and asks for 3 extra bytes,
  // while _k has the same parameters and gets 0. The difference between the two lists therefore
  // comes from that hook alone.
  read("Version 3.2 x\n[v _vwide `(i ~T0 @X0 1 ef2`i`i ]\n[v _k `(i ~T0 @X0 1 ef2`i`i ]\n");
  const std::string s = stmts("( _vwide , _i _j");
  EXPECT_EQ(s.find("( _vwide`(i CALLARGS [ Pushsp"), 0u) << s;
  EXPECT_EQ(stmts("( _k , _i _j").find("Pushsp"), std::string::npos);
}

TEST_F(Rewrite, TwelveBitTargetsComputeAnUpdatedPointerFirst) {
  // The statement adds 5 to what p points to and then advances p. By default the access goes
  // through p itself and the increment follows it. In the 12-bit mode the old pointer is saved in
  // a temporary, p is advanced, and the access uses the temporary. The default result must be
  // taken before the mode bit is set, since the bit stays set for the rest of the test.
  const char *stmt = "=+ *U ++ _p -> 1 `ui -> 5 `uc";
  const std::string other = stmts(stmt);
  cg.opt.mode |= M_VYK12;
  const std::string twelve = stmts(stmt);
  EXPECT_EQ(other, "=+ *U _p`*uc 5`uc ; =+ _p`*uc 1`ui");
  EXPECT_EQ(twelve, "= _main$1`*uc _p`*uc ; =+ _p`*uc 1`ui ; =+ *U _main$1`*uc 5`uc");
  // Here the access wants the new pointer, so p is updated first and then used directly, with no
  // temporary.
  EXPECT_EQ(stmts("=+ *U =+ _p -> 2 `ui -> 5 `uc"), "=+ _p`*uc 2`ui ; =+ *U _p`*uc 5`uc");
}

TEST_F(Rewrite, BranchesSwitchesAndBitReturnValues) {
  // if ((x = 3) == 0): the store stays, the branch is never taken.
  EXPECT_EQ(stmts("$ == = _x -> 3 `ui -> 0 `ui 7"), "= _x`ui 3`ui");
  EXPECT_TRUE(said(758)) << testmsg::out;
  cg.rd.nextLabel = 0;
  // A switch with only its default label: the selector, then the jump.
  EXPECT_EQ(stmts("[\\ = _x -> 1 `ui 7").rfind("= _x`ui 1`ui ; $U ", 0), 0u);
  cg.rd.nextLabel = 0;
  // The helper stmts() starts from text and offers no way to set a node's type, so its steps are
  // repeated here with the return node made a bit. The comparison then becomes control flow: a
  // nonzero x jumps to label 1 and returns 1, otherwise 0 is returned and the jump to label 2
  // passes over the other return.
  TreeNode *ret = parse(") != _x -> 0 `ui");
  ret->t_type = cg.tyBit;
  std::vector<TreeNode *> list;
  tree_to_list(cg, optimise_tree(cg, ret), list);
  std::string s;
  for (TreeNode *t : list) s += (s.empty() ? "" : " ; ") + typed(t);
  EXPECT_EQ(s, "$ != _x`ui 0`ui 1`l ; ) 0`b ; $U 2`l ; :U 1`l ; ) 1`b ; :U 2`l");
}

TEST_F(Rewrite, ConstantBranchesAndTheirWarnings) {
  // A condition known to be false removes the branch completely; one known to be true leaves an
  // unconditional jump and is reported.
  EXPECT_EQ(stmts("$ 0 7"), "");
  EXPECT_EQ(stmts("$ 1 7").rfind("$U ", 0), 0u);
  EXPECT_TRUE(said(757)) << testmsg::out;
}

TEST_F(Rewrite, NarrowingQueries) {
  // The query looks through a mask or through widening conversions for the narrow operand
  // underneath. The unsigned _c is found, also below two conversions in a row, while the signed _s
  // gives null even under a mask as small as 15.
  TreeNode *masked = prepass_tree(cg, parse("& -> _c `i -> 15 `i"));
  TreeNode *src = zext_narrow_source(cg, masked);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(typed(src), "_c`uc");
  EXPECT_EQ(zext_narrow_source(cg, prepass_tree(cg, parse("& -> _s `i -> 15 `i"))), nullptr);
  TreeNode *twice = parse("-> -> _c `ui `ul");
  ASSERT_NE(zext_narrow_source(cg, twice), nullptr);
  EXPECT_EQ(typed(zext_narrow_source(cg, twice)), "_c`uc");
  // The operators are those of the generators below: 54 is >, 50 is == and 39 is <. Values outside
  // an unsigned byte, such as 256 and -1, do not fit. Nor do 255 with > and 0 with <, where no
  // byte can satisfy the comparison, although both constants are byte values; 254 with > and 255
  // with == are accepted.
  const struct {
    const char *constant;
    uint32_t op;
    bool fits;
  } cases[] = {{"-> 255 `i", 54, false}, {"-> 254 `i", 54, true}, {"-> 255 `i", 50, true},
               {"-> 0 `i", 39, false},   {"-> 256 `i", 50, false}, {"-> -1 `i", 50, false}};
  for (const auto &c : cases)
    EXPECT_EQ(narrow_operand(cg, parse("-> _c `i"), prepass_tree(cg, parse(c.constant)), c.op), c.fits) << c.constant << " " << c.op;
  // A 4-byte source fits any constant while long long is 32 bits wide.
  EXPECT_TRUE(narrow_operand(cg, parse("-> _l `l"), prepass_tree(cg, parse("-> 99999 `l")), 50));
}

// ---- delays -----------------------------------------------------------------------------------

// Runs a delay sequence and counts its cycles: movlw, movwf, nop, clrwdt
// and a decfsz that does not skip take 1; nop2, goto and a skipping decfsz
// take 2.  A counter that needs a bank selection adds its cost once.
uint64_t runDelay(const std::string &text, uint32_t bankCost) {
  // The text is first turned into a list of instructions and a map from label to index, then
  // interpreted. A label gets the index of the instruction that will follow it, so jumping to it
  // needs no extra step.
  std::vector<std::pair<std::string, std::string>> code;
  std::map<std::string, size_t> labels;
  std::istringstream in(text);
  std::string line;
  bool usesCounter = false;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    // Comments are cut off before the line is split; otherwise the comment after "nop2" would be
    // taken for its operand.
    if (semi != std::string::npos) line.erase(semi);
    std::istringstream w(line);
    std::string op, arg;
    w >> op >> arg;
    if (op.empty()) continue;
    if (line[0] != '\t' && op.back() == ':') {
      labels[op.substr(0, op.size() - 1)] = code.size();
      continue;
    }
    // The name "?a_" is what expandCounter puts in for the counter variable. Seeing it once is
    // enough, since the bank cost is added a single time before the run and not for each access.
    if (arg.find("?a_") != std::string::npos) usesCounter = true;
    code.emplace_back(op, arg);
  }
  std::map<std::string, uint32_t> regs;
  uint32_t wreg = 0;
  uint64_t cycles = usesCounter ? bankCost : 0;
  // The step limit ends a sequence that would loop forever. The count reached by then goes back to
  // the caller and shows up as a mismatch.
  for (size_t pc = 0, steps = 0; pc < code.size() && steps < 200000000; ++steps) {
    const auto &[op, arg] = code[pc];
    if (op == "movlw") {
      wreg = static_cast<uint32_t>(std::stoul(arg)) & 0xff;
      cycles += 1, ++pc;
    } else if (op == "movwf") {
      // The register is known by the operand text before the comma, so accesses with different
      // suffixes reach the same counter.
      regs[arg.substr(0, arg.find(','))] = wreg;
      cycles += 1, ++pc;
    } else if (op == "nop" || op == "clrwdt") {
      cycles += 1, ++pc;
    } else if (op == "nop2") {
      cycles += 2, ++pc;
    } else if (op == "goto") {
      // An undefined label makes at() throw, which fails the test instead of running on from some
      // other place.
      cycles += 2, pc = labels.at(arg);
    } else if (op == "decfsz") {
      // The count wraps at one byte, so a counter loaded with 0 goes to 255 first and the loop
      // runs 256 times. With movlw 0, movwf, decfsz and a goto back, that is 1 + 1 + 255 * 3 + 2 =
      // 769 cycles, and 770 with a bank cost of 1.
      uint32_t &r = arg == "wreg" ? wreg : regs[arg.substr(0, arg.find(','))];
      r = (r - 1) & 0xff;
      // Reaching zero skips the following instruction, normally the goto that closes the loop, so
      // two places are passed and two cycles counted.
      if (r == 0) cycles += 2, pc += 2;
      else cycles += 1, ++pc;
    } else if (op == "asmopt") {
      // The asmopt lines are directives to the assembler and cost no cycles.
      ++pc;
    } else {
      ADD_FAILURE() << "unknown instruction " << op;
      return 0;
    }
  }
  return cycles;
}

std::string expandCounter(const std::string &s) {
  std::string out = s;
  // Stands in for the template writer: "NN" becomes a fixed number for the labels and "XN" the
  // start of the counter's name. The search can begin again from the front each time because the
  // replacement contains no "NN".
  for (size_t at; (at = out.find("NN")) != std::string::npos;) out.replace(at, 2, "12");
  for (size_t at = 0; (at = out.find("XN", at)) != std::string::npos; at += 3) out.replace(at, 2, "?a_");
  return out;
}

TEST_F(Rewrite, DelaysCountExactlyTheRequestedCycles) {
  // The small counts cover delays too short for a loop, and the larger ones come mostly in
  // neighbouring pairs, where the generator may change the shape of its loops. An error of one
  // cycle on either side shows up, because the count must match exactly.
  const uint64_t counts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 770, 771, 1279, 1280, 1792, 1793, 197126, 197127};
  const struct {
    bool enhanced;
    uint32_t bank;
  } devices[] = {{false, 1}, {false, 0}, {true, 1}, {true, 0}, {false, 2}};
  for (const auto &d : devices) {
    for (uint64_t n : counts) {
      DelayParams p;
      p.enhanced = d.enhanced;
      p.bankCost = d.bank;
      const std::string text = delay_text(cg, n, p, expandCounter);
      // The generator and the interpreter are given the same bank cost; with different values,
      // each sequence that uses the counter would be off by the difference.
      EXPECT_EQ(runDelay(text, d.bank), n) << "n=" << n << " enhanced=" << d.enhanced << " bank=" << d.bank << "\n"
                                           << text;
    }
  }
}

TEST_F(Rewrite, DelayEdgesAndLimits) {
  DelayParams p;
  p.bankCost = 1;
  // The longest delay accepted runs its three loops to the last cycle.
  EXPECT_EQ(runDelay(delay_text(cg, kMaxDelay, p, expandCounter), 1), kMaxDelay);
  // Even an empty delay keeps its frame of asmopt lines.
  EXPECT_EQ(delay_text(cg, 0, p, expandCounter), "\tasmopt push\n\tasmopt off\n\tasmopt pop\n");
  EXPECT_EQ(delay_text(cg, 2, p, expandCounter), "\tasmopt push\n\tasmopt off\n\tnop2\t;2 cycle nop\n\tasmopt pop\n");
  // 256 iterations of 3 cycles: the count is written as 0.
  EXPECT_NE(delay_text(cg, 770, p, expandCounter).find("\tmovlw\t0\n"), std::string::npos);
  DelayParams wdt = p;
  wdt.wdt = true;
  // With the watchdog option the padding contains clrwdt, which takes one cycle like a nop:
  // clrwdt, nop, clrwdt make up the 3 cycles.
  EXPECT_EQ(delay_text(cg, 3, wdt, expandCounter),
            "\tasmopt push\n\tasmopt off\n\tclrwdt\n\tnop\t;2 cycle nop\n\tclrwdt\n\tasmopt pop\n");
  // Clears the earlier messages so that the number searched for below can only come from the
  // refused request, which returns an empty text.
  testmsg::out.clear();
  EXPECT_EQ(delay_text(cg, 50463241, p, expandCounter), "");
  EXPECT_NE(testmsg::out.find("(1274)"), std::string::npos) << testmsg::out;
}

// ---- folding property ------------------------------------------------------------------------

struct Small {
  const char *letters;
  uint32_t size;
  bool isSigned;
};
// The order matters to the code below: entry 0 is the unsigned byte used for shift counts, the
// first four entries are the one- and two-byte types, and random picks take the index modulo 8.
constexpr Small kSmall[] = {{"uc", 1, false}, {"c", 1, true},  {"ui", 2, false}, {"i", 2, true},
                            {"um", 3, false}, {"m", 3, true},  {"ul", 4, false}, {"l", 4, true}};

// Reduces a value to the type's width and extends it again: 300 as an unsigned byte gives 44, and
// 200 as a signed char has its top bit set and gives -56. Values stay in this form throughout, so
// 64-bit comparisons and divisions give the answer of the narrow type.
int64_t cut(int64_t v, const Small &t) {
  const uint64_t m = (uint64_t{1} << (8 * t.size)) - 1;
  uint64_t u = static_cast<uint64_t>(v) & m;
  if (t.isSigned && (u >> (8 * t.size - 1))) u |= ~m;
  return static_cast<int64_t>(u);
}

// Builds a random constant tree and works out its value alongside, one node at a time and without
// the code under test. The value returned for a subtree is already cut to that subtree's type.
struct Gen {
  CodeGen &cg;
  std::mt19937_64 rng;
  TypeRecord *type(const Small &t) { return cg.basicTypes[t.letters]; }
  // A tree of type t with its directly evaluated value.
  TreeNode *make(const Small &t, int depth, int64_t &value) {
    std::uniform_int_distribution<int> pick(0, 15);
    // At depth 0 the choice is forced to a constant, which ends the recursion. Above that, 3 of 16
    // picks give a constant and 9 of 16 a binary operation.
    const int k = depth <= 0 ? 0 : pick(rng);
    if (k <= 2) {  // a constant of the type
      value = cut(static_cast<int64_t>(rng()), t);
      TreeNode *c = new_const(cg, value, cg.tyInt);
      return make_node(cg, OP_CONV, c, new_type_node(cg, type(t)));
    }
    if (k == 3) {  // a conversion from another small type
      const Small &from = kSmall[rng() % 8];
      int64_t v = 0;
      TreeNode *e = make(from, depth - 1, v);
      value = cut(v, t);
      return make_node(cg, OP_CONV, e, new_type_node(cg, type(t)));
    }
    if (k == 4) {  // ~ and -U
      int64_t v = 0;
      TreeNode *e = make(t, depth - 1, v);
      const bool neg = rng() & 1;
      value = cut(neg ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : ~v, t);
      return make_node(cg, neg ? 28u : 78u, e);
    }
    if (k == 5) {  // a comparison converted to the type
      const Small &ot = kSmall[rng() % 8];
      int64_t a = 0, b = 0;
      // Both sides have the same type, so comparing their extended 64-bit values agrees with
      // comparing at that type, signed or unsigned.
      TreeNode *l = make(ot, depth - 1, a), *r = make(ot, depth - 1, b);
      static const uint32_t rel[] = {39, 41, 54, 55, 50, 2};
      const uint32_t op = rel[rng() % 6];
      const bool res = op == 39 ? a < b : op == 41 ? a <= b : op == 54 ? a > b : op == 55 ? a >= b : op == 50 ? a == b : a != b;
      value = res;
      return make_node(cg, OP_CONV, make_node(cg, op, l, r), new_type_node(cg, type(t)));
    }
    if (k == 6) {  // shifts by a byte count below the width
      int64_t v = 0;
      TreeNode *e = make(t, depth - 1, v);
      // The count stays between 0 and the width less one, for example 0 to 23 for three bytes, so
      // shifts by the full width or more do not arise.
      const int64_t s = static_cast<int64_t>(rng() % (8 * t.size));
      const bool left = rng() & 1;
      TreeNode *cnt = make_node(cg, OP_CONV, new_const(cg, s, cg.tyInt), new_type_node(cg, cg.basicTypes["uc"]));
      if (left) value = cut(static_cast<int64_t>(static_cast<uint64_t>(v) << s), t);
      else value = cut(t.isSigned ? v >> s : static_cast<int64_t>(static_cast<uint64_t>(v) >> s), t);
      return make_node(cg, left ? 40u : 56u, e, cnt);
    }
    // binary arithmetic at the type
    int64_t a = 0, b = 0;
    TreeNode *l = make(t, depth - 1, a), *r = make(t, depth - 1, b);
    static const uint32_t ops[] = {21, 25, 19, 31, 8, 9, 75, 73, 21};
    uint32_t op = ops[rng() % 9];
    // A zero divisor has no quotient, and dividing the lowest signed value by -1 overflows: -128 /
    // -1 is 128, which a signed char cannot hold. Such picks become additions and keep the
    // operands already built.
    if ((op == 31 || op == 8) && (b == 0 || (t.isSigned && b == -1))) op = 21;
    // Sums, differences and products are formed unsigned because they may exceed 64 signed bits;
    // wrapping leaves the low bytes correct, and cut() keeps only those.
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    switch (op) {
      case 21: value = cut(static_cast<int64_t>(ua + ub), t); break;
      case 25: value = cut(static_cast<int64_t>(ua - ub), t); break;
      case 19: value = cut(static_cast<int64_t>(ua * ub), t); break;
      case 31: value = cut(a / b, t); break;
      case 8: value = cut(a % b, t); break;
      case 9: value = cut(a & b, t); break;
      case 75: value = cut(a | b, t); break;
      default: value = cut(a ^ b, t); break;
    }
    return make_node(cg, op, l, r);
  }
};

TEST_F(Rewrite, RandomConstantTreesFoldToTheirDirectValue) {
  // The seed is fixed, so a failure comes back on the next run with the same library.
  Gen g{cg, std::mt19937_64(20261227)};
  for (int i = 0; i < 3000; ++i) {
    const Small &t = kSmall[static_cast<size_t>(i) % 8];
    int64_t expected = 0;
    TreeNode *tree = g.make(t, 4, expected);
    // The text is taken before the pass, which reworks the tree it is given.
    const std::string before = rw_text(tree);
    TreeNode *folded = optimise_tree(cg, tree);
    // Stops the test here, because t_val means something only once the tree has become a constant.
    ASSERT_EQ(folded->t_op, static_cast<uint32_t>(OP_CONST)) << before << " -> " << rw_text(folded);
    EXPECT_EQ(cut(folded->t_val, t), expected) << before;
    EXPECT_EQ(typeSizeof(folded->t_type), t.size) << before;
    free_tree(cg, folded);
  }
}


// ---- rewriting keeps values -------------------------------------------------------------------

// Evaluates a tree over a byte memory holding the variables (low byte
// first): every node's value is its operation on its operands' values, cut
// to its own type.  `ok` turns false at a division by zero or an overflowing
// signed quotient.
struct Machine {
  CodeGen &cg;
  // Reading a name requires an entry here, and at() throws without one. The tests enter the
  // variables beforehand.
  std::map<const SymbolRecord *, uint32_t> addr;
  std::vector<uint8_t> mem = std::vector<uint8_t>(256);
  bool ok = true;

  static int64_t cutTo(int64_t v, uint32_t size, bool sgn) {
    // A size of 0 is a bit and is handled by the callers; from 8 bytes up there is nothing to cut,
    // and the mask's shift would reach 64.
    if (size == 0 || size >= 8) return v;
    const uint64_t m = (uint64_t{1} << (8 * size)) - 1;
    uint64_t u = static_cast<uint64_t>(v) & m;
    if (sgn && (u >> (8 * size - 1))) u |= ~m;
    return static_cast<int64_t>(u);
  }
  static int64_t cutNode(const TreeNode *t, int64_t v) {
    // Converting to a bit or bool asks whether the value is nonzero, so 256 becomes 1, where
    // keeping the low bits would give 0.
    if (type_is_bit(t->t_type) || type_is_bool(t->t_type)) return v != 0;
    return cutTo(v, tree_size(t), tree_arith(t) == ARITH_SIGNED);
  }
  int64_t load(uint32_t at, const TreeNode *t) {
    if (tree_size(t) == 0) return mem[at & 0xff] & 1;  // a bit variable
    uint64_t v = 0;
    for (uint32_t i = 0; i < tree_size(t) && i < 8; ++i) v |= uint64_t{mem[(at + i) & 0xff]} << (8 * i);
    return cutNode(t, static_cast<int64_t>(v));
  }
  int64_t eval(const TreeNode *t) {
    const TreeNode *l = t->t_left, *r = t->t_right;
    // The operands are evaluated only on demand: leaves have none, && and || must be able to leave
    // out the right side, and ?: evaluates just one alternative.
    auto L = [&] { return eval(l); };
    auto R = [&] { return eval(r); };
    int64_t v = 0;
    switch (t->t_op) {
      case OP_CONST: v = t->t_val; break;
      case OP_ID: return load(addr.at(t->t_sym), t);
      case OP_ADDR: v = addr.at(l->t_sym); break;
      case OP_STAR: return load(static_cast<uint32_t>(L()), t);
      case OP_CONV: v = L(); break;
      case 21: v = static_cast<int64_t>(static_cast<uint64_t>(L()) + static_cast<uint64_t>(R())); break;
      case 25: v = static_cast<int64_t>(static_cast<uint64_t>(L()) - static_cast<uint64_t>(R())); break;
      case 19: v = static_cast<int64_t>(static_cast<uint64_t>(L()) * static_cast<uint64_t>(R())); break;
      case 31:
      case 8: {
        const int64_t a = L(), b = R();
        if (b == 0 || (a == INT64_MIN && b == -1)) {
          ok = false;
          return 0;
        }
        const int64_t q = t->t_op == 31 ? a / b : a % b;
        // A signed quotient that does not fit its type overflowed.
        if (cutNode(t, q) != q && tree_arith(t) == ARITH_SIGNED) ok = false;
        v = q;
        break;
      }
      case 9: v = L() & R(); break;
      case 75: v = L() | R(); break;
      case 73: v = L() ^ R(); break;
      case 40: {
        const int64_t a = L(), s = R();
        // Shifting a 64-bit value by 64 or more is undefined in C++, so large counts are answered
        // directly: zero here, and copies of the sign for the right shift below.
        v = s >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << s);
        break;
      }
      case 56: {
        const int64_t a = L(), s = R();
        v = s >= 63 ? (a < 0 ? -1 : 0) : a >> s;
        break;
      }
      case 78: v = ~L(); break;
      case 28: v = static_cast<int64_t>(0 - static_cast<uint64_t>(L())); break;
      case 1: v = L() == 0; break;
      case 39: v = L() < R(); break;
      case 41: v = L() <= R(); break;
      case 54: v = L() > R(); break;
      case 55: v = L() >= R(); break;
      case 50: v = L() == R(); break;
      case 2: v = L() != R(); break;
      case 10: v = L() != 0 && R() != 0; break;
      case 76: v = L() != 0 || R() != 0; break;
      case 37: L(); v = R(); break;
      // The right operand is the colon node holding both alternatives.
      case 57: v = L() != 0 ? eval(r->t_left) : eval(r->t_right); break;
      default: ADD_FAILURE() << "cannot evaluate " << kOperators[t->t_op].spelling; ok = false; return 0;
    }
    return cutNode(t, v);
  }
};

// Builds random trees like Gen, but with variables among the leaves, so there is no single
// expected value. The tests evaluate the tree over memory contents instead.
struct ExprGen {
  CodeGen &cg;
  std::mt19937_64 rng;
  std::vector<SymbolRecord *> vars;
  TypeRecord *type(const Small &t) { return cg.basicTypes[t.letters]; }
  TreeNode *convTo(TreeNode *e, TypeRecord *t) {
    // Types are compared by address, and an expression that already has the type is returned
    // without a conversion around it.
    if (e->t_type == t) return e;
    return make_node(cg, OP_CONV, e, new_type_node(cg, t));
  }
  TreeNode *leaf(const Small &t) {
    if (rng() % 3 == 0) {
      // Half of the constants come from values at the edges of types and rules, such as powers of
      // two, all ones and the signed limits, which a random 64-bit number would rarely hit.
      const int64_t small[] = {0, 1, 2, 3, 4, 7, 8, 15, 16, 127, 128, 255, 256, -1, -2, -128};
      const int64_t v = rng() % 2 ? small[rng() % 16] : static_cast<int64_t>(rng());
      return make_node(cg, OP_CONV, new_const(cg, cut(v, t), cg.tyLong), new_type_node(cg, type(t)));
    }
    SymbolRecord *s = vars[rng() % vars.size()];
    return convTo(new_id_node(cg, s), type(t));
  }
  TreeNode *make(const Small &t, int depth) {
    if (depth <= 0) return leaf(t);
    switch (rng() % 12) {
      case 0: return leaf(t);
      case 1: return convTo(make(kSmall[rng() % 8], depth - 1), type(t));
      case 2: return make_node(cg, rng() % 2 ? 28u : 78u, make(t, depth - 1));
      case 3: {
        const Small &o = kSmall[rng() % 8];
        static const uint32_t rel[] = {39, 41, 54, 55, 50, 2};
        TreeNode *l = make(o, depth - 1), *r = make(o, depth - 1);
        return convTo(make_node(cg, rel[rng() % 6], l, r), type(t));
      }
      case 4: {
        const int64_t s = static_cast<int64_t>(rng() % (8 * t.size));
        TreeNode *cnt = make_node(cg, OP_CONV, new_const(cg, s, cg.tyInt), new_type_node(cg, cg.basicTypes["uc"]));
        return make_node(cg, rng() % 2 ? 40u : 56u, make(t, depth - 1), cnt);
      }
      case 5: {
        TreeNode *c = make(kSmall[rng() % 8], depth - 1);
        TreeNode *colon = make_node(cg, OP_COLON, make(t, depth - 1), make(t, depth - 1));
        // The condition is written as a comparison with zero of its own type and then made a bit,
        // so a value of any width can steer the choice. The node gets its result type by hand on
        // the next line.
        TreeNode *q = make_node(cg, 57, convTo(make_node(cg, 2, c, const_of_type(cg, 0, c->t_type)), cg.tyBit), colon);
        q->t_type = type(t);
        return q;
      }
      default: {
        // Divisors are not filtered here, since they may depend on variables; the evaluator clears
        // ok for the samples in which the division is undefined.
        static const uint32_t ops[] = {21, 25, 19, 31, 8, 9, 75, 73};
        return make_node(cg, ops[rng() % 8], make(t, depth - 1), make(t, depth - 1));
      }
    }
  }
};

TEST_F(Rewrite, RewrittenTreesKeepTheirValues) {
  Machine m{cg, {}, std::vector<uint8_t>(256), true};
  ExprGen g{cg, std::mt19937_64(42), {}};
  // Each variable gets 8 bytes, more than its type needs, so neighbours do not overlap. The eleven
  // variables fill addresses 16 to 103.
  uint32_t at = 16;
  for (const char *name : {"_c", "_d", "_s", "_x", "_y", "_i", "_j", "_l", "_u", "_m", "_um"}) {
    SymbolRecord *s = symFind(cg, name);
    ASSERT_NE(s, nullptr) << name;
    m.addr[s] = at;
    at += 8;
    g.vars.push_back(s);
  }
  std::mt19937_64 fill(7);
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    const Small &t = kSmall[static_cast<size_t>(i) % 8];
    // Every other tree outside the optimising and tuned contexts.
    cg.opt.optLevel = i % 2 ? 1 : 9;
    cg.opt.mode = i % 2 ? 0u : static_cast<uint32_t>(M_SPEEDOPT);
    TreeNode *tree = g.make(t, 5);
    // The pass reworks its argument, so the reference value has to come from a copy made
    // beforehand.
    TreeNode *original = copy_tree(cg, tree);
    const std::string before = typed(original);
    TreeNode *rewritten = optimise_tree(cg, tree);
    for (int sample = 0; sample < 6; ++sample) {
      for (uint8_t &b : m.mem) b = static_cast<uint8_t>(fill());
      m.ok = true;
      const int64_t want = m.eval(original);
      // If the original has no defined value for this memory, the rewritten tree has nothing to
      // match, and the sample is not counted.
      if (!m.ok) continue;
      const int64_t got = m.eval(rewritten);
      if (!m.ok) continue;
      ++compared;
      ASSERT_EQ(Machine::cutTo(got, t.size, t.isSigned), want) << before << "\n -> " << typed(rewritten);
    }
    free_tree(cg, original);
    free_tree(cg, rewritten);
  }
  // Skipped samples would otherwise let the test pass with little compared. At most 3000 * 6 =
  // 18000 comparisons are possible.
  EXPECT_GT(compared, 10000);
}


// ---- lowered statements do what the statement did ----------------------------------------

// Runs statements over the machine's memory: the original statement with
// C's semantics (post-increments, short-circuit operators, compound
// assignments), the lowered list as straight-line code with branches.
struct Runner : Machine {
  uint32_t nextTemp = 160;
  uint32_t where(const SymbolRecord *s) {
    // A symbol keeps the address it was first given. Temporaries get theirs when they are stored
    // to, and since eval() looks names up with at(), a list that reads a temporary before writing
    // it throws.
    auto it = addr.find(s);
    if (it != addr.end()) return it->second;
    // Temporaries of one statement take the slots above the variables in turn.
    addr[s] = nextTemp;
    // Steps through eleven 8-byte slots from 160 to 240 and then starts over: after 240 comes 160
    // + 88 % 88 = 160.
    nextTemp = 160 + (nextTemp - 160 + 8) % 88;
    return addr[s];
  }
  void store(const TreeNode *dest, int64_t v) {
    // A destination is either a name or an access through an address, whose operand is evaluated
    // to find the place.
    const uint32_t at = dest->t_op == OP_ID ? where(dest->t_sym) : static_cast<uint32_t>(eval(dest->t_left));
    const int64_t c = cutNode(dest, v);
    // A bit has size 0, so the byte loop below writes nothing for it and it is stored here.
    if (tree_size(dest) == 0) mem[at & 0xff] = static_cast<uint8_t>(c & 1);
    for (uint32_t i = 0; i < tree_size(dest) && i < 8; ++i) mem[(at + i) & 0xff] = static_cast<uint8_t>(static_cast<uint64_t>(c) >> (8 * i));
  }
  int64_t binop(uint32_t op, const TreeNode *node, int64_t a, int64_t b) {
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    switch (op) {
      case 21: return static_cast<int64_t>(ua + ub);
      case 25: return static_cast<int64_t>(ua - ub);
      case 19: return static_cast<int64_t>(ua * ub);
      case 9: return a & b;
      case 75: return a | b;
      case 73: return a ^ b;
      case 40:
      case 56:
        // A count outside the (promoted) width is undefined.
        if (b < 0 || b >= 8 * std::max<int64_t>(tree_size(node), 2)) {
          ok = false;
          return 0;
        }
        return op == 40 ? static_cast<int64_t>(ua << b) : a >> b;
      case 31:
      case 8:
        if (b == 0 || (a == INT64_MIN && b == -1)) {
          ok = false;
          return 0;
        }
        if (cutNode(node, op == 31 ? a / b : a % b) != (op == 31 ? a / b : a % b) && tree_arith(node) == ARITH_SIGNED) ok = false;
        return op == 31 ? a / b : a % b;
      default: ADD_FAILURE() << "no operator " << op; return 0;
    }
  }
  // Gives the plain operator behind a compound assignment, for example 46 to 21, the sum. An
  // operator not listed gives 0, which binop reports as a failure.
  static uint32_t plainOf(uint32_t op) {
    switch (op) {
      case 43: return 8; case 44: return 9; case 45: return 19; case 46: return 21; case 47: return 25;
      case 48: return 31; case 49: return 40; case 51: return 56; case 52: return 73; case 53: return 75;
      default: return 0;
    }
  }
  // The statement's value with its effects.
  int64_t exec(const TreeNode *t) {
    switch (t->t_op) {
      case OP_ASSIGN: {
        // The right side runs first so that its effects are in memory before the store. The result
        // is read back from the destination and is therefore cut to its type; the destination must
        // be a name here.
        const int64_t v = exec(t->t_right);
        store(t->t_left, v);
        return load(where(t->t_left->t_sym), t->t_left);
      }
      case 43: case 44: case 45: case 46: case 47: case 48: case 49: case 51: case 52: case 53: {
        const int64_t y = exec(t->t_right);
        const int64_t x = eval(t->t_left);
        int64_t v = binop(plainOf(t->t_op), t, x, y);
        // A bool's arithmetic is done at the promoted type of the value.
        if (type_is_bool(t->t_type)) {
          // The value is kept at two bytes or more, and is unsigned only if the right side is
          // unsigned and at least that wide. A true bool plus the byte 255 gives 256, which is
          // stored as 1; cut to one byte it would have become 0.
          const uint32_t size = std::max<uint32_t>(tree_size(t->t_right), 2);
          v = cutTo(v, size, !(tree_arith(t->t_right) == ARITH_UNSIGNED && tree_size(t->t_right) >= 2));
        }
        store(t->t_left, v);
        return eval(t->t_left);
      }
      case 22: case 26: {
        // The old value is read before the store and returned, which is what makes this a
        // post-increment or post-decrement.
        const int64_t old = eval(t->t_left), k = exec(t->t_right);
        store(t->t_left, binop(t->t_op == 22 ? 21 : 25, t, old, k));
        return old;
      }
      case 92: case 93: {
        const uint32_t w = 8 * tree_size(t->t_left);
        // Works on the unsigned bits so that no copies of the sign enter from the left. Rotating
        // the byte 0x81 left by 3 gives 0x08 from the shift up and 0x04 from the shift by 5 down,
        // together 0x0C.
        const uint64_t m = (uint64_t{1} << w) - 1, x = static_cast<uint64_t>(eval(t->t_left)) & m;
        const uint64_t k = static_cast<uint64_t>(exec(t->t_right)) % w;
        const uint64_t r = t->t_op == 92 ? ((x << k) | (x >> (w - k))) & m : ((x >> k) | (x << (w - k))) & m;
        store(t->t_left, static_cast<int64_t>(k ? r : x));
        return eval(t->t_left);
      }
      case 10: return exec(t->t_left) != 0 && exec(t->t_right) != 0;
      case 76: return exec(t->t_left) != 0 || exec(t->t_right) != 0;
      case 57: return cutNode(t, exec(t->t_left) != 0 ? exec(t->t_right->t_left) : exec(t->t_right->t_right));
      case 37: exec(t->t_left); return exec(t->t_right);
      case OP_CONV: return cutNode(t, exec(t->t_left));
      // Other nodes go to eval(), which knows no assignments. An effect is therefore only allowed
      // below the nodes handled above; elsewhere it is reported as not evaluable.
      default: return eval(t);
    }
  }
  void run(const std::vector<TreeNode *> &list) {
    // Labels are collected before the run because the branches usually go forward to labels not
    // yet reached.
    std::map<int64_t, size_t> labels;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->t_op == OP_LABEL) labels[list[i]->t_left->t_val] = i;
    for (size_t pc = 0, steps = 0; pc < list.size() && steps < 10000; ++steps) {
      const TreeNode *t = list[pc];
      if (t->t_op == OP_CBRANCH) {
        // The branch is taken when its condition is true, and otherwise control falls through to
        // the next statement.
        pc = exec(t->t_left) != 0 ? labels.at(t->t_right->t_val) : pc + 1;
      } else if (t->t_op == OP_JUMP) {
        pc = labels.at(t->t_left->t_val);
      } else {
        if (t->t_op != OP_LABEL) exec(t);
        ++pc;
      }
    }
  }
};

TEST_F(Rewrite, LoweredStatementsDoWhatTheStatementDid) {
  Runner m{{cg, {}, std::vector<uint8_t>(256), true}};
  ExprGen g{cg, std::mt19937_64(99), {}};
  std::vector<std::pair<SymbolRecord *, const Small *>> vars;
  uint32_t at = 16;
  for (const char *name : {"_c", "_d", "_s", "_x", "_y", "_i", "_j", "_l", "_u", "_m", "_um"}) {
    SymbolRecord *s = symFind(cg, name);
    m.addr[s] = at;
    at += 8;
    g.vars.push_back(s);
    // Pairs each variable with the table entry of the same type letters, which supplies the size
    // and sign the statement builders need.
    for (const Small &k : kSmall)
      if (typeString(s->s_type) == k.letters) vars.emplace_back(s, &k);
  }
  std::mt19937_64 fill(5);
  std::mt19937_64 &rng = g.rng;
  static const uint32_t compound[] = {44, 45, 46, 47, 52, 53, 49, 51, 43, 48};
  // The bool gets the twelfth slot but stays out of the generator's variables, so random
  // expressions do not read it; only the compound assignments of case 9 touch it.
  SymbolRecord *boolVar = symFind(cg, "_b");
  m.addr[boolVar] = at;
  at += 8;
  int compared = 0;
  for (int i = 0; i < 3000; ++i) {
    cg.opt.optLevel = i % 2 ? 1 : 9;
    cg.opt.mode = i % 2 ? 0u : static_cast<uint32_t>(M_SPEEDOPT);
    const auto &[v, vt] = vars[rng() % vars.size()];
    const auto &[w, wt] = vars[rng() % vars.size()];
    auto id = [&](SymbolRecord *s) { return new_id_node(cg, s); };
    auto typedConst = [&](int64_t k, const Small &t) {
      return make_node(cg, OP_CONV, new_const(cg, k, cg.tyLong), new_type_node(cg, g.type(t)));
    };
    TreeNode *stmt = nullptr;
    switch (rng() % 10) {
      case 9: {  // a compound assignment to a bool
        static const uint32_t boolOps[] = {43, 45, 46, 47, 48, 49, 51, 52, 53, 44};
        const Small &rt = kSmall[rng() % 4];
        stmt = make_node(cg, boolOps[rng() % 10], id(boolVar), g.make(rt, 1));
        break;
      }
      case 0: stmt = make_node(cg, OP_ASSIGN, id(v), g.make(*vt, 2)); break;
      case 1: {
        const uint32_t op = compound[rng() % 10];
        // Shift counts are constants below the width of the variable, while other operators take a
        // random expression of its type.
        TreeNode *r = op == 49 || op == 51 ? typedConst(static_cast<int64_t>(rng() % (8 * vt->size)), kSmall[0])
                                           : g.make(*vt, 2);
        stmt = make_node(cg, op, id(v), r);
        break;
      }
      case 2: {
        TreeNode *e = make_node(cg, rng() % 2 ? 10u : 76u, g.make(*vt, 1), g.make(*vt, 1));
        stmt = make_node(cg, OP_ASSIGN, id(v), g.convTo(e, g.type(*vt)));
        break;
      }
      case 3: {
        TreeNode *c = make_node(cg, 2, g.make(*vt, 1), typedConst(0, *vt));
        TreeNode *q = make_node(cg, 57, c, make_node(cg, OP_COLON, g.make(*vt, 1), g.make(*vt, 1)));
        q->t_type = g.type(*vt);
        stmt = make_node(cg, rng() % 2 ? OP_ASSIGN : 46u, id(v), q);
        break;
      }
      case 4:
        // With one variable on both sides this would be x = x++, whose outcome C leaves undefined.
        if (v == w) continue;
        stmt = make_node(cg, OP_ASSIGN, id(w), g.convTo(make_node(cg, rng() % 2 ? 22u : 26u, id(v), typedConst(1, *vt)), g.type(*wt)));
        break;
      case 5: {
        // The two counts add up to the width, for example 3 and 5 for a byte, so the statement is
        // a rotate written with shifts. Signed variables are left out because their right shift
        // brings in copies of the sign.
        const int64_t p = static_cast<int64_t>(1 + rng() % (8 * vt->size - 1));
        if (vt->isSigned) continue;
        TreeNode *l = make_node(cg, 40, id(v), typedConst(p, kSmall[0]));
        TreeNode *r = make_node(cg, 56, id(v), typedConst(8 * vt->size - p, kSmall[0]));
        stmt = make_node(cg, OP_ASSIGN, id(v), make_node(cg, 75, l, r));
        break;
      }
      case 6: stmt = make_node(cg, OP_ASSIGN, id(v), make_node(cg, 78, id(v))); break;
      case 7: stmt = make_node(cg, OP_ASSIGN, id(v), make_node(cg, rng() % 2 ? 21u : 25u, id(v), g.make(*vt, 2))); break;
      default: stmt = make_node(cg, 37, make_node(cg, OP_ASSIGN, id(w), g.make(*wt, 1)), make_node(cg, OP_ASSIGN, id(v), g.make(*vt, 1))); break;
    }
    TreeNode *original = copy_tree(cg, stmt);
    const std::string before = typed(original);
    std::vector<TreeNode *> list;
    cg.rd.nextLabel = 1000;
    tree_to_list(cg, optimise_tree(cg, stmt), list);
    std::string after;
    for (TreeNode *t : list) after += (after.empty() ? "" : " ; ") + typed(t);
    for (int sample = 0; sample < 4; ++sample) {
      for (uint8_t &b : m.mem) b = static_cast<uint8_t>(fill());
      m.mem[m.addr[boolVar]] &= 1;  // a bool holds 0 or 1
      // Both runs must begin with the same bytes, so the memory is saved after the bool has been
      // brought into range and put back before the lowered list runs.
      const std::vector<uint8_t> start = m.mem;
      m.ok = true;
      m.exec(original);
      if (!m.ok) continue;
      // Compares addresses below 16 + 8 * 12 = 112, which takes in the eleven variables and the
      // bool. Temporaries from 160 up exist only in the lowered form and may differ.
      const std::vector<uint8_t> want(m.mem.begin(), m.mem.begin() + 16 + 8 * 12);
      m.mem = start;
      m.run(list);
      if (!m.ok) continue;
      ++compared;
      const std::vector<uint8_t> got(m.mem.begin(), m.mem.begin() + 16 + 8 * 12);
      ASSERT_TRUE(got == want) << before << "\n -> " << after;
    }
    free_tree(cg, original);
    // Lowering has spread the statement over the list, so its trees are freed one by one.
    for (TreeNode *t : list) free_tree(cg, t);
  }
  // Guards against a run in which nearly all samples were skipped; 3000 statements with 4 samples
  // allow at most 12000.
  EXPECT_GT(compared, 8000);
}

}  // namespace
