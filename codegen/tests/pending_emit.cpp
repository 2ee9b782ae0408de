// Stand-ins linked only into the emission tests, for the target hooks
// emission calls that no area defines yet: marker lines for the function's
// start and its exit.
#include "codegen/core.h"
#include "codegen/target.h"

void startfun(CodeGen &cg, SymbolRecord *func) { asm_printf(cg, ";start %s\n", func->s_basename); }
void emit_func_exit(CodeGen &cg, SymbolRecord *) { asm_printf(cg, "\treturn\n"); }
uint32_t mach_retvInW(CodeGen &, const SymbolRecord *func) {
  const TypeRecord *t = typeUnqual(func->s_type);
  return t && t->t_next && typeSizeof(t->t_next) == 1 ? 1 : 0;
}
