// The fake target's hooks of emission: register pushes write a comment
// line; functions go to one psect named "text".
#include <cstring>

#include "codegen/core.h"
#include "codegen/target.h"

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { asm_printf(cg, "\tpush %u\n", regs.first()); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { asm_printf(cg, "\tpop %u\n", regs.first()); }
void psect_selectFunction(CodeGen &cg, SymbolRecord *func) {
  PsectDesc *text = nullptr;
  for (PsectDesc &p : cg.psects.items)
    if (std::strcmp(p.pd_name, "text") == 0) text = &p;
  psect_select(cg, func, text ? text : psectNew(cg, "text", 2, 1, nullptr));
  emit_psect(cg, false);
}
