// The 12/14-bit target's hooks of emission and the function writer.
// Register pushes around call arguments: these cores have no data stack
// instructions for named registers, so selection must never ask for one; a
// request is reported with the registers it names.  A function's result
// travels in W when it is one byte, except on the baseline cores and for
// functions called through the jump table.
#include "codegen/core.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "common/alert.h"

namespace {
constexpr uint32_t kWreg = 1;
}

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { msg(687, regset_name(cg, regs)); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { msg(688, regset_name(cg, regs)); }

uint32_t mach_retvInW(CodeGen &cg, const SymbolRecord *func) {
  if ((cg.opt.mode & M_VYK12) || vyk_tableCall(func)) return 0;
  const SymbolRecord *owner = func->s_owner;
  if (owner && vyk_isReentrant(owner) && (typeUnqual(owner->s_type)->t_flags & TF_VARIADIC)) return 0;
  return func->s_retsym && func->s_retsym->s_type && typeSizeof(func->s_retsym->s_type) == 1 ? kWreg : 0;
}
