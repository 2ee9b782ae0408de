// Rewriter rules for the arithmetic, bitwise and shift operators:
// identities with 0, 1 and all-ones constants, strength reduction by powers
// of two, negations, merged shift counts and bit-type arithmetic as logic.
#include "codegen/rewrite/internal.h"
#include "codegen/target.h"
#include "common/alert.h"

using namespace rw;

namespace {

bool floatOk(const TreeNode *n) { return !isFloat(n); }

uint64_t cutU(int64_t v, uint32_t bytes) {
  return bytes && bytes < 8 ? static_cast<uint64_t>(v) & size_mask(bytes) : static_cast<uint64_t>(v);
}

// The unsigned basic type of a size (or null).
TypeRecord *unsignedOf(CodeGen &cg, uint32_t size) { return typeBasic(cg, size, ARITH_UNSIGNED); }

// + : bit-type sum is xor; i + i is i * 2; (-a) + (-b) is -(a + b).
TreeNode *rulesPlus(CodeGen &cg, TreeNode *n, bool &done) {
  if (type_is_bit(n->t_type)) {  // b1 + b2 -> b1 ^ b2
    n->t_op = O_XOR;
    cg.treeChanged = done = true;
    return n;
  }
  if (!isFloat(n) && n->t_left->t_op == O_ID && n->t_right->t_op == O_ID && tree_equal(n->t_left, n->t_right)) {
    // i + i -> i * 2
    TreeNode *r = n->t_right;
    r->t_op = O_CONST;
    r->t_val = 2;
    r->t_sym = nullptr;
    n->t_op = O_MUL;
    done = true;
    return n;
  }
  if (n->t_left->t_op == O_NEG && n->t_right->t_op == O_NEG) {  // (-a) + (-b) -> -(a + b)
    TreeNode *neg = n->t_right;
    n->t_right = neg->t_left;
    TreeNode *a = takeLeft(cg, n->t_left);
    n->t_left = a;
    fixHeight(n);
    neg->t_left = n;
    neg->t_type = n->t_type;
    fixHeight(neg);
    cg.treeChanged = done = true;
    return neg;
  }
  return commonTail(cg, n, done);  // x + 0 -> (T)x
}

// - : narrow differences, constants minus values as complements, negations.
TreeNode *rulesMinus(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  // (T)a - (T)b with a of T's size -> (T)(a - b) at the wider source
  if (isConv(l) && isConv(r) && type_same(l->t_type, r->t_type) && !tree_is_ptr(l->t_left) &&
      tree_size(l->t_left) == tree_size(l) && !isFloat(l) && !isFloat(l->t_left) && !isFloat(r->t_left) &&
      !tree_is_ptr(r->t_left)) {
    TreeNode *a = l->t_left, *b = r->t_left;
    r->t_left = nullptr;
    free_tree(cg, r->t_right);
    free_node(cg, r);
    if (tree_size(a) < tree_size(b)) a = tree_convert(cg, a, b->t_type);
    else if (tree_size(b) < tree_size(a)) b = tree_convert(cg, b, a->t_type);
    TreeNode *diff = make_node(cg, O_MINUS, a, b);
    l->t_left = diff;
    fixHeight(l);
    n->t_left = n->t_right = nullptr;
    free_node(cg, n);
    cg.treeChanged = done = true;
    return l;
  }
  if (isConv(l) && isConv(r) && tree_is_ptr(l->t_left) && type_same(l->t_left->t_type, r->t_left->t_type)) {
    // (T)(b + i) - (T)(b + j) -> (T)i - (T)j: a common base cancels
    TreeNode *&p = l->t_left, *&q = r->t_left;
    TreeNode *pb = p->t_op == O_PLUS ? p->t_left : p, *qb = q->t_op == O_PLUS ? q->t_left : q;
    if (tree_equal(pb, qb) && !tree_effects(cg, pb)) {
      auto zero = [&](TreeNode *&side, TreeNode *base) {
        TypeRecord *bt = base->t_type;
        if (side == base) {
          free_tree(cg, side);
          side = new_const(cg, 0, bt);
          return;
        }
        free_tree(cg, base);
        side->t_left = new_const(cg, 0, bt);
      };
      zero(p, pb);
      zero(q, qb);
      cg.treeChanged = true;
    }
  }
  if (type_is_bit(n->t_type)) {  // b1 - b2 -> b1 ^ b2
    n->t_op = O_XOR;
    cg.treeChanged = done = true;
    return n;
  }
  if (r->t_op == O_PLUS && floatOk(n)) {  // a - (b + c) -> (a - b) - c
    TreeNode *plus = r;
    TreeNode *b = plus->t_left, *c = plus->t_right;
    n->t_right = b;
    fixHeight(n);
    plus->t_left = n;
    plus->t_right = c;
    plus->t_op = O_MINUS;
    plus->t_type = n->t_type;
    fixHeight(plus);
    cg.treeChanged = done = true;
    return plus;
  }
  if (l->t_op != O_NEG) {
    if (r->t_op == O_NEG) {  // a - (-b) -> a + b
      n->t_right = takeLeft(cg, r);
      n->t_op = O_PLUS;
      fixHeight(n);
      cg.treeChanged = true;
    }
    if (n->t_op == O_MINUS && isConst(l)) {
      const uint32_t size = tree_size(n);
      const bool allOnes = size >= 8 ? l->t_val == -1 : cutU(l->t_val, size) == size_mask(size);
      if (allOnes) {  // ~0 - x -> ~x
        TreeNode *x = takeRight(cg, n);
        TreeNode *c = make_node(cg, O_COMPL, x);
        cg.treeChanged = done = true;
        return c;
      }
      if (isConv(r) && isUnsigned(r) && r->t_left && isUnsigned(r->t_left) && tree_size(r->t_left) &&
          cutU(l->t_val, tree_size(r->t_left)) == size_mask(tree_size(r->t_left)) &&
          static_cast<uint64_t>(l->t_val) == size_mask(tree_size(r->t_left))) {
        // m - (T)s with m all ones of s -> (T)~s
        // Complemented inside the conversion before it is taken: taking it
        // may wrap it in a conversion to the difference's type.
        r->t_left = make_node(cg, O_COMPL, r->t_left);
        fixHeight(r);
        TreeNode *conv = takeRight(cg, n);
        cg.treeChanged = done = true;
        return conv;
      }
      if (l->t_val == 255 && narrow_source_sign(r) == ARITH_UNSIGNED) {
        // 255 - x with x a byte value -> (T)~(uc)x
        TypeRecord *T = n->t_type;
        TreeNode *x = takeRight(cg, n);
        TreeNode *c = make_node(cg, O_COMPL, tree_convert(cg, x, typeBasic(cg, 1, ARITH_UNSIGNED)));
        cg.treeChanged = done = true;
        return tree_convert(cg, c, T);
      }
    }
  } else if (n->t_op == O_MINUS) {  // (-a) - b -> -(a + b)
    TreeNode *neg = l;
    n->t_left = neg->t_left;
    n->t_op = O_PLUS;
    fixHeight(n);
    neg->t_left = n;
    neg->t_type = n->t_type;
    fixHeight(neg);
    cg.treeChanged = done = true;
    return neg;
  }
  if (n->t_op == O_MINUS && isSigned(n) && isConst(n->t_right)) {  // x - c -> x + (-c)
    n->t_op = O_PLUS;
    n->t_right->t_val = static_cast<int64_t>(0 - static_cast<uint64_t>(n->t_right->t_val));
    cg.treeChanged = true;
  }
  return commonTail(cg, n, done);  // x - 0 -> (T)x
}

// * : byte products at 2 bytes; powers of two as shifts.
TreeNode *rulesMul(CodeGen &cg, TreeNode *n, bool &done) {
  if (isUnsigned(n) && tree_size(n) >= 3) {
    TreeNode *a = zext_narrow_source(cg, n->t_left), *b = zext_narrow_source(cg, n->t_right);
    if (a && b && tree_size(a) <= 1 && tree_size(b) <= 1) {
      // (ul)uc1 * (ul)uc2 -> (ul)((ui)uc1 * (ui)uc2)
      TypeRecord *ui = unsignedOf(cg, 2), *T = n->t_type;
      n->t_left = tree_convert(cg, n->t_left, ui);
      n->t_right = tree_convert(cg, n->t_right, ui);
      n->t_type = ui;
      fixHeight(n);
      cg.treeChanged = done = true;
      return tree_convert(cg, n, T);
    }
  }
  if (!isConst(n->t_right) || isFloat(n)) return n;
  TreeNode *c = n->t_right;
  const uint32_t cb = tree_size(c);
  int64_t v = c->t_val;
  if (isUnsigned(c) && cb && cb < 8) v = cutValue(v, cb, true);
  if (v < 0) {
    const uint64_t neg = cutU(static_cast<int64_t>(0 - static_cast<uint64_t>(v)), cb);
    if (isPow2OrSign(neg, cb)) {  // x * -2^k -> -(x << k)
      c->t_val = static_cast<int64_t>(neg);
      TypeRecord *T = n->t_type;
      n = mul_to_shift(cg, n);
      TreeNode *m = make_node(cg, O_NEG, n);
      m->t_type = T;
      done = true;
      return m;
    }
  }
  if (isPow2OrSign(static_cast<uint64_t>(c->t_val), cb)) {  // x * 2^k -> x << k
    done = true;
    return mul_to_shift(cg, n);
  }
  return n;
}

// / : negated dividends, out-of-range divisors, 1, powers of two, zero.
TreeNode *rulesDiv(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *c = n->t_right;
  if (!isConst(c)) return n;
  // ((-a) / c is left alone: a is often the narrowed form of a wider value,
  // and -a of the most negative value wraps, so a / -c would differ.)
  if (divisor_exceeds(cg, c, n)) {  // x / c with |c| above every |x| -> 0
    TreeNode *l = n->t_left;
    TypeRecord *T = typeUnqual(n->t_type);
    n->t_left = nullptr;
    free_tree(cg, n->t_right);
    n->t_right = nullptr;
    free_node(cg, n);
    TreeNode *zero = const_of_type(cg, 0, T);
    done = true;
    if (tree_effects(cg, l)) return make_node(cg, O_SEMI, l, zero);
    free_tree(cg, l);
    return zero;
  }
  if (c->t_val == 1) {  // x / 1 -> (T)x
    c->t_val = 0;
    return commonTail(cg, n, done);
  }
  if (isPow2OrSign(static_cast<uint64_t>(c->t_val), tree_size(c))) {  // unsigned x / 2^k -> x >> k
    done = true;
    return mul_to_shift(cg, n);
  }
  if (c->t_val == 0) {  // x / 0 warns and stays
    msg_once(755);
    done = true;
  }
  return n;
}

// % : powers of two as masks; zero warns.
TreeNode *rulesMod(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *c = n->t_right;
  if (!isConst(c)) return n;
  if (isPow2OrSign(static_cast<uint64_t>(c->t_val), tree_size(c))) {  // unsigned x % 2^k -> x & (2^k - 1)
    done = true;
    return mul_to_shift(cg, n);
  }
  if (c->t_val == 0) {  // x % 0 warns and stays
    msg_once(755);
    done = true;
  }
  return n;
}

// & : bit-type and as logic; masks of 0, covering masks, cut masks.
TreeNode *rulesAnd(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  if (!tree_effects(cg, r) && type_is_bit(n->t_type)) {
    if (isConst(r) && (r->t_val & 1)) {  // b & 1 -> b
      done = true;
      return takeLeft(cg, n);
    }
    n->t_op = O_ANDAND;  // b1 & b2 -> b1 && b2
    cg.treeChanged = done = true;
    return n;
  }
  if (!tree_effects(cg, r) && isConv(l) && isConv(r) && tree_size(l->t_left) == 0 && tree_size(r->t_left) == 0 &&
      type_is_bit(l->t_left->t_type) && type_is_bit(r->t_left->t_type)) {
    // (T)b1 & (T)b2 -> (T)(b1 && b2)
    TreeNode *b2 = dropConv(cg, r);
    n->t_right = nullptr;
    l->t_left = make_node(cg, O_ANDAND, l->t_left, b2);
    fixHeight(l);
    n->t_left = nullptr;
    free_node(cg, n);
    cg.treeChanged = done = true;
    return l;
  }
  if (!isConst(r)) return n;
  const uint64_t m = tree_value_mask(cg, l);
  uint64_t c = static_cast<uint64_t>(r->t_val);
  if (c == 0 || (!(c & 1) && isConv(l) && type_is_bit(l->t_left->t_type))) {  // x & 0 -> 0
    done = true;
    TreeNode *left = n->t_left;
    TypeRecord *T = typeUnqual(n->t_type);
    n->t_left = nullptr;
    free_tree(cg, n->t_right);
    n->t_right = nullptr;
    free_node(cg, n);
    TreeNode *zero = const_of_type(cg, 0, T);
    if (tree_effects(cg, left)) return make_node(cg, O_SEMI, left, zero);
    free_tree(cg, left);
    return zero;
  }
  if (c & ~m & size_mask(std::min<uint32_t>(tree_size(r) ? tree_size(r) : 8, 8))) {  // x & c -> x & (c & mask of x)
    c &= m;
    r->t_val = cutValue(static_cast<int64_t>(c), tree_size(r), isSigned(r));
    cg.treeChanged = true;
  }
  c = static_cast<uint64_t>(r->t_val) & m;
  if ((c & m) == m) {  // x & all-ones-of-x -> x
    done = true;
    cg.treeChanged = true;
    return takeLeft(cg, n);
  }
  return n;
}

// | : bit-type or as logic; or with 0 and with all ones.
TreeNode *rulesOr(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  if (!tree_effects(cg, r)) {
    if (tree_size(n) == 0 && type_is_bit(n->t_type)) {  // b1 | b2 -> b1 || b2
      n->t_op = O_OROR;
      n->t_flag |= F_COMPILER;
      cg.treeChanged = done = true;
      return n;
    }
    if (isConv(l) && isConv(r) && tree_size(l->t_left) == 0 && tree_size(r->t_left) == 0 &&
        type_is_bit(l->t_left->t_type) && type_is_bit(r->t_left->t_type)) {
      // (T)b1 | (T)b2 -> (T)(b1 || b2)
      TreeNode *b2 = dropConv(cg, r);
      n->t_right = nullptr;
      l->t_left = make_node(cg, O_OROR, l->t_left, b2);
      l->t_left->t_flag |= F_COMPILER;
      fixHeight(l);
      n->t_left = nullptr;
      free_node(cg, n);
      cg.treeChanged = done = true;
      return l;
    }
  }
  if (!isConst(r)) return n;
  const uint64_t m = tree_value_mask(cg, n);
  uint64_t c = static_cast<uint64_t>(r->t_val) & m;
  if (cutValue(static_cast<int64_t>(c), tree_size(r), isSigned(r)) != r->t_val) {
    r->t_val = cutValue(static_cast<int64_t>(c), tree_size(r), isSigned(r));
    cg.treeChanged = true;
  }
  if (c == 0) {  // x | 0 -> x
    done = true;
    cg.treeChanged = true;
    return takeLeft(cg, n);
  }
  if (c == m) {  // x | all-ones -> all-ones (x kept for its effects)
    done = true;
    cg.treeChanged = true;
    if (!tree_effects(cg, l)) return takeRight(cg, n);
    n->t_op = O_SEMI;
    return n;
  }
  return n;
}

// ^ : truth-value xor as !=; xor with all ones as ~; xor with 0.
TreeNode *rulesXor(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left;
  if (type_is_bool(n->t_type) || (l->t_op == O_BITFIELD && l->t_sym && l->t_sym->s_bitwidth == 1)) {
    // b1 ^ b2 -> b1 != b2
    n->t_op = O_NE;
    n->t_type = cg.tyBit;
    cg.treeChanged = done = true;
    if (type_is_bool(l->t_type)) return tree_convert(cg, n, l->t_type);
    return n;
  }
  TreeNode *r = n->t_right;
  if (!isConst(r)) return n;
  const uint64_t m = tree_value_mask(cg, n);
  uint64_t c = static_cast<uint64_t>(r->t_val) & m;
  if (cutValue(static_cast<int64_t>(c), tree_size(r), isSigned(r)) != r->t_val) {
    r->t_val = cutValue(static_cast<int64_t>(c), tree_size(r), isSigned(r));
    cg.treeChanged = true;
  }
  if (c == m && m) {  // x ^ all-ones -> ~x
    TreeNode *x = takeLeft(cg, n);
    TreeNode *t = make_node(cg, O_COMPL, x);
    cg.treeChanged = done = true;
    return t;
  }
  if (c == 0) {  // x ^ 0 -> x
    cg.treeChanged = done = true;
    return takeLeft(cg, n);
  }
  return n;
}

// << (and unsigned >> after its own rules): shifted out entirely, sign bits shifted out, distributed over constants.
TreeNode *rulesLsh(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *s = n->t_right;
  if (!isConst(s)) return commonTail(cg, n, done);
  if (s->t_val >= static_cast<int64_t>(8 * tree_size(n))) {  // x << width -> 0
    done = true;
    cg.treeChanged = true;
    return keep_side_effects(cg, n, 0);
  }
  if (n->t_op != O_LSH) return commonTail(cg, n, done);
  TreeNode *l = n->t_left;
  if (isConv(l) && isSigned(l->t_left) && tree_size(l->t_left) < tree_size(l) &&
      s->t_val >= static_cast<int64_t>(8 * (tree_size(l) - tree_size(l->t_left)))) {
    // (T)sc << s with every sign bit shifted out -> (T)(uc)sc << s
    TypeRecord *T = l->t_type;
    TreeNode *a = dropConv(cg, l);
    TypeRecord *u = unsignedOf(cg, tree_size(a));
    if (u) {
      a = tree_convert(cg, a, u);
      n->t_left = tree_convert(cg, a, T);
    } else {
      n->t_left = tree_convert(cg, a, T);
    }
    fixHeight(n);
    cg.treeChanged = true;
    l = n->t_left;
  }
  if ((l->t_op == O_PLUS || l->t_op == O_XOR || l->t_op == O_OR) && isConst(l->t_right)) {
    // (a op c) << s -> (a << s) op (c << s)
    TreeNode *inner = l;
    TreeNode *a = inner->t_left, *c = inner->t_right;
    TreeNode *k = make_node(cg, O_LSH, c, copy_tree(cg, s));
    k->t_type = n->t_type;
    k = fold_tree(cg, k);
    n->t_left = a;
    fixHeight(n);
    inner->t_left = n;
    inner->t_right = k;
    inner->t_type = n->t_type;
    fixHeight(inner);
    cg.treeChanged = done = true;
    return inner;
  }
  return commonTail(cg, n, done);
}

// >> : masks shifted with the value; a left shift then a right shift as one shift and a mask.
TreeNode *rulesRsh(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *s = n->t_right;
  if (n->t_op == O_RSH && isConst(s)) {
    TreeNode *l = n->t_left;
    // (A mask with the sign bit of a signed node would lose the sign the shift extends.)
    const bool maskSigned = isSigned(n) && l->t_op == O_AND && isConst(l->t_right) && tree_size(n) &&
                            tree_size(n) <= 8 &&
                            ((static_cast<uint64_t>(l->t_right->t_val) >> (8 * tree_size(n) - 1)) & 1);
    if (l->t_op == O_AND && isConst(l->t_right) && l->t_right->t_val >= 0 && !maskSigned && s->t_val >= 0 &&
        s->t_val < 64) {
      // (x & m) >> s -> (x >> s) & (m >> s)
      TreeNode *andNode = l;
      TreeNode *x = andNode->t_left, *m = andNode->t_right;
      m->t_val >>= s->t_val;
      n->t_left = x;
      fixHeight(n);
      andNode->t_left = n;
      andNode->t_right = m;
      andNode->t_type = n->t_type;
      fixHeight(andNode);
      cg.treeChanged = true;
      return andNode;
    }
    if (l->t_op == O_LSH && isConst(l->t_right) && isUnsigned(n) && s->t_val >= 0 && l->t_right->t_val >= 0 &&
        s->t_val <= 0xffffffffLL && l->t_right->t_val <= 0xffffffffLL) {
      // (x << t) >> s -> (x >> (s - t)) & M, or (x << (t - s)) & M
      const uint32_t sv = static_cast<uint32_t>(s->t_val), tv = static_cast<uint32_t>(l->t_right->t_val);
      TreeNode *x = takeLeft(cg, l);
      n->t_left = x;
      if (sv >= tv) {
        s->t_val = sv - tv;
      } else {
        n->t_op = O_LSH;
        s->t_val = tv - sv;
      }
      fixHeight(n);
      TreeNode *mask = const_truncate(cg, x->t_type, new_const(cg, -1, x->t_type));
      mask->t_flag |= F_COMPILER;
      uint64_t mv = cutU(mask->t_val, tree_size(x));
      mv = sv < 64 ? mv >> sv : 0;
      mask->t_val = static_cast<int64_t>(mv);
      mask->t_type = n->t_type;
      TreeNode *a = make_node(cg, O_AND, n, mask);
      cg.treeChanged = done = true;
      return a;
    }
  }
  if (isUnsigned(n)) return rulesLsh(cg, n, done);
  return commonTail(cg, n, done);  // signed x >> 0 -> (T)x
}

}  // namespace

// A shift of a shift by constants is one shift by the sum (tuned context).
TreeNode *rw::arith_shiftOfShift(CodeGen &cg, TreeNode *n) {
  if (!has(n, P_SHIFTOP) || n->t_left->t_op != n->t_op || !isConst(n->t_right) || !isConst(n->t_left->t_right))
    return n;
  if (n->t_op != O_LSH && tree_arith(n) != tree_arith(n->t_left)) return n;
  // Counts that add up to the width or more would make an undefined shift
  // of a defined pair: those stay two shifts.
  if (n->t_right->t_val < 0 || n->t_left->t_right->t_val < 0 ||
      n->t_right->t_val + n->t_left->t_right->t_val >= 8 * static_cast<int64_t>(tree_size(n)))
    return n;
  TreeNode *inner = n->t_left;
  n->t_right->t_val += inner->t_right->t_val;
  n->t_left = takeLeft(cg, inner);
  fixHeight(n);
  cg.treeChanged = true;
  return n;
}

TreeNode *rw::arith_rules(CodeGen &cg, TreeNode *n, bool &done) {
  switch (n->t_op) {
    case O_PLUS: return rulesPlus(cg, n, done);
    case O_MINUS: return rulesMinus(cg, n, done);
    case O_MUL: return rulesMul(cg, n, done);
    case O_DIV: return rulesDiv(cg, n, done);
    case O_MOD: return rulesMod(cg, n, done);
    case O_AND: return rulesAnd(cg, n, done);
    case O_OR: return rulesOr(cg, n, done);
    case O_XOR: return rulesXor(cg, n, done);
    case O_LSH: return rulesLsh(cg, n, done);
    case O_RSH: return rulesRsh(cg, n, done);
    case O_UPLUS:  // +x -> x
      cg.treeChanged = done = true;
      return takeLeft(cg, n);
    case O_SIZEOF: {  // #(basic type) -> its size
      TypeRecord *t = n->t_left->t_type;
      for (int i = 0; i < 256 && t && (typeUnqual(t)->t_item == T_ARRAY || typeUnqual(t)->t_item == T_FTN); ++i)
        t = typeUnqual(t)->t_next;
      if (!t || typeUnqual(t)->t_item != T_BASIC) return n;
      const uint32_t size = typeSizeof(n->t_left->t_type);
      if (size == 0) msg_once(761);
      TreeNode *c = new_const(cg, size, n->t_type);
      free_tree(cg, n);
      done = true;
      return c;
    }
    case O_MEMBER: done = true; return n;
    case O_ID: note_runtime_use(cg, n->t_sym); return n;
    case O_BITFIELD:  // a whole-byte field at bit 0 is its operand
      if (n->t_sym && n->t_sym->s_bitwidth == 8 && n->t_sym->s_bitoff == 0) {
        cg.treeChanged = done = true;
        return takeLeft(cg, n);
      }
      return n;
    default:
      if (n->t_op >= O_PAREN1 && n->t_op <= O_PAREN4 && n->t_left && n->t_left->t_op == O_EMPTY) {
        cg.treeChanged = done = true;  // (1 .. -> ..
        return takeLeft(cg, n);
      }
      return n;
  }
}
