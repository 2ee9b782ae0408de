// Selection and emission of one statement tree: the tree is covered
// towards the code goal within the current function's free registers and
// written by the emitter; a tree nothing covers gives message 712.
#include "codegen/core.h"
#include "common/alert.h"

void gen_tree(CodeGen &cg, TreeNode *tree) {
  if (!tree || tree->t_op == OP_EMPTY) return;
  select_setPosition(cg, tree);
  const PatternTable &table = cg.patterns ? *cg.patterns : pattern_table();
  // The emitter sets the function's free registers; before it does, every
  // allocatable register is free.
  RegisterSet free = cg.sel.freeRegs;
  if (free.empty()) free = cg.sel.allocatable.empty() ? regset_of(cg, reg_tables(cg).allReg) : cg.sel.allocatable;
  if (select_tree(cg, tree, table.goalCode, free) == 0) emit_tree(cg, tree);
  else msg_once(712);
}
