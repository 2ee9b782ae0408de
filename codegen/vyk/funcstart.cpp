// Function start of the 12/14-bit devices and the small frame operations
// beside it: the frame comment and stack adjustment of reentrant functions,
// the free hardware stack levels, the absolute-address equate, the local
// area's bank, the function-pointer table entry and the hand-over to the
// entry code; the sizes of stack-returned values and of the frame pops, the
// arithmetic-class letter, the byte-extraction macros, the long-long width,
// the software stack pointer's address and the absolute-initialiser check.
#include <cinttypes>
#include <climits>
#include <cstring>

#include "c/common/chipinfo.h"
#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/textfmt.h"
#include "codegen/whole.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

uint32_t highestBit(uint32_t mask) {
  uint32_t b = 0;
  for (uint32_t m = mask; m > 1; m >>= 1) ++b;
  return mask ? 1u << b : 0;
}
uint32_t lowestBit(uint32_t mask) { return mask & (~mask + 1); }

uint32_t levelNo(uint32_t bit) {
  uint32_t n = 0;
  while (bit > 1) {
    bit >>= 1;
    ++n;
  }
  return n;
}

// Trampolines between the level copies of an address-taken function on the
// enhanced mid-range: a call through a pointer lands in the lowest level's
// copy, which tests the level flags and jumps to the copy of the running level.
void levelTrampolines(CodeGen &cg, SymbolRecord *f) {
  const uint32_t levels = f->s_levels;
  if (cg.suppressOutput || !vyk_traits(cg).enhanced || !vyk_addressTaken(f) || !(levels & (levels - 1)) ||
      f->s_copies.empty() || lowestBit(levels) != cg.target->prog.passLevelMask)
    return;
  uint32_t previous = 0;
  const char *name = symCallName(f);
  for (uint32_t b = highestBit(levels); b; b >>= 1) {
    if (!(levels & b)) continue;
    if (previous) {
      const char *label = cache_sprintf("%s$intlevel%u", name, levelNo(b));
      asm_printf(cg, "global %s\n\tgoto %s\n\tljmp %s%s\n%s:\n", label, label, vyk_maskName(previous), name, label);
    }
    if (b != lowestBit(levels)) {
      asm_printf(cg, ";Skip over the trampoline to the duplicate function for level %u\n", levelNo(b));
      asm_printf(cg, "\t%s\n", int_flagInsn(0, levelNo(b) - 1));
      previous = b;
    }
  }
}

}  // namespace

int retv_stackSize(CodeGen &, const SymbolRecord *f) {
  if (!f || !(f->s_flags & SF_PTRCALLED) || !f->s_retsym) return 0;
  const uint32_t size = typeSizeof(f->s_retsym->s_type);
  return size >= 5 ? static_cast<int>(size) : 0;
}

int func_popSize(CodeGen &cg, const SymbolRecord *f, bool atExit) {
  const int base = static_cast<int>(f->s_autosize + f->s_tempsize);
  const int r = retv_stackSize(cg, f);
  if (r) {
    if (f->s_vastart) return base;
    const int t = base + static_cast<int>(f->s_argfudge);
    if (!atExit || r < f->s_parmin) return t;
    return t - r + f->s_parmin;
  }
  if (!atExit || f->s_vastart) return base;
  return base + static_cast<int>(f->s_argsize);
}

void startfun(CodeGen &cg, SymbolRecord *f) {
  ProgramState &p = cg.target->prog;
  bank_reset(cg);
  if (cg.opt.mintzl || (f && f->s_type && (typeQuals(f->s_type) & Q_MINTZL))) vyk_forgetFacts(cg);
  if (!f || !f->s_type || !typeIsFunction(f->s_type)) {
    DB_CHECK_TEXT(false, f ? "IS_FTN(pp->s_type)" : "pp != NULL");
    return;
  }
  p.curFunc = f;
  p.curLevelMask = vyk_isInterrupt(f) ? static_cast<uint16_t>(int_funcLevelMask(cg, f))
                                      : static_cast<uint16_t>(f->s_levels ? f->s_levels : 1);
  levelTrampolines(cg, f);
  const uint32_t depth = cg.chip ? cg.chip->c_stackdepth : 0;
  if (vyk_isReentrant(f)) {
    vyk_forgetFacts(cg);
    const int adjust = func_popSize(cg, f, false);
    const int retsize = retv_stackSize(cg, f);
    asm_printf(cg,
               "; autosize = %d, savesize = %d, parsavesize = %d, tempsize = %d parsize = %d, argsize = %d vargsize = %d, "
               "retsize = %d argfudge = %d\n",
               f->s_autosize, f->s_savesize, f->s_parsavesize, f->s_tempsize, f->s_parsize, f->s_argsize, f->s_vargsize,
               retsize, f->s_argfudge);
    TRACEF("startfun(%s)PGC(%u): autosize = %d, savesize = %d, parsavesize = %d, tempsize = %d parsize = %d, argsize = %d "
             "vargsize = %d, retsize = %d argfudge = %d\n",
             f->s_basename, cg.pointGraphComplete ? 1u : 0u, f->s_autosize, f->s_savesize, f->s_parsavesize, f->s_tempsize,
             f->s_parsize, f->s_argsize, f->s_vargsize, retsize, f->s_argfudge);
    emit_stack_adjust(cg, adjust);
  }
  // Below optimisation level 2 nothing the callers established is kept.
  if (!vyk_isReentrant(f) && cg.opt.optLevel < 2 && cg.opt.stackModel != STACK_REENTRANT) vyk_forgetFacts(cg);
  if (vyk_isMain(f) && !cg.suppressOutput && f->s_calldepth > depth) msg_once(1393, f->s_calldepth);
  // The stack lines, written at once (nothing while measuring).
  if (!cg.suppressOutput) {
    LineText t;
    t.lit(";incstack = ").sdec(p.incstack).lit("\n");
    int64_t free = static_cast<int64_t>(depth) - f->s_stacklevels - f->s_calldepth;
    if (free == 0 && (f->s_track & TR_STRLEVEL)) {
      t.lit(";; using string table level\n");
      free = 1;
    } else if (free < 0) {
      t.lit(";; hardware stack exceeded\n");
      free = 0;
    }
    t.lit("\tcallstack ").sdec(static_cast<int>(free)).lit("\n");
    if ((f->s_flags & SF_ABSADDR) && !vyk_isInterrupt(f)) {
      t.lit("\tglobal ").str(f->s_basename).lit("_absaddr\n\t").str(f->s_basename).lit("_absaddr equ 0x");
      t.hex(f->s_address & 0xFFFFFFFFu).lit("\n");
    }
    asm_text(cg, t);
  }
  const SymbolRecord *area = f->s_autoarea;
  int32_t localBank = area && area->s_space ? area->s_space->v_bank : BANK_UNKNOWN;
  // The temporaries share the first space of the frame that holds
  // temporaries or autos (where the auto area's label goes); that space
  // may be a bank when the common memory is full.
  for (const SpaceUsage &u : frame_of(cg, f).usage)
    if (u.u_space && (u.u_temps || u.u_vars)) {
      localBank = u.u_space->v_bank;
      break;
    }
  mach_setKnownBank(cg, localBank);
  if (vyk_addressTaken(f) && !cg.suppressOutput) fptable_add(cg, f);
  if (vyk_isInterrupt(f)) {
    vyk_forgetFacts(cg);
    int_levelFlagCode(cg, int_funcLevelMask(cg, f), true);
  }
  p.incstack = 0;
  emit_func_entry(cg, f, vyk_isInterrupt(f), 0);
}

const char *arith_name(CodeGen &cg, const TreeNode *node) {
  static constexpr const char *kNames[] = {"", "a", "l", "f", "l"};
  const uint8_t c = node && node->t_type ? typeArith(node->t_type) : 0;
  if (c >= sizeof kNames / sizeof kNames[0]) {
    DB_CHECK_TEXT(false, "i < sizeof arithn/sizeof arithn[0] && arithn[i] != (char *)0");
    return "";
  }
  if (c == ARITH_BIT && typeUnqual(node->t_type) != typeUnqual(cg.tyBit))
    DB_CHECK_TEXT(false, "i != LOGICAL || isBoolType(tp->t_type)");
  return kNames[c];
}

void emit_byte_macros(CodeGen &cg) {
  // The same text for every unit: written as one piece.
  static constexpr char kMacros[] =
      "getbyte\tmacro\tval,pos\n\t(((val) >> (8 * pos)) and 0xff)\nendm\n"
      "byte0\tmacro\tval\n\t(getbyte(val,0))\nendm\n"
      "byte1\tmacro\tval\n\t(getbyte(val,1))\nendm\n"
      "byte2\tmacro\tval\n\t(getbyte(val,2))\nendm\n"
      "byte3\tmacro\tval\n\t(getbyte(val,3))\nendm\n"
      "byte4\tmacro\tval\n\t(getbyte(val,4))\nendm\n"
      "byte5\tmacro\tval\n\t(getbyte(val,5))\nendm\n"
      "byte6\tmacro\tval\n\t(getbyte(val,6))\nendm\n"
      "byte7\tmacro\tval\n\t(getbyte(val,7))\nendm\n"
      "getword\tmacro\tval,pos\n\t(((val) >> (8 * pos)) and 0xffff)\nendm\n"
      "word0\tmacro\tval\n\t(getword(val,0))\nendm\n"
      "word1\tmacro\tval\n\t(getword(val,2))\nendm\n"
      "word2\tmacro\tval\n\t(getword(val,4))\nendm\n"
      "word3\tmacro\tval\n\t(getword(val,6))\nendm\n"
      "gettword\tmacro\tval,pos\n\t(((val) >> (8 * pos)) and 0xffffff)\nendm\n"
      "tword0\tmacro\tval\n\t(gettword(val,0))\nendm\n"
      "tword1\tmacro\tval\n\t(gettword(val,3))\nendm\n"
      "tword2\tmacro\tval\n\t(gettword(val,6))\nendm\n"
      "getdword\tmacro\tval,pos\n\t(((val) >> (8 * pos)) and 0xffffffff)\nendm\n"
      "dword0\tmacro\tval\n\t(getdword(val,0))\nendm\n"
      "dword1\tmacro\tval\n\t(getdword(val,4))\nendm\n";
  asm_write(cg, kMacros, sizeof kMacros - 1);
}

bool mach_longLongIs64(CodeGen &cg) {
  if (cg.opt.firstRun) return cg.opt.longlong % 2 == 1;
  return cg.opt.longlong == 3;
}

uint32_t fsr1_address(CodeGen &cg) {
  if (!cg.chip) return 0;
  const Sfr *fsr1 = chip_findSFR(cg.chip, "FSR1L");
  if (!fsr1) {
    if (!(cg.opt.stackModel & STACK_COMPILED) && cg.opt.stackModel) DB_CHECK_TEXT(false, "data_stack_model & STACK_COMPILED");
    return 0;
  }
  return static_cast<uint32_t>(fsr1->sfr_address);
}

void check_abs_init(CodeGen &cg, const SymbolRecord *sym) {
  if (cg.opt.firstRun || !sym) return;
  const bool eeprom = (sym->s_type && (typeQuals(sym->s_type) & Q_EEPROM)) || (sym->s_space && sym->s_space->v_kind == 3);
  if (eeprom) msg(2027, symSrcName(sym), "EEPROM");
  else msg(1349, symSrcName(sym));
}
