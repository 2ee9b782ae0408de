// The fake target's answers to the tree passes: sums split from assignments,
// operand ranks from the operator list with constants lowest, and every
// increment expanded.
#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"

// Sums may be split, other right sides not.
bool mach_assignHook(CodeGen &, const TreeNode *node) {
  return node->t_right && (node->t_right->t_op == 21 || node->t_right->t_op == 25);
}
TreeNode *swap_compare(CodeGen &, TreeNode *node) { return node; }
uint32_t mach_operandRank(CodeGen &, const TreeNode *t) {
  if (kOperators[t->t_op].props & 0x10) return 0;
  return kOperators[t->t_op].props & 0xF;
}
bool mach_allowIncDec(CodeGen &, const TreeNode *) { return true; }
bool mach_leftFloatOrBool(CodeGen &, const TreeNode *node) {
  return node->t_left && (tree_arith(node->t_left) == ARITH_FLOAT || type_is_bool(node->t_left->t_type));
}
// The core's tests keep every parameter in memory.
uint32_t mach_paramInW(CodeGen &, const SymbolRecord *, uint32_t) { return 0; }
uint32_t mach_retvInW(CodeGen &, const SymbolRecord *) { return 0; }
uint32_t mach_chooseReg(CodeGen &, const TreeNode *, const RegisterSet &) { return 0; }
bool mach_isSimpleOperand(CodeGen &, const TreeNode *t) { return (kOperators[t->t_op].props & 0x10) != 0; }
