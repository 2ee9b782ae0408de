// Expression nodes, constant evaluation, the dimension printer and the
// constant-expression parser (see expr.h).
#include "syntan/expr.h"

#include <cstring>

#include "common/alert.h"
#include "common/stringcache.h"
#include "syntan/context.h"
#include "syntan/decl.h"
#include "syntan/optab.h"
#include "syntan/symtab.h"
#include "syntan/typestr.h"

namespace syn {

ExprNode *expr_new(Syn &s, int op) {
  s.exprs.nodes.emplace_back();
  ExprNode *e = &s.exprs.nodes.back();
  e->op = op;
  return e;
}

ExprNode *expr_iconst(Syn &s, uint64_t value, uint32_t basic) {
  ExprNode *e = expr_new(s, OP_ICONST);
  e->value = value;
  e->type.ty_basic = basic;
  return e;
}

ExprNode *expr_dup(Syn &s, const ExprNode *e) {
  if (!e) return nullptr;
  ExprNode *n = expr_new(s, e->op);
  *n = *e;
  n->left = expr_dup(s, e->left);
  n->right = expr_dup(s, e->right);
  return n;
}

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
      if (l && l->op == OP_IDENT && l->sym && (l->sym->sy_flags & SY_ABSOLUTE)) {
        value = l->sym->sy_address;
        return true;
      }
      return false;
    }
    case OP_SIZEOF: {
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
          const unsigned n = static_cast<unsigned>(u(b) % 64u);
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
    case OP_ICONST: case OP_FCONST: case OP_STRING: case OP_TYPE: return;
    default:
      break;
  }
  std::fputs("(", f);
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

ExprNode *parseCond(Syn &s, int ctx);

ExprNode *unary(Syn &s, int op, ExprNode *operand) {
  ExprNode *e = expr_new(s, op);
  e->left = operand;
  if (operand) e->type = operand->type;
  return e;
}

// Typed like the C operators as far as constants need it: the wider of the
// two operands, int for comparisons and logical operators.
ExprNode *binary(Syn &s, int op, ExprNode *l, ExprNode *r) {
  ExprNode *e = expr_new(s, op);
  e->left = l;
  e->right = r;
  if (optab(op).op_result == 6) {
    e->type.ty_basic = TINT;
  } else if (l && r) {
    const uint64_t sl = typeSize(s, l->type), sr = typeSize(s, r->type);
    e->type = sl > sr ? l->type : sr > sl ? r->type : ((r->type.ty_basic & 1u) ? r->type : l->type);
    if (e->type.ty_basic < TINT && !e->type.ty_ref) e->type.ty_basic = TINT;
  } else if (l) {
    e->type = l->type;
  }
  return e;
}

// unary-expression: constant | identifier | ( expression ) | ( type-name ) cast-expression
//                 | unary-operator cast-expression | sizeof unary-expression | sizeof ( type-name )
struct ExprDepth {
  Syn &s;
  explicit ExprDepth(Syn &run) : s(run) {
    if (++s.exprNesting > Syn::kMaxNesting) msg_fatal(295);
  }
  ~ExprDepth() { --s.exprNesting; }
};

ExprNode *parseUnary(Syn &s, int ctx) {
  ExprDepth depth(s);
  const int tok = lex_next(s);
  switch (tok) {
    case OP_ICONST: {
      ExprNode *e = expr_iconst(s, s.lex.ival, s.lex.itype);
      return e;
    }
    case OP_FCONST: {
      ExprNode *e = expr_new(s, OP_FCONST);
      e->text = cache_string(s.lex.ftext.c_str());
      e->type.ty_basic = s.lex.ftype;
      return e;
    }
    case OP_STRING: {
      ExprNode *e = expr_new(s, OP_STRING);
      e->type.ty_basic = TCHAR;
      e->type.ty_modif = MARRAY;
      return e;
    }
    case OP_IDENT: {
      ExprNode *e = expr_new(s, OP_IDENT);
      e->sym = s.lex.sym;
      if (e->sym) {
        e->sym->sy_flags |= SY_USED;
        e->type = e->sym->sy_type;
      }
      return e;
    }
    case OP_SUB: case OP_ADD: case OP_MUL: case OP_AND: {
      ExprNode *operand = parseUnary(s, ctx);
      ExprNode *e = unary(s, tok - 12, operand);
      if (tok == OP_AND) typeAddPointer(s, e->type);
      return e;
    }
    case OP_NOT: case OP_COMPL: {
      ExprNode *e = unary(s, tok, parseUnary(s, ctx));
      if (tok == OP_NOT) e->type = ParserType(), e->type.ty_basic = TINT;
      return e;
    }
    case OP_SIZEOF: {
      ExprNode *e = expr_new(s, OP_SIZEOF);
      e->type.ty_basic = tounsign(TINDEX);
      const int t2 = lex_next(s);
      if (t2 == OP_LPAREN) {
        const int t3 = lex_next(s);
        lex_pushBack(s, t3);
        if (starts_decl(s, t3)) {
          ExprNode *ty = expr_new(s, OP_TYPE);
          type_name(s, ty->type);
          lex_expect(s, OP_RPAREN, ")");
          e->left = ty;
          return e;
        }
        ExprNode *inner = parseCond(s, EXPR_FULL);
        lex_expect(s, OP_RPAREN, ")");
        e->left = inner;
        return e;
      }
      lex_pushBack(s, t2);
      e->left = parseUnary(s, ctx);
      return e;
    }
    case OP_LPAREN: {
      const int t2 = lex_next(s);
      lex_pushBack(s, t2);
      if (starts_decl(s, t2)) {
        ParserType ty;
        type_name(s, ty);
        lex_expect(s, OP_RPAREN, ")");
        ExprNode *operand = parseUnary(s, ctx);
        if (operand && operand->op == OP_ICONST) {
          operand->type = ty;  // a converted constant keeps its value
          return operand;
        }
        ExprNode *e = expr_new(s, OP_CONV);
        e->left = operand;
        e->type = ty;
        return e;
      }
      ExprNode *e = parseCond(s, EXPR_FULL);
      lex_expect(s, OP_RPAREN, ")");
      return e;
    }
    default:
      lex_pushBack(s, tok);
      return nullptr;
  }
}

ExprNode *parseBinary(Syn &s, int ctx, int minPrec) {
  ExprNode *left = parseUnary(s, ctx);
  if (!left) return nullptr;
  for (;;) {
    const int tok = lex_next(s);
    const OpRow &row = optab(tok);
    const bool isBinary = tok >= OP_MUL && tok <= OP_OROR;
    if (!isBinary || row.op_prec <= minPrec) {
      lex_pushBack(s, tok);
      return left;
    }
    ExprNode *right = parseBinary(s, ctx, row.op_prec);
    if (!right) {
      lex_pushBack(s, lex_next(s));
      return left;
    }
    left = binary(s, tok, left, right);
  }
}

// conditional-expression: logical-or-expression [ ? expression : conditional-expression ]
ExprNode *parseCond(Syn &s, int ctx) {
  ExprDepth depth(s);
  ExprNode *c = parseBinary(s, ctx, optab(OP_QUEST).op_prec);
  if (!c) return nullptr;
  const int tok = lex_next(s);
  if (tok != OP_QUEST) {
    lex_pushBack(s, tok);
    return c;
  }
  ExprNode *a = parseCond(s, EXPR_FULL);
  lex_expect(s, OP_COLON, ":");
  ExprNode *b = parseCond(s, ctx);
  ExprNode *alt = binary(s, OP_COLON, a, b);
  ExprNode *e = expr_new(s, OP_QUEST);
  e->left = c;
  e->right = alt;
  e->type = alt->type;
  return e;
}

}  // namespace

ExprNode *expr_const(Syn &s, int context) {
  const uint32_t saved = s.exprNesting;
  ExprNode *e = parseCond(s, context);
  s.exprNesting = saved;
  return e;
}

}  // namespace syn
