// The parser.  A recursive-descent reader of the assembly language, one
// line at a time: a syntax error reports message 876 once and the rest of
// the line is dropped, so the next line is parsed normally.
#include "asm/parser.h"

#include <cstring>
#include <string>

#include "asm/cfgwords.h"
#include "asm/device.h"
#include "asm/expr.h"
#include "asm/input.h"
#include "asm/lexer.h"
#include "asm/macro.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "asm/target.h"
#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/stringcache.h"

namespace {

// A parenthesis costs one more nested call of term(), so this limit bounds how deep the recursive
// descent can go on one operand.
constexpr int kMaxNesting = 200;  // parentheses and prefix operators in one operand

// Thrown by fail() and caught only in run(). It carries nothing because every syntax error gives
// the same message, 876. Directives therefore need no clean-up path of their own: run() puts the
// lexer state back.
struct SyntaxError {};

// One object reads the whole input with a single token of look-ahead. A statement method starts on
// its keyword and must leave in tok_ the first token it did not use, which endOfStatement() then
// judges. A method that stops one token early or late makes a correct line fail there.
class Parser {
 public:
  explicit Parser(AsmContext &ctx) : ctx_(ctx) {}
  int run();

 private:
  AsmContext &ctx_;
  // The current token. Its value lies in ctx_ (tokInt, tokText, tokSymbol, tokFloat), which the
  // next call of next() may overwrite, so callers save what they need before reading on.
  int tok_ = 0;
  // Set only by a syntax error. Semantic messages such as 845 or 854 leave it alone, so they do
  // not change the result of run().
  bool errors_ = false;
  int depth_ = 0;

  int next() { return tok_ = asm_lex(ctx_); }
  // Being noreturn lets methods that return a value, such as fsrNumber() and text(), end in fail()
  // without a return after it.
  [[noreturn]] void fail() { throw SyntaxError{}; }
  void expect(int t) {
    if (next() != t) fail();
  }
  // A comment counts as a line end here although the end-of-line token still follows it. Whoever
  // stops on TK_COMMENT leaves that last token to be read later.
  bool lineEnd(int t) const { return t == TK_EOL || t == TK_COMMENT || t == TK_EOF; }

  void line(int t);
  void endOfStatement();
  void statement(int t);
  void label(Symbol *sym);
  void instruction(const KeywordEntry &k);
  void expr(ExprValue &out);
  void term(ExprValue &out);
  ExprValue operand();
  int32_t destination();
  int64_t fsrNumber(int t);
  int64_t constant(const ExprValue &v, bool *ok);
  Symbol *name();
  const char *text();
  void names(int t);
  void psect();
  void psectFlag(Symbol *p, int t);
  void listOptions(bool on, bool inControls = false);
  void controls();
  void asmopt(int t);
  void config();
  void hashMarker();
  void lineDirective();
  void dabs(bool linear);
  void fnDirective(int t);
  void comment(const char *text);
  void resyncAfterError();
  ExprValue psectExpr();
};

// Each round reads the first token of a line and hands it to line(). The loop ends at the end of
// input or after a line with END. The result is 1 when at least one line was dropped for a syntax
// error.
int Parser::run() {
  for (;;) {
    int t = next();
    if (t == TK_EOF) break;
    try {
      line(t);
    } catch (const SyntaxError &) {
      errors_ = true;
      msg(876);
      resyncAfterError();
    }
    // Directives such as CONFIG, PSECT and FNCONF switch the lexer's mode or name space and may
    // throw before switching back. Resetting both after every line, good or bad, keeps the next
    // line from being read with the wrong word list.
    ctx_.lexMode = LM_NORMAL;
    ctx_.nameSpace = NS_ORDINARY;
    // A line marker's decimal radix ends with its line, also when the line
    // was dropped after an error.
    if (ctx_.radixStack && ctx_.eolTaken) radix_pop(ctx_);
    if (ctx_.sawEnd) break;
  }
  return errors_ ? 1 : 0;
}

void Parser::resyncAfterError() {
  ctx_.lexMode = LM_NORMAL;
  ctx_.nameSpace = NS_ORDINARY;
  // An error can come up while a token handed back to the lexer is still waiting. That token, not
  // tok_, is then the furthest point reached. If it already ends the line nothing may be skipped,
  // since skip_to_eol() would then drop the following line.
  if (ctx_.havePushed) {
    ctx_.havePushed = false;
    if (lineEnd(ctx_.pushedToken)) return;
  } else if (lineEnd(tok_)) {
    return;
  }
  skip_to_eol(ctx_);
}

// After a statement: the end of the line, or a comment attached to the last
// node made.
void Parser::endOfStatement() {
  int t = tok_;
  if (t == TK_EOL || t == TK_EOF) return;
  if (t == TK_COMMENT) {
    // The comment goes to the node made last, so a statement must append its node before it comes
    // here. With no node made yet the text is dropped.
    if (ctx_.lastNode) ctx_.lastNode->trailingComment = lex_commentText(ctx_);
    next();  // the end of the commented line
    return;
  }
  // Anything else left on the line is a syntax error. Most directives have appended their node by
  // now, and it stays in the list; instruction() tests for the line end earlier for that reason.
  fail();
}

void Parser::comment(const char *text) {
  static const char kRts[] = ";Optim note: uses rts: ";
  // sizeof counts the closing NUL, so the minus 1 compares just the prefix, and the same amount
  // added to text points at the first character after it. Without the optimiser the note is
  // handled like an ordinary comment.
  if (ctx_.opt.optimise && std::strncmp(text, kRts, sizeof kRts - 1) == 0) {
    const char *name = cache_trimSpace(text + sizeof kRts - 1);
    if (*name) sym_lookup(ctx_, name, NS_ORDINARY)->flags |= SF_RTS;
    return;
  }
  if (ctx_.opt.listing || ctx_.opt.asmOutput) init_summary_comments(ctx_, text);
}

// line: NAME ":" line | NUMBER ":" line | statement end | COMMENT | EOL
void Parser::line(int t) {
  // Labels do not end a line, so the loop goes round for each one: "a: 1: b: nop" defines three
  // labels and then reaches statement() with the mnemonic.
  for (;;) {
    if (t == TK_EOL || t == TK_EOF) return;
    if (t == TK_COMMENT) {
      // The text is kept by neither use, so the scratch copy serves.
      if (ctx_.opt.optimise || ctx_.opt.listing || ctx_.opt.asmOutput) comment(ctx_.lexText.c_str());
      next();
      return;
    }
    if (t == TK_NAME) {
      // Saved before next(), because the token after the name decides what the name is and reading
      // it may replace tokSymbol.
      Symbol *sym = ctx_.tokSymbol;
      int n = next();
      if (n == TK_COLON) {
        label(sym);
        t = next();
        continue;
      }
      if (n == TK_EQU || n == TK_SET) {
        ExprValue v;
        next();
        expr(v);
        expr_simplify(ctx_, v);
        if (n == TK_EQU) {
          // Repeating EQU is accepted when both simplified values are equal: "x equ 4" followed by
          // "x equ 2+2" gives no message. SET has no such test, so a name can be given a new value
          // any number of times.
          if (!(sym->flags & SF_UNDEF) && !expr_equal(ctx_, sym->value, v)) msg(845, sym->s_name);
          sym->flags = (sym->flags & ~SF_UNDEF) | SF_EQU;
        } else {
          sym->flags = (sym->flags & ~SF_UNDEF) | SF_SET;
        }
        // The value is stored only after the whole expression was read, so in "n set n+1" the
        // right side still uses the old n: with n at 3, the new value is 4.
        sym->value = v;
        OpNode *node = node_append(ctx_, n, 0);
        node->label = sym;
        node->op1 = v;
        endOfStatement();
        return;
      }
      if (n == TK_MACRO) {
        // Defining a macro does not clear SF_UNDEF here, so SF_UNDEF alone would not show a second
        // definition. SF_MACRO is tested as well.
        if (!(sym->flags & SF_UNDEF) || (sym->flags & SF_MACRO)) msg(858);
        sym->flags |= SF_MACRO;
        if (!sym->macro) {
          sym->macro = macro_new(ctx_, MK_MACRO);
          sym->macro->symbol = sym;
        }
        // The body is taken by macro_read_body() and not by line(), so its lines are not parsed as
        // statements at this point. The TK_ENDM node then marks the place of the definition in the
        // node list.
        macro_read_body(ctx_, sym->macro);
        node_append(ctx_, TK_ENDM, 0);
        next();
        endOfStatement();
        return;
      }
      fail();
    }
    if (t == TK_NUMBER) {
      // The number is cut to 32 bits in the same way as in term(), so a definition and its
      // references agree on the key.
      uint32_t number = static_cast<uint32_t>(ctx_.tokInt & 0xFFFFFFFF);
      if (next() != TK_COLON) fail();
      // A numeric label always ends the stretch in which NF_COMPJUMP holds, whereas label() lets
      // some names keep it.
      ctx_.lineFlags &= ~NF_COMPJUMP;
      OpNode *node = node_append(ctx_, TK_NUMBER, 0);
      node->tempLabel = number;
      tlab_define(ctx_, number, node->serial, node);
      t = next();
      continue;
    }
    statement(t);
    return;
  }
}

void Parser::label(Symbol *sym) {
  const char *n = sym->s_name;
  // NF_COMPJUMP is set on entering an empty psect and lasts until a label outside these patterns
  // appears. "_main", "F12" and "S3" keep it; "loop" and "Sum" clear it. Reading n[1] is within
  // the string, since n[0] is known to be 'S' and at least the NUL follows.
  if (!(n[0] == 'F' || n[0] == '_' || (n[0] == 'S' && n[1] >= '0' && n[1] <= '9'))) ctx_.lineFlags &= ~NF_COMPJUMP;
  OpNode *node = node_append(ctx_, TK_NAME, 0);
  node->label = sym;
  // A second definition is reported, but the lines below still move the symbol to the new node and
  // psect, so the last definition is the one in force.
  if (sym->labelNode || (sym->flags & SF_EQU)) msg(845, sym->s_name);
  sym->labelNode = node;
  ++sym->refCount;
  sym->labelPsect = ctx_.currentPsect;
  // Tested before the next line clears SF_EXTERN, as the message could not be given afterwards.
  if (sym->flags & SF_EXTERN) msg(848);
  sym->flags &= ~(SF_EXTERN | SF_UNDEF);
}

// ---- expressions -----------------------------------------------------------------

// expr: term { op term }, all binary operators at one level from the left,
// except that the right operand of "+" or "-" takes in a following run of
// "*", "/" and "mod".
void Parser::expr(ExprValue &out) {
  // Traced on 2+3*4-1: out is 2, then r is 3, the inner loop makes r 12 and out becomes 14, and
  // the next round gives 13. With a shift there is no such precedence: a 1+2 followed by a shift
  // left of 3 is (1+2) shifted, 24.
  term(out);
  for (;;) {
    int t = tok_;
    if (t == TK_OROP || t == TK_ANDOP || t == TK_RELOP || t == TK_EQUALS || t == TK_SHIFTOP || t == TK_DIVOP ||
        t == TK_STAR) {
      // The operator is taken from tokInt before next() reads the right operand, because one token
      // kind can stand for several operators, for example TK_DIVOP for both "/" and "mod".
      int op = static_cast<int>(ctx_.tokInt);
      ExprValue r;
      next();
      term(r);
      expr_binop(ctx_, op, out, r);
      continue;
    }
    if (t == TK_PLUS || t == TK_MINUS) {
      int op = t == TK_PLUS ? OP_PLUS : OP_MINUS;
      ExprValue r;
      next();
      term(r);
      // Only multiplying operators are gathered into r. Any other operator ends this loop and is
      // applied to the finished sum by the outer one, which is also what makes 8-2-1 come out as 5
      // and not 7.
      while (tok_ == TK_STAR || tok_ == TK_DIVOP) {
        int op2 = static_cast<int>(ctx_.tokInt);
        ExprValue r2;
        next();
        term(r2);
        expr_binop(ctx_, op2, r, r2);
      }
      expr_binop(ctx_, op, out, r);
      continue;
    }
    return;
  }
}

namespace {
// Gives the bit pattern of the value as a 32-bit float, zero-extended: 1.0 becomes 0x3F800000 and
// -1.0 becomes 0xBF800000, a positive number in 64 bits. The double is rounded to float first.
// memcpy is the well-defined way to read the bits.
int64_t floatBits(double d) {
  float f = static_cast<float>(d);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
}  // namespace

// term: NOTOP term | PLUS term | MINUS term | UNOP term | NUMBER | FLOATNUM |
//       DEFINED STRING | DOLLAR | NAME | FWDREF | BACKREF | STRING | "(" expr ")"
// The token after the term is left current.
void Parser::term(ExprValue &out) {
  if (++depth_ > kMaxNesting) {
    depth_ = 0;
    fail();
  }
  int t = tok_;
  switch (t) {
    case TK_NOTOP:
    case TK_PLUS:
    case TK_UNOP: {
      // For "+" the operator is fixed here; the other two token kinds carry theirs in tokInt,
      // which must be read before next().
      int op = t == TK_PLUS ? OP_PLUS : static_cast<int>(ctx_.tokInt);
      next();
      term(out);
      expr_unop(ctx_, op, out);
      break;
    }
    case TK_MINUS:
      // A minus directly before a float negates the number before it is turned into bits. Negating
      // 0x3F800000 as an integer would give 0xC0800000 in the low 32 bits, not the 0xBF800000 of
      // -1.0.
      if (next() == TK_FLOATNUM) {
        expr_setConst(out, floatBits(-ctx_.tokFloat));
        next();
        break;
      }
      term(out);
      expr_unop(ctx_, OP_MINUS, out);
      break;
    case TK_NUMBER:
      expr_setConst(out, ctx_.tokInt);
      next();
      break;
    case TK_FLOATNUM:
      expr_setConst(out, floatBits(ctx_.tokFloat));
      next();
      break;
    case TK_DEFINED:
      if (next() != TK_STRING) fail();
      // A name found now folds to 1 at once. One not found is not folded to 0 but kept by its
      // text, since it may still be defined further down.
      if (sym_find(ctx_, ctx_.tokText)) {
        expr_setConst(out, 1);
      } else {
        out = ExprValue{};
        out.kind = EK_DEFINED;
        out.text = ctx_.tokText;
      }
      next();
      break;
    case TK_DOLLAR:
      // The place is not a number yet, so only the psect is noted and the value stays symbolic.
      out = ExprValue{};
      out.kind = EK_HERE;
      out.symbol = ctx_.currentPsect;
      next();
      break;
    case TK_NAME: {
      Symbol *sym = ctx_.tokSymbol;
      // The value of an EQU or SET name is taken at the point of use: after "x set 1", "db x", "x
      // set 2", "db x" the two items are 1 and 2. A name with no such value yet becomes a
      // reference to the symbol instead.
      if ((sym->flags & (SF_EQU | SF_SET)) && !(sym->flags & SF_UNDEF)) expr_copy(ctx_, out, sym->value);
      else expr_setSymRef(out, sym);
      next();
      break;
    }
    case TK_FWDREF:
    case TK_BACKREF:
      tlab_reference(ctx_, out, static_cast<uint32_t>(ctx_.tokInt & 0xFFFFFFFF), t == TK_FWDREF);
      next();
      break;
    case TK_STRING: {
      const char *s = ctx_.tokText;
      // A string in an expression stands for one character, so 'A' is 65. A longer one is reported
      // and its first character used. The cast to unsigned char keeps characters above 127 from
      // turning negative.
      if (std::strlen(s) != 1) msg(875);
      expr_setConst(out, static_cast<unsigned char>(s[0]));
      next();
      break;
    }
    case TK_LPAREN:
      next();
      expr(out);
      if (tok_ != TK_RPAREN) fail();
      next();
      break;
    default:
      fail();
  }
  --depth_;
}

// An operand: an expression starting at the next token, simplified.
ExprValue Parser::operand() {
  // Callers stand on the token before the operand (the mnemonic, a comma or "="), so the first
  // step is to move on. Code that already holds the operand's first token must call expr() and
  // expr_simplify() itself, as SHAPE_FSRMOV and END do.
  ExprValue v;
  next();
  expr(v);
  expr_simplify(ctx_, v);
  return v;
}

int64_t Parser::constant(const ExprValue &v, bool *ok) {
  *ok = v.isConst();
  // The offset is returned for a non-constant expression too, so the number means something only
  // after *ok was tested.
  return v.v_offs;
}

// ---- instructions --------------------------------------------------------------

// dest: nothing | "," w | "," f | "," NUMBER.  The token after it is current.
int32_t Parser::destination() {
  // Without a comma the result goes to the register. Otherwise 0 means W and 1 means F, so "x,0"
  // equals "x,w". Another number is reported with 876, yet the line goes on with F; any other
  // token drops the line.
  if (tok_ != TK_COMMA) return TK_F;
  int t = next();
  int32_t d = TK_F;
  if (t == TK_W) {
    d = TK_W;
  } else if (t == TK_F) {
    d = TK_F;
  } else if (t == TK_NUMBER) {
    if (ctx_.tokInt == 0) d = TK_W;
    else if (ctx_.tokInt != 1) msg(876);
  } else {
    fail();
  }
  next();
  return d;
}

// fsr: fsr0 | fsr1 | NUMBER below 2 (message 847 otherwise).
int64_t Parser::fsrNumber(int t) {
  // Takes a token that was already read and does not read past it, unlike operand(), so each
  // caller calls next() afterwards. A number out of range is reported and cut to its low bit: 3 is
  // taken as 1.
  if (t == TK_FSR) return ctx_.tokInt;
  if (t == TK_NUMBER) {
    if (ctx_.tokInt < 0 || ctx_.tokInt > 1) msg(847);
    return ctx_.tokInt & 1;
  }
  fail();
}

// The keyword entry's shape selects the operand syntax; each case fills proto and leaves tok_ on
// the token after the last operand. The common tail then checks the line end, makes the node, lets
// the device code check it and appends it.
void Parser::instruction(const KeywordEntry &k) {
  if (k.mask != 0xFFFFFFFFu) check_insn_set(ctx_);
  // The operands are read into these; the node is made only when the
  // whole line has been read (a syntax error makes none).
  struct {
    int32_t op_type = 0;
    uint16_t subop = 0;
    int32_t dest = 0;
    uint32_t form = 0;
    ExprValue op1;
    uint32_t op2Kind = 0;
    ExprValue op2;
    MacroRecord *macro = nullptr;
  } proto;
  proto.op_type = k.token;
  proto.subop = static_cast<uint16_t>(k.value);
  switch (k.shape) {
    case SHAPE_FD:
    case SHAPE_FREG:
    case SHAPE_FDW:
      proto.op1 = operand();
      proto.dest = destination();
      proto.form = FORM_REGISTER;
      // This shape accepts a written destination but has no W variant, so asking for W gets
      // message 851 and the register form is built.
      if (k.shape == SHAPE_FREG && proto.dest != TK_F) {
        msg(851);
        proto.dest = TK_F;
      }
      // With W as destination this mnemonic is encoded as another operation. The type has to be
      // changed in proto, before node_make() is given it below.
      if (k.shape == SHAPE_FDW && proto.dest == TK_W) {
        proto.op_type = TK_MOVF;
        proto.subop = 16;
      }
      break;
    case SHAPE_F:
      proto.op1 = operand();
      proto.form = FORM_REGISTER;
      break;
    case SHAPE_FB:
      proto.op1 = operand();
      if (tok_ != TK_COMMA) fail();
      proto.op2 = operand();
      proto.op2Kind = 4;
      proto.form = FORM_REGISTER;
      // The only shape that notes the current macro in its node; for the others the field stays
      // null.
      proto.macro = ctx_.currentMacro;
      break;
    case SHAPE_BARE:
      // There is no operand to read, but tok_ still has to move off the mnemonic for the line-end
      // test after the switch.
      next();
      break;
    case SHAPE_K:
      proto.op1 = operand();
      proto.form = FORM_LITERAL;
      break;
    case SHAPE_A:
      proto.op1 = operand();
      proto.form = FORM_TARGET;
      break;
    case SHAPE_FSRK: {
      expr_setConst(proto.op1, fsrNumber(next()));
      if (next() != TK_COMMA) fail();
      proto.op2 = operand();
      proto.op2Kind = 1;
      proto.form = FORM_LITERAL;
      break;
    }
    case SHAPE_FSRMOV: {
      // The increment forms store a code in op1 and the FSR number in op2: 0 for ++ before, 1 for
      // -- before, 2 for ++ after, 3 for -- after. "++fsr1" gives 0 and 1, "fsr0--" gives 3 and 0.
      // The indexed forms "[4]fsr1" and "4[fsr1]" both give op1 4 and op2 1, and differ from the
      // others by FORM_REGISTER.
      int t = next();
      if (k.token == 277) proto.dest = TK_W;  // moviw reads into W
      if (t == TK_INCR || t == TK_DECR) {
        expr_setConst(proto.op1, t == TK_INCR ? 0 : 1);
        expr_setConst(proto.op2, fsrNumber(next()));
        proto.form = FORM_FSRINC;
        next();
      } else if (t == TK_LBRACKET) {
        proto.op1 = operand();
        if (tok_ != TK_RBRACKET) fail();
        expr_setConst(proto.op2, fsrNumber(next()));
        proto.form = FORM_REGISTER;
        next();
      } else if (t == TK_FSR) {
        int64_t n = ctx_.tokInt;
        int m = next();
        if (m != TK_INCR && m != TK_DECR) fail();
        expr_setConst(proto.op1, m == TK_INCR ? 2 : 3);
        expr_setConst(proto.op2, n);
        proto.form = FORM_FSRINC;
        next();
      } else {
        // The first token of the expression is already current, so operand() would skip it. What
        // follows the value decides its role: before ++ or -- it is an FSR number and must be
        // constant, before "[" it is the offset.
        ExprValue v;
        expr(v);
        expr_simplify(ctx_, v);
        if (tok_ == TK_INCR || tok_ == TK_DECR) {
          if (!v.isConst()) fail();
          if (v.v_offs < 0 || v.v_offs > 1) msg(847);
          expr_setConst(proto.op1, tok_ == TK_INCR ? 2 : 3);
          expr_setConst(proto.op2, v.v_offs & 1);
          proto.form = FORM_FSRINC;
          next();
        } else if (tok_ == TK_LBRACKET) {
          proto.op1 = v;
          expr_setConst(proto.op2, fsrNumber(next()));
          if (next() != TK_RBRACKET) fail();
          proto.form = FORM_REGISTER;
          next();
        } else {
          fail();
        }
      }
      break;
    }
    case SHAPE_K3: {
      ExprValue k1 = operand();
      if (tok_ != TK_COMMA) fail();
      if (!k1.isConst() || (k1.v_offs != 0 && k1.v_offs != 1)) msg(1338, 1u);
      // The first operand is not stored; it only chooses the destination. 0 gives TK_W and 1 gives
      // 0. Anything else is reported with 1338 and is then treated like 1.
      proto.dest = (k1.isConst() && k1.v_offs == 0) ? TK_W : 0;
      proto.op1 = operand();
      if (tok_ != TK_COMMA) fail();
      proto.op2 = operand();
      proto.op2Kind = 2;
      proto.form = FORM_REGISTER;
      break;
    }
    default:
      fail();
  }
  // This has to come before node_make(): junk after the operands throws here, while nothing has
  // been made yet.
  if (!lineEnd(tok_)) fail();
  OpNode *node = node_make(ctx_, proto.op_type, proto.subop);
  node->dest = proto.dest;
  node->form = proto.form;
  node->op1 = proto.op1;
  node->op2 = proto.op2;
  node->op2Kind = proto.op2Kind;
  node->macro = proto.macro;
  // The check gets a node whose fields are all filled, and runs before the node joins the list.
  target_checkInstruction(ctx_, node, k);
  node_appendMade(ctx_, node);
  endOfStatement();
}

// ---- directives ------------------------------------------------------------------

Symbol *Parser::name() {
  // The name itself stays the current token. Callers need their own next() to see what follows it,
  // whereas text() has already read past its string.
  if (next() != TK_NAME) fail();
  return ctx_.tokSymbol;
}

// text: STRING | "(" STRING ")"
const char *Parser::text() {
  int t = next();
  if (t == TK_STRING) {
    // The pointer is picked up before next(), which moves tokText on to another token.
    const char *s = ctx_.tokText;
    next();
    return s;
  }
  if (t == TK_LPAREN) {
    if (next() != TK_STRING) fail();
    const char *s = ctx_.tokText;
    if (next() != TK_RPAREN) fail();
    next();
    return s;
  }
  fail();
}

// GLOBAL, EXTRN, PUBLIC, LOCAL names
void Parser::names(int t) {
  // The list ends at the first token that is not a comma, and that token is left for
  // endOfStatement(). Names before a syntax error have their flags set already.
  for (;;) {
    Symbol *sym = name();
    switch (t) {
      case TK_GLOBAL: sym->flags |= SF_GLOBAL; break;
      case TK_EXTRN:
        // EXTRN is for a name defined elsewhere, so one already defined here is reported. The
        // opposite order, EXTRN first and a label later, is caught in label() with 848.
        if (!(sym->flags & SF_UNDEF)) msg(862);
        sym->flags |= SF_GLOBAL | SF_EXTERN;
        break;
      case TK_PUBLIC:
        if (sym->flags & SF_EXTERN) msg(863);
        sym->flags |= SF_GLOBAL;
        break;
      default: sym->flags |= SF_LOCAL; break;
    }
    sym->refCount = 32767;
    if (next() != TK_COMMA) return;
  }
}

// The value of a psect flag, read in the ordinary name space.
ExprValue Parser::psectExpr() {
  if (next() != TK_EQUALS) fail();
  // The space must be switched before operand() reads its first token, because names are looked up
  // as they are read. It goes back before the next flag word is read, which psect() does after the
  // comma.
  ctx_.nameSpace = NS_ORDINARY;
  ExprValue v = operand();
  ctx_.nameSpace = NS_PSECT;
  return v;
}

// A psect can be opened many times and may repeat its flags, as long as the values agree. The
// "Set" fields tell a value given as 0 from one never given. On a conflict the first value stays:
// size=100 and later size=200 gives message 865 and keeps 100. Each case leaves tok_ on the token
// after the flag.
void Parser::psectFlag(Symbol *p, int t) {
  PsectPart &ps = *p->s_psect;
  bool ok = false;
  switch (t) {
    case TK_PSECTFLAG:
      p->flags |= static_cast<uint64_t>(static_cast<uint16_t>(ctx_.tokInt));
      next();
      return;
    case TK_PF_SIZE: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || v < 0) msg(864);
      if (ps.declSizeSet && ps.declSize != static_cast<uint64_t>(v)) {
        msg(865);
        return;
      }
      ps.declSize = static_cast<uint64_t>(v);
      ps.declSizeSet = true;
      return;
    }
    case TK_PF_RELOC: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || v < 0) msg(866);
      if (ps.relocSet && ps.reloc != static_cast<uint64_t>(v)) {
        msg(867);
        return;
      }
      ps.reloc = static_cast<uint64_t>(v);
      ps.relocSet = true;
      return;
    }
    case TK_PF_DELTA: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || v < 0) msg(868);
      if (ps.deltaSet && ps.p_delta != static_cast<uint8_t>(v)) {
        msg(869);
        return;
      }
      ps.p_delta = static_cast<uint8_t>(v);
      ps.deltaSet = true;
      return;
    }
    case TK_PF_PAD: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || v < 0) msg(870);
      if (ps.padSet && ps.pad != static_cast<uint8_t>(v)) {
        msg(869);
        return;
      }
      ps.pad = static_cast<uint8_t>(v);
      ps.padSet = true;
      return;
    }
    case TK_PF_SPACE: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || v < 0) msg(871);
      if (ps.spaceSet && ps.p_space != static_cast<uint8_t>(v)) {
        msg(872);
        return;
      }
      ps.p_space = static_cast<uint8_t>(v);
      ps.spaceSet = true;
      return;
    }
    case TK_PF_MERGE: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || (v != 0 && v != 1)) msg(1415);
      // Three states: 0 for not given, 1 for yes, 2 for no. Storing "merge=0" as 2 lets a later
      // "merge=1" be seen as a conflict, which 0 would hide. The optimiser's mergeCandidate()
      // accepts only 1.
      uint8_t m = v == 1 ? 1 : 2;
      if (ps.merge && ps.merge != m) {
        msg(1416);
        return;
      }
      ps.merge = m;
      return;
    }
    case TK_PF_SPLIT: {
      int64_t v = constant(psectExpr(), &ok);
      if (!ok || (v != 0 && v != 1)) msg(1417);
      ps.split = v == 1 ? 1 : 2;
      return;
    }
    case TK_PF_GROUP: {
      ExprValue g = psectExpr();
      if (!g.isConst()) msg(847);
      ps.group = static_cast<uint32_t>(g.v_offs);
      ps.groupSet = true;
      return;
    }
    case TK_PF_MINTZL: ps.optim |= PO_MINTZL; next(); return;
    case TK_PF_CODECOV: ps.optim |= PO_CODECOV; next(); return;
    case TK_PF_INLINE: ps.inlineMark = 1; next(); return;
    case TK_PF_KEEP: ps.keep = 1; next(); return;
    case TK_PF_NOEXEC: ps.noexec = 1; next(); return;
    case TK_PF_OPTIM: {
      // The words are separated by colons and end at the first token that is not one, normally the
      // comma before the next flag or the line end. The bits are collected first and applied
      // together, so a syntax error in the list changes nothing.
      if (next() != TK_EQUALS) fail();
      uint32_t bits = 0;
      for (;;) {
        int w = next();
        switch (w) {
          case TK_PF_MERGE: bits |= PO_MERGE; w = next(); break;
          case TK_PF_SPLIT: bits |= PO_SPLIT; w = next(); break;
          case TK_PF_INLINE: bits |= PO_INLINE; w = next(); break;
          case TK_PF_PA: bits |= PO_PA; w = next(); break;
          case TK_PF_JUMP: bits |= PO_JUMP; w = next(); break;
          case TK_PF_PEEP: bits |= PO_PEEP; w = next(); break;
          case TK_PF_REMOVE: bits |= PO_REMOVE; w = next(); break;
          case TK_PF_CODECOV: bits |= PO_CODECOV; w = next(); break;
          default: break;  // an empty word
        }
        if (w != TK_COLON) break;
      }
      // A new list replaces the earlier one; only mintzl and codecov carry over. PO_GIVEN records
      // that a list was written, even an empty one, and makes optimisePsect() skip the psect
      // unless jump or peep is in it.
      ps.optim = (ps.optim & (PO_MINTZL | PO_CODECOV)) | bits | PO_GIVEN;
      // Words left out count as refused. With only inline and jump listed, split and merge become
      // 2, inlineMark becomes 1, and keep becomes 1 because remove is missing.
      ps.split = (bits & PO_SPLIT) ? 1 : 2;
      ps.merge = (bits & PO_MERGE) ? 1 : 2;
      ps.inlineMark = (bits & PO_INLINE) ? 1 : 0;
      ps.keep = (bits & PO_REMOVE) ? 0 : 1;
      return;
    }
    case TK_PF_CLASS: {
      if (next() != TK_EQUALS) fail();
      // Class names live in their own name space, so it is switched before name() reads the word
      // and restored before next() reads on to the following flag.
      ctx_.nameSpace = NS_CLASS;
      Symbol *c = name();
      ctx_.nameSpace = NS_PSECT;
      if (ps.cls && ps.cls != c) msg(873);
      else ps.cls = c;
      next();
      return;
    }
    case TK_PF_WITH: {
      if (next() != TK_EQUALS) fail();
      // Read in the psect name space that psect() set. The link made here is the one the
      // optimiser's chainSizes() follows to add up the sizes of psects placed together.
      Symbol *w = name();
      if (ps.with && ps.with != w) msg(874);
      else ps.with = w;
      next();
      return;
    }
    default:
      fail();
  }
}

// PSECT NAME { "," flag }
void Parser::psect() {
  ctx_.nameSpace = NS_PSECT;
  Symbol *p = name();
  if (!p->s_psect) make_psect(ctx_, p);
  // Naming the current psect again only adds flags. On a real change the psect being left notes
  // the C line reached.
  if (p != ctx_.currentPsect) {
    if (ctx_.currentPsect) ctx_.currentPsect->s_psect->resumeLine = ctx_.cLine;
    ctx_.currentPsect = p;
    // Only a psect without nodes starts a new NF_COMPJUMP stretch; coming back to one that already
    // has code does not set the flag again.
    if (p->s_psect->p_node.empty()) ctx_.lineFlags |= NF_COMPJUMP;
  }
  next();
  while (tok_ == TK_COMMA) psectFlag(p, next());
  ctx_.nameSpace = NS_ORDINARY;
  PsectPart &ps = *p->s_psect;
  // Tested after all flags were read, because "local" may stand anywhere in the list. A psect that
  // is not marked local becomes global, and one carrying both marks is reported with 857.
  if (!(p->flags & SF_LOCAL)) p->flags |= SF_GLOBAL;
  else if (p->flags & SF_GLOBAL) msg(857);
  if (p->flags & SF_NOTE) {
    ps.noexec = 1;
    if (ps.groupSet || (ps.optim & PO_GIVEN) || ps.inlineMark || ps.keep || ps.split) {
      msg(1519);
      ps.groupSet = false;
      ps.group = 0;
      ps.optim = 0;
      ps.inlineMark = 0;
      ps.keep = 0;
    }
    // Set after the flag loop, so these values win over any merge= or space= on the same line.
    ps.split = 2;
    ps.merge = 2;
    ps.p_space = 6;
    ps.spaceSet = true;
  }
}

// LIST / NOLIST options: c=, n=, t=, p=, r=
void Parser::listOptions(bool on, bool inControls) {
  // The mode is switched before the first option word is read, since words like "c" or "p" are
  // options only in this mode. With inControls the options stand among "$" controls, and an
  // unknown word ends the list instead of failing.
  ctx_.lexMode = LM_LIST;
  if (!ctx_.opt.listAll) ctx_.listOn = on;
  else ctx_.listOn = true;
  int t = next();
  while (!lineEnd(t)) {
    bool ok = false;
    switch (t) {
      case TK_LIST_C: {
        if (next() != TK_EQUALS) fail();
        ExprValue v = operand();
        int64_t n = constant(v, &ok);
        // Widths from 0 to 48 get message 860 and leave the setting as it was; 49 is the smallest
        // accepted.
        if (!ok || n < 0) msg(859);
        else if (n > 48) ctx_.listPageWidth = n;
        else msg(860);
        break;
      }
      case TK_LIST_N: {
        if (next() != TK_EQUALS) fail();
        ExprValue v = operand();
        int64_t n = constant(v, &ok);
        // The same pattern as for the width, with 15 as the smallest accepted length.
        if (!ok || n < 0) msg(861);
        else if (n <= 14) msg(835);
        else ctx_.listPageLength = n;
        break;
      }
      case TK_LIST_T: {
        if (next() != TK_EQUALS) fail();
        int w = next();
        if (w == TK_LIST_ON) ctx_.truncateLines = true;
        else if (w == TK_LIST_OFF) ctx_.truncateLines = false;
        else fail();
        next();
        break;
      }
      case TK_LIST_P: {
        if (next() != TK_EQUALS) fail();
        // The device name needs its own mode, and that mode must be left before the token after it
        // is read. The name only has to be a known device word; it is not compared with the
        // selected chip as PROCESSOR does.
        ctx_.lexMode = LM_DEVICE;
        if (next() != TK_CHIPNAME) fail();
        ctx_.lexMode = LM_LIST;
        next();
        break;
      }
      case TK_LIST_R: {
        if (next() != TK_EQUALS) fail();
        if (next() != TK_RADIXWORD) fail();
        msg(2069);
        ctx_.radix = static_cast<int>(ctx_.tokInt);
        next();
        break;
      }
      default:
        // The word stays in tok_, where controls() picks it up as its next control.
        if (inControls) {  // the next control, not an option
          ctx_.lexMode = LM_NORMAL;
          return;
        }
        fail();
    }
    if (tok_ == TK_COMMA) t = next();
    else if (lineEnd(tok_) || inControls) break;  // among controls the next control follows
    else fail();
  }
  ctx_.lexMode = LM_NORMAL;
}

// OPT and "$" controls, each of them deprecated in favour of its directive.
void Parser::controls() {
  // Several controls may share one line, so each case must leave the mode at LM_OPT and t on the
  // first token of the next control. Cases that read a string switch to LM_NORMAL for it and back
  // afterwards.
  ctx_.lexMode = LM_OPT;
  int t = next();
  while (!lineEnd(t)) {
    // The message below prints the keyword's name, so a token that is no keyword has to fail
    // first.
    if (!ctx_.tokKeyword) fail();
    msg(2068, ctx_.tokKeyword->name);
    switch (t) {
      case TK_COND:
        ctx_.listCond = ctx_.opt.listAll || ctx_.tokInt != 0;
        t = next();
        break;
      case TK_EXPAND:
        ctx_.listExpand = ctx_.opt.listAll || ctx_.tokInt != 0;
        t = next();
        break;
      case TK_LIST:
        // listOptions() has read one token too far and left the normal mode on, so the mode is set
        // again and t comes from tok_ and not from next().
        listOptions(ctx_.tokInt != 0, true);
        ctx_.lexMode = LM_OPT;
        t = tok_;
        break;
      case TK_TITLE:
      case TK_SUBTITLE: {
        ctx_.lexMode = LM_NORMAL;
        const char *s = text();
        (t == TK_TITLE ? ctx_.title : ctx_.subtitle) = s;
        ctx_.lexMode = LM_OPT;
        t = tok_;
        break;
      }
      case TK_INCLUDE: {
        ctx_.lexMode = LM_NORMAL;
        const char *s = text();
        // An include has to be the last control of its line, because what is read after
        // open_include() comes from the new file.
        if (!lineEnd(tok_)) fail();
        // Finishes the line, including a comment on it, while the old file is still being read.
        endOfStatement();
        node_append(ctx_, TK_INCLUDE, 0)->text = s;
        open_include(ctx_, s);
        ctx_.lexMode = LM_NORMAL;
        return;
      }
      case TK_CALLSTACK:
        if (next() != TK_NUMBER) fail();
        ctx_.callDepth = static_cast<uint32_t>(ctx_.tokInt);
        t = next();
        break;
      case TK_PAGELENGTH:
      case TK_PAGEWIDTH:
        if (next() != TK_NUMBER) fail();
        (t == TK_PAGELENGTH ? ctx_.listPageLength : ctx_.listPageWidth) = ctx_.tokInt;
        t = next();
        break;
      case TK_ASMOPT_ONOFF:
        asmopt(ctx_.tokInt ? TK_ASMOPT_ON : TK_ASMOPT_OFF);
        t = next();
        break;
      case TK_ASMOPT_PUSHPOP:
        asmopt(ctx_.tokInt ? TK_ASMOPT_PUSH : TK_ASMOPT_POP);
        t = next();
        break;
      default:
        fail();
    }
  }
  ctx_.lexMode = LM_NORMAL;
}

// Changes only the flags and reads no token, so the caller moves on itself. PUSH saves the whole
// flag word and POP restores it: after off, push, on, pop the optimiser is off again. POP on an
// empty stack is reported and changes nothing.
void Parser::asmopt(int t) {
  switch (t) {
    case TK_ASMOPT_OFF: ctx_.lineFlags |= NF_NOOPT; break;
    case TK_ASMOPT_ON: ctx_.lineFlags &= ~NF_NOOPT; break;
    case TK_ASMOPT_PUSH: ctx_.asmoptStack.push_back(ctx_.lineFlags); break;
    case TK_ASMOPT_POP:
      if (ctx_.asmoptStack.empty()) {
        msg(1507);
      } else {
        ctx_.lineFlags = ctx_.asmoptStack.back();
        ctx_.asmoptStack.pop_back();
      }
      break;
    default: fail();
  }
}

// CONFIG setting = value { "," setting = value }
void Parser::config() {
  ctx_.lexMode = LM_CONFIG;
  for (;;) {
    if (next() != TK_STRING) fail();
    // Kept in its own pointer because the value may be a string too and then takes over tokText.
    const char *what = ctx_.tokText;
    if (next() != TK_EQUALS) fail();
    int v = next();
    // Each pair is applied as soon as it is read, so pairs in front of a syntax error on the same
    // line stay in force.
    if (v == TK_STRING) cfg_prog_with_name(ctx_, what, ctx_.tokText);
    else if (v == TK_NUMBER) cfg_prog_with_value(ctx_, what, static_cast<uint64_t>(ctx_.tokInt));
    else fail();
    if (next() != TK_COMMA) break;
  }
  ctx_.lexMode = LM_NORMAL;
}

// "#" [NUMBER [STRING [NUMBER ...]]]
void Parser::hashMarker() {
  int t = next();
  // A bare "#" returns to the name of the first input, and leaves the line number alone.
  if (lineEnd(t)) {
    if (!ctx_.opt.ignorePositions && !ctx_.inputs.empty()) ctx_.fileName = ctx_.inputs.front().name;
    return;
  }
  if (t != TK_NUMBER) fail();
  int64_t n = ctx_.tokInt;
  t = next();
  if (t == TK_STRING) {
    // Taken before the loop below, which reads past the numbers that may follow the name and
    // ignores them.
    const char *file = ctx_.tokText;
    while (next() == TK_NUMBER) {
    }
    if (ctx_.opt.ignorePositions) return;
    size_t len = std::strlen(file);
    // Names in angle brackets, such as <built-in>, are no real files, so such a marker leaves the
    // position unchanged.
    bool angled = len >= 2 && file[0] == '<' && file[len - 1] == '>';
    if (!angled) {
      // The marker gives the number of the line after it, so its own line counts as one less: for
      // 7 the position is set to 6 and the next line is 7.
      ctx_.physLine = n - 1;
      ctx_.fileName = file;
      ctx_.cFile = file;
      ctx_.cLine = ctx_.physLine;
      msg_setPosition(ctx_.fileName, &ctx_.physLine, nullptr, nullptr);
    }
    return;
  }
  if (!ctx_.opt.ignorePositions) ctx_.physLine = n - 1;
}

// LINE NUMBER | LINE "#"
void Parser::lineDirective() {
  int t = next();
  if (t == TK_HASH) {
    if (ctx_.radixStack) radix_pop(ctx_);
    // The two forms exclude each other: "line #" turns the mode on, and a line number turns it off
    // and fixes cLine directly.
    if (!ctx_.opt.ignorePositions) ctx_.cLineMode = true;
    next();
    return;
  }
  if (t != TK_NUMBER) fail();
  if (!ctx_.opt.ignorePositions) {
    ctx_.cLineMode = false;
    ctx_.cLine = ctx_.tokInt;
    if (ctx_.physLine == ctx_.tokInt) ctx_.physLine = ctx_.tokInt - 1;
  }
  next();
}

// DABS / DLABS NUMBER "," NUMBER "," NUMBER ["," NAME]
void Parser::dabs(bool linear) {
  int64_t v[3];
  for (int i = 0; i < 3; ++i) {
    // These are plain number tokens, not expressions, so "2+2" is a syntax error here.
    if (next() != TK_NUMBER) fail();
    v[i] = ctx_.tokInt;
    if (i < 2 && next() != TK_COMMA) fail();
  }
  Symbol *sym = nullptr;
  if (next() == TK_COMMA) {
    sym = name();
    next();
    // A symbol that already has a value is accepted when that value is constant and equals the
    // second number; otherwise it is reported as defined twice.
    if (!(sym->flags & SF_UNDEF) && !(sym->value.isConst() && sym->value.v_offs == v[1])) msg(845, sym->s_name);
    sym->flags &= ~SF_UNDEF;
  }
  if (linear) add_linear_dabs(ctx_, static_cast<uint32_t>(v[0]), static_cast<uint64_t>(v[1]), static_cast<uint64_t>(v[2]), sym);
  else add_dabs(ctx_, static_cast<uint32_t>(v[0]), static_cast<uint64_t>(v[1]), static_cast<uint64_t>(v[2]), sym);
}

void Parser::fnDirective(int t) {
  switch (t) {
    case TK_FNCALL:
    case TK_FNBREAK:
    case TK_FNARG: {
      // The order matters: the arc is stored in the record of the first name and points to the
      // second. The directive only selects which of the three collections receives it.
      Symbol *f = name();
      if (next() != TK_COMMA) fail();
      Symbol *g = name();
      CallArcs &a = f->callArcs();
      (t == TK_FNCALL ? a.callees : t == TK_FNBREAK ? a.brokenArcs : a.argArcs).insert(g);
      next();
      return;
    }
    case TK_FNINDIR: {
      Symbol *f = name();
      if (next() != TK_COMMA) fail();
      if (next() != TK_NUMBER) fail();
      f->callArcs().indirSignatures.insert(ctx_.tokInt);
      next();
      return;
    }
    case TK_FNADDR: name()->flags |= SF_ADDRTAKEN; next(); return;
    case TK_FNROOT: name()->flags |= SF_ROOT; next(); return;
    case TK_FNALIGN: {
      std::vector<Symbol *> list;
      for (;;) {
        list.push_back(name());
        if (next() != TK_COMMA) break;
      }
      ctx_.fnalign.push_back(std::move(list));
      return;
    }
    case TK_FNCONF: {
      // The three names are read as plain words, not as symbols. The settings are stored only
      // after the whole line was read, so a faulty line leaves the earlier ones intact.
      ctx_.lexMode = LM_WORDS;
      const char *w[3];
      for (int i = 0; i < 3; ++i) {
        if (next() != TK_STRING) fail();
        w[i] = ctx_.tokText;
        if (i < 2 && next() != TK_COMMA) fail();
      }
      int64_t n = 0;
      if (next() == TK_COMMA) {
        if (next() != TK_NUMBER) fail();
        n = ctx_.tokInt;
        next();
      }
      ctx_.lexMode = LM_NORMAL;
      ctx_.fnconfPsect = w[0];
      ctx_.fnconfLocal = w[1];
      ctx_.fnconfArg = w[2];
      ctx_.fnconfNumber = n;
      return;
    }
    case TK_FNSIZE: {
      Symbol *f = name();
      if (next() != TK_COMMA) fail();
      ExprValue a = operand();
      if (tok_ != TK_COMMA) fail();
      ExprValue b = operand();
      if (!a.isConst() || a.v_offs < 0 || !b.isConst() || b.v_offs < 0) {
        msg(853);
        return;
      }
      uint16_t autos = static_cast<uint16_t>(a.v_offs), args = static_cast<uint16_t>(b.v_offs);
      // The directive may come more than once for a function, and each size keeps its own maximum:
      // 4,2 followed by 3,5 leaves 4 and 5.
      if (autos > f->fnsizeAutos) f->fnsizeAutos = autos;
      if (args > f->fnsizeArgs) f->fnsizeArgs = args;
      f->flags |= SF_SIZED;
      return;
    }
    case TK_SIGNAT: {
      Symbol *f = name();
      if (next() != TK_COMMA) fail();
      if (next() != TK_NUMBER) fail();
      f->signature = static_cast<uint16_t>(ctx_.tokInt);
      f->flags |= SF_SIGNAT;
      next();
      return;
    }
    default:
      fail();
  }
}

void Parser::statement(int t) {
  // Instructions are recognised by a shape in the keyword table. Comparing the token makes sure
  // that the entry really belongs to t. All else is a directive, and a case that uses return and
  // not break has dealt with the end of its line already.
  if (const KeywordEntry *k = ctx_.tokKeyword; k && k->shape != SHAPE_NONE && k->token == t) {
    instruction(*k);
    return;
  }
  switch (t) {
    case TK_IF:
    case TK_ELSIF: {
      OpNode proto;
      // The operand is read before node_append(), so a syntax error in it leaves no half-filled
      // node in the list. The data and storage directives below keep the same order.
      proto.op1 = operand();
      OpNode *n = node_append(ctx_, t, 0);
      n->op1 = proto.op1;
      n->form = FORM_LITERAL;
      break;
    }
    case TK_ELSE:
    case TK_ENDIF:
      node_append(ctx_, t, 0);
      next();
      break;
    case TK_EXTRN:
    case TK_GLOBAL:
    case TK_PUBLIC:
    case TK_LOCAL:
      names(t);
      break;
    case TK_RADIX:
      if (next() != TK_RADIXWORD) fail();
      ctx_.radix = static_cast<int>(ctx_.tokInt);
      next();
      break;
    case TK_FNADDR: case TK_FNINDIR: case TK_FNCALL: case TK_FNBREAK: case TK_FNROOT: case TK_FNALIGN:
    case TK_FNCONF: case TK_FNARG: case TK_SIGNAT: case TK_FNSIZE:
      fnDirective(t);
      break;
    case TK_DB: {
      // The item size comes with the keyword, so it is saved before operand() replaces tokInt.
      uint16_t size = static_cast<uint16_t>(ctx_.tokInt);
      std::vector<ExprValue *> items;
      for (;;) {
        // The node stores pointers, so each value is handed to the context to live on after this
        // block.
        items.push_back(ctx_.newExpr(operand()));
        if (tok_ != TK_COMMA) break;
      }
      OpNode *n = node_append(ctx_, TK_DB, size);
      n->data = std::move(items);
      break;
    }
    case TK_DS: {
      ExprValue e = operand();
      if (!e.isConst() || e.v_offs < 0) msg(854);
      OpNode *n = node_append(ctx_, TK_DS, 0);
      n->op1 = e;
      n->form = FORM_LITERAL;
      break;
    }
    case TK_ORG:
    case TK_ALIGN: {
      ExprValue e = operand();
      if (t == TK_ORG && (!e.isConst() || e.v_offs < 0)) msg(855);
      // An alignment must be at least 1, while ORG accepts 0. In both cases the message does not
      // stop the node from being made.
      if (t == TK_ALIGN && (!e.isConst() || e.v_offs < 1)) msg(856);
      OpNode *n = node_append(ctx_, t, 0);
      n->orgValue = e.v_offs;
      n->op1 = e;
      break;
    }
    case TK_DABS:
    case TK_DLABS:
      dabs(t == TK_DLABS);
      break;
    case TK_LINE:
      lineDirective();
      break;
    case TK_FILE:
      if (next() != TK_STRING) fail();
      if (!ctx_.opt.ignorePositions) ctx_.cFile = *ctx_.tokText ? ctx_.tokText : nullptr;
      next();
      break;
    case TK_HASH:
      hashMarker();
      break;
    case TK_PROCESSOR: {
      ctx_.lexMode = LM_DEVICE;
      if (next() != TK_CHIPNAME) fail();
      const char *dev = ctx_.tokText;
      ctx_.lexMode = LM_NORMAL;
      if (ctx_.chip) {
        const char *own = ctx_.chip->c_name;
        // The name may be written with or without its prefix and in either case: for a chip named
        // VYK12A both "vyk12a" and "12A" match. A mismatch is only reported; the selected chip
        // stays.
        bool same = ascii_sameNoCase(dev, own) ||
                    (ascii_hasPrefixNoCase(own, "VYK") && ascii_sameNoCase(dev, own + 3));
        if (!same) msg(2070);
      }
      next();
      break;
    }
    case TK_PSECT:
      psect();
      break;
    case TK_IRP:
    case TK_IRPC:
      if (t == TK_IRP) do_irp(ctx_);
      else do_irpc(ctx_);
      node_append(ctx_, TK_ENDM, 0);
      next();
      break;
    case TK_REPT: {
      ExprValue e = operand();
      // The repeated lines start on the next line, so this one must be finished before do_rept()
      // reads them.
      if (!lineEnd(tok_)) fail();
      do_rept(ctx_, e);
      node_append(ctx_, TK_ENDM, 0);
      next();
      break;
    }
    case TK_DOLLAR:
    case TK_OPT:
      controls();
      break;
    case TK_CONFIG:
      config();
      break;
    case TK_LIST:
      listOptions(ctx_.tokInt != 0);
      break;
    case TK_MESSG: {
      uint16_t sub = static_cast<uint16_t>(ctx_.tokInt);
      const char *s = text();
      OpNode *n = node_append(ctx_, TK_MESSG, sub);
      n->text = s;
      break;
    }
    case TK_INCLUDE: {
      const char *s = text();
      if (!lineEnd(tok_)) fail();
      endOfStatement();
      node_append(ctx_, TK_INCLUDE, 0)->text = s;
      open_include(ctx_, s);
      return;
    }
    case TK_COND:
      ctx_.listCond = ctx_.opt.listAll || ctx_.tokInt != 0;
      next();
      break;
    case TK_EXPAND:
      ctx_.listExpand = ctx_.opt.listAll || ctx_.tokInt != 0;
      next();
      break;
    case TK_TITLE:
    case TK_SUBTITLE: {
      const char *s = text();
      OpNode *n = node_append(ctx_, TK_TITLE, t == TK_TITLE ? 1 : 0);
      n->text = s;
      (t == TK_TITLE ? ctx_.title : ctx_.subtitle) = s;
      break;
    }
    case TK_CALLSTACK:
      if (next() != TK_NUMBER) fail();
      ctx_.callDepth = static_cast<uint32_t>(ctx_.tokInt);
      next();
      break;
    case TK_ASMOPT:
      ctx_.lexMode = LM_ASMOPT;
      asmopt(next());
      ctx_.lexMode = LM_NORMAL;
      next();
      break;
    case TK_PAGELENGTH:
    case TK_PAGEWIDTH:
      if (next() != TK_NUMBER) fail();
      (t == TK_PAGELENGTH ? ctx_.listPageLength : ctx_.listPageWidth) = ctx_.tokInt;
      next();
      break;
    case TK_EXITM:
      next();
      break;
    case TK_END: {
      int n = next();
      // The start address is optional. Its first token was read to find that out, hence expr()
      // instead of operand().
      if (!lineEnd(n)) {
        ExprValue e;
        expr(e);
        expr_simplify(ctx_, e);
        ctx_.startAddress = ctx_.newExpr(e);
      }
      if (!lineEnd(tok_)) fail();
      // run() looks at this flag after the line and stops, so text after END is not parsed.
      ctx_.sawEnd = true;
      return;
    }
    default:
      fail();
  }
  endOfStatement();
}

// Walks the whole expression tree, as a label reference can sit under operators, as in a forward
// label plus 1. Nodes of other kinds only pass the walk on to their children.
void checkLabels(AsmContext &ctx, const ExprValue &v) {
  if (v.kind == EK_FWDLABEL || v.kind == EK_BACKLABEL) tlab_lookup(ctx, v, true);
  if (v.left) checkLabels(ctx, *v.left);
  if (v.right) checkLabels(ctx, *v.right);
}

}  // namespace

// The answer depends on ctx.insnMask, so that field must hold the mask of the current instruction
// when this is called.
void check_insn_set(AsmContext &ctx) {
  if (!is_arch(ctx, ctx.insnMask)) msg(849);
}

void fatal_parse(AsmContext &) { msg(846); }

// Parses everything first and checks numeric labels afterwards, because a forward reference may be
// answered by any later line. The result comes from run() alone, so messages from the label check
// do not alter it.
int asm_parse(AsmContext &ctx) {
  Parser p(ctx);
  int result = p.run();
  // Temporary-label references that no definition answers (none to
  // check when no temporary label was named).
  if (ctx.tlabReferenced) {
    for (Symbol *ps : ctx.psects) {
      const NodeList &l = ps->s_psect->p_node;
      // Head and tail are sentinels without content, so the walk starts after one and stops at the
      // other; an empty psect runs no round.
      for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
        // Each node brings its own file and line, so a message points to the line with the
        // reference and not to the end of the input.
        msg_setPosition(n->srcFile, &n->srcLine, nullptr, nullptr);
        checkLabels(ctx, n->op1);
        checkLabels(ctx, n->op2);
        for (const ExprValue *v : n->data) checkLabels(ctx, *v);
      }
    }
  }
  // Puts the position back to the reader's own. Otherwise later messages would keep pointing at
  // the last node checked.
  msg_setPosition(ctx.fileName, &ctx.physLine, nullptr, nullptr);
  return result;
}
