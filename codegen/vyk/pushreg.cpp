// Register pushes around call arguments: the 12/14-bit cores have no data
// stack instructions for named registers, so selection must never ask for
// one; a request is reported with the registers it names.
#include "codegen/core.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "common/alert.h"

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { msg(687, regset_name(cg, regs)); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { msg(688, regset_name(cg, regs)); }
