// Expression nodes, constant evaluation, the dimension printer and the
// constant-expression parser (see expr.h).
#include "syntan/expr.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/alert.h"
#include "common/stringcache.h"
#include "syntan/context.h"
#include "syntan/decl.h"
#include "syntan/optab.h"
#include "syntan/pfscan.h"
#include "syntan/symtab.h"
#include "syntan/typestr.h"
#include "syntan/stmt.h"
#include "syntan/tree.h"

namespace syn {

// Trees hold raw pointers to these nodes, so the container in s.exprs must keep its elements in
// place while it grows.
ExprNode *expr_new(Syn &s, int op) {
  s.exprs.nodes.emplace_back();
  ExprNode *e = &s.exprs.nodes.back();
  e->op = op;
  return e;
}

// Sets only the basic type and leaves the rest of the type at its defaults. The value is stored
// unsigned; const_eval reads it back as signed.
ExprNode *expr_iconst(Syn &s, uint64_t value, uint32_t basic) {
  ExprNode *e = expr_new(s, OP_ICONST);
  e->value = value;
  e->type.ty_basic = basic;
  return e;
}

// Copies a tree node by node; a null subtree copies to null, which ends the recursion. The symbol
// and the text are shared with the original.
ExprNode *expr_dup(Syn &s, const ExprNode *e) {
  if (!e) return nullptr;
  ExprNode *n = expr_new(s, e->op);
  *n = *e;
  // The struct copy has just stored the original's children here. Without these two lines a change
  // below the copy would reach the original tree.
  n->left = expr_dup(s, e->left);
  n->right = expr_dup(s, e->right);
  return n;
}

// A structural comparison that ignores types and operand order: a+b differs from b+a, while two
// constants 1 of different types are equal. String literals carry their string number in value, so
// two literals with the same text but different numbers differ.
bool expr_equal(const ExprNode *a, const ExprNode *b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (a->op != b->op || a->sym != b->sym || a->value != b->value) return false;
  if ((a->text == nullptr) != (b->text == nullptr) || (a->text && std::strcmp(a->text, b->text) != 0)) return false;
  return expr_equal(a->left, b->left) && expr_equal(a->right, b->right);
}

// The value of an integer constant expression, in signed 64-bit arithmetic
// done on unsigned values so that no overflow is undefined: conversions are
// skipped without truncation, division by zero gives 743 and the left
// value, and the most negative value divided by -1 gives itself.
bool const_eval(Syn &s, const ExprNode *e, int64_t &value) {
  while (e && e->op == OP_CONV) e = e->left;
  // A missing operand counts as not constant, so the operator cases can pass a child on without
  // testing it first.
  if (!e) return false;
  auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
  auto i = [](uint64_t v) { return static_cast<int64_t>(v); };
  switch (e->op) {
    case OP_ICONST: value = i(e->value); return true;
    case OP_IDENT:
      if (e->sym && e->sym->sy_sclass == SC_ENCONST) {
        value = e->sym->sy_value;
        return true;
      }
      return false;
    case OP_ADDR: {
      const ExprNode *l = e->left;
      while (l && l->op == OP_CONV) l = l->left;
      // An address is known here only for a symbol flagged absolute, looked for beneath
      // conversions. The address of anything else makes the expression not constant.
      if (l && l->op == OP_IDENT && l->sym && (l->sym->sy_flags & SY_ABSOLUTE)) {
        value = l->sym->sy_address;
        return true;
      }
      return false;
    }
    case OP_SIZEOF: {
      // The measured type comes from the operand when there is one, else from the node itself.
      // Pointers, arrays, functions, qualified types and basic types above 16 are not folded, so a
      // caller must be ready for false on a sizeof.
      const ParserType &t = e->left ? e->left->type : e->type;
      if (t.ty_ref || t.ty_modif != MNORM || t.ty_qualif || t.ty_basic > 16 || t.ty_basic == TNONE) return false;
      value = i(typeSize(s, t));
      return true;
    }
    case OP_NEG:
    case OP_UPLUS:
    case OP_NOT:
    case OP_COMPL: {
      int64_t v;
      if (!const_eval(s, e->left, v)) return false;
      switch (e->op) {
        case OP_NEG: value = i(0u - u(v)); break;
        case OP_UPLUS: value = v; break;
        case OP_NOT: value = v == 0; break;
        default: value = i(~u(v)); break;
      }
      return true;
    }
    case OP_MUL: case OP_AND: case OP_SUB: case OP_ADD: case OP_XOR: case OP_OR: case OP_DIV:
    case OP_SHR: case OP_SHL: case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_EQ: case OP_NE:
    case OP_ANDAND: case OP_OROR: {
      int64_t a, b;
      // Both sides are evaluated before either result is tested, also for && and ||. So 0 && x is
      // not constant when x is not, and 0 && 1/0 still reports 743.
      const bool ka = const_eval(s, e->left, a);
      const bool kb = const_eval(s, e->right, b);
      if (!ka || !kb) return false;
      switch (e->op) {
        case OP_MUL: value = i(u(a) * u(b)); break;
        case OP_AND: value = i(u(a) & u(b)); break;
        case OP_SUB: value = i(u(a) - u(b)); break;
        case OP_ADD: value = i(u(a) + u(b)); break;
        case OP_XOR: value = i(u(a) ^ u(b)); break;
        case OP_OR: value = i(u(a) | u(b)); break;
        case OP_DIV:
          if (b == 0) {
            msg(743);
            value = a;
          } else if (b == -1) {
            value = i(0u - u(a));
          } else {
            value = a / b;
          }
          break;
        case OP_SHR: {
          // The count is taken modulo 64 on the unsigned value: 65 shifts by 1, and -1 shifts by
          // 63. This keeps the shift defined for every count.
          const unsigned n = static_cast<unsigned>(u(b) % 64u);
          // A negative value is inverted, shifted with zeros coming in, and inverted back, which
          // copies the sign without shifting a signed number. For -8 >> 1: ~(-8) is 7, 7 >> 1 is
          // 3, ~3 is -4.
          value = a < 0 ? i(~(~u(a) >> n)) : i(u(a) >> n);
          break;
        }
        case OP_SHL: value = i(u(a) << (u(b) % 64u)); break;
        case OP_LT: value = a < b; break;
        case OP_GT: value = a > b; break;
        case OP_LE: value = a <= b; break;
        case OP_GE: value = a >= b; break;
        case OP_EQ: value = a == b; break;
        case OP_NE: value = a != b; break;
        case OP_ANDAND: value = a && b; break;
        default: value = a || b; break;
      }
      return true;
    }
    default: return false;
  }
}

void expr_print(Syn &s, const ExprNode *e, FILE *f) {
  while (e && e->op == OP_CONV) e = e->left;
  if (!e) return;
  switch (e->op) {
    case OP_SIZEOF:
      std::fputs("sizeof(", f);
      print_decl_type(s, e->left ? e->left->type : e->type, f);
      std::fputs(")", f);
      return;
    case OP_IDENT:
      if (e->sym) std::fputs(e->sym->sy_name, f);
      return;
    // These leaves print nothing, but the operator above still writes its parentheses and its own
    // text: n + 1 gives an opening parenthesis, n, the operator and a closing parenthesis.
    case OP_ICONST: case OP_FCONST: case OP_STRING: case OP_TYPE: return;
    default:
      break;
  }
  std::fputs("(", f);
  // A node without a right child is taken as a prefix operator, so its text goes before the
  // operand.
  if (e->right) {
    expr_print(s, e->left, f);
    std::fputs(optab(e->op).op_code, f);
    expr_print(s, e->right, f);
  } else {
    std::fputs(optab(e->op).op_code, f);
    expr_print(s, e->left, f);
  }
  std::fputs(")", f);
}

namespace {

// Bounds the recursion of the parser, which would otherwise grow the stack with the input. The
// count is of live parser calls, not of source nesting: one level of parentheses adds four,
// through parseAssign, parseCond, parseBinary and parseUnary.
struct ExprDepth {
  Syn &s;
  explicit ExprDepth(Syn &run) : s(run) {
    if (++s.exprNesting > Syn::kMaxNesting) msg_fatal(295);
  }
  // Runs during exception unwinding as well, so a thrown SyntaxError leaves the count balanced.
  ~ExprDepth() { --s.exprNesting; }
};

// A syntax error inside an expression: reported once, then the tokens up to
// the end of the statement are passed over.
struct SyntaxError {};

// Gives no message itself: guarded catches the exception and reports it. Being noreturn, it lets
// callers use a pointer straight after the null test that leads here.
[[noreturn]] void syntaxError(Syn &) { throw SyntaxError{}; }

// The levels call each other downwards from parseExpr to parseUnary, and a parenthesis enters
// parseExpr again. A null result means that no expression starts at the next token, which is left
// pushed back; an expression that starts and then breaks off throws instead. Each caller decides
// whether an empty operand is an error.
ExprNode *parseAssign(Syn &s, int ctx);
ExprNode *parseCond(Syn &s, int ctx);
ExprNode *parseUnary(Syn &s, int ctx);
ExprNode *parseExpr(Syn &s, int ctx);

bool isAssignOp(int tok) {
  // The range test relies on the operator codes from OP_MULEQ to OP_OREQ being contiguous and
  // holding nothing but assignments.
  return tok == OP_ASSIGN || tok == OP_ADDEQ || tok == OP_SUBEQ || (tok >= OP_MULEQ && tok <= OP_OREQ);
}

// The constant 1 of type int, the step of ++ and --.
ExprNode *one(Syn &s) { return expr_iconst(s, 1, TINT); }

// An identifier as an operand.
ExprNode *identifier(Syn &s) {
  // The symbol belongs to the token read last, so it is taken before the lexer is asked for
  // anything more.
  ParserSymbol *sym = s.lex.sym;
  ExprNode *e = expr_new(s, OP_IDENT);
  e->sym = sym;
  // With no symbol the leaf becomes an int, so that parsing can go on with a typed operand.
  if (!sym) {
    e->type = basic_type(TINT);
    return e;
  }
  // An undeclared name is declared on the spot, and the next non-blank character decides how.
  // Before a parenthesis it becomes an extern function returning int, moved to level 0; otherwise
  // 192 is reported and it becomes a static int.
  if (sym->sy_sclass == SC_NONE) {
    const int c = lex_nextNonBlank(s);
    ParserType t = basic_type(TINT);
    if (c == '(') {
      t.ty_modif = MFUNC;
      msg(361);
      symDeclare(s, sym, SC_EXTERN, &t, nullptr);
      symRelevel(s, sym, 0);
    } else {
      msg(192, sym->sy_name);
      symDeclare(s, sym, SC_STATIC, &t, nullptr);
      sym->sy_flags |= SY_DEFINED | SY_WRITTEN;
    }
  } else if (sym->sy_sclass == SC_TYPEDEF || symIsTag(sym) || sym->sy_sclass == LABEL) {
    msg(193, sym->sy_name);
  }
  // An extern not yet marked written goes to the code stream at its use, ahead of the expression
  // that refers to it.
  if (sym->sy_sclass == SC_EXTERN && !(sym->sy_flags & SY_WRITTEN) && s.ic.code) ic_var(s, sym, s.ic.code);
  sym->sy_flags |= SY_USED;
  // An enumeration constant is an int as an operand, whatever its symbol's type says. A typedef
  // name, already reported with 193, is given type void.
  if (sym->sy_sclass == SC_ENCONST) e->type = basic_type(TINT);
  else if (sym->sy_sclass == SC_TYPEDEF) e->type = basic_type(TVOID);
  else e->type = sym->sy_type;
  return e;
}

// Default argument promotions of an argument without a parameter.
ExprNode *promoteArg(Syn &s, ExprNode *a) {
  if (!a || !typeIsArith(a->type)) return a;
  const uint32_t b = typeStripLinks(a->type).ty_basic;
  if (b == TFLOAT) return tree_convert(s, a, basic_type(TDOUBLE));
  // Relies on the numbering of the basic types: the arithmetic types up to TSHORT + 1 are those
  // that widen to int. Both signed and unsigned short become int here.
  if (b <= TSHORT + 1 || b == TENUM) return tree_convert(s, a, basic_type(TINT));
  return a;
}

// The formatted-print features a variable argument may need when the
// format is not known.
uint64_t featuresOfType(const ParserType &t0) {
  const ParserType &t = typeStripLinks(t0);
  if (isptr(t)) {
    ParserType target = t;
    // Shifting drops the outermost pointer level and leaves the type pointed to: a single-level
    // pointer has ty_ref 1 and becomes 0.
    target.ty_ref = static_cast<uint16_t>(target.ty_ref >> 1);
    // Setting the low bit makes a type and its unsigned partner compare equal. A pointer to a char
    // pointer still has a level left and is not a char target.
    const bool charTarget = !target.ty_ref && target.ty_modif == MNORM && (target.ty_basic | 1u) == (TCHAR | 1u);
    return charTarget ? 0x5c008 : 0x1c008;
  }
  if (t.ty_modif != MNORM) return 0;
  switch (t.ty_basic) {
    case TFLOAT: case TDOUBLE: return 0x1b86a;
    case TBIT: case T_BOOL: case TCHAR: case TCHAR + 1: case TSHORT: case TSHORT + 1: case TINT: case TINT + 1:
    case TENUM:
      return 0x6b85ad;
    case TSHORTLONG: case TSHORTLONG + 1: case TLONG: case TLONG + 1: return 0x6185bd;
    default: return 0;
  }
}

// Checks a variable argument against the format's conversion `code`.
void checkFormatArg(const ParserType &t0, int code) {
  // The caller passes the argument's type after promotion, so a char arrives here as int. Code 0
  // means that the format has no conversion left for this argument.
  const ParserType &t = typeStripLinks(t0);
  const bool plain = !t.ty_ref && t.ty_modif == MNORM;
  const uint32_t b = t.ty_basic;
  switch (code) {
    case 0: msg(324); break;
    case 8:
      if (!plain || !(b <= TINT + 1 || b == TENUM || (b | 1u) == (TINDEX | 1u))) msg(328);
      break;
    case 12: if (!plain || (b | 1u) != (TLONG | 1u)) msg(326); break;
    case 14: if (!plain || (b | 1u) != (TLONGLONG | 1u)) msg(327); break;
    case 20: if (!plain || b != TDOUBLE) msg(329); break;
    case 132: case 134: case 136: {
      const char *what = code == 132 ? "char" : code == 134 ? "short" : "int";
      ParserType target = t;
      // Codes above 128 ask for a pointer with exactly one level to the basic type code - 128.
      // Code 132 gives 4, and with the low bit set on both sides the types 4 and 5 both match.
      bool ok = isptr(t) && t.ty_ref == 1;
      if (ok) {
        target.ty_ref = 0;
        const ParserType &l = typeStripLinks(target);
        ok = !l.ty_ref && l.ty_modif == MNORM && (l.ty_basic | 1u) == (static_cast<uint32_t>(code - 128) | 1u);
      }
      if (!ok) msg(330, what);
      break;
    }
    case 127: msg(325); break;
    default: break;
  }
}

// argument-expression-list: assignment-expression { , assignment-expression }
// Arguments are checked against the prototype and converted to the
// parameter types; the rest take the default promotions.  The arguments of
// a function marked for the formatted-print check are checked against a
// literal format and its features collected into the function's mask.
ExprNode *callArgs(Syn &s, ExprNode *callee) {
  // fnType is set for a function or a pointer to one. For anything else 183 is reported and it
  // stays null, so there is no prototype and the arguments take the default promotions.
  const ParserType *fnType = nullptr;
  ParserType ft = typeStripLinks(callee->type);
  if (ft.ty_modif == MFUNC) fnType = &callee->type;
  else if (typeFnPtrTarget(callee->type)) fnType = typeFnPtrTarget(callee->type);
  else msg(183);
  const ProtoList *proto = fnType ? typeProto(typeStripLinks(*fnType)) : nullptr;
  // Only a function called by its own name is checked. A call through a pointer arrives with an
  // OP_DEREF callee and gets no format check.
  ParserSymbol *pfSym = callee->op == OP_IDENT && callee->sym && (callee->sym->sy_flags & SY_PFCHECK) ? callee->sym : nullptr;
  PfScan scan;
  scan.features = 0x800000;
  bool literal = false, formatChecked = false;
  int conv = 0;
  size_t next = 0;
  // counting holds while arguments are still matched to parameters. It goes off at the dots, at a
  // void parameter and at the first surplus argument, so 186 is given at most once per call and
  // 187 does not follow it.
  bool counting = proto != nullptr, variadic = false;
  std::vector<ExprNode *> args;
  size_t firstVar = SIZE_MAX;
  int tok = lex_next(s);
  if (tok != OP_RPAREN) {
    lex_pushBack(s, tok);
    for (;;) {
      const ParserType *param = nullptr;
      if (counting && next < proto->count()) {
        const ParserType &pt = proto->entries[next];
        if (pt.ty_basic == TDOTS) {
          variadic = true;
          counting = false;
          firstVar = args.size();
        } else if (typeIsBasic(pt, TVOID)) {
          msg(185);
          counting = false;
        } else {
          param = &pt;
          // The format is the last fixed parameter, with just itself and the dots remaining. For a
          // prototype (buffer, format, dots) the count is 3 and the test holds at next == 1.
          if (pfSym && proto->count() - next == 2 && proto->entries[next + 1].ty_basic == TDOTS) {
            const int t2 = lex_next(s);
            if (t2 == OP_STRING) {
              // The two flags part when the format is invalid: the checks stop, but literal stays
              // true, so the argument types are not added to the feature mask.
              literal = formatChecked = true;
              conv = printf_scan_start(scan, s.lex.str);
              if (conv == 127) {
                msg(325);
                formatChecked = false;
              }
            } else {
              scan.features |= 0x100200;
            }
            // The token was only looked at; parseAssign has to read it again as the start of the
            // argument.
            lex_pushBack(s, t2);
          }
        }
      }
      // In this context a comma is left unread, so it separates arguments instead of joining them
      // into one expression.
      ExprNode *a = parseAssign(s, EXPR_ASSIGN);
      if (!a) break;
      a = tree_build(s, OP_END, a, nullptr);
      // Still counting but without a parameter means that the prototype is used up, so this
      // argument is one too many.
      if (counting && !param) {
        msg(186);
        counting = false;
      }
      if (param) {
        a = tree_assign_convert(s, a, *param, true);
        ++next;
      } else {
        if (variadic && firstVar == SIZE_MAX) firstVar = args.size();
        if (pfSym && !literal) scan.features |= featuresOfType(a->type);
        // conv stays 0 when the format is not a literal, so pointer arguments take the function's
        // extra qualifiers in that case too.
        const bool pointerConv = conv == 0 || conv >= 128 || conv == 33;
        if (pfSym && isptr(a->type) && pointerConv && pfSym->sy_pfquals) {
          ParserType q = a->type;
          q.ty_qualif |= pfSym->sy_pfquals;
          a = tree_convert(s, a, q);
        } else {
          a = promoteArg(s, a);
        }
        if (pfSym && formatChecked) {
          checkFormatArg(a->type, conv);
          conv = printf_scan_next(scan);
          if (conv == 127) {
            msg(325);
            formatChecked = false;
          }
        }
      }
      // The mask collects over the calls of the function and is updated for each argument, the
      // format included.
      if (pfSym) pfSym->sy_pfmask |= static_cast<uint32_t>(scan.features);
      args.push_back(a);
      tok = lex_next(s);
      if (tok != OP_COMMA) {
        lex_pushBack(s, tok);
        break;
      }
    }
    lex_expect(s, OP_RPAREN, ")");
  }
  if (counting && next < proto->count()) {
    const ParserType &pt = proto->entries[next];
    // A prototype of just void needs no argument, and dots may stand for none; any other parameter
    // left over gives 187.
    const bool voidOnly = args.empty() && proto->count() == 1 && typeIsBasic(pt, TVOID);
    if (!voidOnly && pt.ty_basic != TDOTS) msg(187);
  }
  // A conversion is still waiting although the arguments have run out.
  if (pfSym && formatChecked && conv != 0) msg(331);
  // An empty list is a node of its own, so the right side of a call is never null.
  if (args.empty()) return expr_new(s, OP_NOARGS);
  // The list leans left, and OP_VARARGS wraps the fixed arguments just before the first variable
  // one. For f(a, b, c) with c variable: comma(a, b), then varargs(comma(a, b)), then
  // comma(varargs(comma(a, b)), c). When the first argument is already variable there is nothing
  // to wrap and no marker is made.
  ExprNode *list = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i == firstVar) {
      if (!list) {
        list = args[i];
        continue;
      }
      ExprNode *v = expr_new(s, OP_VARARGS);
      v->left = list;
      list = v;
    }
    if (!list) {
      list = args[i];
      continue;
    }
    ExprNode *c = expr_new(s, OP_COMMA);
    c->left = list;
    c->right = args[i];
    list = c;
  }
  return list;
}

// The identifier read last in an expression (the rightmost leaf).
const ParserSymbol *lastIdentifier(const ExprNode *e) {
  for (int guard = 0; e && guard < 10000; ++guard) {
    if (e->op == OP_IDENT) return e->sym;
    // The right side of a conversion is a type node and holds no name, so the walk goes left
    // there.
    e = e->right && e->right->op != OP_TYPE ? e->right : e->left;
  }
  return nullptr;
}

// postfix-expression: primary { [ expression ] | ( arguments ) | . identifier | -> identifier | ++ | -- }
ExprNode *parsePostfix(Syn &s, ExprNode *e, int ctx) {
  // Each turn wraps e in one more operator, so a[1].b groups from the left. The first token that
  // is no postfix operator is pushed back and ends the loop.
  for (;;) {
    const int tok = lex_next(s);
    switch (tok) {
      case OP_LBRACKET: {
        if (isftn(e->type)) syntaxError(s);
        ExprNode *index = parseCond(s, EXPR_FULL);
        ExprNode *rest = nullptr;
        int t2 = lex_next(s);
        if (t2 == OP_COMMA) {
          lex_pushBack(s, t2);
        } else if (t2 != OP_RBRACKET) {
          msg(310);
          lex_pushBack(s, t2);
        }
        (void)rest;
        if (!index) syntaxError(s);
        ExprNode *arr = e;
        // Subscripting is commutative in C, so 2[a] is turned into a[2] before the checks below.
        if (!isaray(arr->type) && !isptr(arr->type) && (isaray(index->type) || isptr(index->type))) std::swap(arr, index);
        if (!typeIsIntLike(index->type)) msg(190);
        int64_t iv;
        const ParserType &at = typeStripLinks(arr->type);
        // Only a constant index into an array of known size can be checked. For a dimension of 4,
        // the indexes -1 and 5 give 360, and 4 gives it unless s.underAddr is set.
        if (at.ty_modif == MARRAY && at.ty_dim && const_eval(s, index, iv) &&
            (iv < 0 || static_cast<uint64_t>(iv) >= at.ty_dim)) {
          // One past the end is allowed when its address is taken.
          if (!(static_cast<uint64_t>(iv) == at.ty_dim && s.underAddr)) msg(360);
        }
        // a[i] is built as *(a + i), leaving pointer and array operands to the same tree code as
        // written arithmetic.
        ExprNode *sum = tree_build(s, OP_ADD, arr, index);
        e = tree_build(s, OP_DEREF, sum, nullptr);
        if (!e) syntaxError(s);
        break;
      }
      case OP_LPAREN: {
        // e keeps the callee as written while callee may gain a dereference; the recording of the
        // call below needs the unchanged one.
        ExprNode *callee = e;
        if (isptr(callee->type) && typeFnPtrTarget(callee->type)) {
          ParserType t = *typeFnPtrTarget(callee->type);
          ExprNode *d = expr_new(s, OP_DEREF);
          d->left = callee;
          d->type = t;
          callee = d;
        }
        ExprNode *args = callArgs(s, callee);
        ExprNode *c = expr_new(s, OP_CALL);
        c->left = callee;
        c->right = args;
        c->type = func_return_type(s, callee->type);
        // A call is recorded when the callee as written is a function, not
        // a pointer to one.
        if (isftn(e->type))
          if (const ParserSymbol *named = lastIdentifier(e)) fi_call(s, named->sy_name);
        e = c;
        break;
      }
      case OP_DOT:
      case OP_ARROW: {
        if (tok == OP_ARROW) {
          // p->m is built as (*p).m, so the checks below see the structure itself in both cases.
          e = tree_build(s, OP_DEREF, e, nullptr);
          if (!e) syntaxError(s);
        }
        // The switch must cover just the one token after the dot or arrow, since it changes how
        // the lexer treats a name; the next token is an ordinary one again.
        s.syms.memberSwitch = true;
        const int t2 = lex_next(s);
        s.syms.memberSwitch = false;
        // Reading the member name may have created a new symbol without a class. It is unlinked
        // again, and the lookup below goes by the name's text within the tag.
        if (t2 == OP_IDENT && s.lex.symCreated && s.lex.sym && s.lex.sym->sy_sclass == SC_NONE) {
          symUnlink(s, s.lex.sym);
          s.lex.sym = nullptr;
        }
        if (t2 != OP_IDENT) {
          msg(197);
          lex_pushBack(s, t2);
          return e;
        }
        const ParserType &st = typeStripLinks(e->type);
        if (st.ty_ref || st.ty_modif != MNORM || (st.ty_basic != TSTRUCT && st.ty_basic != TUNION)) {
          msg(196);
          // After this message, and the ones below, the member is dropped and the loop goes on
          // with the structure as its operand.
          break;
        }
        if (!st.ty_tag || !(st.ty_tag->sy_flags & SY_DEFINED)) {
          msg(198, st.ty_tag ? st.ty_tag->sy_name : "");
          break;
        }
        ParserSymbol *m = symFindMember(s, st.ty_tag, s.lex.ident);
        if (!m) break;
        ExprNode *leaf = expr_new(s, OP_MEMBER);
        leaf->sym = m;
        leaf->value = m->sy_index;
        leaf->type = m->sy_type;
        ExprNode *d = expr_new(s, OP_DOT);
        d->left = e;
        d->right = leaf;
        d->type = m->sy_type;
        // A plain member takes on the qualifiers of its structure, so a member of a const
        // structure is const. Pointer, array and function members keep their own type, and so does
        // the leaf.
        if (!m->sy_type.ty_ref && m->sy_type.ty_modif == MNORM) d->type.ty_qualif |= st.ty_qualif;
        e = d;
        break;
      }
      case OP_PREINC:
      case OP_PREDEC:
        // The lexer has one code for each of ++ and --; the position after an operand makes it the
        // postfix form.
        e = tree_build(s, tok == OP_PREINC ? OP_POSTINCB : OP_POSTDECB, e, one(s));
        if (!e) syntaxError(s);
        break;
      default:
        lex_pushBack(s, tok);
        (void)ctx;
        return e;
    }
  }
}

// primary-expression: identifier | constant | string-literal | ( expression )
ExprNode *parsePrimary(Syn &s, int tok) {
  switch (tok) {
    case OP_ICONST: return expr_iconst(s, s.lex.ival, s.lex.itype);
    case OP_FCONST: {
      ExprNode *e = expr_new(s, OP_FCONST);
      // A floating constant is kept as its text and not evaluated here; expr_equal compares it as
      // text too.
      e->text = cache_string(s.lex.ftext.c_str());
      e->type = basic_type(s.lex.ftype);
      return e;
    }
    case OP_STRING: {
      ExprNode *e = expr_new(s, OP_STRING);
      e->type = basic_type(s.opt.unsignedChar ? TCHAR + 1 : TCHAR);
      // A literal is a char pointer from the start, not an array, so its length is lost from the
      // type. lastStringLength keeps it for sizeof.
      typeAddPointer(s, e->type);
      e->type.ty_qualif = s.stringQuals;
      // The same number goes into the node and to ic_put_string, which ties the reference to the
      // stored text.
      e->value = static_cast<uint64_t>(++s.nextString);
      e->text = cache_string(s.lex.str.c_str());
      e->sym = nullptr;
      s.lastStringLength = s.lex.str.size();
      ic_put_string(s, s.nextString, s.lex.str, s.stringQuals);
      return e;
    }
    case OP_IDENT: return identifier(s);
    default: syntaxError(s);
  }
}

// unary-expression: postfix-expression | ++ unary | -- unary | unary-operator cast-expression
//                 | sizeof unary-expression | sizeof ( type-name ) | ( type-name ) cast-expression
ExprNode *parseUnary(Syn &s, int ctx) {
  ExprDepth depth(s);
  const int tok = lex_next(s);
  switch (tok) {
    case OP_SUB: case OP_ADD: case OP_MUL: case OP_AND: case OP_NOT: case OP_COMPL: {
      // The lexer returns the binary codes for - + * and &, and the unary forms are numbered 12
      // lower. The operators ! and ~ have a single code and stay as they are.
      const int op = (tok == OP_NOT || tok == OP_COMPL) ? tok : tok - 12;
      const bool savedAddr = s.underAddr;
      // Tells the subscript check that an address is being taken, so &a[4] is accepted for four
      // elements. The other prefix operators here clear it for their own operand, and the old
      // value comes back afterwards.
      s.underAddr = op == OP_ADDR;
      ExprNode *operand = parseUnary(s, ctx);
      s.underAddr = savedAddr;
      if (op == OP_NEG && operand && operand->op == OP_ICONST) {
        operand->value = 0u - operand->value;  // a negative constant stays a leaf
        return operand;
      }
      ExprNode *e = tree_build(s, op, operand, nullptr);
      if (!e) syntaxError(s);
      return e;
    }
    case OP_PREINC: case OP_PREDEC: {
      ExprNode *operand = parseUnary(s, ctx);
      // ++x is built as x += 1 and --x as x -= 1.
      ExprNode *e = tree_build(s, tok == OP_PREINC ? OP_ADDEQ : OP_SUBEQ, operand, one(s));
      if (!e) syntaxError(s);
      return e;
    }
    case OP_SIZEOF: {
      ExprNode *operand = nullptr;
      const int t2 = lex_next(s);
      if (t2 == OP_LPAREN) {
        const int t3 = lex_next(s);
        lex_pushBack(s, t3);
        // After sizeof and a parenthesis, one token of lookahead tells a type name from an
        // expression.
        if (starts_decl(s, t3)) {
          operand = expr_new(s, OP_TYPE);
          type_name(s, operand->type);
          lex_expect(s, OP_RPAREN, ")");
        } else {
          operand = parseCond(s, EXPR_FULL);
          lex_expect(s, OP_RPAREN, ")");
          // The parenthesis may be just the start of the operand, as in sizeof (p)->m, so postfix
          // operators are still taken.
          if (operand) operand = parsePostfix(s, operand, ctx);
        }
      } else {
        lex_pushBack(s, t2);
        operand = parseUnary(s, ctx);
      }
      if (!operand) syntaxError(s);
      // The node's type is a pointer, so the size comes from the length of the literal parsed
      // last, plus the terminating zero: sizeof "abc" is 4.
      if (operand->op == OP_STRING) return expr_iconst(s, s.lastStringLength + 1, size_type(s));
      if (isaray(operand->type) && operand->op != OP_IDENT) {
        const uint64_t n = typeSize(s, operand->type);
        // The code generator settles the sizes of the floating types (the
        // formats are chosen when it runs): an array that is or holds
        // floats is its count of elements times the sizeof of its element
        // type, folded there.
        if (tree_holdsFloat(operand->type)) {
          ParserType elem = operand->type;
          // Peels off one array level per turn, through the link to the next level or by clearing
          // the modifier at the last one. The guard bounds the walk.
          for (int guard = 0; guard < 1000 && elem.ty_modif == MARRAY && !elem.ty_ref; ++guard) {
            if (elem.ty_basic == TLINK && elem.ty_link) {
              elem = elem.ty_link->sy_type;
            } else {
              elem.ty_modif = MNORM;
              break;
            }
          }
          const uint64_t one = typeSize(s, elem);
          // A zero size would divide by zero below, and a type that is still an array was not
          // fully peeled; both fall through to the plain constant.
          if (one && elem.ty_modif != MARRAY) {
            ExprNode *t = expr_new(s, OP_TYPE);
            t->type = elem;
            ExprNode *size = expr_new(s, OP_SIZEOF);
            size->left = t;
            size->type = basic_type(size_type(s));
            ExprNode *e = expr_new(s, OP_MUL);
            // With a float size of 4, float[3][2] has n = 24, so the result is 6 * sizeof(float).
            e->left = expr_iconst(s, n / one, size_type(s));
            e->right = size;
            e->type = basic_type(size_type(s));
            return e;
          }
        }
        return expr_iconst(s, n, size_type(s));
      }
      ExprNode *e = expr_new(s, OP_SIZEOF);
      e->left = operand;
      e->type = basic_type(size_type(s));
      return e;
    }
    case OP_LPAREN: {
      const int t2 = lex_next(s);
      lex_pushBack(s, t2);
      if (starts_decl(s, t2)) {
        ParserType ty;
        type_name(s, ty);
        lex_expect(s, OP_RPAREN, ")");
        const int t3 = lex_next(s);
        lex_pushBack(s, t3);
        if (t3 == T_LBRACE) syntaxError(s);
        // The operand is a unary expression, so the cast binds tighter than any binary operator:
        // (int)a + b converts a alone.
        ExprNode *operand = parseUnary(s, ctx);
        if (!operand) syntaxError(s);
        if (!typeIsScalar(ty) && !typeIsBasic(typeStripLinks(ty), TVOID)) {
          msg(191);
          return operand;
        }
        operand = tree_decay(s, operand);
        // In the other contexts only the leaf's type changes and the value is not cut down:
        // (char)300 stays 300 there, matching const_eval, which skips conversions.
        if (operand->op == OP_ICONST && typeIsIntLike(ty) && ctx != EXPR_FULL && ctx != EXPR_ASSIGN) {
          operand->type = ty;  // a constant expression keeps its value under the cast
          return operand;
        }
        ExprNode *e = expr_new(s, OP_CONV);
        e->left = operand;
        e->right = tree_type_node(s, ty);
        e->type = ty;
        return e;
      }
      ExprNode *e = parseExpr(s, EXPR_FULL);
      lex_expect(s, OP_RPAREN, ")");
      if (!e) syntaxError(s);
      return parsePostfix(s, e, ctx);
    }
    case T_SEMI: case T_RBRACE: case T_LBRACE: case T_EOF: case OP_RPAREN: case OP_COMMA: case OP_COLON:
      lex_pushBack(s, tok);
      // These tokens cannot start an operand. Null lets the caller tell an empty expression from a
      // broken one.
      return nullptr;
    default: {
      ExprNode *e = parsePrimary(s, tok);
      return parsePostfix(s, e, ctx);
    }
  }
}

// In context 5 a ^ ends the expression and stays pushed back for the caller.
bool endsHere(int tok, int ctx) {
  if (ctx == 5 && tok == OP_XOR) return true;
  return false;
}

// binary-expression: cast-expression { binary-operator cast-expression }, by precedence
ExprNode *parseBinary(Syn &s, int ctx, int minPrec) {
  ExprDepth depth(s);
  ExprNode *left = parseUnary(s, ctx);
  if (!left) return nullptr;
  for (;;) {
    const int tok = lex_next(s);
    const OpRow &row = optab(tok);
    const bool isBinary = tok >= OP_MUL && tok <= OP_OROR;
    // Stopping at equal precedence makes operators group to the left: in a - b - c the inner call
    // returns b at the second minus, and the loop builds (a - b) - c.
    if (!isBinary || row.op_prec <= minPrec || endsHere(tok, ctx)) {
      lex_pushBack(s, tok);
      return left;
    }
    ExprNode *right = parseBinary(s, ctx, row.op_prec);
    if (!right) syntaxError(s);
    left = tree_build(s, tok, left, right);
    if (!left) syntaxError(s);
  }
}

// conditional-expression: logical-or-expression [ ? expression : conditional-expression ]
ExprNode *parseCond(Syn &s, int ctx) {
  ExprDepth depth(s);
  // Takes only operators that bind tighter than the question mark, which is then left for this
  // level.
  ExprNode *c = parseBinary(s, ctx, optab(OP_QUEST).op_prec);
  if (!c) return nullptr;
  const int tok = lex_next(s);
  if (tok != OP_QUEST) {
    lex_pushBack(s, tok);
    return c;
  }
  ExprNode *a = parseAssign(s, EXPR_FULL);
  if (!a) syntaxError(s);
  lex_expect(s, OP_COLON, ":");
  // Recursing on the right makes a ? b : c ? d : e group as a ? b : (c ? d : e).
  ExprNode *b = parseCond(s, ctx);
  if (!b) syntaxError(s);
  ExprNode *alt = tree_build(s, OP_COLON, tree_decay(s, a), tree_decay(s, b));
  ExprNode *e = tree_build(s, OP_QUEST, c, alt);
  if (!e) syntaxError(s);
  return e;
}

// assignment-expression: conditional-expression | unary-expression assignment-operator assignment-expression
ExprNode *parseAssign(Syn &s, int ctx) {
  ExprDepth depth(s);
  ExprNode *l = parseCond(s, ctx);
  if (!l) return nullptr;
  const int tok = lex_next(s);
  // In these contexts an assignment operator does not belong to the expression, so it goes back to
  // the caller.
  if (!isAssignOp(tok) || ctx == 129 || ctx == EXPR_CONST || ctx == EXPR_DIM || ctx == EXPR_ENUM) {
    lex_pushBack(s, tok);
    return l;
  }
  // Recursing on the right groups a = b = c as a = (b = c).
  ExprNode *r = parseAssign(s, ctx);
  if (!r) syntaxError(s);
  ExprNode *e = tree_build(s, tok, l, r);
  if (!e) syntaxError(s);
  return e;
}

// expression: assignment-expression { , assignment-expression }
ExprNode *parseExpr(Syn &s, int ctx) {
  ExprNode *e = parseAssign(s, ctx);
  // Only the full context joins with commas; elsewhere the comma is left for the caller, as
  // callArgs needs.
  if (!e || ctx != EXPR_FULL) return e;
  for (;;) {
    const int tok = lex_next(s);
    if (tok != OP_COMMA) {
      lex_pushBack(s, tok);
      return e;
    }
    ExprNode *r = parseAssign(s, ctx);
    if (!r) syntaxError(s);
    ExprNode *c = expr_new(s, OP_SEQ);
    c->left = e;
    c->right = r;
    // A comma expression has the type of its last operand.
    c->type = r->type;
    e = c;
  }
}

// The one place where a SyntaxError is caught, so the exception never leaves this file. The
// nesting goes back to its value on entry, not to zero, because an outer expression may still be
// in progress.
ExprNode *guarded(Syn &s, int ctx) {
  const uint32_t saved = s.exprNesting;
  const bool member = s.syms.memberSwitch;
  try {
    ExprNode *e = parseExpr(s, ctx);
    s.exprNesting = saved;
    return e;
  } catch (const SyntaxError &) {
    s.exprNesting = saved;
    // The exception may have skipped the line that turns the member switch off again.
    s.syms.memberSwitch = member;
    ++s.exprSyntaxErrors;
    msg(195);
    lex_recover(s);
    return nullptr;
  }
}

}  // namespace

// Null stands for an empty expression as well as for a reported syntax error; the count in
// s.exprSyntaxErrors rises only for the latter.
ExprNode *expr_parse(Syn &s, int context) {
  ExprNode *e = guarded(s, context);
  return e ? tree_build(s, OP_END, e, nullptr) : nullptr;
}

// Returns the tree without the OP_END step that expr_parse adds.
ExprNode *expr_const(Syn &s, int context) { return guarded(s, context); }

}  // namespace syn
