// The 12/14-bit target's hooks of emission and the function writer.
// Register pushes around call arguments: these cores have no data stack
// instructions for named registers, so selection must never ask for one; a
// request is reported with the registers it names.
#include "codegen/core.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "common/alert.h"

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { msg(687, regset_name(cg, regs)); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { msg(688, regset_name(cg, regs)); }

// A function's text psect is the one its entry and exit code use.
void psect_selectFunction(CodeGen &cg, SymbolRecord *func) { vyk_textPsect(cg, func); }
