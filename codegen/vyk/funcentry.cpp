// Function entry and exit of the 12/14-bit devices: the registers-used
// comment, the interrupt context save and restore, the software stack of
// reentrant functions, the computed return of functions called through the
// jump table, the baseline entry stubs, profiling calls and the stack check,
// and the answers about parameters and return values passed in W.
#include <cstring>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/reent.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

ProgramState &prog(CodeGen &cg) { return cg.target->prog; }

// The registers code selection may use on this device and stack model.
RegisterSet usableRegisters(const CodeGen &cg) {
  // Register numbers 1 to 87, less the excluded ones: two word masks.
  RegisterSet s;
  s.w[0] = ~uint64_t{1};
  s.w[1] = (uint64_t{1} << (88 - 64)) - 1;
  return s - cg.target->excluded;
}

std::string regsetName(CodeGen &cg, const RegisterSet &set) {
  std::string out = "[";
  bool first = true;
  for (uint32_t r = 1; r < RegisterSet::kLimit; ++r) {
    if (!set.has(r)) continue;
    const char *n = mach_regName(cg, r);
    if (!*n) continue;
    if (!first) out += ' ';
    out += n;
    first = false;
  }
  return out + "]";
}

void addBtemp(RegisterSet &s, uint32_t from, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (from + i < 44) s.add(R_BTEMP + from + i);
}

// The real registers behind a register-use set: flags belong to status,
// the temporaries laid over btemp to their btemp bytes, pairs to both
// halves.  An interrupt function saves all of these, so that the code it
// interrupts finds every register as it left it.
RegisterSet realRegisters(const RegisterSet &used) {
  RegisterSet s;
  for (uint32_t r = 1; r < RegisterSet::kLimit; ++r) {
    if (!used.has(r)) continue;
    if (r == 9 || r == 10) s.add(R_STATUS);
    else if (r == R_FSR0L || r == R_FSR0H) s.add(R_FSR0);
    else if (r >= 58 && r <= 64) addBtemp(s, 2 * (r - 58), 2);
    else if (r >= 65 && r <= 69) addBtemp(s, 3 * (r - 65), 3);
    else if (r >= 70 && r <= 72) addBtemp(s, 4 * (r - 70), 4);
    else if (r == 73) addBtemp(s, 2, 4);
    else if (r >= 74 && r <= 77) addBtemp(s, 8 * (r - 74), 8);
    else if (r == 81) s.add(R_WREG), s.add(R_FSR0);
    else if (r == 82) s.add(R_WREG), s.add(79);
    else if (r == 83) s.add(R_FSR0), s.add(R_BTEMP1);
    else if (r == 84) s.add(R_WREG), s.add(R_BTEMP);
    else if (r == 85) s.add(R_PCLATH), s.add(R_WREG);
    else if (r <= 87 && r != 86 && r != 87) s.add(r);
  }
  return s;
}

// The assembler spelling of a register that the context save moves.
const char *saveName(CodeGen &cg, uint32_t r) {
  if (r == R_FSR0 && !vyk_traits(cg).enhanced) return "fsr";
  return mach_regName(cg, r);
}

uint32_t bankFirst(CodeGen &cg, int bank) { return chip_bankAddr(cg.chip, static_cast<uint32_t>(bank)); }

// Writes "<insn>\t(<area>+<offset>)[^0<bank>h]<tail>".
void areaOperand(CodeGen &cg, const char *insn, const char *area, uint32_t offset, int bank, const char *tail) {
  if (bank >= 1) asm_printf(cg, "\t%s\t(%s+%u)^0%Xh%s\n", insn, area, offset, bankFirst(cg, bank), tail);
  else asm_printf(cg, "\t%s\t(%s+%u)%s\n", insn, area, offset, tail);
}

// Parameters and return values in W, as far as the frame sizing needs them:
// the first one-byte parameter of a function called directly, and a
// one-byte return value.
bool paramInW(const SymbolRecord *f, size_t index) {
  if (index != 0 || vyk_tableCall(f) || vyk_addressTaken(f) || vyk_isReentrant(f)) return false;
  const SymbolRecord *param = f->s_paramlist[index];
  return param && param->s_type && typeSizeof(param->s_type) == 1;
}
bool retvInW(const SymbolRecord *f) {
  return f->s_retsym && f->s_retsym->s_type && typeSizeof(f->s_retsym->s_type) == 1 && !vyk_isReentrant(f);
}

uint32_t slotOffset(const SymbolRecord *f, uint32_t slot) { return f->s_autosize + f->s_tempsize + slot; }

void emit_ctx_save(CodeGen &cg, uint32_t r, SymbolRecord *f) {
  ProgramState &p = prog(cg);
  const ArchTraits &a = vyk_traits(cg);
  if (r == R_WREG) {
    asm_printf(cg, "\tglobal saved_w\n\tsaved_w\tset\tbtemp+0\n\tmovwf\tsaved_w\n");
    cg.target->btempUsed = true;
    p.savedRegs.push_back(r);
    return;
  }
  if (r == R_STATUS) {
    asm_printf(cg, "\tswapf\t%s,w\n", saveName(cg, r));
  } else if (r == R_BTEMP1 && a.hasCommonSave && chip_hasCommon(cg.chip)) {
    vyk_selectBank(cg, 0);
    asm_printf(cg, "\tmovf\t%s,w\n", saveName(cg, r));
  } else {
    asm_printf(cg, "\tmovf\t%s,w\n", saveName(cg, r));
  }
  vyk_selectBank(cg, BANK_LOCAL);
  areaOperand(cg, "movwf", vyk_autoAreaName(f), slotOffset(f, p.slot), vyk_localBank(cg), "");
  ++p.slot;
  p.savedRegs.push_back(r);
}

void emit_ctx_restore(CodeGen &cg, uint32_t r, SymbolRecord *f) {
  ProgramState &p = prog(cg);
  const ArchTraits &a = vyk_traits(cg);
  if (r == R_WREG) {
    asm_printf(cg, "\tswapf\tsaved_w,f\n\tswapf\tsaved_w,w\n");
    return;
  }
  vyk_selectBank(cg, BANK_LOCAL);
  if (p.slot) --p.slot;
  areaOperand(cg, r == R_STATUS ? "swapf" : "movf", vyk_autoAreaName(f), slotOffset(f, p.slot), vyk_localBank(cg), ",w");
  if (r == R_BTEMP1 && a.hasCommonSave && chip_hasCommon(cg.chip)) vyk_selectBank(cg, 0);
  asm_printf(cg, "\tmovwf\t%s\n", saveName(cg, r));
  if (r == R_STATUS) vyk_forgetBank(cg);
}

void emit_profile_call(CodeGen &cg, SymbolRecord *f, bool entry) {
  if (!(cg.opt.runtime & RT_FLP)) return;
  ProgramState &p = prog(cg);
  if (entry) {
    if (!vyk_traits(cg).enhanced) {
      DB_CHECK_TEXT(false, "mach_isEMidrange()");
      return;
    }
    vyk_forgetFacts(cg);
  }
  const bool mainLine = p.curLevelMask == 1;
  asm_printf(cg, "asmopt push\nasmopt off\n");
  if (mainLine)
    asm_printf(cg, "btfsc\tintcon, 7\ngoto\tflp%u\nbcf\t___flp_GIE_temp, 0\ngoto\tflp%u\nflp%u:\nbcf\tintcon, 7\nbsf\t___flp_GIE_temp, 0\nflp%u:\n",
               p.profA, p.profB, p.profA, p.profB);
  const char *what = entry ? "entry" : "exit";
  asm_printf(cg, "global ___flp_send_%s\nfcall ___flp_send_%s\n", what, what);
  if (mainLine) asm_printf(cg, "btfsc\t___flp_GIE_temp, 0\nbsf\tintcon,7\n");
  asm_printf(cg, "asmopt pop\n");
  p.profA += 2;
  p.profB += 2;
  (void)f;
}

// The interrupt entry: the entry psect, then the software context save of
// the architecture.  Every real register the function writes is saved.
void interruptEntry(CodeGen &cg, SymbolRecord *f, const RegisterSet &used) {
  ProgramState &p = prog(cg);
  const ArchTraits &a = vyk_traits(cg);
  const RegisterSet real = realRegisters(used);
  const bool btemp1 = real.has(R_BTEMP1) || p.saveBtemp1;
  vyk_psect(cg, a.intEntryKind);
  if (a.intEntryLabel && !cg.suppressOutput) asm_printf(cg, "global interrupt_function\ninterrupt_function:\n");
  auto saveScratch = [&](bool withBtemp0) {
    if (withBtemp0 && real.has(R_BTEMP)) emit_ctx_save(cg, R_BTEMP, f);
    if (btemp1) emit_ctx_save(cg, R_BTEMP1, f);
    for (uint32_t r = R_BTEMP + 2; r <= R_BTEMP43; ++r)
      if (real.has(r)) emit_ctx_save(cg, r, f);
  };
  if (a.enhanced) {
    asm_printf(cg, "\tpagesel\t$\n");
    if (cg.opt.stackModel & (STACK_HYBRID | STACK_REENTRANT)) {
      saveScratch(true);
      asm_printf(cg, "\tglobal ___int_sp\n\tmovlw low(___int_sp)\n\tmovwf fsr1l\n\tmovlw high(___int_sp)\n\tmovwf fsr1h\n");
    } else {
      saveScratch(false);
    }
  } else if (a.swRegisterSave) {
    emit_ctx_save(cg, R_WREG, f);
    emit_ctx_save(cg, R_STATUS, f);
    if (real.has(R_FSR0)) emit_ctx_save(cg, R_FSR0, f);
    emit_ctx_save(cg, R_PCLATH, f);
    // btemp+0 holds the saved W: when the body writes btemp+0 it is kept
    // in a slot as well and put back before W is restored.
    saveScratch(true);
  } else {
    asm_printf(cg, "\tpagesel\t$\n");
    saveScratch(true);
  }
  if (a.jumpsToBody) {
    asm_printf(cg, "\tljmp\t%s\n", f->s_basename);
    vyk_textPsect(cg, f);
  }
}

}  // namespace

void emit_stack_adjust(CodeGen &cg, int bytes) {
  if (bytes) asm_printf(cg, "\taddfsr fsr1,%d\n", bytes);
}

void check_frame_offset(CodeGen &) {}

void func_frameNeeds(CodeGen &cg, SymbolRecord *f) {
  uint32_t levels = cg.chip ? cg.chip->c_stackdepth : 0;
  if (!vyk_isInterrupt(f) && cg.target->prog.passLevelMask >= 2 && levels) --levels;
  f->s_parsavesize = 0;
  f->s_stacklevels = (f->s_track & TR_STRLEVEL) && f->s_calldepth == 0 ? 1 : 0;
  if (!vyk_isMain(f)) {
    if (f->s_calldepth >= levels && (cg.opt.runtime & RT_STACKCALL)) f->s_track |= TR_TABLECALL;
    for (SymbolRecord *g : f->s_indpeers)
      if (g && (g->s_track & TR_TABLECALL)) f->s_track |= TR_TABLECALL;
    if (f->s_track & TR_TABLECALL) f->s_parsavesize = 1;
    else ++f->s_stacklevels;
  }
  if (!vyk_isReentrant(f) && !(f->s_track & TR_UNUSED) && !retvInW(f) && (f->s_flags & SF_PTRCALLED)) {
    uint32_t inW = 0;
    for (size_t i = 0; i < f->s_paramlist.size(); ++i)
      if (paramInW(f, i)) inW += typeSizeof(f->s_paramlist[i]->s_type);
    const int64_t room = static_cast<int64_t>(f->s_autosize) - inW + f->s_parsize + f->s_tempsize + f->s_parsavesize;
    const int64_t ret = f->s_retsym ? typeSizeof(f->s_retsym->s_type) : 0;
    if (ret > room) f->s_parsavesize += static_cast<uint32_t>(ret - room);
  }
  for (SymbolRecord *g : f->s_indpeers) {
    if (!g || g == f) continue;
    g->s_track = (g->s_track & ~TR_TABLECALL) | (f->s_track & TR_TABLECALL);
    g->s_parsavesize = f->s_parsavesize;
    g->s_stacklevels = f->s_stacklevels;
  }
}

void emit_func_entry(CodeGen &cg, SymbolRecord *f, bool isr, int adjust) {
  ProgramState &p = prog(cg);
  const ArchTraits &a = vyk_traits(cg);
  emit_profile_call(cg, f, true);
  if (vyk_isReentrant(f) && adjust) asm_printf(cg, "\taddfsr fsr1,%d\n", adjust);
  if (f->s_basename && (std::strcmp(f->s_basename, "___memcpyee") == 0 || std::strcmp(f->s_basename, "___eecpymem") == 0)) {
    size_t copies = 0;
    for (SymbolRecord *c : f->s_copies) copies += c != nullptr;
    if (copies >= 2) msg_fatal(1401);
  }
  p.slot = 0;
  p.savedRegs.clear();
  // main starts with bank 0 selected.
  if (vyk_isMain(f)) facts_set_func(cg, f, bsr_bits(cg) | 0xB00, 0);
  // Saving and restoring the frame goes through W and FSR0.
  if (reent_savesFrame(f))
    for (uint32_t r : {R_WREG, R_FSR0L, R_FSR0H, R_STATUS, R_PCLATH}) f->s_regsused.add(r);
  // A byte value returned through the software stack waits in btemp+0.
  if (reent_softReturn(cg, f) && mach_retvInW(cg, f)) f->s_regsused.add(R_BTEMP);
  RegisterSet used = f->s_regsused & usableRegisters(cg);
  // (The register list is only named for the written code, not in a dry run.)
  if (!cg.suppressOutput) asm_printf(cg, "; Regs used in %s: %s\n", f->s_basename, regsetName(cg, used).c_str());
  if (isr && vyk_arch(cg) != VA_VYK12IE && !used.empty()) used.add(R_WREG);
  if (isr) interruptEntry(cg, f, used);
  if (vyk_tableCall(f) && !vyk_addressTaken(f)) {
    const int bank = f->s_area && f->s_area->s_space ? f->s_area->s_space->v_bank : -1;
    vyk_selectBank(cg, bank);
    if (bank == -1) asm_printf(cg, "movwf\t(%s+%u)\n", vyk_paramAreaName(f), f->s_parsize);
    else asm_printf(cg, "movwf\t(%s+%u)^0%Xh\n", vyk_paramAreaName(f), f->s_parsize, bankFirst(cg, bank < 0 ? 0 : bank));
  }
  if (!cg.suppressOutput) {
    if (a.baseline && (f->s_track & TR_ENTRYSTUB) && !vyk_tableCall(f) && !vyk_addressTaken(f) && !vyk_isMain(f)) {
      vyk_psect(cg, 11);
      asm_printf(cg, "\tglobal\tentry_%s\n", f->s_basename);
      asm_printf(cg, "entry_%s:\n", f->s_basename);
      asm_printf(cg, "\tljmp\t%s\n\n", f->s_basename);
      vyk_textPsect(cg, f);
    } else if (vyk_tableCall(f) && vyk_addressTaken(f)) {
      msg(1397, f->s_basename);
    }
  }
  f->s_savesize = p.slot;
  if (!isr || !a.enhanced) vyk_textPsect(cg, f);
  if (cg.opt.stackCheck && vyk_isReentrant(f) && !vyk_isMain(f))
    asm_printf(cg,
               ";check for stack under/overflow\n\tglobal ___stacklo, ___stackhi\n\tpushw\n;underflow\n\tmovlw "
               "high(___stacklo)\n\tsubwf fsr1h,w\n\tmovlw low(___stacklo)\n\tskipnz\n\tsubwf fsr1l,w\n\tbtfss "
               "3,0\n\ttrap\n;overflow\n\tmovlw high(___stackhi)\n\tsubwf fsr1h,w\n\tmovlw "
               "low(___stackhi)\n\tskipnz\n\tsubwf fsr1l,w\n\tbtfsc 3,0\n\ttrap\n\tpopw\n");
  if (!isr) reent_entry(cg, f);
}

void emit_func_exit(CodeGen &cg, SymbolRecord *f) {
  ProgramState &p = prog(cg);
  const ArchTraits &a = vyk_traits(cg);
  if (vyk_isInterrupt(f)) {
    if (!a.enhanced) vyk_textPsect(cg, f);
    // Restores pair with the saves, in the reverse order.
    const std::vector<uint32_t> saved = p.savedRegs;
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) emit_ctx_restore(cg, *it, f);
    emit_profile_call(cg, f, false);
    int_exitLevel(cg, f);
    asm_printf(cg, "\tretfie\n");
  } else {
    vyk_textPsect(cg, f);
    const bool returned = reent_exit(cg, f);
    if (vyk_isReentrant(f)) {
      asm_printf(cg, "; %s: autosize = %d, savesize = %d, parsavesize = %d, tempsize = %d parsize = %d, argsize = %d, vargsize = %d\n",
                 f->s_basename, f->s_autosize, f->s_savesize, f->s_parsavesize, f->s_tempsize, f->s_parsize, f->s_argsize,
                 f->s_vargsize);
      const int pop = func_popSize(cg, f, true);
      if (pop) asm_printf(cg, "\taddfsr fsr1,%d\n", -pop);
      if (f->s_vastart && !retv_stackSize(cg, f))
        asm_printf(cg, "\tpopw\n\tsubwf fsr1l,f\n\tmovlw 0\n\tsubwfb fsr1h,f\n");
    }
    emit_profile_call(cg, f, false);
    if (returned) {
      // The return went through the software stack.
    } else if (vyk_isMain(f)) {
      asm_printf(cg, "\tglobal\tstart\n\tljmp\tstart\n");
    } else if (vyk_tableCall(f)) {
      const int bank = f->s_area && f->s_area->s_space ? f->s_area->s_space->v_bank : -1;
      vyk_selectBank(cg, bank);
      const char *table = (a.midrange && !vyk_addressTaken(f)) ? cache_sprintf("jmp_tab_%s", f->s_basename) : "jmp_tab";
      if (a.enhanced) asm_printf(cg, "\tmovlp\thigh __p%s\n", table);
      else if (a.midrange) asm_printf(cg, "\tmovlw\thigh __p%s\n\tmovwf pclath\n", table);
      else asm_printf(cg, "\tpagesel\t__p%s\n", table);
      if (bank < 1) asm_printf(cg, "\tmovf\t(%s+%u),w\n", vyk_paramAreaName(f), f->s_parsize);
      else asm_printf(cg, "\tmovf\t(%s+%u)^0%Xh,w\n", vyk_paramAreaName(f), f->s_parsize, bankFirst(cg, bank));
      asm_printf(cg, "\tmovwf\t%s\n", "pc");
    } else {
      if (std::strcmp(a.returnInsn, "\tretlw 0\n") == 0) f->s_regsused.add(R_WREG);
      asm_printf(cg, "%s", a.returnInsn);
    }
  }
  asm_printf(cg, "\tcallstack 0\n");
  // The next function written starts a new text psect (measuring runs
  // number nothing).
  if (!cg.suppressOutput) ++p.funcCounter;
}

int mach_retvOffset(CodeGen &cg, const SymbolRecord *f) {
  if (!vyk_isReentrant(f) || !f->s_vastart) return 0;
  return retv_stackSize(cg, f) ? 0 : -1;
}

int stack_frameBase(CodeGen &cg, const SymbolRecord *sym) {
  const ProgramState &p = cg.target->prog;
  const SymbolRecord *f = p.curFunc;
  if (!vyk_isReentrant(f)) return 0;
  if (!sym || sym->s_owner != f) DB_CHECK_TEXT(false, "pp->s_owner == funsym");
  return -(p.incstack + static_cast<int>(f->s_autosize + f->s_tempsize));
}

bool mach_paramNotInW(CodeGen &cg, const TypeRecord *type, const SymbolRecord *f) {
  const uint32_t size = typeSizeof(type);
  if (vyk_traits(cg).enhanced && vyk_isReentrant(f)) return size > 4;
  if (size && ((cg.opt.mode & M_VYK12) || vyk_tableCall(f))) return true;
  return size != 0 && size != 1;
}

uint32_t call_retvExtra(CodeGen &cg, const TreeNode *call) {
  if (!call) return 0;
  const SymbolRecord *callee = call->t_funptr ? call->t_funptr : call->t_left ? call->t_left->t_sym : nullptr;
  if (!callee || !vyk_isReentrant(callee) || !callee->s_vastart) return 0;
  const int ret = retv_stackSize(cg, callee);
  if (ret < 5) return 0;
  // The argument trees: those of the lowered call's argument node.
  constexpr uint32_t kCallArgs = 87;
  const TreeNode *holder = call->t_right && call->t_right->t_op == kCallArgs ? call->t_right : call;
  int args = 0;
  for (const TreeNode *a : holder->t_args)
    if (a && a->t_type) args += static_cast<int>(typeSizeof(a->t_type));
  return ret > args ? static_cast<uint32_t>(ret - args) : 0;
}
