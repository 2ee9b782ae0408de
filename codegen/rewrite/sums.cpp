// Sums of terms and pointer indexing, and the narrowing queries the
// rewriter asks: a sum of +, -, negations and constant multiples is taken
// apart into terms with coefficients, equal terms merge, constants fold
// into one, and the sum is rebuilt in a fixed order; the index of pointer
// arithmetic is narrowed to the type that can index every target.
#include <algorithm>

#include "codegen/rewrite/internal.h"
#include "codegen/target.h"

using namespace rw;

namespace {

struct SumTerm {
  TreeNode *term;
  int64_t coef;
  uint32_t seq;
};

// Terms deeper than this stay whole.
constexpr uint32_t kMaxTermDepth = 200;

void collect(CodeGen &cg, TreeNode *t, int64_t c, std::vector<SumTerm> &terms, uint32_t depth) {
  const uint32_t seq = ++cg.rw.sumSequence;
  auto asTerm = [&] { terms.push_back({t, c, seq}); };
  if (depth > kMaxTermDepth || isFloat(t)) return asTerm();  // a floating value is one term
  // Operands of two sizes make one term; a constant multiple (whose count
  // may be a byte) is still taken apart.
  const bool multiple = (t->t_op == O_MUL || t->t_op == O_LSH) &&
                        (isConst(t->t_right) || (isConv(t->t_right) && isConst(t->t_right->t_left)));
  if (isBinary(t) && !multiple && tree_size(t->t_left) != tree_size(t->t_right)) return asTerm();
  switch (t->t_op) {
    case O_MUL:
    case O_LSH: {
      // k * x and x << k: x with coefficient c*k or c*2^k
      TreeNode *k = t->t_right;
      if (isConv(k) && isConst(k->t_left)) k = t->t_right = lower_conv(cg, k);
      if (!isConst(k) || tree_size(t->t_left) != tree_size(t)) return asTerm();
      if (t->t_op == O_LSH && (k->t_val < 0 || k->t_val >= 63)) return asTerm();
      const uint64_t f = t->t_op == O_MUL ? static_cast<uint64_t>(k->t_val) : (uint64_t{1} << k->t_val);
      TreeNode *x = takeLeft(cg, t);
      collect(cg, x, static_cast<int64_t>(static_cast<uint64_t>(c) * f), terms, depth + 1);
      return;
    }
    case O_PLUS:
    case O_MINUS: {
      // a + b and a - b: both sides with c and +-c
      if (tree_size(t->t_left) != tree_size(t) || tree_size(t->t_right) != tree_size(t) || tree_is_ptr(t->t_right))
        return asTerm();
      TreeNode *a = t->t_left, *b = t->t_right;
      const bool minus = t->t_op == O_MINUS;
      t->t_left = t->t_right = nullptr;
      free_node(cg, t);
      collect(cg, a, c, terms, depth + 1);
      collect(cg, b, minus ? static_cast<int64_t>(0 - static_cast<uint64_t>(c)) : c, terms, depth + 1);
      return;
    }
    case O_NEG: {
      if (tree_size(t->t_left) != tree_size(t)) return asTerm();
      TreeNode *x = takeLeft(cg, t);  // -x: x with -c
      collect(cg, x, static_cast<int64_t>(0 - static_cast<uint64_t>(c)), terms, depth + 1);
      return;
    }
    default: return asTerm();
  }
}

// k * term, as cheap as it goes.
TreeNode *product(CodeGen &cg, TreeNode *term, int64_t k) {
  if (k == 1) return term;
  if (k == -1) return make_node(cg, O_NEG, term);
  TreeNode *c = new_const(cg, k, term->t_type);
  c = const_truncate(cg, term->t_type, c);
  TreeNode *p = make_node(cg, O_MUL, term, c);
  const uint32_t bytes = tree_size(p);
  if (!isFloat(p) && isPow2OrSign(static_cast<uint64_t>(c->t_val), bytes)) p = mul_to_shift(cg, p);
  return p;
}

TypeRecord *indexType(CodeGen &cg, TreeNode *ptr, uint8_t cls) { return ptr_target_size(cg, ptr, cls); }

}  // namespace

TreeNode *rw::sum_normalise(CodeGen &cg, TreeNode *n) {
  if (isFloat(n)) return n;
  const bool saved = cg.treeChanged;
  TypeRecord *T = n->t_type;
  std::vector<SumTerm> terms;
  collect(cg, n, 1, terms, 0);
  std::stable_sort(terms.begin(), terms.end(), [](const SumTerm &a, const SumTerm &b) {
    const bool pa = tree_is_ptr(a.term), pb = tree_is_ptr(b.term);
    if (pa != pb) return pa;
    const bool ca = tree_is_const(a.term), cb = tree_is_const(b.term);
    if (ca != cb) return !ca;
    if (a.coef != b.coef) return a.coef > b.coef;
    return a.seq < b.seq;
  });
  // Equal terms without effects merge; zero coefficients go.
  for (size_t i = 0; i < terms.size(); ++i) {
    if (tree_effects(cg, terms[i].term)) continue;
    for (size_t j = i + 1; j < terms.size();) {
      if (tree_equal(terms[i].term, terms[j].term)) {
        terms[i].coef = static_cast<int64_t>(static_cast<uint64_t>(terms[i].coef) + static_cast<uint64_t>(terms[j].coef));
        free_tree(cg, terms[j].term);
        terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(j));
      } else {
        ++j;
      }
    }
  }
  const uint32_t size = typeSizeof(T);
  for (size_t i = 0; i < terms.size();) {
    const uint64_t cf = size && size < 8 ? static_cast<uint64_t>(terms[i].coef) & size_mask(size)
                                         : static_cast<uint64_t>(terms[i].coef);
    if (cf == 0) {
      free_tree(cg, terms[i].term);
      terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  TreeNode *result = nullptr;
  if (terms.empty()) {
    result = const_of_type(cg, 0, T);
    cg.treeChanged = saved;
  } else {
    // The constant terms at the end fold into one.
    size_t firstConst = terms.size();
    for (size_t i = 0; i < terms.size(); ++i)
      if (tree_is_const(terms[i].term)) {
        firstConst = i;
        break;
      }
    if (firstConst < terms.size()) {
      TreeNode *k = product(cg, terms[firstConst].term, terms[firstConst].coef);
      for (size_t i = firstConst + 1; i < terms.size(); ++i) {
        TreeNode *p = product(cg, terms[i].term, terms[i].coef);
        k = make_node(cg, O_PLUS, k, p);
      }
      terms.resize(firstConst + 1);
      terms[firstConst].term = fold_tree(cg, k);
      terms[firstConst].coef = 1;
    }
    result = product(cg, terms[0].term, terms[0].coef);
    for (size_t i = 1; i < terms.size(); ++i) {
      TreeNode *p = product(cg, terms[i].term, terms[i].coef);
      TreeNode *s = make_node(cg, O_PLUS, result, p);
      if (tree_is_ptr(p) && !tree_is_ptr(result)) s->t_type = p->t_type;
      else if (!tree_is_ptr(result)) s->t_type = T;
      result = order_commutative(cg, s);
    }
    cg.treeChanged = saved;
    result = fold_tree(cg, result);
  }
  // A constant result is cut to the sum's type, not only retyped.
  if (isConst(result) && !tree_is_ptr(result)) {
    const bool changed = cg.treeChanged;
    result->t_flag |= F_COMPILER;
    const_truncate(cg, T, result);
    cg.treeChanged = changed;
  }
  result->t_type = T;
  return result;
}

TreeNode *rw::ptr_index(CodeGen &cg, TreeNode *n) {
  if (n->t_op != O_PLUS && n->t_op != O_MINUS && n->t_op != O_ASADD && n->t_op != O_ASSUB) return n;
  if (!tree_is_ptr(n->t_left) || tree_is_ptr(n->t_right)) return n;
  TreeNode *r = n->t_right;
  if (isConst(r) && tree_size(r) == tree_size(n->t_left)) return n;
  TypeRecord *I = nullptr;
  const uint8_t cls = tree_arith(r) == ARITH_SIGNED ? ARITH_SIGNED : ARITH_UNSIGNED;
  if (r->t_op == O_CALL) {
    I = typeBasic(cg, tree_size(n->t_left), ARITH_SIGNED);
  } else {
    if (r->t_op == O_ID && r->t_sym) r->t_sym->s_flags |= 0x20;
    I = indexType(cg, n->t_left, cls);
  }
  if (I && tree_size(r) > typeSizeof(I)) {  // p + wide index -> p + (I)index
    n->t_right = tree_convert(cg, r, I);
    fixHeight(n);
    cg.treeChanged = true;
  }
  return n;
}

TypeRecord *ptr_target_size(CodeGen &cg, TreeNode *ptr, uint8_t cls) {
  // Without the pointer graph's targets, the index is as wide as the pointer.
  uint32_t size = tree_size(ptr);
  uint8_t c = cls;
  if (size == 0) size = 1;
  TypeRecord *t = typeBasic(cg, size, c);
  if (!t) t = typeBasic(cg, size, ARITH_UNSIGNED);
  return t ? t : cg.tyInt;
}

// ---- narrowing queries ----------------------------------------------------------------

namespace {

TreeNode *narrowSource(CodeGen &cg, TreeNode *t, uint32_t bit, uint32_t depth) {
  // An or or exclusive or with bits above the source sets high bits: the
  // value is then no longer zero-extended.
  uint64_t highBits = 0;
  for (; t && depth < kMaxTermDepth; ++depth) {
    if (t->t_op != O_CONV) {
      if (!(isUnary(t) || isBinary(t)) || !has(t, bit)) return nullptr;
      if (isBinary(t) && !isConst(t->t_right)) return nullptr;
      // A negative divisor or count makes a negative value of a zero-extended one.
      if (bit == P_ZEXTOK && (t->t_op == O_DIV || t->t_op == O_MOD || t->t_op == O_RSH) && t->t_right->t_val <= 0 &&
          !(t->t_op == O_RSH && t->t_right->t_val == 0))
        return nullptr;
      if (bit == P_ZEXTOK && (t->t_op == O_OR || t->t_op == O_XOR))
        highBits |= static_cast<uint64_t>(t->t_right->t_val) & size_mask(std::min<uint32_t>(tree_size(t), 8));
      t = t->t_left;
      continue;
    }
    TreeNode *s = t->t_left;
    if (!s) return nullptr;
    const uint32_t ss = tree_size(s);
    if (ss == 0 || ss >= tree_size(t)) return nullptr;
    if (tree_is_ptr(s) && ss < (cg.pointGraphComplete ? 1u : 2u)) return nullptr;
    if (isFloat(t) || tree_arith(s) != ARITH_UNSIGNED) return nullptr;
    TreeNode *deeper = narrowSource(cg, s, bit, depth + 1);
    TreeNode *found = deeper ? deeper : s;
    if (highBits & ~size_mask(std::min<uint32_t>(tree_size(found), 8))) return nullptr;
    return found;
  }
  return nullptr;
}

}  // namespace

TreeNode *zext_narrow_source(CodeGen &cg, TreeNode *t) { return narrowSource(cg, t, P_ZEXTOK, 0); }
TreeNode *trunc_narrow_source(CodeGen &cg, TreeNode *t) { return narrowSource(cg, t, P_TRUNCOK, 0); }

bool narrow_range(CodeGen &cg, TreeNode *n, int64_t &lo, int64_t &hi) {
  // Down the conversions that keep the value set (a widening of an
  // unsigned value, or a signed widening of a signed one).  A signed value
  // widened to an unsigned type is not an interval of the source's type
  // any more, so the walk stops there.
  TreeNode *N = n;
  for (uint32_t i = 0; N && N->t_op == O_CONV && N->t_left && i < kMaxTermDepth; ++i) {
    TreeNode *src = N->t_left;
    const bool widens = tree_size(src) < tree_size(N) || type_is_bit(src->t_type);
    if (!widens || !(tree_arith(src) == ARITH_UNSIGNED || tree_arith(src) == ARITH_BIT || isSigned(N))) break;
    N = src;
  }
  if (!N) return false;
  if (type_is_bit(N->t_type) || type_is_bool(N->t_type)) {
    lo = 0;
    hi = 2;
    return true;
  }
  const uint32_t m = tree_size(N);
  if (m == 0 || 8 * m >= word_bits(cg)) return false;
  if (isSigned(N)) {
    lo = -(int64_t{1} << (8 * m - 1));
    hi = int64_t{1} << (8 * m - 1);
  } else {
    lo = 0;
    hi = int64_t{1} << (8 * m);
  }
  return true;
}

bool narrow_operand(CodeGen &cg, TreeNode *n, TreeNode *c, uint32_t op) {
  // The constant, cut to the narrowest size on its way down.
  uint32_t w = tree_size(c);
  bool unsignedSeen = tree_arith(c) == ARITH_UNSIGNED;
  const bool cSigned = tree_arith(c) == ARITH_SIGNED;
  TreeNode *k = c;
  for (uint32_t i = 0; k && k->t_op == O_CONV && i < kMaxTermDepth; ++i) {
    k = k->t_left;
    if (tree_size(k) && tree_size(k) < w) w = tree_size(k);
    if (tree_arith(k) == ARITH_UNSIGNED) unsignedSeen = true;
  }
  if (!isConst(k)) return false;
  if (tree_size(k) && tree_size(k) < w) w = tree_size(k);
  int64_t v = k->t_val;
  if (w && w < 8) v = cutValue(v, w, cSigned && !unsignedSeen);
  int64_t lo = 0, hi = 0;  // [lo, hi)
  if (!narrow_range(cg, n, lo, hi)) return true;
  if (op == O_LT) ++lo;
  if (op == O_GT) --hi;
  return v >= lo && v < hi;
}
