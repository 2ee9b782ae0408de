// Rewriter rules for assignments, compound assignments and sequences:
// redundant conversions of stored values, x = x op y as compound
// assignments, rotations and complements of a variable, absorbing and
// neutral constants, compound assignments to bool objects as explicit
// truth values, constants cut to bit-fields, and unused sequence operands.
#include "codegen/progdata.h"
#include "codegen/rewrite/internal.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"

using namespace rw;

namespace {

// The objects an operand may touch: named symbols, and whether it reads
// through a pointer (any object) or calls.
struct Objects {
  std::vector<const SymbolRecord *> syms;
  bool anyObject = false;
};

void collectObjects(const TreeNode *t, Objects &o, uint32_t depth) {
  if (!t || depth > 4000) return;
  if (t->t_op == O_STAR || t->t_op == O_CALL) o.anyObject = true;
  if (t->t_op == O_ID && t->t_sym) o.syms.push_back(t->t_sym);
  for (const TreeNode *a : t->t_args) collectObjects(a, o, depth + 1);
  if (isUnary(t) || isBinary(t)) collectObjects(t->t_left, o, depth + 1);
  if (isBinary(t)) collectObjects(t->t_right, o, depth + 1);
}

// Whether a symbol is the parameter (and return value) area or the auto
// area of its owner: the area overlays the owner's parameters or autos.
bool isFunctionArea(CodeGen &cg, const SymbolRecord *s) {
  const SymbolRecord *f = s->s_owner;
  if (!f || !typeIsFunction(f->s_type)) return false;
  const SymData &d = symData(cg, f);
  return s == d.area || s == d.autoarea;
}

// Whether two named objects may share storage: the same symbol, or a
// function's area and another object of that function (a value built in
// the return value's place overwrites the parameters it still reads).
bool mayShareStorage(CodeGen &cg, const SymbolRecord *a, const SymbolRecord *b) {
  if (a == b) return true;
  if (!a->s_owner || a->s_owner != b->s_owner) return false;
  return isFunctionArea(cg, a) || isFunctionArea(cg, b);
}

// Whether the two operands of a binary node may refer to the same object.
bool operandsMayAlias(CodeGen &cg, const TreeNode *t) {
  if (!isBinary(t)) return false;
  Objects l, r;
  collectObjects(t->t_left, l, 0);
  collectObjects(t->t_right, r, 0);
  if (l.anyObject || r.anyObject) return true;
  for (const SymbolRecord *a : l.syms)
    for (const SymbolRecord *b : r.syms)
      if (mayShareStorage(cg, a, b)) return true;
  return false;
}

bool isNeutralShiftClass(const TreeNode *x, const TreeNode *shift) {
  return shift->t_op != O_RSH || tree_arith(shift) == tree_arith(x);
}

// ---- = ----------------------------------------------------------------------------------

TreeNode *rulesAssign(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  if (tree_equal(l, r) && !tree_effects(cg, l)) {  // x = x -> x
    done = true;
    cg.treeChanged = true;
    return takeLeft(cg, n);
  }
  if (isConv(r) && tree_size(r->t_left) == tree_size(n) && !isFloat(n) && !type_is_bool(r->t_type) &&
      !isFloat(r->t_left) && !tree_is_ptr(n) && !tree_is_ptr(r) && tree_arith(r->t_left) != ARITH_BIT) {
    n->t_right = dropConv(cg, r);  // x = (T)s with s of x's size -> x = s
    cg.treeChanged = done = true;
    return n;
  }
  if (optimising_context(cg) && isConv(r) && isConv(r->t_left) && tree_size(r->t_left) == tree_size(r) &&
      (tree_arith(r) == ARITH_SIGNED || tree_arith(r) == ARITH_UNSIGNED) &&
      (tree_arith(r->t_left) == ARITH_SIGNED || tree_arith(r->t_left) == ARITH_UNSIGNED)) {
    n->t_right = dropConv(cg, r);  // x = (T)(U)y with T and U of one size -> x = (U)y
    cg.treeChanged = done = true;
    return n;
  }
  if (tuned_context(cg) && l->t_op == O_ID && has(r, P_ASGOP) && isBinary(r) && !operandsMayAlias(cg, r)) {
    if (tree_equal(r->t_left, l) && isNeutralShiftClass(l, r)) {  // x = x op y -> x op= y
      n->t_op = assign_op_of(r->t_op);
      n->t_right = takeRight(cg, r);
      fixHeight(n);
      cg.treeChanged = done = true;
      return n;
    }
    if (has(r, P_COMMUT) && tree_equal(r->t_right, l)) {  // x = y op x -> x op= y
      n->t_op = assign_op_of(r->t_op);
      n->t_right = takeLeft(cg, r);
      fixHeight(n);
      cg.treeChanged = done = true;
      return n;
    }
    const bool byteShift = (r->t_op == O_LSH || r->t_op == O_RSH) && isConst(r->t_right) && r->t_right->t_val % 8 == 0;
    // The function's parameter area holds its return value over its
    // parameters: a value computed from them is not built up there.
    const bool intoParams = cg.rw.func && l->t_sym && l->t_sym == funcParamAreaSym(cg, cg.rw.func);
    if (!tree_is_const(r) && mach_assignHook(cg, n) && r->t_height >= 3 && !tree_effects(cg, l) &&
        !operandsMayAlias(cg, n) && !intoParams && !byteShift && isNeutralShiftClass(l, r)) {
      // x = a op b -> (x = a; x op= b)
      TreeNode *a = r->t_left, *b = r->t_right;
      const uint32_t op = r->t_op;
      r->t_left = r->t_right = nullptr;
      free_node(cg, r);
      n->t_right = a;
      fixHeight(n);
      TreeNode *second = make_node(cg, assign_op_of(op), copy_tree(cg, l), b);
      TreeNode *seq = make_node(cg, O_SEMI, n, second);
      cg.treeChanged = done = true;
      return seq;
    }
  }
  if (l->t_op == O_BITFIELD && isConst(r) && l->t_sym) {
    const uint32_t w = l->t_sym->s_bitwidth;
    const uint64_t m = w >= word_bits(cg) || w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
    if (static_cast<uint64_t>(r->t_val) & ~m) {  // f = c with bits outside f -> f = c & mask
      r->t_val = static_cast<int64_t>(static_cast<uint64_t>(r->t_val) & m);
      if (cg.opt.warnLevel <= 0) setPending(cg, 762);
      cg.treeChanged = done = true;
      return n;
    }
  }
  if (tuned_context(cg) && r->t_op == O_COMPL && tree_equal(r->t_left, l) && !tree_effects(cg, l) && !isFloat(n)) {
    // x = ~x -> x ^= all ones
    free_tree(cg, r);
    n->t_right = const_truncate(cg, n->t_type, new_const(cg, -1, n->t_type));
    n->t_right->t_flag |= F_COMPILER;
    n->t_op = O_ASXOR;
    fixHeight(n);
    cg.treeChanged = done = true;
    return n;
  }
  if (optimising_context(cg) && isUnsigned(l) && !tree_effects(cg, l) &&
      (r->t_op == O_PLUS || r->t_op == O_XOR || r->t_op == O_OR)) {
    TreeNode *P = r->t_left, *Q = r->t_right;
    const bool shifts = (P->t_op == O_LSH || P->t_op == O_RSH) && (Q->t_op == O_LSH || Q->t_op == O_RSH) &&
                        P->t_op != Q->t_op && isConst(P->t_right) && isConst(Q->t_right);
    if (shifts && P->t_right->t_val + Q->t_right->t_val == 8 * static_cast<int64_t>(tree_size(n)) &&
        tree_equal(skip_null_conv(P->t_left), l) && tree_equal(skip_null_conv(Q->t_left), l)) {
      // x = (x << p) | (x >> q) with p + q the width -> x rotated
      const int64_t p = P->t_right->t_val, q = Q->t_right->t_val;
      int64_t count;
      uint32_t op;
      if (p <= q) {
        op = P->t_op == O_LSH ? O_ROTL : O_ROTR;
        count = p;
      } else {
        op = Q->t_op == O_LSH ? O_ROTL : O_ROTR;
        count = q;
      }
      free_tree(cg, r);
      n->t_right = new_const(cg, count, typeBasic(cg, 1, ARITH_UNSIGNED));
      n->t_op = op;
      fixHeight(n);
      cg.treeChanged = done = true;
      return n;
    }
  }
  return n;
}

// A constant cut to a mask, as its own type holds it.
int64_t cutMasked(const TreeNode *r, uint64_t m) {
  return cutValue(static_cast<int64_t>(static_cast<uint64_t>(r->t_val) & m), tree_size(r), isSigned(r));
}

// Replaces a compound assignment by (T)x: its value with no store.
TreeNode *asConvOfLeft(CodeGen &cg, TreeNode *n, bool &done) {
  TypeRecord *T = typeUnqual(n->t_type);
  free_tree(cg, n->t_right);
  n->t_right = new_type_node(cg, T);
  n->t_op = O_CONV;
  fixHeight(n);
  cg.treeChanged = done = true;
  return n;
}

TreeNode *toAssign(CodeGen &cg, TreeNode *n, TreeNode *value, bool &done) {
  free_tree(cg, n->t_right);
  n->t_right = value;
  n->t_op = O_ASSIGN;
  fixHeight(n);
  cg.treeChanged = done = true;
  return n;
}

TreeNode *boolLowered(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *r = lower_bool_expr(cg, n);
  if (r != n) cg.treeChanged = true;
  done = true;
  return r;
}

TreeNode *one(CodeGen &cg, const TreeNode *n) { return const_of_type(cg, 1, n->t_type); }

// ---- compound assignments --------------------------------------------------------------------

TreeNode *rulesCompound(CodeGen &cg, TreeNode *n, bool &done) {
  TreeNode *l = n->t_left, *r = n->t_right;
  const bool boolNode = type_is_bool(n->t_type);
  const uint64_t m = tree_value_mask(cg, l);
  switch (n->t_op) {
    case O_ASAND:
      // (A bit-field keeps f &= 0 and f |= all ones: the driver makes those of f = 0 and f = all ones.)
      if (isConstVal(r, 0) && l->t_op != O_BITFIELD)
        return toAssign(cg, n, const_of_type(cg, 0, n->t_type), done);  // x &= 0 -> x = 0
      if (isConst(r)) {
        if (cutMasked(r, m) != r->t_val) {  // x &= c -> x &= c & mask
          r->t_val = cutMasked(r, m);
          cg.treeChanged = true;
        }
        if ((static_cast<uint64_t>(r->t_val) & m) == m) {  // x &= all ones -> x
          cg.treeChanged = done = true;
          return takeLeft(cg, n);
        }
      }
      return n;
    case O_ASMUL:
      if (boolNode) {
        if (isConst(r) && r->t_val != 0) return asConvOfLeft(cg, n, done);  // b *= c -> b
        if (isConstVal(r, 0)) return toAssign(cg, n, const_of_type(cg, 0, n->t_type), done);  // b *= 0 -> b = 0
        return boolLowered(cg, n, done);
      }
      if (isConstVal(r, 1)) return asConvOfLeft(cg, n, done);  // x *= 1 -> x
      if (isConst(r) && isPow2OrSign(static_cast<uint64_t>(r->t_val), tree_size(r))) {  // x *= 2^k -> x <<= k
        done = true;
        return mul_to_shift(cg, n);
      }
      if (isConstVal(r, 0)) return toAssign(cg, n, const_of_type(cg, 0, n->t_type), done);  // x *= 0 -> x = 0
      return n;
    case O_ASDIV:
      if (divisor_exceeds(cg, r, n)) return toAssign(cg, n, const_of_type(cg, 0, n->t_type), done);  // x /= huge -> x = 0
      if (boolNode) return boolLowered(cg, n, done);
      if (isConstVal(r, 1)) return asConvOfLeft(cg, n, done);  // x /= 1 -> x
      if (isConst(r) && isPow2OrSign(static_cast<uint64_t>(r->t_val), tree_size(r))) {  // unsigned x /= 2^k -> x >>= k
        done = true;
        return mul_to_shift(cg, n);
      }
      if (isConstVal(r, 0)) {  // x /= 0 warns
        msg_once(755);
        done = true;
      }
      return n;
    case O_ASMOD:
      if (isConst(r) && isPow2OrSign(static_cast<uint64_t>(r->t_val), tree_size(r)) && !boolNode) {
        done = true;  // unsigned x %= 2^k -> x &= 2^k - 1
        return mul_to_shift(cg, n);
      }
      if (isConstVal(r, 0)) {  // x %= 0 warns
        msg_once(755);
        done = true;
        return n;
      }
      if (boolNode) return boolLowered(cg, n, done);
      return n;
    case O_ASADD:
    case O_ASSUB: {
      if (n->t_op == O_ASSUB && isSigned(n) && isConst(r)) {  // x -= c -> x += -c
        n->t_op = O_ASADD;
        r->t_val = static_cast<int64_t>(0 - static_cast<uint64_t>(r->t_val));
        cg.treeChanged = true;
      }
      if (isConstVal(r, 0)) return asConvOfLeft(cg, n, done);  // x += 0 -> x
      if (l->t_op == O_BITFIELD && l->t_sym && l->t_sym->s_bitwidth == 1 && !boolNode && !isFloat(r)) {
        n->t_op = O_ASXOR;  // f1 += v -> f1 ^= v
        cg.treeChanged = done = true;
        return n;
      }
      if (boolNode) {
        const bool constNonTrivial =
            (isConst(r) && r->t_val != 0 && static_cast<uint64_t>(r->t_val) != tree_value_mask(cg, r) && r->t_val != -1) ||
            (r->t_op == O_FCONST && r->t_fval != 0.0 && r->t_fval != -1.0);
        if (n->t_op == O_ASADD && constNonTrivial)
          return toAssign(cg, n, tree_convert(cg, const_of_type(cg, 1, r->t_type), n->t_type), done);  // b += 3 -> b = 1
        return boolLowered(cg, n, done);
      }
      return n;
    }
    case O_ASXOR:
      if (isConst(r)) {
        if (boolNode && (r->t_val >= 2 || r->t_val < 0)) return toAssign(cg, n, one(cg, n), done);  // b ^= 2 -> b = 1
        if (cutMasked(r, m) != r->t_val) {
          r->t_val = cutMasked(r, m);
          cg.treeChanged = true;
        }
        if ((static_cast<uint64_t>(r->t_val) & m) == 0) {  // x ^= 0 -> x
          cg.treeChanged = done = true;
          return takeLeft(cg, n);
        }
      }
      return n;
    case O_ASOR:
      if (isConst(r)) {
        if (boolNode && r->t_val != 0) return toAssign(cg, n, one(cg, n), done);  // b |= c -> b = 1
        if (cutMasked(r, m) != r->t_val) {
          r->t_val = cutMasked(r, m);
          cg.treeChanged = true;
        }
        if ((static_cast<uint64_t>(r->t_val) & m) == 0) {  // x |= 0 -> x
          cg.treeChanged = done = true;
          return takeLeft(cg, n);
        }
        if ((static_cast<uint64_t>(r->t_val) & m) == m && l->t_op != O_BITFIELD) {  // x |= all ones -> x = all ones
          n->t_op = O_ASSIGN;
          cg.treeChanged = done = true;
          return n;
        }
      }
      return n;
    case O_ASLSH:
    case O_ASRSH:
      if (n->t_op == O_ASRSH && boolNode && isConst(r) && r->t_val != 0)
        return toAssign(cg, n, const_of_type(cg, 0, n->t_type), done);  // b >>= c -> b = 0
      if (n->t_op == O_ASRSH && boolNode && !isConst(r)) {
        // b >>= n -> b &= (n == 0): any count but 0 shifts the bit out
        TreeNode *zero = const_of_type(cg, 0, r->t_type);
        n->t_right = tree_convert(cg, make_node(cg, O_EQ, r, zero), n->t_type);
        n->t_op = O_ASAND;
        fixHeight(n);
        cg.treeChanged = done = true;
        return n;
      }
      if (n->t_op == O_ASRSH && !isUnsigned(n) && !boolNode) {
        if (isConstVal(r, 0)) return asConvOfLeft(cg, n, done);  // signed x >>= 0 -> x
        return n;
      }
      if (isConst(r) && r->t_val >= 8 * static_cast<int64_t>(tree_size(n)) && !boolNode) {
        // x <<= width -> x = 0
        r->t_val = 0;
        r->t_type = n->t_type;
        n->t_op = O_ASSIGN;
        cg.treeChanged = done = true;
        return n;
      }
      if (boolNode) return asConvOfLeft(cg, n, done);  // b <<= c -> b
      if (isConstVal(r, 0)) return asConvOfLeft(cg, n, done);  // x <<= 0 -> x
      return n;
    default: return n;
  }
}

// ---- sequences ---------------------------------------------------------------------------

TreeNode *rulesSequence(CodeGen &cg, TreeNode *n, bool &done) {
  for (int round = 0; round < 4000; ++round) {
    TreeNode *e = n->t_left;
    if (has(e, P_SIDEFX) || (typeQuals(e->t_type) & Q_VOLATILE) || e->t_op == O_LABEL) break;
    if (isUnary(e)) {  // (op x; y) -> (x; y)
      n->t_left = takeLeft(cg, e);
      cg.treeChanged = true;
      continue;
    }
    if (isBinary(e)) {
      const bool leafL = isLeaf(e->t_left), leafR = isLeaf(e->t_right);
      if (!leafL && !leafR) {
        if (!has(e, P_SEQOP)) {  // (a op b; y) -> ((a; b); y)
          e->t_op = O_SEMI;
          e->t_type = e->t_right->t_type;
          cg.treeChanged = true;
          break;
        }
        if (tree_effects(cg, e->t_right)) break;
        n->t_left = takeLeft(cg, e);
        cg.treeChanged = true;
        continue;
      }
      if (!leafL) {  // (a op leaf; y) -> (a; y)
        n->t_left = takeLeft(cg, e);
      } else {  // (leaf op b; y) -> (b; y)
        n->t_left = takeRight(cg, e);
      }
      cg.treeChanged = true;
      continue;
    }
    // A leaf with no effect: the sequence is its right operand.
    if (tree_effects(cg, e)) break;
    TreeNode *right = takeRight(cg, n);
    cg.treeChanged = true;
    if (right->t_op != O_SEMI && right->t_op != O_SEMICALL) {
      done = true;
      return right;
    }
    n = right;
  }
  if ((n->t_op == O_SEMI || n->t_op == O_SEMICALL) && (n->t_left->t_op == O_INC || n->t_left->t_op == O_DEC) &&
      !type_is_bool(n->t_left->t_type)) {
    n->t_left->t_op = n->t_left->t_op == O_INC ? O_ASADD : O_ASSUB;  // (x++; y) -> (x += 1; y)
    cg.treeChanged = true;
  }
  fixHeight(n);
  return n;
}

}  // namespace

TreeNode *rw::assign_bitfieldConst(CodeGen &cg, TreeNode *n) {
  // f op= c with c above the field's mask -> f op= c & mask
  switch (n->t_op) {
    case O_ASAND:
    case O_ASMUL:
    case O_ASADD:
    case O_ASSUB:
    case O_ASXOR:
    case O_ASOR: break;
    default: return n;
  }
  if (n->t_left->t_op != O_BITFIELD || type_is_bool(n->t_left->t_type) || !isConst(n->t_right)) return n;
  const uint64_t m = tree_value_mask(cg, n->t_left);
  if (static_cast<uint64_t>(n->t_right->t_val) > m) {
    n->t_right->t_val = static_cast<int64_t>(static_cast<uint64_t>(n->t_right->t_val) & m);
    cg.treeChanged = true;
  }
  return n;
}

TreeNode *lower_bool_expr(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(n && type_is_bool(n->t_type), "tp != NULL && isBoolType(tp->t_type)");
  if (!n || !type_is_bool(n->t_type)) return n;
  uint32_t op = 0;
  switch (n->t_op) {
    case O_ASMOD: op = O_MOD; break;
    case O_ASMUL: op = O_MUL; break;
    case O_ASADD: op = O_PLUS; break;
    case O_ASSUB: op = O_MINUS; break;
    case O_ASDIV: op = O_DIV; break;
    case O_ASLSH: op = O_LSH; break;
    default: DB_CHECK_TEXT(false, "0"); return n;
  }
  // The arithmetic is done as C does it: at the right operand's type, or at
  // int for a bool or a type narrower than int.
  TypeRecord *T = type_is_bool(n->t_right->t_type) || tree_size(n->t_right) < typeSizeof(cg.tyInt) ||
                          tree_arith(n->t_right) == ARITH_BIT
                      ? cg.tyInt
                      : n->t_right->t_type;
  TreeNode *target = n->t_left;
  TypeRecord *tt = target->t_type;
  if (tree_effects(cg, target)) {
    if (!(target->t_op == O_STAR || (target->t_op == O_BITFIELD && target->t_left->t_op == O_STAR))) return n;
    // *p op= v -> (tP = p; tV = *tP; *tP = (T)tV op (T)v != 0)
    TreeNode *star = target->t_op == O_STAR ? target : target->t_left;
    SymbolRecord *tP = rw_temp(cg, star->t_left->t_type);
    SymbolRecord *tV = rw_temp(cg, tt);
    auto throughTP = [&]() {
      TreeNode *s = make_node(cg, O_STAR, new_id_node(cg, tP));
      s->t_type = star->t_type;
      if (target->t_op == O_BITFIELD) {
        TreeNode *bf = make_node(cg, O_BITFIELD, s);
        bf->t_sym = target->t_sym;
        bf->t_type = target->t_type;
        return bf;
      }
      return s;
    };
    TreeNode *setP = make_node(cg, O_ASSIGN, new_id_node(cg, tP), copy_tree(cg, star->t_left));
    TreeNode *setV = make_node(cg, O_ASSIGN, new_id_node(cg, tV), throughTP());
    TreeNode *calc = make_node(cg, op, tree_convert(cg, new_id_node(cg, tV), T), tree_convert(cg, copy_tree(cg, n->t_right), T));
    calc->t_type = T;
    TreeNode *test = make_node(cg, O_NE, calc, const_of_type(cg, 0, T));
    TreeNode *store = make_node(cg, O_ASSIGN, throughTP(), tree_convert(cg, test, tt));
    TreeNode *result = make_node(cg, O_SEMI, make_node(cg, O_SEMI, setP, setV), store);
    free_tree(cg, n);
    return result;
  }
  // b op= v -> b = ((T)b op (T)v != 0)
  TreeNode *calc = make_node(cg, op, tree_convert(cg, copy_tree(cg, target), T), tree_convert(cg, copy_tree(cg, n->t_right), T));
  calc->t_type = T;
  TreeNode *test = make_node(cg, O_NE, calc, const_of_type(cg, 0, T));
  TreeNode *result = make_node(cg, O_ASSIGN, copy_tree(cg, target), tree_convert(cg, test, tt));
  free_tree(cg, n);
  return result;
}

TreeNode *rw::assign_rules(CodeGen &cg, TreeNode *n, bool &done) {
  switch (n->t_op) {
    case O_ASSIGN: return rulesAssign(cg, n, done);
    case O_SEMI:
    case O_SEMICALL: return rulesSequence(cg, n, done);
    case O_CBRANCH:
      if (n->t_left->t_op == O_SEMI) {  // if ((a; b)) goto L -> (a; if (b) goto L)
        TreeNode *seq = n->t_left;
        n->t_left = seq->t_right;
        fixHeight(n);
        seq->t_right = n;
        seq->t_type = n->t_type;
        fixHeight(seq);
        cg.treeChanged = done = true;
        return seq;
      }
      return n;
    case O_GOTO: return n;
    default: return rulesCompound(cg, n, done);
  }
}
