// The fake target's hooks of emission: register pushes write a comment line.
#include "codegen/core.h"
#include "codegen/target.h"

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { asm_printf(cg, "\tpush %u\n", regs.first()); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { asm_printf(cg, "\tpop %u\n", regs.first()); }
