// The tree rewriter's frame: the visitor that tries the rule families on
// every node in a fixed order, the gates of the costlier rules, the rules
// that apply to every operator and the helpers the families share.
#include <vector>

#include "codegen/rewrite/internal.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"

using namespace rw;

namespace {

// x + 0 and x - 0 are x.
TreeNode *ruleZeroRight(CodeGen &cg, TreeNode *n, bool &done) {
  if ((n->t_op == O_PLUS || n->t_op == O_MINUS) && tree_is_zero(n->t_right)) {
    done = true;
    TreeNode *l = takeLeft(cg, n);
    return l;
  }
  return n;
}

// *(constant address) becomes a name of an absolute object at that address.
TreeNode *ruleAbsoluteStar(CodeGen &cg, TreeNode *n, bool &done) {
  if (n->t_op != O_STAR || !isConst(n->t_left) || n->t_left->t_val == 0) return n;
  DB_CHECK_TEXT(tree_is_ptr(n->t_left), "IS_PTR(tp->t_left->t_type)");
  SymbolRecord *s = symFake(cg);
  s->s_storage = STOR_STATIC;
  s->s_class = SC_VAR;
  s->s_flags |= SF_ABSADDR;
  s->s_address = static_cast<uint64_t>(n->t_left->t_val);
  s->s_type = n->t_type;
  free_tree(cg, n->t_left);
  n->t_left = nullptr;
  n->t_op = O_ID;
  n->t_sym = s;
  n->t_height = 1;
  cg.treeChanged = true;
  done = true;
  return n;
}

// ~x + 1 is -x.
TreeNode *ruleComplementPlusOne(CodeGen &cg, TreeNode *n, bool &done) {
  if (n->t_op != O_PLUS || !isConstVal(n->t_right, 1) || n->t_left->t_op != O_COMPL) return n;
  // The complement itself becomes the negation: taking the left operand
  // may wrap it in a conversion to the sum's type (~x an int, the sum
  // unsigned), and negating that conversion would negate ~x.
  n->t_left->t_op = O_NEG;
  TreeNode *c = takeLeft(cg, n);
  cg.treeChanged = true;
  done = true;
  return c;
}

// (a; b) op c is (a; b op c); c op (a; b) is (a; c op b) where the right is always evaluated.
TreeNode *ruleHoistSequence(CodeGen &cg, TreeNode *n, bool &done) {
  const uint32_t p = props(n->t_op);
  const bool leftOk = (isUnary(n) || isBinary(n)) && (p & (P_CTLOP | P_SIDEFX)) != (P_CTLOP | P_SIDEFX) &&
                      n->t_op != O_COLON && n->t_op != O_SEMI && n->t_op != O_SEMICALL && n->t_op != O_COMMA;
  if ((leftOk || n->t_op == O_CALL) && n->t_left && n->t_left->t_op == O_SEMI) {
    TreeNode *seq = n->t_left;
    n->t_left = seq->t_right;
    fixHeight(n);
    seq->t_right = n;
    seq->t_type = n->t_type;
    fixHeight(seq);
    cg.treeChanged = true;
    done = true;
    return seq;
  }
  if (isBinary(n) && !(p & P_SEQOP) && n->t_op != O_COMMA && n->t_op != O_COLON && n->t_right &&
      n->t_right->t_op == O_SEMI) {
    TreeNode *seq = n->t_right;
    n->t_right = seq->t_right;
    fixHeight(n);
    seq->t_right = n;
    seq->t_type = n->t_type;
    fixHeight(seq);
    cg.treeChanged = true;
    done = true;
    return seq;
  }
  return n;
}

// Shifts by a negative count, or by the node's width or more (2 bytes and up), are undefined: the count goes.
TreeNode *ruleShiftCount(CodeGen &cg, TreeNode *n, bool &done) {
  if (!has(n, P_SHIFTOP) || !isConst(n->t_right)) return n;
  const int64_t c = n->t_right->t_val;
  const uint32_t size = tree_size(n);
  if (c < 0 || (size >= 2 && c >= static_cast<int64_t>(8 * size))) {
    msg_once(753, static_cast<long>(c));
    done = true;
    cg.treeChanged = true;
    TreeNode *l = takeLeft(cg, n);
    // An assigning shift keeps its store.
    return l;
  }
  return n;
}

void warnVoidPtrArith(CodeGen &cg, const TreeNode *n) {
  switch (n->t_op) {
    case O_NOT: case O_AND: case O_MUL: case O_PLUS: case O_INC: case O_MINUS: case O_DEC: case O_NEG:
    case O_DIV: case O_LSH: case O_ASMOD: case O_ASAND: case O_ASMUL: case O_ASADD: case O_ASSUB:
    case O_ASDIV: case O_ASLSH: case O_ASRSH: case O_ASXOR: case O_ASOR: case O_RSH: case O_XOR: case O_OR:
    case O_COMPL: break;
    default: return;
  }
  if (libraryCode(cg) || !tree_is_ptr(n)) return;
  const TypeRecord *to = typeUnqual(typeUnqual(n->t_type)->t_next);
  if (to && to == typeUnqual(cg.tyVoid)) msg_once(1496);
}

// The pointer operand below the conversions of a tree, when it is one.
const TreeNode *pointerBelowConv(const TreeNode *t) {
  // Bounded by the tree height.
  while (t && t->t_op == O_CONV && t->t_left) t = t->t_left;
  return t && tree_is_ptr(t) ? t : nullptr;
}

// The objects a pointer expression may point to: a named object's address,
// or the targets of a pointer variable; false when they are not known.
bool targetSymbols(CodeGen &cg, const TreeNode *t, std::vector<const SymbolRecord *> &out) {
  // Bounded by the tree height.
  while (t && (t->t_op == O_CONV || ((t->t_op == O_PLUS || t->t_op == O_MINUS) && tree_is_ptr(t->t_left))) &&
         t->t_left)
    t = t->t_left;
  if (!t) return false;
  if (t->t_op == O_ADDR && t->t_left && t->t_left->t_op == O_ID && t->t_left->t_sym) {
    out.push_back(t->t_left->t_sym);
    return true;
  }
  const PointRecord *p = pointer_point(cg, t);
  if (!p || p->targets.empty()) return false;
  // The null pointer is no object: two pointers that may both be null do
  // not point into one array for that.
  for (const PointRecord *q : p->targets)
    if (q && q->p_sym && !(cg.spNull && q->p_sym->s_space == cg.spNull)) out.push_back(q->p_sym);
  return !out.empty();
}

// A write through a pointer that may reach a read-only object: the first
// such object (message 1467).
const SymbolRecord *writeToConstTarget(CodeGen &cg, const TreeNode *n) {
  switch (n->t_op) {
    case O_INC: case O_DEC: case O_ASSIGN: case O_CALLASSIGN: case O_ASMOD: case O_ASAND: case O_ASMUL:
    case O_ASADD: case O_ASSUB: case O_ASDIV: case O_ASLSH: case O_ASRSH: case O_ASXOR: case O_ASOR: break;
    default: return nullptr;
  }
  const TreeNode *l = n->t_left;
  if (!l || l->t_op != O_STAR || !l->t_left || l->t_left->t_op == O_ADDR) return nullptr;
  const PointRecord *p = pointer_point(cg, l->t_left);
  if (!p) return nullptr;
  for (const PointRecord *q : p->targets)
    if (q && q->p_sym && (typeQuals(q->p_sym->s_type) & Q_CONST)) return q->p_sym;
  return nullptr;
}

// Pointer minus pointer where the two cannot reach one object (message
// 1350): the difference means nothing.
void checkPointerDifference(CodeGen &cg, const TreeNode *n) {
  if (n->t_op != O_MINUS) return;
  const TreeNode *a = pointerBelowConv(n->t_left), *b = pointerBelowConv(n->t_right);
  if (!a || !b) return;
  std::vector<const SymbolRecord *> ta, tb;
  if (!targetSymbols(cg, a, ta) || !targetSymbols(cg, b, tb)) return;
  for (const SymbolRecord *x : ta)
    for (const SymbolRecord *y : tb)
      if (x == y || (x->s_owner && x->s_owner == y) || (y->s_owner && y->s_owner == x)) return;
  msg_once(1350);
}

}  // namespace

PointRecord *rw::pointer_point(CodeGen &cg, const TreeNode *t) {
  // Bounded by the tree height.
  while (t && (t->t_op == O_CONV || t->t_op == O_PLUS || t->t_op == O_MINUS) && t->t_left) t = t->t_left;
  if (!t || t->t_op != O_ID || !t->t_sym) return nullptr;
  auto it = cg.data.syms.find(t->t_sym);
  return it == cg.data.syms.end() ? nullptr : it->second.point;
}

const char *rw::pointer_name(const TreeNode *t) {
  // Bounded by the tree height.
  while (t && (t->t_op == O_CONV || t->t_op == O_PLUS || t->t_op == O_MINUS) && t->t_left) t = t->t_left;
  return t && t->t_op == O_ID && t->t_sym && t->t_sym->s_basename ? t->t_sym->s_basename : "unknown";
}

TreeNode *rw::commonTail(CodeGen &cg, TreeNode *n, bool &done) {
  if (!isConstVal(n->t_right, 0)) return n;
  n->t_right->t_op = O_TYPE;
  n->t_right->t_type = typeUnqual(n->t_type);
  n->t_right->t_val = 0;
  n->t_op = O_CONV;
  cg.treeChanged = true;
  done = true;
  return n;
}

bool optimising_context(CodeGen &cg) {
  return cg.opt.optLevel >= 2 || (cg.opt.stackModel & STACK_REENTRANT) ||
         (cg.rw.func && (cg.rw.func->s_track & TR_STACKED));
}

bool tuned_context(CodeGen &cg) {
  return (cg.opt.optLevel >= 2 && (cg.opt.mode & (M_SPEEDOPT | M_SPACEOPT))) ||
         (cg.opt.stackModel & STACK_REENTRANT) || (cg.rw.func && (cg.rw.func->s_track & TR_STACKED));
}

TreeNode *keep_side_effects(CodeGen &cg, TreeNode *n, int64_t value) {
  TreeNode *l = n->t_left, *r = isBinary(n) ? n->t_right : nullptr;
  TreeNode *result = const_of_type(cg, value, typeUnqual(n->t_type) ? typeUnqual(n->t_type) : n->t_type);
  n->t_left = n->t_right = nullptr;
  free_node(cg, n);
  if (l && tree_effects(cg, l)) result = make_node(cg, O_SEMI, l, result);
  else free_tree(cg, l);
  if (r && tree_effects(cg, r)) result = make_node(cg, O_SEMI, r, result);
  else free_tree(cg, r);
  return result;
}

uint32_t assign_op_of(uint32_t op) {
  switch (op) {
    case O_MOD: return O_ASMOD;
    case O_AND: return O_ASAND;
    case O_MUL: return O_ASMUL;
    case O_PLUS: return O_ASADD;
    case O_MINUS: return O_ASSUB;
    case O_DIV: return O_ASDIV;
    case O_LSH: return O_ASLSH;
    case O_RSH: return O_ASRSH;
    case O_XOR: return O_ASXOR;
    case O_OR: return O_ASOR;
    default: return O_ASSIGN;
  }
}

TreeNode *mul_to_shift(CodeGen &cg, TreeNode *n) {
  TreeNode *c = n->t_right;
  const uint32_t bytes = tree_size(c);
  uint64_t v = static_cast<uint64_t>(c->t_val);
  if (bytes && bytes < 8) v &= size_mask(bytes);
  auto isX = [&](const TypeRecord *t) {
    const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
    return u == cg.basicTypes["x"];
  };
  switch (n->t_op) {
    case O_MOD:
    case O_ASMOD:
      if (isSigned(n) && !(n->t_op == O_MOD && isX(n->t_type))) return n;
      n->t_op = n->t_op == O_MOD ? O_AND : O_ASAND;
      c->t_val = static_cast<int64_t>(v - 1);
      cg.treeChanged = true;
      return n;
    case O_MUL: n->t_op = O_LSH; break;
    case O_ASMUL: n->t_op = O_ASLSH; break;
    case O_DIV:
      if (!(isX(n->t_type) || isUnsigned(n))) return n;
      n->t_op = O_RSH;
      break;
    case O_ASDIV:
      if (!isUnsigned(n)) return n;
      n->t_op = O_ASRSH;
      break;
    default: break;
  }
  c->t_val = bitNumber(v);
  TypeRecord *byteType = typeBasic(cg, 1, tree_arith(c) == ARITH_UNSIGNED ? ARITH_UNSIGNED : ARITH_SIGNED);
  if (byteType) n->t_right = tree_convert(cg, c, byteType);
  cg.treeChanged = true;
  return n;
}

bool divisor_exceeds(CodeGen &cg, const TreeNode *c, const TreeNode *n) {
  if (!isConst(c) || c->t_val == INT64_MIN) return false;
  const uint64_t magnitude = static_cast<uint64_t>(c->t_val < 0 ? -c->t_val : c->t_val);
  const uint32_t size = tree_size(n);
  if (size >= word_bits(cg) / 8 || size >= 8) return false;
  const uint64_t m = tree_value_mask(cg, n);
  // |x| is at most 2^(w-1) for a signed x and the mask for any other.
  return magnitude > (isSigned(n) ? (m >> 1) + 1 : m);
}

bool const_fits(CodeGen &cg, const TreeNode *c, const TreeNode *n) {
  if (!isConst(c)) return false;
  const int64_t v = c->t_val;
  const uint32_t widest = word_bits(cg) / 8;
  if (tree_size(n) >= widest) return v >= 0 || isSigned(n);
  const uint64_t m = tree_value_mask(cg, n);
  if (isUnsigned(n)) return v >= 0 && static_cast<uint64_t>(v) <= m;
  if (isSigned(n)) {
    const int64_t h = static_cast<int64_t>(m / 2);
    return v < 0 ? v >= ~h : v <= h;
  }
  return v >= 0 && static_cast<uint64_t>(v) <= m;
}

TreeNode *rewrite_node(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(n != nullptr, "tp");
  if (!n) return n;
  DB_CHECK_TEXT(arity(n->t_op) != RESW, "arity != RESW");
  bool done = false;
  n = ruleZeroRight(cg, n, done);
  if (done) return n;
  n = ruleAbsoluteStar(cg, n, done);
  if (done) return n;
  // Arithmetic on a pointer to void, once the pointer graph is complete.
  // Writes through pointers that may reach read-only objects, differences
  // of pointers into different objects and arithmetic on a pointer to void,
  // once the pointer graph is complete.
  if (cg.pointGraphComplete) {
    if (const SymbolRecord *ro = writeToConstTarget(cg, n)) msg_once(1467, ro->s_basename ? ro->s_basename : "");
    checkPointerDifference(cg, n);
    warnVoidPtrArith(cg, n);
  }
  // Constant subtrees are folded.
  if (!isLeaf(n) && tree_is_const(n)) {
    n = fold_tree(cg, n);
    if (isLeaf(n)) return n;
  }
  n = ruleComplementPlusOne(cg, n, done);
  if (done) return n;
  n->t_nlevel = 0;
  n = ruleHoistSequence(cg, n, done);
  if (done) return n;
  if (has(n, P_COMMUT) && isBinary(n)) n = order_commutative(cg, n);
  if (isLeaf(n)) return n;
  n = ruleShiftCount(cg, n, done);
  if (done) return n;
  // Narrowing, shift and assignment rules, first group.
  n = narrow_first(cg, n, done, 0);  // byte-offset read of a right shift
  if (done) return n;
  n = assign_bitfieldConst(cg, n);
  n = narrow_first(cg, n, done, 1);  // both operands widened; divide assignments
  if (done) return n;
  if (tuned_context(cg)) n = arith_shiftOfShift(cg, n);
  n = narrow_first(cg, n, done, 2);  // masks; zero-extended left operand
  if (done) return n;
  // Comparisons, first group.
  n = compare_first(cg, n, done);
  if (done) return n;
  // Sums of terms.
  if (cg.opt.optLevel >= 1 && (n->t_op == O_PLUS || n->t_op == O_MINUS)) n = sum_normalise(cg, n);
  if (isLeaf(n)) return n;
  n = ptr_index(cg, n);
  // The operator's own rules.
  TreeNode *r = n;
  switch (n->t_op) {
    case O_ASSIGN:
    case O_ASAND:
    case O_ASMUL:
    case O_ASDIV:
    case O_ASMOD:
    case O_ASADD:
    case O_ASSUB:
    case O_ASXOR:
    case O_ASOR:
    case O_ASLSH:
    case O_ASRSH:
    case O_SEMI:
    case O_SEMICALL:
    case O_CBRANCH:
    case O_GOTO: r = assign_rules(cg, n, done); break;
    case O_NOT:
    case O_EQ:
    case O_NE:
    case O_LT:
    case O_LE:
    case O_GT:
    case O_GE:
    case O_ANDAND:
    case O_OROR:
    case O_QUEST: r = compare_rules(cg, n, done); break;
    case O_COMPL:
      if (tree_arith(n->t_left) == ARITH_BIT) r = compare_rules(cg, n, done);
      else r = arith_rules(cg, n, done);
      break;
    case O_FORCE: r = narrow_force(cg, n, done); break;
    default: r = arith_rules(cg, n, done); break;
  }
  return r;
}
