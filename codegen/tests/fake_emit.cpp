// The fake target's hooks of emission: register pushes write a comment
// line; functions go to one psect named "text".
#include <cstring>

#include "codegen/core.h"
#include "codegen/target.h"

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { asm_printf(cg, "\tpush %u\n", regs.first()); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { asm_printf(cg, "\tpop %u\n", regs.first()); }
PsectDesc *psect_functionText(CodeGen &cg) {
  for (PsectDesc &p : cg.psects.items)
    if (std::strcmp(p.pd_name, "text") == 0) return &p;
  return psectNew(cg, "text", 2, 1, nullptr);
}
// One-byte results travel in register 1.
uint32_t mach_retvInW(CodeGen &, const SymbolRecord *func) {
  TypeRecord *t = typeUnqual(func->s_type);
  return t && t->t_item == T_FTN && t->t_next && typeSizeof(t->t_next) == 1 ? 1 : 0;
}
