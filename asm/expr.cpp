// Operand values and temporary labels.  Constant arithmetic is done on
// unsigned 64-bit values so that no overflow is undefined.
#include "asm/expr.h"

#include <algorithm>
#include <cstring>

#include "asm/parser.h"
#include "asm/symtab.h"
#include "common/alert.h"

namespace {

constexpr int kMaxSubstitution = 64;  // symbol values substituted within one another

uint64_t u(int64_t v) { return static_cast<uint64_t>(v); }
int64_t s(uint64_t v) { return static_cast<int64_t>(v); }

bool isRefKind(uint8_t k) { return (k & 0x7F) == EK_SYMREF || (k & 0x7F) == EK_PSECTREL; }

// The constant result of a binary operator kind, or false when it is none
// that folds (division by zero reports and gives 0).
int64_t foldBinary(uint8_t kind, int64_t a, int64_t b) {
  switch (kind) {
    case EK_PLUS: return s(u(a) + u(b));
    case EK_MINUS: return s(u(a) - u(b));
    case EK_TIMES: return s(u(a) * u(b));
    case EK_DIVIDE:
    case EK_MOD:
      if (b == 0) {
        msg(2143);
        return 0;
      }
      if (a == INT64_MIN && b == -1) return kind == EK_DIVIDE ? a : 0;
      return kind == EK_DIVIDE ? a / b : a % b;
    case EK_SHL: return s(u(a) << (u(b) & 63));
    case EK_SHR: return s(u(a) >> (u(b) & 63));
    case EK_ASR: return a >> (u(b) & 63);
    case EK_AND: return a & b;
    case EK_OR: return a | b;
    case EK_XOR: return a ^ b;
    default: return 0;
  }
}

int64_t foldUnary(uint8_t kind, int64_t a) {
  switch (kind) {
    case EK_LOW: return a & 0xFF;
    case EK_HIGH: return (a >> 8) & 0xFF;
    case EK_COMPL: return ~a;
    case EK_NEG: return s(0 - u(a));
    case EK_NORM32: return normalize32(a);
    case EK_ABS: return a < 0 ? s(0 - u(a)) : a;
    default: return a;
  }
}

// Operator numbers of binary operators and the operator kinds they keep.
uint8_t binaryKind(int op) {
  switch (op) {
    case OP_AND: return EK_AND;
    case OP_DIV: return EK_DIVIDE;
    case OP_MINUS: return EK_MINUS;
    case OP_MOD: return EK_MOD;
    case OP_MUL: return EK_TIMES;
    case OP_PLUS: return EK_PLUS;
    case OP_SHL: return EK_SHL;
    case OP_SHR: return EK_SHR;
    case OP_ASR: return EK_ASR;
    case OP_XOR: return EK_XOR;
    case OP_OR: return EK_OR;
    default: return 0;
  }
}

void makeOperator(AsmContext &ctx, ExprValue &v, uint8_t kind, const ExprValue *left, const ExprValue *right) {
  ExprValue node{};
  node.kind = kind;
  node.flags = static_cast<uint8_t>((left ? left->flags : 0) | (right ? right->flags : 0));
  if (left) node.left = ctx.newExpr(*left);
  if (right) node.right = ctx.newExpr(*right);
  v = node;
}

void simplify(AsmContext &ctx, ExprValue &v, int mode, int depth) {
  if (expr_isUnaryKind(v.kind)) {
    simplify(ctx, *v.left, mode, depth);
    if (v.left->isConst()) {
      int64_t r = foldUnary(v.kind, v.left->v_offs);
      expr_setConst(v, s(u(r) + u(v.v_offs)));
    }
    return;
  }
  if (expr_isBinaryKind(v.kind)) {
    simplify(ctx, *v.left, mode, depth);
    simplify(ctx, *v.right, mode, depth);
    if (v.left->isConst() && v.right->isConst()) {
      int64_t r = foldBinary(v.kind, v.left->v_offs, v.right->v_offs);
      expr_setConst(v, s(u(r) + u(v.v_offs)));
    } else if (v.kind == EK_MINUS && isRefKind(v.left->kind) && v.left->kind == v.right->kind &&
               v.left->symbol == v.right->symbol) {
      expr_setConst(v, s(u(v.left->v_offs) - u(v.right->v_offs) + u(v.v_offs)));
    }
    return;
  }
  switch (v.kind) {
    case EK_DEFINED:
      if (v.text && sym_find(ctx, v.text)) expr_setConst(v, 1);
      return;
    case EK_SYMREF: {
      Symbol *sym = v.symbol;
      if (sym == nullptr) return;
      if (sym->flags & SF_UNDEF) {
        if (mode) expr_setConst(v, 0);
        return;
      }
      const ExprValue &val = sym->value;
      if (val.kind == EK_SYMREF && val.symbol == sym) return;  // refers to itself
      if (val.kind == EK_PSECTREL || val.kind == EK_HERE) return;
      if (depth >= kMaxSubstitution) return;
      int64_t offs = v.v_offs;
      uint8_t flags = v.flags;
      expr_copy(ctx, v, val);
      v.v_offs = s(u(v.v_offs) + u(offs));
      v.flags |= flags;
      simplify(ctx, v, mode, depth + 1);
      return;
    }
    default:
      return;
  }
}

}  // namespace

bool expr_isUnaryKind(uint8_t k) { return k == EK_LOW || k == EK_HIGH || k == EK_COMPL || k == EK_NEG || k == EK_NORM32 || k == EK_ABS; }
bool expr_isBinaryKind(uint8_t k) {
  return k == EK_PLUS || k == EK_MINUS || k == EK_TIMES || k == EK_DIVIDE || k == EK_SHL || k == EK_SHR ||
         k == EK_AND || k == EK_OR || k == EK_XOR || k == EK_MOD || k == EK_ASR;
}

void expr_setConst(ExprValue &v, int64_t value) {
  v = ExprValue{};
  v.v_offs = value;
}

void expr_setSymRef(ExprValue &v, Symbol *sym) {
  v = ExprValue{};
  v.kind = EK_SYMREF;
  v.symbol = sym;
}

void expr_unop(AsmContext &ctx, int op, ExprValue &v) {
  if (op == OP_PLUS) return;
  if (op == OP_SEG) {
    v.v_offs = 0;
    if (isRefKind(v.kind)) v.kind |= EK_SEGOF;
    else if (v.isConst()) expr_setConst(v, 0);
    else fatal_parse(ctx);
    return;
  }
  if (v.isConst()) {
    int64_t a = v.v_offs;
    switch (op) {
      case OP_MINUS: a = s(0 - u(a)); break;
      case OP_NOT: a = ~a; break;
      case OP_LOW: a &= 0xFF; break;
      case OP_HIGH: a = (a >> 8) & 0xFF; break;
      case OP_HIGHWORD: a = (a >> 16) & 0xFFFF; break;
      case OP_FLOAT24: a = float_to_float24(static_cast<uint32_t>(a)); break;
      case OP_NORMALIZE32:
        if (((u(a) >> 23) & 0xFF) == 0) a = 0;
        break;
      default: break;
    }
    expr_setConst(v, a);
    return;
  }
  switch (op) {
    case OP_MINUS: makeOperator(ctx, v, EK_NEG, &v, nullptr); break;
    case OP_NOT: makeOperator(ctx, v, EK_COMPL, &v, nullptr); break;
    case OP_LOW: makeOperator(ctx, v, EK_LOW, &v, nullptr); break;
    case OP_HIGH: makeOperator(ctx, v, EK_HIGH, &v, nullptr); break;
    case OP_HIGHWORD: {
      ExprValue sixteen{};
      sixteen.v_offs = 16;
      makeOperator(ctx, v, EK_SHR, &v, &sixteen);
      break;
    }
    case OP_FLOAT24: msg(786); break;
    case OP_NORMALIZE32: msg(1494); break;
    default: break;
  }
}

void expr_binop(AsmContext &ctx, int op, ExprValue &left, const ExprValue &right) {
  if (op == OP_MINUS) {
    if (right.isConst()) {
      left.v_offs = s(u(left.v_offs) - u(right.v_offs));
      return;
    }
    if (isRefKind(left.kind) && left.kind == right.kind && left.symbol == right.symbol) {
      expr_setConst(left, s(u(left.v_offs) - u(right.v_offs)));
      return;
    }
  }
  if (op == OP_PLUS) {
    if (left.isConst()) {
      int64_t offs = left.v_offs;
      uint8_t flags = left.flags;
      left = right;
      left.flags |= flags;
      left.v_offs = s(u(left.v_offs) + u(offs));
      return;
    }
    if (right.isConst()) {
      left.v_offs = s(u(left.v_offs) + u(right.v_offs));
      left.flags |= right.flags;
      return;
    }
  }
  if (left.isConst() && right.isConst()) {
    int64_t a = left.v_offs, b = right.v_offs, r = 0;
    switch (op) {
      case OP_EQ: r = a == b; break;
      case OP_NE: r = a != b; break;
      case OP_GE: r = a >= b; break;
      case OP_GT: r = a > b; break;
      case OP_LE: r = a <= b; break;
      case OP_LT: r = a < b; break;
      case OP_ROL:
      case OP_ROR: r = a; break;  // rotates leave the left operand as it is
      default: r = foldBinary(binaryKind(op), a, b); break;
    }
    expr_setConst(left, r);
    return;
  }
  uint8_t kind = binaryKind(op);
  if (kind == 0) {
    fatal_parse(ctx);
    return;
  }
  ExprValue l = left;
  makeOperator(ctx, left, kind, &l, &right);
}

void expr_simplify(AsmContext &ctx, ExprValue &v) { simplify(ctx, v, 0, 0); }
void expr_simplify_mode(AsmContext &ctx, ExprValue &v, int mode) { simplify(ctx, v, mode, 0); }

void expr_copy(AsmContext &ctx, ExprValue &to, const ExprValue &from) {
  ExprValue c = from;
  if (expr_isUnaryKind(from.kind)) {
    c.left = ctx.newExpr();
    expr_copy(ctx, *c.left, *from.left);
  } else if (expr_isBinaryKind(from.kind)) {
    c.left = ctx.newExpr();
    c.right = ctx.newExpr();
    expr_copy(ctx, *c.left, *from.left);
    expr_copy(ctx, *c.right, *from.right);
  } else {
    switch (from.kind & 0x7F) {
      case EK_CONST: case EK_CONSTLEAF: case EK_PSECTREL: case EK_DEFINED: case EK_SYMREF: case EK_FLOAT:
      case EK_STRING: case EK_FWDLABEL: case EK_BACKLABEL: case EK_HERE:
        break;
      default:
        msg(787, static_cast<int>(from.kind));
        break;
    }
  }
  to = c;
}

namespace {
bool equalTree(const ExprValue &a, const ExprValue &b) {
  if (a.v_offs != b.v_offs) return false;
  if (a.isConst() && b.isConst()) return true;
  if (a.kind != b.kind) return false;
  if (expr_isUnaryKind(a.kind)) return equalTree(*a.left, *b.left);
  if (expr_isBinaryKind(a.kind)) return equalTree(*a.right, *b.right) && equalTree(*a.left, *b.left);
  switch (a.kind & 0x7F) {
    case EK_SYMREF: return a.symbol == b.symbol;
    case EK_FLOAT: return a.fvalue == b.fvalue;
    case EK_STRING: return a.text && b.text && std::strcmp(a.text, b.text) == 0;
    default: return false;
  }
}

uint64_t hashTree(const ExprValue &v) {
  if (v.isConst()) return u(v.v_offs);
  if (expr_isUnaryKind(v.kind)) return v.kind + hashTree(*v.left);
  if (expr_isBinaryKind(v.kind)) return v.kind + v.kind * hashTree(*v.right) + hashTree(*v.left);
  uint64_t h = 0;
  switch (v.kind & 0x7F) {
    case EK_SYMREF:
      if (v.symbol)
        for (const char *p = v.symbol->s_name; *p; ++p) h += 3u * static_cast<unsigned char>(*p);
      break;
    case EK_STRING:
      if (v.text)
        for (const char *p = v.text; *p; ++p) h += 3u * static_cast<unsigned char>(*p);
      break;
    case EK_FLOAT:
      if (v.fvalue > -9.2e18 && v.fvalue < 9.2e18) h += u(static_cast<int64_t>(v.fvalue));
      break;
    default:
      break;
  }
  return h;
}
}  // namespace

bool expr_equal(AsmContext &ctx, const ExprValue &a, const ExprValue &b) {
  ExprValue x, y;
  expr_copy(ctx, x, a);
  expr_copy(ctx, y, b);
  expr_simplify(ctx, x);
  expr_simplify(ctx, y);
  return equalTree(x, y);
}

uint64_t expr_hash(AsmContext &ctx, const ExprValue &v) {
  ExprValue x;
  expr_copy(ctx, x, v);
  expr_simplify(ctx, x);
  return hashTree(x) & 0xFFFFFFFFu;
}

uint32_t float_to_float24(uint32_t bits) {
  if ((bits & 0x7FFFFF80u) == 0) return 0;
  uint32_t sign = (bits >> 31) & 1;
  uint32_t exponent = (bits >> 23) & 0xFF;
  uint32_t mantissa = bits & 0x7FFFFF;
  uint32_t m = (mantissa + 0x80) >> 8;  // the top 15 bits, rounded
  if (m & 0x8000) {                     // the rounding carried out of the mantissa
    m >>= 1;
    ++exponent;
  }
  m &= 0x7FFF;
  if (exponent >= 255) {
    exponent = 255;
    m = 0x7FFF;
  }
  return (sign << 23) | (exponent << 15) | m;
}

int64_t normalize32(int64_t value) {
  uint64_t v = u(value) & 0xFFFFFFFFu;
  if (v < 256) return s(v);
  int sh = 0;
  while (((v >> sh) & 1) == 0) ++sh;
  if ((v >> sh) > 0xFF) return -1;
  uint64_t r = v >> sh;
  if (sh % 2 == 0) return s(r | (u((32 - sh) / 2) << 8));
  if (r & 0x7FFFFF80u) return -1;
  return s((r * 2) | (u((33 - sh) / 2) << 8));
}

bool is_hexlike_name(const Symbol *sym) {
  if (sym->flags & (SF_GLOBAL | SF_LOCAL)) return false;
  const char *n = sym->s_name;
  size_t len = std::strlen(n);
  if (len < 2 || (n[len - 1] != 'h' && n[len - 1] != 'H')) return false;
  for (size_t i = 0; i + 1 < len; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(n[i]))) return false;
  return true;
}

void putword(uint8_t *buffer, uint32_t value) {
  buffer[0] = static_cast<uint8_t>(value & 0xFF);
  buffer[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void tlab_init(AsmContext &ctx) {
  ctx.tlabels.clear();
  ctx.tlabByNumber.clear();
  ctx.tlabWalk = 0;
  ctx.tlabFirstPass = true;
  ctx.tlabReferenced = false;
}

void tlab_rewind(AsmContext &ctx) {
  ctx.tlabWalk = 0;
  ctx.tlabFirstPass = false;
}

void tlab_define(AsmContext &ctx, uint32_t number, int64_t position, OpNode *node) {
  if (ctx.tlabFirstPass) {
    ctx.tlabByNumber[number].push_back(static_cast<uint32_t>(ctx.tlabels.size()));
    ctx.tlabels.push_back(NumberLabel{number, position, node});
    ++ctx.tlabWalk;
    return;
  }
  if (ctx.tlabWalk >= ctx.tlabels.size() || ctx.tlabels[ctx.tlabWalk].number != number ||
      ctx.tlabels[ctx.tlabWalk].position != position)
    msg(840);
  ++ctx.tlabWalk;
}

void tlab_reference(AsmContext &ctx, ExprValue &v, uint32_t number, bool forward) {
  v = ExprValue{};
  v.kind = forward ? EK_FWDLABEL : EK_BACKLABEL;
  v.tlabNumber = number;
  v.tlabWalk = static_cast<uint32_t>(ctx.tlabWalk);
  ctx.tlabReferenced = true;
}

const NumberLabel *tlab_lookup(AsmContext &ctx, const ExprValue &ref, bool report) {
  auto it = ctx.tlabByNumber.find(ref.tlabNumber);
  const NumberLabel *found = nullptr;
  if (it != ctx.tlabByNumber.end()) {
    const std::vector<uint32_t> &defs = it->second;
    // The first definition at or after the reference's walk position.
    auto pos = std::lower_bound(defs.begin(), defs.end(), ref.tlabWalk);
    if (ref.kind == EK_FWDLABEL) {
      if (pos != defs.end()) found = &ctx.tlabels[*pos];
    } else if (pos != defs.begin()) {
      found = &ctx.tlabels[*(pos - 1)];
    }
  }
  if (!found && report) msg(803);
  return found;
}
