// The 12/14-bit target's answers to the tree passes: whether an assignment
// may be split, comparison normal form, operand ranks for evaluation order,
// increment expansion, and which parameters and return values travel in W.
#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/vyk/wreg.h"

namespace {

// These numbers are compared with t_op, which also indexes kOperators, so they must stay in step
// with the core's operator numbering.
enum : uint32_t {
  kMod = 8, kAddr = 11, kCall = 12, kMul = 19, kStar = 20, kPlus = 21, kMinus = 25, kConv = 27, kDiv = 31,
  kLt = 39, kLe = 41, kGt = 54, kGe = 55, kId = 81, kConst = 82, kFconst = 83, kReg = 84, kCallResult = 89,
};

// Operators whose nodes are simple operands.
constexpr uint32_t kSimpleBit = 0x10;

bool isFnType(const SymbolRecord *f) { return f && typeIsFunction(f->s_type); }

// Qualifiers are looked through first. A null symbol or a type that is not a function gives null,
// which mach_retvInW takes as no value in W.
TypeRecord *returnType(const SymbolRecord *f) {
  const TypeRecord *t = f ? typeUnqual(f->s_type) : nullptr;
  return t && t->t_item == T_FTN ? t->t_next : nullptr;
}

// Called through the jump table (the non-stack call).
bool tableCalled(const SymbolRecord *f) { return f && (f->s_track & 0x8000000u); }

}  // namespace

bool mach_assignHook(CodeGen &, const TreeNode *node) {
  const TreeNode *l = node->t_left, *r = node->t_right;
  // The volatile bit is masked out, so a target that is merely volatile does not block the split.
  if (l && (typeQuals(l->t_type) & Q_EEPROM & ~Q_VOLATILE)) return false;
  if (!r) return false;
  if (r->t_op == kMod || r->t_op == kMul || r->t_op == kDiv) return false;
  // Four-byte sums and differences that are not floating are accepted here, before the general
  // tests below.
  if ((r->t_op == kPlus || r->t_op == kMinus) && tree_size(r) == 4 && tree_arith(r) != ARITH_FLOAT) return true;
  if (tree_size(r) == 1 || tree_arith(r) == ARITH_FLOAT) return false;
  // Conversions are peeled off so that the switch judges the operand beneath: a widened plain
  // symbol is refused just like the symbol itself. A floating conversion on the way ends the
  // search, and the count bounds the walk.
  for (int i = 0; r->t_op == kConv && r->t_left && i < 4000; ++i) {
    if (tree_arith(r) == ARITH_FLOAT) return false;
    r = r->t_left;
  }
  switch (r->t_op) {
    case kId:
    case kCallResult:
    case kCall:
    case kMod:
    case kMul:
    case kDiv: return false;
    default: return true;
  }
}

// The node is changed in place and returned, so other references to it see the new form too.
// Afterwards only < and >= remain of the four orderings.
TreeNode *swap_compare(CodeGen &, TreeNode *node) {
  if (node->t_op != kGt && node->t_op != kLe) return node;
  node->t_op = node->t_op == kGt ? kLt : kGe;
  std::swap(node->t_left, node->t_right);
  return node;
}

uint32_t mach_operandRank(CodeGen &, const TreeNode *t) {
  // A conversion is skipped only if it keeps the arithmetic kind and does not widen. Narrowing two
  // bytes to one therefore ranks as its operand, while widening one to two is ranked as a
  // conversion.
  for (int i = 0; t->t_op == kConv && t->t_left && i < 4000; ++i) {
    if (tree_arith(t) != tree_arith(t->t_left) || tree_size(t) > tree_size(t->t_left)) break;
    t = t->t_left;
  }
  // This must precede the constant test, since an address can count as constant and would then
  // rank 1 instead of 12.
  if (t->t_op == kAddr && t->t_left && t->t_left->t_op == kId) return 12;
  if (t->t_op == kFconst || (kOperators[t->t_op].props & kSimpleBit)) return 0;
  if (tree_is_const(t)) return 1;
  // A load through a register plus a constant offset gets a fixed rank of 2, whatever the table
  // holds for the indirection.
  if (t->t_op == kStar && t->t_left && t->t_left->t_op == kPlus && t->t_left->t_left &&
      t->t_left->t_left->t_op == kReg && t->t_left->t_right && t->t_left->t_right->t_op == kConst)
    return 2;
  return kOperators[t->t_op].props & 0xF;
}

bool mach_allowIncDec(CodeGen &, const TreeNode *) { return true; }

bool mach_leftFloatOrBool(CodeGen &, const TreeNode *node) {
  const TreeNode *l = node->t_left;
  return l && (tree_arith(l) == ARITH_FLOAT || type_is_bool(l->t_type));
}

uint32_t mach_paramInW(CodeGen &cg, const SymbolRecord *param, uint32_t position) {
  if (!param || position != 0 || typeSizeof(param->s_type) != 1) return 0;
  const SymbolRecord *f = param->s_owner;
  // Position 0 is not enough: the parameter must be the very record at the head of its owner's
  // list. The function-wide conditions are left to wreg_takesFirstInW.
  return f && !f->s_paramlist.empty() && f->s_paramlist[0] == param && wreg_takesFirstInW(cg, f) ? 1 : 0;
}

uint32_t mach_retvInW(CodeGen &cg, const SymbolRecord *func) {
  // isFnType also rejects a null function, so func may be dereferenced below.
  if ((cg.opt.mode & M_VYK12) || tableCalled(func) || !isFnType(func)) return 0;
  const SymbolRecord *owner = func->s_owner;
  if (owner && (owner->s_track & TR_REENTRANT)) {
    const TypeRecord *ft = typeUnqual(owner->s_type);
    if (ft && (ft->t_flags & TF_VARIADIC)) return 0;
  }
  const TypeRecord *rt = returnType(func);
  return rt && typeSizeof(rt) == 1 ? 1 : 0;
}

uint32_t mach_chooseReg(CodeGen &, const TreeNode *, const RegisterSet &) { return 0; }

bool mach_isSimpleOperand(CodeGen &, const TreeNode *t) {
  if (kOperators[t->t_op].props & kSimpleBit) return true;
  // A sum is decided here for good: it is simple only when both sides are constant, and both
  // operands must be present.
  if (t->t_op == kPlus) return tree_is_const(t->t_left) && tree_is_const(t->t_right);
  return t->t_op == kAddr && t->t_left && t->t_left->t_op == kId;
}
