// Rewriter narrowing of operations: an operation on widened bytes is done
// on the bytes and widened afterwards, masks of zero-extended values at the
// narrow width, right shifts by whole bytes as reads of the upper bytes.
#include "codegen/rewrite/internal.h"

using namespace rw;

namespace {

// x >> 8k of an unsigned variable -> the (size - k)-byte read at &x + k, widened.
TreeNode *byteOffsetRead(CodeGen &cg, TreeNode *n, bool &done) {
  if ((n->t_op != O_RSH && n->t_op != O_ASRSH) || n->t_left->t_op != O_ID || !isUnsigned(n->t_left) ||
      !isConst(n->t_right))
    return n;
  const int64_t s = n->t_right->t_val;
  const uint32_t xs = tree_size(n->t_left);
  if (s <= 0 || s % 8 || s / 8 >= xs) return n;
  const uint32_t k = static_cast<uint32_t>(s / 8);
  TypeRecord *T = typeBasic(cg, xs - k, ARITH_UNSIGNED);
  if (!T) return n;
  TreeNode *x = n->t_op == O_ASRSH ? copy_tree(cg, n->t_left) : n->t_left;
  if (n->t_op != O_ASRSH) n->t_left = nullptr;
  TreeNode *count = n->t_right;
  n->t_right = nullptr;
  count->t_val = k;
  count->t_type = cg.basicTypes["ux"];
  TreeNode *addr = make_node(cg, O_ADDR, x);
  addr->t_type = typeDerive(cg, T, T_PTR);
  TreeNode *sum = make_node(cg, O_PLUS, addr, count);
  TreeNode *star = make_node(cg, O_STAR, sum);
  star->t_type = T;
  TreeNode *value = make_node(cg, O_CONV, make_node(cg, O_CONV, star, new_type_node(cg, T)), new_type_node(cg, n->t_type));
  value->t_left->t_type = T;
  TreeNode *result = value;
  if (n->t_op == O_ASRSH) {
    result = make_node(cg, O_ASSIGN, n->t_left, value);
    n->t_left = nullptr;
  }
  free_node(cg, n);
  cg.treeChanged = done = true;
  return result;
}

// (T)a op (T)b for narrow a and b -> (T)(a op b) at the wider source.
TreeNode *bothWidened(CodeGen &cg, TreeNode *n, bool &done) {
  if (!has(n, P_ZEXTOK) || !isConv(n->t_left) || isFloat(n)) return n;
  const bool binary = isBinary(n);
  TreeNode *L = n->t_left, *R = binary ? n->t_right : L;
  if (!isConv(R)) return n;
  TreeNode *a = L->t_left, *b = R->t_left;
  if (!tree_size(a) || !tree_size(b) || tree_arith(a) != tree_arith(b) || isFloat(a) || tree_is_ptr(a)) return n;
  if (tree_arith(a) != ARITH_SIGNED && tree_arith(a) != ARITH_UNSIGNED) return n;
  if (tree_size(a) >= tree_size(n) || tree_size(b) >= tree_size(n) || a->t_op == O_NEG) return n;
  // A signed quotient can overflow at the narrow width (-128 / -1), and
  // an unsigned operation on sign-extended values is not the narrow one.
  if (n->t_op == O_DIV && isSigned(a)) return n;
  if (isSigned(a) && !isSigned(n) && n->t_op != O_NOT) return n;
  const bool shift = has(n, P_SHIFTOP);
  if (shift && !(isConst(n->t_right) && n->t_right->t_val >= 0 &&
                 n->t_right->t_val < 8 * static_cast<int64_t>(tree_size(a))))
    return n;
  if (shift) {
    b = a;
    R = L;
  }
  TreeNode *W = !shift && tree_size(b) > tree_size(a) ? R : L;
  TypeRecord *wt = W->t_left->t_type, *T = n->t_type;
  TreeNode *newRight = nullptr;
  if (binary) {
    if (shift) newRight = n->t_right;
    else if (R != W) newRight = tree_convert(cg, n->t_right, wt);
    else newRight = dropConv(cg, n->t_right);
    n->t_right = nullptr;
  }
  TreeNode *newLeft = tree_convert(cg, copy_tree(cg, n->t_left), wt);
  free_tree(cg, n->t_left);
  n->t_left = nullptr;
  const uint32_t op = n->t_op;
  free_node(cg, n);
  TreeNode *r = make_node(cg, op, newLeft, newRight);
  if (op == O_NOT) return r;
  r->t_type = wt;
  cg.treeChanged = done = true;
  return tree_convert(cg, r, T);
}

// x /= (T)s and x %= (T)s through a widening conversion -> x /= (x's type)s.
TreeNode *divAssignWidened(CodeGen &cg, TreeNode *n, bool &done) {
  if ((n->t_op != O_ASDIV && n->t_op != O_ASMOD) || !isConv(n->t_right)) return n;
  TreeNode *R = n->t_right, *s = R->t_left;
  if (!(tree_size(s) <= tree_size(n) && tree_size(n) < tree_size(R) && tree_arith(s) == tree_arith(n))) return n;
  TypeRecord *t = n->t_type;
  n->t_right = tree_convert(cg, dropConv(cg, R), t);
  fixHeight(n);
  cg.treeChanged = done = true;
  return n;
}

// (T)n & y with n zero-extended -> (T)(n & (n's type)y).
TreeNode *maskZext(CodeGen &cg, TreeNode *n, bool &done) {
  if (n->t_op != O_AND) return n;
  TreeNode *src = zext_narrow_source(cg, n->t_left);
  if (!src || !tree_size(src)) return n;
  TypeRecord *nt = src->t_type, *T = n->t_type;
  n->t_left = tree_convert(cg, n->t_left, nt);
  n->t_right = tree_convert(cg, n->t_right, typeUnqual(nt));
  n->t_type = nt;
  fixHeight(n);
  cg.treeChanged = done = true;
  return tree_convert(cg, n, T);
}

// x & c with x's low bits from a narrow source -> (T)((t)x & (t)c).
TreeNode *maskTrunc(CodeGen &cg, TreeNode *n, bool &done) {
  if (n->t_op != O_AND || !isConst(n->t_right)) return n;
  TreeNode *t = trunc_narrow_source(cg, n->t_left);
  if (!t || !tree_size(t) || tree_size(t) >= tree_size(n) || !narrow_operand(cg, t, n->t_right, O_AND)) return n;
  TypeRecord *tt = t->t_type, *T = n->t_type;
  n->t_left = tree_convert(cg, n->t_left, tt);
  n->t_right = tree_convert(cg, n->t_right, tt);
  n->t_type = tt;
  fixHeight(n);
  cg.treeChanged = done = true;
  return tree_convert(cg, n, T);
}

// (t)(x >> s) & m with the mask inside the narrow width -> ((t)x >> s) & m.
TreeNode *maskNarrowShift(CodeGen &cg, TreeNode *n, bool &done) {
  if (n->t_op != O_AND || !isConst(n->t_right) || !isConv(n->t_left)) return n;
  TreeNode *C = n->t_left, *sh = C->t_left;
  if (tree_size(n) >= tree_size(sh) || sh->t_op != O_RSH || !isConst(sh->t_right)) return n;
  const int64_t B = 8 * static_cast<int64_t>(tree_size(n)), s = sh->t_right->t_val, m = n->t_right->t_val;
  // The mask must keep only bits that both forms take from x (a negative mask keeps them all).
  if (s < 0 || s >= B || B - s >= 63 || m < 0 || m >= (int64_t{1} << (B - s))) return n;
  TypeRecord *ct = C->t_type;
  TreeNode *x = sh->t_left;
  sh->t_left = nullptr;
  TreeNode *count = sh->t_right;
  sh->t_right = nullptr;
  free_node(cg, sh);
  C->t_left = nullptr;
  free_tree(cg, C->t_right);
  C->t_right = nullptr;
  free_node(cg, C);
  TreeNode *narrowX = make_node(cg, O_CONV, x, new_type_node(cg, ct));
  TreeNode *shift = make_node(cg, O_RSH, narrowX, count);
  n->t_left = shift;
  fixHeight(n);
  cg.treeChanged = done = true;
  return n;
}

// (T)n op y with n zero-extended and y fitting -> (T)(n op (n's type)y).
TreeNode *zextLeft(CodeGen &cg, TreeNode *n) {
  if (!has(n, P_ZEXTOK) || n->t_op == O_OR || isFloat(n) || n->t_op == O_NOT) return n;
  TreeNode *src = zext_narrow_source(cg, n->t_left);
  if (!src || !tree_size(src)) return n;
  const bool binary = isBinary(n);
  if (binary) {
    // A constant must fit the narrow source itself, or its high bits are lost.
    if (!(isConst(n->t_right) && const_fits(cg, n->t_right, src))) {
      TreeNode *r = zext_narrow_source(cg, n->t_right);
      if (!r || tree_size(r) > tree_size(src) || tree_arith(r) != tree_arith(src)) return n;
    }
  }
  // A shift by the narrow width or more is not a narrow shift.
  if (has(n, P_SHIFTOP) && !(isConst(n->t_right) && n->t_right->t_val >= 0 &&
                             n->t_right->t_val < 8 * static_cast<int64_t>(tree_size(src))))
    return n;
  TypeRecord *nt = src->t_type, *T = n->t_type;
  if (binary && !has(n, P_SHIFTOP)) n->t_right = tree_convert(cg, n->t_right, nt);
  n->t_left = tree_convert(cg, n->t_left, nt);
  n->t_type = nt;
  fixHeight(n);
  cg.treeChanged = true;
  return tree_convert(cg, n, T);
}

}  // namespace

TreeNode *rw::narrow_first(CodeGen &cg, TreeNode *n, bool &done, int step) {
  switch (step) {
    case 0: return optimising_context(cg) ? byteOffsetRead(cg, n, done) : n;
    case 1:
      n = bothWidened(cg, n, done);
      if (done) return n;
      return divAssignWidened(cg, n, done);
    default:
      n = maskZext(cg, n, done);
      if (done) return n;
      n = maskTrunc(cg, n, done);
      if (done) return n;
      if (optimising_context(cg)) {
        n = maskNarrowShift(cg, n, done);
        if (done) return n;
        n = zextLeft(cg, n);
      }
      return n;
  }
}

TreeNode *rw::narrow_force(CodeGen &cg, TreeNode *n, bool &done) {
  // return (T)s with s of T's size -> return s
  if (n->t_op != O_FORCE || !isConv(n->t_left)) return n;
  TreeNode *c = n->t_left, *s = c->t_left;
  if (tree_size(s) != tree_size(c) || isFloat(n) || isFloat(s) || tree_is_ptr(n) || tree_is_ptr(c)) return n;
  n->t_left = dropConv(cg, c);
  n->t_type = s->t_type;
  fixHeight(n);
  cg.treeChanged = done = true;
  return n;
}
