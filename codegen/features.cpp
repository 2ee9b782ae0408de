// The feature list of the first run (-F): instead of code, the run writes
// which routines the program uses with which usage flags, then the
// program-wide features the driver needs to build the library routines and
// to set up the second run.  The driver reads it back line by line.
#include <cstdarg>
#include <cstdio>

#include "codegen/core.h"
#include "codegen/target.h"

namespace {

// Usage flag the driver turns into the formatted-print routine's
// return-value feature: the routine's result is used by a caller.
constexpr uint64_t kUsageResultUsed = 0x1000000;

// The file-scope declaration of a table entry (the outermost of its chain).
SymbolRecord *fileScope(SymbolRecord *s) {
  while (s && s->s_level != 0) s = s->s_shadow;
  return s;
}

}  // namespace

void pfLine(CodeGen &cg, const char *format, ...) {
  if (!cg.asmOut) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(cg.asmOut, format, ap);
  va_end(ap);
  std::fputc('\n', cg.asmOut);
}

void pfDump(CodeGen &cg) {
  for (size_t b = 0; b < cg.symtab.bucket_count(); ++b) {
    for (auto it = cg.symtab.begin(b); it != cg.symtab.end(b); ++it) {
      SymbolRecord *s = fileScope(it->second);
      if (!s || s->s_class != SC_VAR || !s->s_usage || (s->s_track & TR_UNREACHED)) continue;
      if (s->s_flags & SF_RETUSED) s->s_usage |= kUsageResultUsed;
      pfLine(cg, "%s\t%llu", s->s_basename, static_cast<unsigned long long>(s->s_usage));
    }
  }
  pfLine(cg, "any_reent___ %d", cg.anyReentrant ? 1 : 0);
  pfLine(cg, "any_mintzl___ %d", cg.opt.mintzl ? 1 : 0);
  pfLine(cg, "any_indir_calls___ %d", cg.opt.indirCalls ? 1 : 0);
  pfLine(cg, "any_duplicates___ %d", cg.opt.duplicates ? 1 : 0);
  pfLine(cg, "any_interrupts___ %u", cg.intlevelMask);
  pfLine(cg, "any_addrqual___ %X", cg.opt.addrqualMax);
  pfLine(cg, "any_longlongs___ %u", (cg.opt.longlong >> 1) & 1);
  dump_runtime_use(cg);
}
