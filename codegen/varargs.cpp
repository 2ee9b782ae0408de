// Variable arguments of compiled-stack functions.  The callers store the
// arguments after the fixed parameters in the callee's parameter area;
// va_start is the address of the first of them and va_arg steps over them.
#include <algorithm>

#include "codegen/varargs.h"

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"

uint32_t vararg_base(CodeGen &, const SymbolRecord *f) {
  uint32_t r = 0;
  for (const SymbolRecord *p : f->s_paramlist) {
    const TypeRecord *t = typeUnqual(p->s_type);
    const uint32_t a = t ? t->t_align : 0;
    r = ((r + a) & ~a) + typeSizeof(p->s_type);
  }
  return r;
}

uint32_t vararg_ptrSize(CodeGen &cg, SymbolRecord *f) {
  if (!cg.pointGraphComplete) return 2;
  SymbolRecord *area = funcParamAreaSym(cg, f);
  PointRecord *p = area ? symPoint(cg, area) : nullptr;
  if (!p || p->targets.empty()) return 2;
  return std::max<uint32_t>(ptr_sizeFromTargets(cg, p), 1);
}

uint32_t vararg_addrSize(CodeGen &cg, SymbolRecord *f) {
  if (!cg.pointGraphComplete) return 2;
  SymbolRecord *area = funcParamAreaSym(cg, f);
  if (!area) return 2;
  // A pointer whose one target is the area.
  PointRecord probe;
  probe.targets.insert(symPoint(cg, area));
  probe.hasTargets = true;
  return std::max<uint32_t>(ptr_sizeFromTargets(cg, &probe), 1);
}
