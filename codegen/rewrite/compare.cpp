// Rewriter rules for comparisons, truth values and the conditional
// operator: comparisons made as narrow as their operands allow, outcomes
// the types already fix, range edges as equality tests, truth-value tests,
// structural negation, and &&, || and ?: with constant operands.
#include <algorithm>

#include "codegen/rewrite/internal.h"
#include "codegen/template.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"

using namespace rw;

namespace {

uint32_t invertEq(uint32_t op) { return op == O_EQ ? O_NE : O_EQ; }

uint32_t negated(uint32_t op) {
  switch (op) {
    case O_LT: return O_GE;
    case O_LE: return O_GT;
    case O_EQ: return O_NE;
    case O_GT: return O_LE;
    case O_GE: return O_LT;
    case O_NE: return O_EQ;
    default: return op;
  }
}

// The constant result of a comparison, operands kept for their effects.
TreeNode *constResult(CodeGen &cg, TreeNode *n, int64_t v, uint32_t pending) {
  if (pending) setPending(cg, pending);
  cg.treeChanged = true;
  return keep_side_effects(cg, n, v);
}

void swapOperands(TreeNode *n) { std::swap(n->t_left, n->t_right); }

// The value of a constant as its type reads it.
int64_t constValue(const TreeNode *c) {
  const uint32_t s = tree_size(c);
  return cutValue(c->t_val, s, tree_arith(c) == ARITH_SIGNED);
}

// Two conversions of integral sources compared at the narrower common type
// only when that type holds both sources' values.
TypeRecord *commonNarrow(CodeGen &cg, TreeNode *a, TreeNode *b) {
  const uint8_t ca = tree_arith(a), cb = tree_arith(b);
  const uint32_t sa = tree_size(a), sb = tree_size(b);
  if (ca == cb) return sa >= sb ? a->t_type : b->t_type;
  if (ca == ARITH_SIGNED && cb == ARITH_UNSIGNED && sa > sb) return a->t_type;
  if (cb == ARITH_SIGNED && ca == ARITH_UNSIGNED && sb > sa) return b->t_type;
  (void)cg;
  return nullptr;
}

bool integral(const TreeNode *t) {
  const uint8_t c = tree_arith(t);
  return (c == ARITH_SIGNED || c == ARITH_UNSIGNED) && !tree_is_ptr(t) && tree_size(t) > 0;
}

// A truth value: 0 or 1 whatever its operands.
bool isTruth(const TreeNode *t) {
  return type_is_bit(t->t_type) || isRelational(t->t_op) || t->t_op == O_NOT || t->t_op == O_ANDAND ||
         t->t_op == O_OROR;
}

// a op b on the values a comparison at `bytes` bytes of the class reads.
bool relHolds(uint32_t op, int64_t a, int64_t b, uint32_t bytes, bool isSigned) {
  a = cutValue(a, bytes, isSigned);
  b = cutValue(b, bytes, isSigned);
  const bool lt = isSigned ? a < b : static_cast<uint64_t>(a) < static_cast<uint64_t>(b);
  switch (op) {
    case O_LT: return lt;
    case O_GE: return !lt;
    case O_LE: return lt || a == b;
    case O_GT: return !lt && a != b;
    case O_EQ: return a == b;
    case O_NE: return a != b;
    default: return false;
  }
}

// (T)t op k for a truth value t: from (0 op k) and (1 op k), a constant, t
// or !t.  (T)t op y for a computed y without effects: t ? (1 op y) : (0 op
// y), each arm a comparison with a constant that the later rules simplify,
// the whole tested against 0 so that the value lowering of ?: computes it
// into a byte.  The converted truth value may stand on either side.
TreeNode *widenedTruthCompare(CodeGen &cg, TreeNode *n, bool &done) {
  const uint32_t op = n->t_op;
  const bool left = isConv(n->t_left) && n->t_left->t_left && integral(n->t_left) && isTruth(n->t_left->t_left);
  const bool right = !left && isConv(n->t_right) && n->t_right->t_left && integral(n->t_right) &&
                     isTruth(n->t_right->t_left);
  if (!left && !right) return nullptr;
  TreeNode *conv = left ? n->t_left : n->t_right;
  TreeNode *other = left ? n->t_right : n->t_left;
  const uint32_t bytes = std::max(tree_size(n->t_left), tree_size(n->t_right));
  const bool sgn = isSigned(n->t_left) && isSigned(n->t_right);
  if (isConst(other)) {
    if (op == O_EQ || op == O_NE) {  // the truth-value rules, with the constant on the right
      if (right) {
        swapOperands(n);
        cg.treeChanged = true;
      }
      return nullptr;
    }
    const int64_t k = other->t_val;
    const bool v0 = left ? relHolds(op, 0, k, bytes, sgn) : relHolds(op, k, 0, bytes, sgn);
    const bool v1 = left ? relHolds(op, 1, k, bytes, sgn) : relHolds(op, k, 1, bytes, sgn);
    done = true;
    cg.treeChanged = true;
    if (v0 == v1) return keep_side_effects(cg, n, v1 ? 1 : 0);  // (int)t < 5 -> 1
    TreeNode *t = dropConv(cg, conv);
    if (left) n->t_left = nullptr;
    else n->t_right = nullptr;
    free_tree(cg, n);
    if (v1) return t;                                // (int)t > 0 -> t
    TreeNode *neg = make_node(cg, O_NOT, t);         // (int)t < 1 -> !t
    return rewrite_node(cg, neg);
  }
  if (tree_effects(cg, other) || other->t_height > 12) return nullptr;
  TypeRecord *byte = typeBasic(cg, 1, ARITH_UNSIGNED);
  if (!byte) return nullptr;
  TypeRecord *ct = conv->t_type;
  TreeNode *t = dropConv(cg, conv);
  n->t_left = n->t_right = nullptr;
  auto arm = [&](int64_t v, TreeNode *y) {
    TreeNode *k = new_const(cg, v, ct);
    TreeNode *c = left ? make_node(cg, op, k, y) : make_node(cg, op, y, k);
    return tree_convert(cg, c, byte);
  };
  TreeNode *colon = make_node(cg, O_COLON, arm(1, copy_tree(cg, other)), arm(0, other));
  colon->t_type = byte;
  TreeNode *q = make_node(cg, O_QUEST, t, colon);
  q->t_type = byte;
  fixHeight(colon);
  fixHeight(q);
  free_node(cg, n);
  done = true;
  cg.treeChanged = true;
  return make_node(cg, O_NE, q, new_const(cg, 0, byte));
}

// ---- the first group ----------------------------------------------------------------------

TreeNode *firstGroup(CodeGen &cg, TreeNode *n, bool &done) {
  const uint32_t op = n->t_op;
  // Floating comparison with zero: (double)f == 0 compares f.
  if (isConv(n->t_left) && isFloat(n->t_left) && isFloat(n->t_left->t_left) && tree_is_zero(n->t_right)) {
    n->t_left = dropConv(cg, n->t_left);
    n->t_right->t_type = n->t_left->t_type;
    cg.treeChanged = true;
  }
  // Byte comparison: both operands hold byte values of one class.
  if (optimising_context(cg)) {
    const uint8_t a = narrow_source_sign(n->t_left), b = narrow_source_sign(n->t_right);
    // Sign-extended bytes keep their order only in a signed comparison.
    if (a && a == b && tree_size(n->t_left) > 1 && (a == ARITH_UNSIGNED || isSigned(n->t_left))) {
      TypeRecord *t = typeBasic(cg, 1, a);
      n->t_left = tree_convert(cg, n->t_left, t);
      n->t_right = tree_convert(cg, n->t_right, t);
      fixHeight(n);
      cg.treeChanged = true;
    }
  }
  // A widened operand against a constant outside the source's range.
  if (optimising_context(cg)) {
    const bool convLeft = isConv(n->t_left) && isConst(n->t_right);
    const bool convRight = isConv(n->t_right) && isConst(n->t_left);
    TreeNode *w = convLeft ? n->t_left : convRight ? n->t_right : nullptr;
    if (w && w->t_left && tree_size(w->t_left) && tree_size(w->t_left) < tree_size(w) && integral(w->t_left) &&
        !isFloat(w)) {
      TreeNode *a = w->t_left;
      TreeNode *c = convLeft ? n->t_right : n->t_left;
      if (!(isSigned(a) && isUnsigned(w))) {
        if (!const_fits(cg, c, a)) {
          // (T)a op c with c outside a's range -> the fixed outcome
          const int64_t cv = constValue(c);
          int64_t v = 0;
          switch (op) {
            case O_NE: v = 1; break;
            case O_LT:
            case O_LE: v = cv > 0; break;
            case O_EQ: v = 0; break;
            case O_GT:
            case O_GE: v = cv < 0; break;
            default: DB_CHECK_TEXT(false, "0"); break;
          }
          if (convRight && op != O_EQ && op != O_NE) v = !v;
          msg_once(isUnsigned(n->t_left) ? 765 : 766);
          done = true;
          return constResult(cg, n, v, 764);
        }
        if (tree_arith(a) == tree_arith(w) || isUnsigned(a)) {
          // (T)a op c with c in a's range -> a op (a's type)c
          c->t_type = a->t_type;
          TreeNode *src = dropConv(cg, w);
          if (convLeft) n->t_left = src;
          else n->t_right = src;
          fixHeight(n);
          cg.treeChanged = done = true;
          return n;
        }
      }
    }
  }
  // A signed byte widened and seen as unsigned, against a small constant: compared as an unsigned byte.
  if (isConv(n->t_left) && isUnsigned(n->t_left) && tree_size(n->t_left) >= 2 && isConv(n->t_left->t_left) &&
      isSigned(n->t_left->t_left) && tree_size(n->t_left->t_left) == tree_size(n->t_left) && isConst(n->t_right)) {
    TreeNode *a = n->t_left->t_left->t_left;
    if (isSigned(a) && tree_size(a) < tree_size(n->t_left) && n->t_right->t_val >= 0 &&
        static_cast<uint64_t>(n->t_right->t_val) <= (tree_value_mask(cg, a) >> 1)) {
      TypeRecord *u = typeBasic(cg, tree_size(a), ARITH_UNSIGNED);
      if (u) {
        TreeNode *inner = n->t_left->t_left;
        n->t_left->t_left = nullptr;
        free_tree(cg, n->t_left);
        TreeNode *src = dropConv(cg, inner);
        n->t_left = make_node(cg, O_CONV, src, new_type_node(cg, u));
        n->t_right = tree_convert(cg, n->t_right, u);
        fixHeight(n);
        cg.treeChanged = true;
      }
    }
  }
  // A floating operand widened from a narrower format, against a floating
  // constant: compared in the narrower format when the constant is exact
  // there; otherwise it can never equal the constant.
  if (!has(n, P_LOGOP) && isConv(n->t_left) && isFloat(n->t_left) && tree_size(n->t_left) <= 4 && n->t_left->t_left &&
      isFloat(n->t_left->t_left) && tree_size(n->t_left->t_left) < tree_size(n->t_left) && n->t_right &&
      n->t_right->t_op == OP_FCONST) {
    TreeNode *a = n->t_left->t_left;
    const uint32_t sa = tree_size(a), sw = tree_size(n->t_left);
    const double f = n->t_right->t_fval;
    if ((static_cast<uint64_t>(float_image(sa, true, f)) << (8 * (sw - sa))) == float_image(sw, true, f)) {
      n->t_right->t_type = a->t_type;
      n->t_left = dropConv(cg, n->t_left);
      fixHeight(n);
      cg.treeChanged = true;
    } else if (op == O_EQ || op == O_NE) {
      done = true;
      return constResult(cg, n, op == O_NE, 764);
    }
  }
  // Unsigned greater than zero is not equal to zero.
  if (op == O_GT && isUnsigned(n->t_left) && tree_is_zero(n->t_right)) {
    n->t_op = O_NE;
    cg.treeChanged = true;
  }
  // (x++ == c) -> ((x += 1) == c + 1)
  if ((n->t_op == O_EQ || n->t_op == O_NE) && (n->t_left->t_op == O_INC || n->t_left->t_op == O_DEC)) {
    TreeNode *inc = n->t_left;
    TreeNode *step = copy_tree(cg, inc->t_right);
    TreeNode *sum = make_node(cg, inc->t_op == O_INC ? O_PLUS : O_MINUS, n->t_right, step);
    sum->t_type = inc->t_type;
    n->t_right = tree_convert(cg, sum, inc->t_type);
    inc->t_op = inc->t_op == O_INC ? O_ASADD : O_ASSUB;
    fixHeight(n);
    cg.treeChanged = true;
  }
  // A widened operand against a constant.
  if (isConv(n->t_left) && n->t_left->t_left) {
    TreeNode *w = n->t_left, *a = w->t_left;
    const bool aOk = (tree_arith(a) == ARITH_BIT && !type_is_bit(a->t_type)) || tree_size(a) != 0;
    if (aOk && tree_size(w) > tree_size(a) && tree_is_const(n->t_right) &&
        (isSigned(w) || isUnsigned(a) || tree_arith(a) == ARITH_BIT) && !isFloat(w) && !isFloat(a)) {
      n->t_right = fold_tree(cg, n->t_right);
      if (isConst(n->t_right)) {
        if (!narrow_operand(cg, n->t_left, n->t_right, n->t_op)) {
          // (T)a op c that a's range decides -> (a; outcome)
          setPending(cg, 764);
          // The outcome from the values the operand can really have.
          int64_t lo = 0, hiEnd = 0;
          if (!narrow_range(cg, n->t_left, lo, hiEnd)) {
            const uint64_t m = tree_value_mask(cg, a);
            lo = isSigned(a) ? ~static_cast<int64_t>(m >> 1) : 0;
            hiEnd = (isSigned(a) ? static_cast<int64_t>(m >> 1) : static_cast<int64_t>(m)) + 1;
          }
          const int64_t hi = hiEnd - 1;
          const int64_t c = constValue(n->t_right);
          int64_t v = 0;
          switch (n->t_op) {
            case O_NE: v = 1; break;
            case O_LT: v = lo < c; break;
            case O_LE: v = lo <= c; break;
            case O_EQ: v = 0; break;
            case O_GT: v = hi > c; break;
            case O_GE: v = hi >= c; break;
            default: DB_CHECK_TEXT(false, "0"); break;
          }
          TreeNode *left = n->t_left;
          n->t_left = nullptr;
          free_tree(cg, n->t_right);
          n->t_right = nullptr;
          n->t_op = O_CONST;
          n->t_val = v;
          n->t_height = 1;
          cg.treeChanged = done = true;
          if (!tree_effects(cg, left)) {
            free_tree(cg, left);
            return n;
          }
          return make_node(cg, O_SEMI, left, n);
        }
        // (T)a op c with c in a's range -> a op (a's type)c
        TreeNode *src = dropConv(cg, n->t_left);
        n->t_left = src;
        n->t_right = tree_convert(cg, n->t_right, src->t_type);
        fixHeight(n);
        cg.treeChanged = true;
      }
    }
  }
  // A truth value widened to an integer and compared with a constant is
  // the truth value compared: (int)(a != 0) == 1 tests a != 0.
  if ((n->t_op == O_EQ || n->t_op == O_NE) && isConv(n->t_left) && n->t_left->t_left && integral(n->t_left) &&
      (type_is_bit(n->t_left->t_left->t_type) || isRelational(n->t_left->t_left->t_op) ||
       n->t_left->t_left->t_op == O_NOT) &&
      tree_is_const(n->t_right) && !isConv(n->t_right)) {
    n->t_left = dropConv(cg, n->t_left);
    fixHeight(n);
    cg.treeChanged = true;
  }
  // A truth value widened and ordered against a constant, or compared with
  // a computed value, is decided by its two values.
  if (TreeNode *t = widenedTruthCompare(cg, n, done)) return t;
  // A truth value compared with a constant.
  if ((n->t_op == O_EQ || n->t_op == O_NE) &&
      (type_is_bool(n->t_left->t_type) || tree_arith(n->t_left) == ARITH_BIT ||
       (n->t_left->t_op == O_BITFIELD && n->t_left->t_sym && n->t_left->t_sym->s_bitwidth == 1)) &&
      tree_is_const(n->t_right) && !isConv(n->t_right)) {
    n->t_right = fold_tree(cg, n->t_right);
    DB_CHECK_TEXT(isConst(n->t_right), "tp->t_right->t_op == CONST");
    if (isConst(n->t_right)) {
      const int64_t c = n->t_right->t_val;
      const bool eq = n->t_op == O_EQ;
      done = true;
      cg.treeChanged = true;
      if ((eq && c == 1) || (!eq && c == 0)) return takeLeft(cg, n);  // b == 1, b != 0 -> b
      if ((eq && c == 0) || (!eq && c == 1)) {                        // b == 0, b != 1 -> !b
        free_tree(cg, n->t_right);
        n->t_right = nullptr;
        n->t_op = O_NOT;
        n->t_type = cg.tyBit;
        return n;
      }
      return keep_side_effects(cg, n, eq ? 0 : 1);  // b == 2 -> 0, b != 2 -> 1
    }
  }
  // Two widened operands compared at their common narrower type.
  if (isConv(n->t_left) && isConv(n->t_right) && integral(n->t_left) && integral(n->t_left->t_left) &&
      integral(n->t_right->t_left)) {
    TypeRecord *T = commonNarrow(cg, n->t_left->t_left, n->t_right->t_left);
    const bool signedSource = isSigned(n->t_left->t_left) || isSigned(n->t_right->t_left);
    if (T && typeSizeof(T) < tree_size(n->t_left) && (!signedSource || isSigned(n->t_left))) {
      n->t_left->t_type = n->t_left->t_right->t_type = T;
      n->t_right->t_type = n->t_right->t_right->t_type = T;
      cg.treeChanged = true;
    }
  }
  return n;
}

// ---- comparisons at the edges of a range ----------------------------------------------------

TreeNode *rangeEdges(CodeGen &cg, TreeNode *n, bool &done) {
  const uint32_t op = n->t_op;
  TreeNode *l = n->t_left, *r = n->t_right;
  const bool cRight = isConst(r), cLeft = isConst(l) && !cRight;
  if (!cRight && !cLeft) {
    if (op == O_LE || op == O_GT) {  // x <= y -> y >= x; x > y -> y < x
      swapOperands(n);
      n->t_op = op == O_LE ? O_GE : O_LT;
    }
    return n;
  }
  TreeNode *c = cRight ? r : l, *x = cRight ? l : r;
  const uint8_t lc = tree_arith(l);
  const bool sgnLtGe = lc != ARITH_UNSIGNED;
  const bool sgnLeGt = lc != ARITH_UNSIGNED && lc != ARITH_BIT;
  const uint64_t mx = tree_value_mask(cg, x), mc = tree_value_mask(cg, c);
  const int64_t cv = c->t_val;
  const uint64_t cu = static_cast<uint64_t>(cv) & (mc ? mc : ~uint64_t{0});
  const int64_t maxC = static_cast<int64_t>(mc >> 1), minC = ~static_cast<int64_t>(mc >> 1);
  const int64_t maxX = static_cast<int64_t>(mx >> 1);
  auto set = [&](uint32_t newOp, int64_t newC) {
    n->t_op = newOp;
    if (cLeft) swapOperands(n);
    n->t_right->t_val = newC;
    cg.treeChanged = true;
    done = true;
    return n;
  };
  auto zeroPending = [&]() -> uint32_t {
    const bool isEnum = typeUnqual(x->t_type) && typeUnqual(x->t_type)->t_item == T_ENUM;
    return !isEnum && !(c->t_flag & F_UNINIT) && type_same(x->t_type, c->t_type) ? 765 : 0;
  };
  auto fixed = [&](int64_t v, uint32_t pending) {
    done = true;
    TreeNode *res = constResult(cg, n, v, pending);
    return res;
  };
  if (op == O_LT || op == O_GE) {
    const bool lt = op == O_LT;
    if (!sgnLtGe) {
      if (cRight && tree_is_zero(c)) {  // x < 0 -> 0; x >= 0 -> 1
        const uint32_t p = zeroPending();
        n->t_flag |= F_COMPILER;
        TreeNode *res = fixed(lt ? 0 : 1, p);
        res->t_flag |= F_COMPILER;
        return res;
      }
      if (cLeft && tree_is_zero(c)) return set(lt ? O_NE : O_EQ, 0);  // 0 < x -> x != 0; 0 >= x -> x == 0
      if (cRight && cu == mx) return set(lt ? O_NE : O_EQ, cv);      // x < max -> x != max
      if (cRight && cu == 1) return set(lt ? O_EQ : O_NE, 0);        // x < 1 -> x == 0
      if (cLeft && cu == mc) return fixed(lt ? 0 : 1, 765);          // max < x -> 0
      if (cLeft && cu == mc - 1) return set(lt ? O_EQ : O_NE, cv + 1);  // max-1 < x -> x == max
    } else {
      if (lt) {
        if (cRight && cv == minC) return fixed(0, 766);              // x < min -> 0
        if (cRight && cv == maxX) return set(O_NE, cv);              // x < max -> x != max
        if (cLeft && cv == maxC) return fixed(0, 765);               // max < x -> 0
        if (cLeft && cv == maxC - 1) return set(O_EQ, cv + 1);       // max-1 < x -> x == max
      } else {
        if (cLeft && cv == maxC) return fixed(1, 765);               // max >= x -> 1
        if (cLeft && cv == maxC - 1) return set(O_NE, cv + 1);       // max-1 >= x -> x != max
        if (cRight && cv == minC) return fixed(1, 766);              // x >= min -> 1
        if (cRight && cv == maxX) return set(O_EQ, cv);              // x >= max -> x == max
      }
    }
    if (cLeft) return set(lt ? O_GE : O_LT, cv + 1);  // c < x -> x >= c+1; c >= x -> x < c+1
    return n;
  }
  // <= and >
  const bool le = op == O_LE;
  if (cLeft) {  // c <= x -> x >= c; c > x -> x < c
    swapOperands(n);
    n->t_op = le ? O_GE : O_LT;
    return n;
  }
  if (sgnLeGt) {
    if (cv == maxC) return fixed(le ? 1 : 0, 766);  // x <= max -> 1; x > max -> 0
    if (cv == minC) {                                // x <= min -> x == min; x > min -> x != min
      n->t_op = le ? O_EQ : O_NE;
      return n;
    }
  } else {
    if (tree_is_zero(c)) {  // x <= 0 -> x == 0; x > 0 -> x != 0
      n->t_op = le ? O_EQ : O_NE;
      return n;
    }
    if (cu == mc) return fixed(le ? 1 : 0, 765);  // x <= max -> 1; x > max -> 0
  }
  // x <= c -> x < c+1; x > c -> x >= c+1
  n->t_op = le ? O_LT : O_GE;
  c->t_val = cv + 1;
  return n;
}

// A bit-field of two or more bits tested against a constant is a masked
// test of its storage unit: f.b == 5 for a 3-bit field at bit 1 becomes
// (unit & 0x0E) == 0x0A, and f.b < 5 becomes (unit & 0x0E) < 0x0A, as the
// field's bits keep their order in place.  A constant the field cannot
// hold decides the test (754 for equality).  Returns the replacement when the test is decided, else
// null with the node rewritten in place (or left alone).
TreeNode *bitfieldMaskTest(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *bf = n->t_left, *r = n->t_right;
  const SymbolRecord *m = bf->t_sym;
  TreeNode *unit = bf->t_left;
  const uint32_t w = m->s_bitwidth, off = m->s_bitoff;
  const uint32_t size = unit ? tree_size(unit) : 0;
  if (!unit || size == 0 || size > 4 || w >= 32 || off + w > 8 * size || !integral(unit) ||
      !isUnsigned(unit) || !type_same(unit->t_type, bf->t_type))
    return nullptr;
  const int64_t c = constValue(r);
  const bool order = n->t_op == O_LT || n->t_op == O_GE;
  if (order && (c <= 0 || c > (int64_t{1} << w) - 1)) {
    // f < 0 and f >= 8 for a 3-bit field are 0, f >= 0 and f < 8 are 1
    const bool lt = n->t_op == O_LT;
    done = true;
    cg.treeChanged = true;
    return keep_side_effects(cg, n, (c > 0) == lt ? 1 : 0);
  }
  if (!order && (c < 0 || c >= (int64_t{1} << w))) {  // f.b == 9 for a 3-bit field -> 0
    msg_once(754);
    done = true;
    cg.treeChanged = true;
    return keep_side_effects(cg, n, n->t_op == O_EQ ? 0 : 1);
  }
  uint64_t mask = ((uint64_t{1} << w) - 1) << off;
  uint64_t value = static_cast<uint64_t>(c) << off;
  bf->t_left = nullptr;
  free_node(cg, bf);
  // A field inside one byte of its unit is tested in that byte alone.
  TypeRecord *byte = typeBasic(cg, 1, ARITH_UNSIGNED);
  TreeNode *operand = unit;
  TypeRecord *type = unit->t_type;
  if (byte && size > 1 && off / 8 == (off + w - 1) / 8) {
    const uint32_t k = off / 8;
    if (k > 0) {
      operand = make_node(cg, O_RSH, unit, new_const(cg, 8 * k, cg.tyInt));
      operand->t_type = unit->t_type;
    }
    operand = tree_convert(cg, operand, byte);
    type = byte;
    mask >>= 8 * k;
    value >>= 8 * k;
  }
  TreeNode *masked = make_node(cg, O_AND, operand, new_const(cg, static_cast<int64_t>(mask), type));
  masked->t_type = type;
  n->t_left = masked;
  r->t_val = static_cast<int64_t>(value);
  r->t_type = type;
  fixHeight(n);
  cg.treeChanged = true;
  return nullptr;
}

TreeNode *equality(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  const bool eq = n->t_op == O_EQ;
  if (tree_is_zero(r) && l->t_op == O_ADDR && l->t_left->t_op == O_ID && l->t_left->t_sym) {
    // &x == 0 -> 0; &x != 0 -> 1 (exchanged for an object at address 0)
    const SymbolRecord *s = l->t_left->t_sym;
    int64_t v = eq ? 0 : 1;
    if ((s->s_flags & SF_ABSADDR) && s->s_address == 0) v = !v;
    free_tree(cg, l);
    free_tree(cg, r);
    n->t_left = n->t_right = nullptr;
    n->t_op = O_CONST;
    n->t_val = v;
    n->t_height = 1;
    cg.treeChanged = done = true;
    return n;
  }
  if (tree_is_ptr(r) && tree_is_zero(l)) {  // 0 == p -> p == 0
    swapOperands(n);
    l = n->t_left;
    r = n->t_right;
    cg.treeChanged = true;
  }
  if (tree_is_ptr(l) && tree_is_zero(r) && tree_size(r) != tree_size(l)) r->t_type = l->t_type;  // p == 0 at p's size
  if (l->t_op == O_COMPL && isConst(r)) {  // ~x == c -> x == ~c
    n->t_left = takeLeft(cg, l);
    n->t_right = make_node(cg, O_COMPL, r);
    fixHeight(n);
    cg.treeChanged = true;
    l = n->t_left;
    r = n->t_right;
  }
  if (type_is_bit(l->t_type) && isConst(r)) {
    int64_t c = r->t_val;
    if (c >= 0 && c < 2) {
      if (!eq) c = !c;
      done = true;
      cg.treeChanged = true;
      if (c == 1) return takeLeft(cg, n);  // b == 1 -> b
      free_tree(cg, r);                    // b == 0 -> !b
      n->t_right = nullptr;
      n->t_op = O_NOT;
      return n;
    }
    done = true;  // b == 2 -> 0
    return constResult(cg, n, eq ? 0 : 1, 765);
  }
  if (l->t_op == O_BITFIELD && l->t_sym && l->t_sym->s_bitwidth == 1 && isConst(r)) {
    if (r->t_val >= 2 || r->t_val < 0) {  // f1 == 2 -> 0
      msg_once(754);
      done = true;
      cg.treeChanged = true;
      return keep_side_effects(cg, n, eq ? 0 : 1);
    }
    if (r->t_val == 1) {  // f1 == 1 -> f1 != 0
      n->t_op = invertEq(n->t_op);
      r->t_val = 0;
      cg.treeChanged = true;
    }
  }
  if (l->t_op == O_BITFIELD && l->t_sym && l->t_sym->s_bitwidth > 1 && isConst(r)) {
    if (TreeNode *t = bitfieldMaskTest(cg, n, done)) return t;
    l = n->t_left;
    r = n->t_right;
  }
  if (isConst(r) && r->t_val != 0 && (static_cast<uint64_t>(r->t_val) & (static_cast<uint64_t>(r->t_val) - 1)) == 0 &&
      l->t_op == O_AND && tree_equal(l->t_right, r)) {
    // (x & bit) == bit -> (x & bit) != 0
    r->t_val = 0;
    n->t_op = invertEq(n->t_op);
    cg.treeChanged = true;
  }
  return n;
}

// The truth value of an operand that takes the place of && or ||.
TreeNode *truthOf(CodeGen &cg, TreeNode *t) {
  if (type_is_bit(t->t_type) || type_is_bool(t->t_type) || isRelational(t->t_op) || t->t_op == O_NOT ||
      t->t_op == O_ANDAND || t->t_op == O_OROR)
    return t;
  return make_node(cg, O_NE, t, const_of_type(cg, 0, t->t_type));
}

TreeNode *logical(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  const bool cl = isConst(l), cr = isConst(r);
  if (!cl && !cr) return n;
  const TreeNode *c = cr ? r : l;
  if (!(n->t_flag & F_COMPILER) && !(c->t_flag & F_COMPILER) && !libraryCode(cg)) msg_once(750);
  const bool orOp = n->t_op == O_OROR;
  done = true;
  cg.treeChanged = true;
  if (cr) {
    const bool keepX = orOp ? r->t_val == 0 : r->t_val != 0;
    if (keepX) return truthOf(cg, takeLeft(cg, n));  // x || 0, x && c -> x != 0
    n->t_op = O_SEMI;                    // x || c, x && 0 -> (x; c)
    r->t_val = r->t_val != 0;
    n->t_type = r->t_type;
    return n;
  }
  const bool keepY = orOp ? l->t_val == 0 : l->t_val != 0;
  if (keepY) return truthOf(cg, takeRight(cg, n));  // 0 || y, c && y -> y != 0
  TreeNode *k = takeLeft(cg, n);                     // c || y, 0 && y -> c as a truth value
  k->t_val = k->t_val != 0;
  return k;
}

TreeNode *conditional(CodeGen &cg, TreeNode *n, bool &done) {
  DB_CHECK_TEXT(n->t_right && n->t_right->t_op == O_COLON, "tp->t_right->t_op == COLON");
  if (!n->t_right || n->t_right->t_op != O_COLON) return n;
  TreeNode *colon = n->t_right;
  // A condition of constants, such as (int)7 != 0, is folded first.
  if (!isLeaf(n->t_left)) n->t_left = fold_tree(cg, n->t_left);
  if (isConst(n->t_left)) {  // 1 ? a : b -> a; 0 ? a : b -> b
    if (cg.opt.warnLevel < 0 && !(n->t_left->t_flag & F_COMPILER)) setPending(cg, 763);
    const bool pickThen = n->t_left->t_val != 0;
    TreeNode *arm = pickThen ? colon->t_left : colon->t_right;
    if (pickThen) colon->t_left = nullptr;
    else colon->t_right = nullptr;
    free_tree(cg, n->t_left);
    n->t_left = nullptr;
    free_tree(cg, colon);
    n->t_right = nullptr;
    free_node(cg, n);
    cg.treeChanged = done = true;
    return arm;
  }
  TreeNode *a = skip_conv(colon->t_left), *b = skip_conv(colon->t_right);
  if (tree_is_const(colon->t_left) && tree_is_const(colon->t_right) && isConst(a) && isConst(b)) {
    done = true;
    int64_t va = a->t_val, vb = b->t_val;
    if (va == 0 && vb == 1) {  // c ? 0 : 1 -> (T)!c
      TreeNode *neg = make_node(cg, O_NOT, n->t_left);
      n->t_left = rewrite_tree(cg, neg);
      va = 1;
      vb = 0;
    }
    if (va == 1 && vb == 0) {  // c ? 1 : 0 -> (T)c
      free_tree(cg, colon->t_left);
      free_tree(cg, colon->t_right);
      colon->t_left = colon->t_right = nullptr;
      colon->t_op = O_TYPE;
      colon->t_type = n->t_type;
      colon->t_height = 1;
      n->t_op = O_CONV;
      fixHeight(n);
      cg.treeChanged = true;
    }
    return n;
  }
  TreeNode *p = colon->t_left, *q = colon->t_right;
  if (p->t_op == O_STAR && q->t_op == O_STAR && tree_size(p->t_left) == tree_size(q->t_left) &&
      typeQuals(p->t_left->t_type) == typeQuals(q->t_left->t_type) && type_same(p->t_type, q->t_type)) {
    // c ? *p : *q -> *(c ? p : q)
    TreeNode *pp = takeLeft(cg, p), *qq = takeLeft(cg, q);
    colon->t_left = pp;
    colon->t_right = qq;
    colon->t_type = pp->t_type;
    fixHeight(colon);
    n->t_type = pp->t_type;
    fixHeight(n);
    TreeNode *star = make_node(cg, O_STAR, n);
    cg.treeChanged = done = true;
    return star;
  }
  return n;
}

}  // namespace

TreeNode *negate_condition(CodeGen &cg, TreeNode *n) {
  TreeNode *x = n->t_left;
  if (isRelational(x->t_op)) {  // !(a < b) -> a >= b
    x->t_op = negated(x->t_op);
    n->t_left = nullptr;
    free_node(cg, n);
    cg.treeChanged = true;
    return x;
  }
  if (x->t_op == O_SEMI) {  // !(a; b) -> (a; !b)
    n->t_left = x->t_right;
    n->t_type = cg.tyBit;
    fixHeight(n);
    x->t_right = n;
    x->t_type = n->t_type;
    fixHeight(x);
    cg.treeChanged = true;
    return x;
  }
  if (x->t_op == O_NOT) {  // !!y -> y
    TreeNode *y = takeLeft(cg, x);
    n->t_left = nullptr;
    free_node(cg, n);
    return y;
  }
  if (x->t_op == O_ANDAND || x->t_op == O_OROR) {  // !(a && b) -> !a || !b
    x->t_left = make_node(cg, O_NOT, x->t_left);
    x->t_right = make_node(cg, O_NOT, x->t_right);
    x->t_op = x->t_op == O_ANDAND ? O_OROR : O_ANDAND;
    fixHeight(x);
    n->t_left = nullptr;
    free_node(cg, n);
    return x;
  }
  // !b of a bool stays: the truth-value rule turns b == 0 back into !b, so
  // rewriting it as b == 0 would only flip between the two forms.
  return n;
}

uint8_t narrow_source_sign(const TreeNode *t) {
  if (!t || tree_size(t) < 2) return 0;
  for (uint32_t i = 0; t && t->t_op == O_CONV && i < 4000; ++i) {
    const TreeNode *s = t->t_left;
    const uint32_t ss = tree_size(s);
    if (ss == 0) return 0;
    if (ss < 2) {
      const uint8_t c = tree_arith(s);
      return c == ARITH_BIT ? ARITH_UNSIGNED : (c == ARITH_SIGNED || c == ARITH_UNSIGNED ? c : 0);
    }
    t = s;
  }
  if (!t) return 0;
  switch (t->t_op) {
    case O_OR: {
      const uint8_t a = narrow_source_sign(t->t_left), b = narrow_source_sign(t->t_right);
      return a == b ? a : 0;
    }
    case O_CONST: {
      const uint64_t u = static_cast<uint64_t>(t->t_val);
      if (u < 256) return ARITH_UNSIGNED;
      if (tree_arith(t) != ARITH_SIGNED) return 0;
      return t->t_val >= -128 && t->t_val <= -1 ? ARITH_SIGNED : 0;
    }
    case O_AND: {
      // Zero high bits of either operand clear the result's; sign-extended
      // high bits survive only when both operands have them.
      const uint8_t a = narrow_source_sign(t->t_left), b = narrow_source_sign(t->t_right);
      if (a == ARITH_UNSIGNED || b == ARITH_UNSIGNED) return ARITH_UNSIGNED;
      return a == ARITH_SIGNED && b == ARITH_SIGNED ? ARITH_SIGNED : 0;
    }
    case O_RSH:
      if (isConst(t->t_right)) {
        if (t->t_right->t_val < static_cast<int64_t>(8 * tree_size(t)) - 8) return 0;
        const uint8_t c = tree_arith(t);
        return c == ARITH_SIGNED || c == ARITH_UNSIGNED ? c : 0;
      }
      return 0;
    default: return 0;
  }
}

TreeNode *rw::compare_first(CodeGen &cg, TreeNode *n, bool &done) {
  if (!isRelational(n->t_op)) return n;
  return firstGroup(cg, n, done);
}

TreeNode *rw::compare_rules(CodeGen &cg, TreeNode *n, bool &done) {
  switch (n->t_op) {
    case O_NOT: done = true; return negate_condition(cg, n);
    case O_COMPL:  // ~b of a truth value is !b
      n->t_op = O_NOT;
      cg.treeChanged = done = true;
      return negate_condition(cg, n);
    case O_EQ:
    case O_NE: return equality(cg, n, done);
    case O_LT:
    case O_GE:
      if (n->t_left->t_op == O_BITFIELD && n->t_left->t_sym && n->t_left->t_sym->s_bitwidth > 1 && isConst(n->t_right)) {
        if (TreeNode *t = bitfieldMaskTest(cg, n, done)) return t;
        if (n->t_left->t_op != O_BITFIELD) return n;
      }
      return rangeEdges(cg, n, done);
    case O_LE:
    case O_GT: return rangeEdges(cg, n, done);
    case O_ANDAND:
    case O_OROR: return logical(cg, n, done);
    case O_QUEST: return conditional(cg, n, done);
    default: return n;
  }
}
