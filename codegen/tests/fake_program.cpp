// The fake target's start-up, function, interrupt and switch operations:
// no start-up code, no entry or exit code, no strategies.
#include <cstring>

#include "codegen/core.h"
#include "codegen/switchplan.h"
#include "codegen/target.h"

void emit_cinit_start(CodeGen &) {}
void emit_clear_ram(CodeGen &, const std::vector<VarSpace *> &) {}
void emit_init_ram(CodeGen &, const std::vector<VarSpace *> &) {}
void emit_cinit_end(CodeGen &) {}
void runtime_use_option(CodeGen &cg, IcodeStream &st) { getToken(cg, st); }
void func_frameNeeds(CodeGen &, SymbolRecord *) {}
void startfun(CodeGen &, SymbolRecord *) {}
void emit_func_exit(CodeGen &, SymbolRecord *) {}
int mach_retvOffset(CodeGen &, const SymbolRecord *) { return 0; }
int stack_frameBase(CodeGen &, const SymbolRecord *) { return 0; }
bool mach_paramNotInW(CodeGen &, const TypeRecord *type, const SymbolRecord *) { return typeSizeof(type) > 1; }
// A callee named "_vwide" stands for a reentrant variadic function whose
// stack-returned value needs 3 bytes beyond its arguments.
uint32_t call_retvExtra(CodeGen &, const TreeNode *call) {
  const TreeNode *f = call ? call->t_left : nullptr;
  return f && f->t_sym && f->t_sym->s_basename && std::strcmp(f->t_sym->s_basename, "_vwide") == 0 ? 3 : 0;
}
int retv_stackSize(CodeGen &, const SymbolRecord *) { return 0; }
int func_popSize(CodeGen &, const SymbolRecord *, bool) { return 0; }
void emit_stack_adjust(CodeGen &, int) {}
void check_frame_offset(CodeGen &) {}
const char *arith_name(CodeGen &, const TreeNode *) { return ""; }
void emit_byte_macros(CodeGen &) {}
bool mach_longLongIs64(CodeGen &) { return false; }
uint32_t fsr1_address(CodeGen &) { return 0; }
void check_abs_init(CodeGen &, const SymbolRecord *) {}
uint32_t int_funcLevelMask(CodeGen &, const SymbolRecord *) { return 2; }
void int_addLevelFunc(CodeGen &, SymbolRecord *, uint32_t) {}
void int_applySpec(CodeGen &, SymbolRecord *) {}
void int_setupIvtBase(CodeGen &) {}
std::vector<const SwitchStrategy *> switch_strategies(CodeGen &) { return {}; }
