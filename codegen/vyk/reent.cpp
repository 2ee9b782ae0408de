// Reentrant functions on the enhanced core: the frame of each activation is
// kept on the software stack.
//
// The function's temporaries, autos and the autos its parameters are copied
// to on entry lie at fixed addresses, where every pattern of the line reaches
// them.  On entry the function pushes what it finds there (the frame of an
// activation it may have interrupted) through FSR1, and before it returns it
// pops that back.  Its callers write the arguments into its parameter area,
// which it copies before anything else runs, and it leaves its value there
// (or in W), outside the frame it puts back.
#include "codegen/vyk/reent.h"

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/whole.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

// A run of frame bytes: the assembler expression of its first address and
// its length.
struct Run {
  std::string first;
  uint32_t size = 0;
};

// A labelled object of a compiled-stack space: a parameter or an auto in
// memory of a function, the function's own first.  Its label less its
// offset is the start of the space's frames.
const SymbolRecord *labelIn(CodeGen &cg, SymbolRecord *f, const VarSpace *space) {
  auto find = [&](const SymbolRecord *g) -> const SymbolRecord * {
    for (const SymbolRecord *p : g->s_paramlist)
      if (p->s_space == space && p->s_basename) return p;
    for (const SymbolRecord *a : g->s_autos)
      if (a->s_space == space && (a->s_track & TR_MEMORY) && a->s_basename && !sym_isBit(a)) return a;
    return nullptr;
  };
  if (const SymbolRecord *s = find(f)) return s;
  for (const SymbolRecord *g : cg.funcList)
    if (g != f && g->s_func && g->s_refcount && !(g->s_track & TR_STACKED))
      if (const SymbolRecord *s = find(g)) return s;
  return nullptr;
}

// The frame parts of the function in each automatic space: temporaries and
// autos follow the parameters there.
std::vector<Run> frameRuns(CodeGen &cg, SymbolRecord *f) {
  std::vector<Run> runs;
  for (const SpaceUsage &u : frame_of(cg, f).usage) {
    const uint32_t size = u.u_temps + u.u_vars;
    if (!u.u_space || !size) continue;
    const uint32_t start = u.u_base + u.u_params;
    // The temporaries start at the auto-area label.
    if (u.u_temps) {
      runs.push_back({funcAutoAreaSym(cg, f)->s_basename, size});
      continue;
    }
    const SymbolRecord *label = labelIn(cg, f, u.u_space);
    if (!label) {
      msg_once(2310, f->s_basename);
      continue;
    }
    const int64_t delta = static_cast<int64_t>(start) - static_cast<int64_t>(label->s_offset);
    runs.push_back({cache_sprintf("(%s%+lld)", label->s_basename, static_cast<long long>(delta)), size});
  }
  return runs;
}

void pointFsr0(CodeGen &cg, const std::string &at) {
  asm_printf(cg, "\tmovlw\tlow(%s)\n\tmovwf\tfsr0l\n\tmovlw\thigh(%s)\n\tmovwf\tfsr0h\n", at.c_str(), at.c_str());
}

// Short runs are copied byte by byte, longer ones by a loop that ends when
// FSR0 reaches the run's other end.
constexpr uint32_t kUnrolled = 6;

void restoreFrame(CodeGen &cg, SymbolRecord *f, bool keepW) {
  const std::vector<Run> runs = frameRuns(cg, f);
  if (runs.empty()) return;
  ReentState &r = cg.target->reent;
  uint32_t total = 0;
  asm_printf(cg, ";pop the frame of the earlier activation\n");
  // W (the value returned in it) waits just above the saved frame.
  if (keepW) asm_printf(cg, "\tmovwi\t[0]fsr1\n");
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    total += it->size;
    pointFsr0(cg, cache_sprintf("%s+%u", it->first.c_str(), it->size));
    if (it->size <= kUnrolled) {
      for (uint32_t i = 0; i < it->size; ++i) asm_printf(cg, "\tmoviw\t--fsr1\n\tmovwi\t--fsr0\n");
      continue;
    }
    const uint32_t n = r.loops++;
    asm_printf(cg, "rs%u:\n\tmoviw\t--fsr1\n\tmovwi\t--fsr0\n\tmovlw\tlow(%s)\n\txorwf\tfsr0l,w\n\tbtfss\tstatus,2\n\tgoto\trs%u\n",
               n, it->first.c_str(), n);
  }
  if (!keepW) return;
  // moviw reaches 31 bytes above FSR1: step FSR1 up for a larger frame.
  uint32_t up = 0;
  while (total - up > 31) {
    const uint32_t step = std::min<uint32_t>(31, total - up - 31);
    asm_printf(cg, "\taddfsr\tfsr1,%u\n", step);
    up += step;
  }
  asm_printf(cg, "\tmoviw\t[%u]fsr1\n", total - up);
  if (up) {
    for (uint32_t down = up; down;) {
      const uint32_t step = std::min<uint32_t>(32, down);
      asm_printf(cg, "\taddfsr\tfsr1,-%u\n", step);
      down -= step;
    }
  }
}

}  // namespace

bool mach_savesFrames(CodeGen &cg) { return vyk_traits(cg).enhanced; }

bool reent_savesFrame(const SymbolRecord *f) { return f && (f->s_track & TR_FRAMESAVE); }

bool reent_softReturn(CodeGen &cg, const SymbolRecord *f) {
  // The address may be taken in a tree, in an initialiser or by a pointer
  // the pointer graph found.
  return reent_savesFrame(f) && !(f->s_track & TR_ADDRTAKEN) && !vyk_addressTaken(f) && !vyk_tableCall(f) &&
         !symData(cg, f).addrTaken;
}

void reent_clearFrames(CodeGen &cg) {
  bool any = false;
  for (SymbolRecord *f : cg.funcList) {
    if (!reent_savesFrame(f) || !f->s_refcount) continue;
    for (const Run &run : frameRuns(cg, f)) {
      if (!any) asm_printf(cg, "\n;Clear the frames of the reentrant functions\n");
      any = true;
      pointFsr0(cg, run.first);
      if (run.size <= kUnrolled) {
        asm_printf(cg, "\tmovlw\t0\n");
        for (uint32_t i = 0; i < run.size; ++i) asm_printf(cg, "\tmovwi\tfsr0++\n");
        continue;
      }
      const uint32_t n = cg.target->reent.loops++;
      asm_printf(cg, "rs%u:\n\tmovlw\t0\n\tmovwi\tfsr0++\n\tmovlw\tlow(%s+%u)\n\txorwf\tfsr0l,w\n\tbtfss\tstatus,2\n\tgoto\trs%u\n",
                 n, run.first.c_str(), run.size, n);
    }
  }
}

void reent_entry(CodeGen &cg, SymbolRecord *f) {
  if (!reent_savesFrame(f)) return;
  if (reent_softReturn(cg, f)) cg.target->btempUsed = true;
  const std::vector<Run> runs = frameRuns(cg, f);
  if (runs.empty()) return;
  ReentState &r = cg.target->reent;
  asm_printf(cg, ";push the frame of an earlier activation\n");
  for (const Run &run : runs) {
    pointFsr0(cg, run.first);
    if (run.size <= kUnrolled) {
      for (uint32_t i = 0; i < run.size; ++i) asm_printf(cg, "\tmoviw\tfsr0++\n\tmovwi\tfsr1++\n");
      continue;
    }
    const uint32_t n = r.loops++;
    asm_printf(cg, "rs%u:\n\tmoviw\tfsr0++\n\tmovwi\tfsr1++\n\tmovlw\tlow(%s+%u)\n\txorwf\tfsr0l,w\n\tbtfss\tstatus,2\n\tgoto\trs%u\n",
               n, run.first.c_str(), run.size, n);
  }
}

bool reent_exit(CodeGen &cg, SymbolRecord *f) {
  if (!reent_savesFrame(f)) return false;
  const bool soft = reent_softReturn(cg, f);
  const bool inW = mach_retvInW(cg, f) != 0;
  // The jump back goes through W: a byte value waits in btemp+0.
  if (soft && inW) asm_printf(cg, "\tmovwf\tbtemp+0\n");
  restoreFrame(cg, f, inW && !soft);
  if (soft) asm_printf(cg, "\tmoviw\t--fsr1\n\tmovwf\tpclath\n\tmoviw\t--fsr1\n\tmovwf\tpcl\n");
  return soft;
}
