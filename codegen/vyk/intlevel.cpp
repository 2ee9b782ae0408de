// Interrupt levels of the 12/14-bit devices: the level flag bits that
// enhanced mid-range code with a compiled stack keeps so that shared code
// knows which level runs, the level mask of interrupt functions, duplicate
// interrupt functions, the interrupt qualifiers of a function, and the end
// of the module.  None of these devices has an interrupt vector table.
#include <algorithm>
#include <cstring>

#include "c/common/chipinfo.h"
#include "c/common/intspec.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

constexpr const char *kFlagMnemonics[4] = {"btfss", "btfsc", "bcf", "bsf"};

bool levelsInUse(const CodeGen &cg) { return (cg.intlevelMask & ~1u) != 0; }

uint32_t levelNumber(uint32_t mask) {
  uint32_t n = 0;
  while (mask > 1) {
    mask >>= 1;
    ++n;
  }
  return n;
}

const char *funcName(const SymbolRecord *f) { return symSrcName(f); }

// Replaces the qualifier bits of a function's type.
void setFuncQuals(CodeGen &cg, SymbolRecord *f, uint64_t quals) {
  TypeRecord *base = typeUnqual(f->s_type);
  f->s_type = quals ? typeQualify(cg, base, quals) : base;
}

// Drops low_priority and high_priority from a function that cannot have
// them: from its type and from its __interrupt specifier.
void dropPriorities(CodeGen &cg, SymbolRecord *f) {
  uint64_t q = typeQuals(f->s_type);
  if (q & QF_LOWPRI) {
    msg(1324, "low_priority");
    q &= ~QF_LOWPRI;
  }
  if (IntSpec *is = f->s_intspec; is && is->isp_lowPriority) {
    msg(1421, "low_priority", "__interrupt");
    is->isp_lowPriority = 0;
  }
  if (q & QF_HIGHPRI) {
    msg(1324, "high_priority");
    q &= ~QF_HIGHPRI;
  }
  if (IntSpec *is = f->s_intspec; is && is->isp_highPriority) {
    msg(1421, "high_priority", "__interrupt");
    is->isp_highPriority = 0;
  }
  setFuncQuals(cg, f, q);
}

void dropReentrant(CodeGen &cg, SymbolRecord *f) {
  const uint64_t q = typeQuals(f->s_type);
  if (!(q & Q_REENTRANT)) return;
  msg(1469, "reentrant/software", funcName(f));
  setFuncQuals(cg, f, q & ~Q_REENTRANT);
  f->s_track &= ~(static_cast<uint32_t>(TR_REENTRANT) | static_cast<uint32_t>(TR_STACKBASED));
}

}  // namespace

const char *int_flagsReg() { return "int$flags"; }

const char *int_flagInsn(uint32_t kind, uint32_t bit) {
  if (kind >= 4) {
    DB_CHECK_TEXT(false, "0");
    kind = 2;
  }
  return cache_sprintf("%s %s,%u", kFlagMnemonics[kind], int_flagsReg(), bit);
}

bool int_needsFlagsByte(CodeGen &cg) {
  return cg.opt.stackModel == STACK_COMPILED && levelsInUse(cg) && vyk_traits(cg).enhanced;
}

void int_levelFlagCode(CodeGen &cg, uint32_t mask, bool set) {
  if (!int_needsFlagsByte(cg) || cg.suppressOutput) return;
  if (mask <= 1 || (mask & (mask - 1))) {
    DB_CHECK_TEXT(false, "intlevel_mask > 1 && !int_isMultiBit(intlevel_mask)");
    return;
  }
  const uint32_t level = levelNumber(mask);
  asm_printf(cg, "\t%s ;%s compiler interrupt flag (level %u)\n", int_flagInsn(set ? 3 : 2, level - 1),
             set ? "set" : "clear", level);
}

void int_exitLevel(CodeGen &cg, const SymbolRecord *func) { int_levelFlagCode(cg, int_funcLevelMask(cg, func), false); }

void int_initLevels(CodeGen &cg) {
  for (int level = 1; level <= mach_int_numLevels(cg); ++level) int_levelFlagCode(cg, 1u << level, false);
}

uint32_t int_funcLevelMask(CodeGen &, const SymbolRecord *) { return 2; }

void int_addLevelFunc(CodeGen &cg, SymbolRecord *func, uint32_t level) {
  if (!vyk_isInterrupt(func)) return;
  std::vector<SymbolRecord *> &at = cg.target->prog.levelFuncs[level];
  for (SymbolRecord *g : at)
    if (g != func && vyk_isInterrupt(g)) msg_once(1506, funcName(func), funcName(g), static_cast<int>(level));
  if (std::find(at.begin(), at.end(), func) == at.end()) at.push_back(func);
}

void int_applySpec(CodeGen &cg, SymbolRecord *f) {
  if (!f || !f->s_type) return;
  uint64_t q = typeQuals(f->s_type);
  if (q & Q_MINTZL) cg.opt.mintzl |= 1;
  if (f->s_flags & SF_EXTERN) return;
  if (q & QF_FIQ) {
    q = (q & ~QF_FIQ) | QF_INTERRUPT;
    setFuncQuals(cg, f, q);
  }
  if (vyk_isMain(f)) {
    dropReentrant(cg, f);
    return;
  }
  if (!(q & QF_INTERRUPT)) {
    dropPriorities(cg, f);
    return;
  }
  // One interrupt level at most on these devices.
  dropPriorities(cg, f);
  if (!chip_hasInterrupts(cg.chip)) {
    msg(1505);
    setFuncQuals(cg, f, typeQuals(f->s_type) & ~(QF_INTERRUPT | QF_LOWPRI | QF_HIGHPRI));
    f->s_intspec = nullptr;
    return;
  }
  // The interrupt vector of the device is the base of its handler.
  const uint32_t base = chip_intVectorAddr(cg.chip);
  if (!base) DB_CHECK_TEXT(false, "base != 0");
  if (!f->s_intspec) {
    f->s_intspec = isp_new();
    cg.target->prog.madeSpecs.push_back(f->s_intspec);
  }
  if (numset_isEmpty(f->s_intspec->isp_baseAddrs)) numset_add(f->s_intspec->isp_baseAddrs, base);
  dropReentrant(cg, f);
  TRACEF("pp->s_basename = \"%s\"\n", f->s_basename);
  isp_dump(f->s_intspec, __FILE__, __LINE__);
}

ProgramState::~ProgramState() {
  for (IntSpec *is : madeSpecs) isp_destroy(is);
}

void int_setupIvtBase(CodeGen &) {}

void int_buildVectors(CodeGen &) {}

void module_end(CodeGen &cg) { emit_module_end(cg); }
