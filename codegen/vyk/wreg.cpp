// The first byte parameter travelling in W on the 12/14-bit devices.
//
// A compiled-stack function whose first parameter is one byte receives it
// in W: its callers load the value into W as the last step before the
// call instead of storing it into the parameter area, and the function's
// first statement stores W into the parameter's home in its own frame.
//
// Kept in memory are the parameters of functions whose callers cannot all
// be seen to load W the same way, or whose entry uses W for something
// else:
//  - reentrant (stack-based) functions, and those saving their frame;
//  - functions whose address is taken or that some pointer of the program
//    may reach, its initialised data included (a call through a pointer
//    stores every argument in memory and loads the table index or the
//    address into W), and those called through the jump table (W
//    carries the return index); with calls beyond the hardware stack
//    allowed nothing travels in W, so that a function turning into a
//    table call late in the allocation keeps its parameter layout;
//  - variadic functions (the variable arguments follow the fixed ones in
//    the parameter area);
//  - functions copied for several interrupt levels, and the copies;
//  - the runtime's helpers (call names beginning "___"), whose calls the
//    code-selection patterns write with every argument in the parameter
//    area;
//  - every function when function-level profiling is on (the profiling
//    call at entry overwrites W).
#include "codegen/vyk/wreg.h"

#include <cstring>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/whole.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/asciitext.h"

namespace {

bool variadic(const SymbolRecord *f) {
  const TypeRecord *t = typeUnqual(f->s_type);
  return (t && (t->t_flags & TF_VARIADIC)) || f->s_vastart;
}

bool hasCopies(const SymbolRecord *f) {
  for (const SymbolRecord *c : f->s_copies)
    if (c && c != f) return true;
  return false;
}

// Whether some pointer may reach the function.  Before the pointer graph
// is complete nothing is known, and nothing travels in W.
bool pointed(CodeGen &cg, const SymbolRecord *f) {
  if (!cg.pointGraphComplete) return true;
  WregState scratch;
  WregState &w = cg.target ? cg.target->wreg : scratch;
  if (!w.gathered) {
    w.gathered = true;
    for (const PointRecord *n : cg.data.pointers)
      for (const PointRecord *t : n->targets)
        if (t->p_sym && typeIsFunction(t->p_sym->s_type)) w.pointed.insert(t->p_sym);
  }
  return w.pointed.count(f) != 0 || symData(cg, f).addrTaken;
}

}  // namespace

bool wreg_takesFirstInW(CodeGen &cg, const SymbolRecord *f) {
  if (!f || !typeIsFunction(f->s_type) || f->s_paramlist.empty() || !f->s_paramlist[0]) return false;
  if (cg.opt.runtime & (RT_STACKCALL | RT_FLP)) return false;
  const SymbolRecord *p = f->s_paramlist[0];
  const TypeRecord *pt = typeUnqual(p->s_type);
  if (!pt || typeSizeof(p->s_type) != 1 || (pt->t_item == T_BASIC && pt->t_arith == ARITH_BIT)) return false;
  constexpr uint32_t kMemoryOnly =
      uint32_t{TR_STACKBASED} | TR_REENTRANT | TR_FRAMESAVE | uint32_t{TR_ADDR} | uint32_t{TR_TABLECALL};
  if (f->s_track & kMemoryOnly) return false;
  if (f->s_flags & SF_COPY) return false;
  if (vyk_isReentrant(f) || vyk_isInterrupt(f) || variadic(f) || hasCopies(f) || pointed(cg, f)) return false;
  if ((f->s_levels & (f->s_levels - 1)) != 0) return false;
  const char *name = symCallName(f);
  if (!name || text_hasPrefix(name, "___")) return false;
  return true;
}
