// The fake target's template escapes and operand writers: escapes are
// written as "<E%u>" marks so that the core's tests see which escape
// reached the target with which offset, and register operands are the
// register names of the fake register hook.
#include <vector>

#include "codegen/core.h"
#include "codegen/target.h"

int emit_extraspecial(CodeGen &cg, TreeNode *, uint32_t escape, int offset, uint32_t level) {
  asm_printf(cg, "<E%u@%d/%u>", escape, offset, level);
  return offset;
}
// Register 40 is a pair of 41 (low) and 42 (high).
const std::vector<uint32_t> &mach_regComponents(CodeGen &, uint32_t reg) {
  static const std::vector<uint32_t> none, pair = {41, 42};
  return reg == 40 ? pair : none;
}
void asm_forgetState(CodeGen &) {}
void forget_bank(CodeGen &) {}
const char *reg_operand_name(CodeGen &cg, uint32_t reg) { return mach_regName(cg, reg); }
void emit_reg_operand(CodeGen &cg, TreeNode *node, uint32_t reg, bool indirect) {
  print_reg_operand(cg, node, reg, indirect);
}
void emit_addr_operand(CodeGen &cg, TreeNode *, uint32_t temp) { print_temp_reg(cg, temp); }
void emit_bank_suffix(CodeGen &, int32_t, bool) {}
