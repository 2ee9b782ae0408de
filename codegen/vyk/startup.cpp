// The C run-time start-up of the 12/14-bit devices: the cinit psect that
// clears uninitialised RAM and copies initial values from program memory
// (one clearing and one copying writer per architecture, each choosing
// between straight-line code and a small loop routine by cost), the end of
// the start-up code with the jump to main, the target's feature lines and
// the end of the module.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/textfmt.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

ProgramState &prog(CodeGen &cg) { return cg.target->prog; }

bool isCommon(const VarSpace *s) {
  return s->v_name && (strncasecmp(s->v_name, "COMMON", 6) == 0 || strncasecmp(s->v_name, "BITCOMMON", 9) == 0);
}
uint32_t bankCost(const VarSpace *s) { return isCommon(s) ? 0 : 1; }
const char *bitSuffix(const VarSpace *s) { return s->v_width == 1 ? "/8" : ""; }
bool written(const PsectDesc *p) { return p && p->pd_written; }

// The per-byte weight of straight-line copying.
uint32_t copyWeight(const CodeGen &cg, uint32_t otherwise) {
  if (cg.opt.optLevel >= 2 && (cg.opt.mode & (M_SPEEDOPT | M_SPACEOPT))) return 1;
  return otherwise;
}

// The routine-or-not decision shared by the clearing writers: a cost above
// `now` decides at once, a cost of at most `none` saves nothing, and the
// savings decide when they exceed `enough`.
struct Decision {
  uint32_t none, now, enough;
  uint32_t saving = 0;
  bool decided = false;
  void add(uint32_t cost) {
    if (cost > now) decided = true;
    else if (cost > none) saving += cost - none;
  }
  bool routine() const { return decided || saving > enough; }
};

// Selection of the bank of a space's objects before straight-line code.
void selectSpaceBank(CodeGen &cg, const VarSpace *s, uint32_t address) {
  if (s->v_flags & VF_SECTION) {
    asm_printf(cg, "\tbanksel\t__p%s\n", s->v_bss->pd_name);
    vyk_forgetBank(cg);
  } else if (!isCommon(s)) {
    vyk_selectBank(cg, static_cast<int>(chip_bankOf(cg.chip, address)));
  }
}

void cinitLine(CodeGen &cg, const char *line) {
  asm_printf(cg, "%s\n", line);
  prog(cg).curPsect = "cinit";
}

constexpr const char *kInitRamText =
    "global init_ram%u\n;Called with:\n;\thigh address of idata address in btemp \n;\tlow address of idata address "
    "in btemp+1 \n;\tlow address of data in FSR\n;\thigh address + 1 of data in btemp-1\ninit_ram%u:\n\tfcall "
    "init_fetch%u\n\tmovwf indf,f\n\tincf fsr,f\n\tmovf fsr,w\n\txorwf btemp-1,w\n\tbtfsc status,2\n\tretlw "
    "0\n\tincf btemp+1,f\n\tbtfsc status,2\n\tincf btemp,f\n\tgoto init_ram%u\n";

}  // namespace

// ---- VYK12, VYK12E and VYK12IE ----------------------------------------------------
void vyk12_clearRam(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  const uint32_t pb = vyk_pageBits(cg);
  Decision d{2 * pb + 3, 2 * pb + 11, 8};
  for (const VarSpace *s : spaces)
    if (s->v_bssbytes) d.add(s->v_bssbytes + bankCost(s));
  const bool routine = d.routine();
  const uint32_t n0 = p.clear12;
  if (routine) {
    asm_printf(cg, "psect clrtext,class=ENTRY,delta=2\n");
    p.curPsect = "clrtext";
    asm_printf(cg,
               "global clear_ram%u\n;\tCalled with FSR containing the base address, and\n;\tW with the last "
               "address+1\nclear_ram%u:\n\tclrwdt\t\t\t;clear the watchdog before getting into this "
               "loop\nclrloop%u:\n\tclrf\tindf\t\t;clear RAM location pointed to by FSR\n\tincf\tfsr,f\t\t;increment "
               "pointer\n\txorwf\tfsr,w\t\t;XOR with final address\n\tandlw\t1Fh\t\t;Test low bits "
               "only\n\tbtfsc\tstatus,2\t;have we reached the end yet?\n\tretlw\t0\t\t;all done for this memory "
               "range, return\n\txorwf\tfsr,w\t\t;XOR again to restore value\n\tgoto\tclrloop%u\t\t;do the next "
               "byte\n\n",
               n0, n0, n0, n0);
  }
  for (const VarSpace *s : spaces) {
    const uint32_t n = s->v_bssbytes;
    if (!n || !written(s->v_bss)) continue;
    asm_printf(cg, "; Clear objects allocated to %s\n", s->v_name);
    cinitLine(cg, "psect cinit,class=ENTRY,delta=2");
    const char *ps = s->v_bss->pd_name, *sfx = bitSuffix(s);
    if (routine && n + bankCost(s) > 2 * pb + 3) {
      asm_printf(cg, "\tmovlw\t__p%s%s\n\tmovwf\tfsr\n\tmovlw\t((__p%s%s)+0%Xh)&0xFF\n\tfcall\tclear_ram%u\n", ps, sfx, ps,
                 sfx, n, n0);
      facts_forget(cg, KS_BANKBITS);  // the routine moves FSR, which holds the bank bits
    } else {
      selectSpaceBank(cg, s, s->v_base);
      for (uint32_t i = 0; i < n; ++i) asm_printf(cg, "\tclrf\t((__p%s%s)+%u)&01Fh\n", ps, sfx, i);
    }
  }
  ++p.clear12;
}

void vyk12_initRam(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  const uint32_t pb = vyk_pageBits(cg);
  const uint32_t w = copyWeight(cg, 2 * pb + 1);
  p.init12A += 2 * pb;
  p.init12B += 2 * pb;
  const uint32_t A = p.init12A, B = p.init12B;
  for (const VarSpace *s : spaces) {
    if (!s->v_databytes || p.init12Decision) continue;
    const uint32_t cost = s->v_databytes * w + bankCost(s);
    if (cost > A + B) p.init12Decision = 2;
    else if (cost > A) p.init12Saving += cost - A;
  }
  if (!p.init12Decision) p.init12Decision = p.init12Saving <= B ? 1 : 2;
  const bool routine = p.init12Decision == 2;
  const uint32_t n0 = p.init12;
  if (routine) {
    cg.target->btempUsed = true;
    asm_printf(cg, "global btemp\n");
    asm_printf(cg, "psect inittext,class=ENTRY,delta=2\n");
    p.curPsect = "inittext";
    asm_printf(cg,
               "global init_fetch%u,btemp\n;\tCalled with low address in FSR and high address in W\ninit_fetch%u:\n\tbcf "
               "status,5\nbtfsc (btemp)&07Fh,0\nbsf status,5\n\tbcf status,6\nbtfsc (btemp)&07Fh,1\nbsf "
               "status,6\n\tmovf btemp+1,w\n\tmovwf pc\n",
               n0, n0);
    asm_printf(cg, kInitRamText, n0, n0, n0, n0);
  }
  for (const VarSpace *s : spaces) {
    const uint32_t d = s->v_databytes;
    if (!d || !written(s->v_idata) || !written(s->v_data)) continue;
    const char *ip = s->v_idata->pd_name, *dp = s->v_data->pd_name;
    asm_printf(cg, "; Initialize objects allocated to %s\n", s->v_name);
    if (routine && bankCost(s) + w * d > A) {
      asm_printf(cg, "psect cinit,class=ENTRY,delta=2\nglobal init_ram%u, __p%s\n", n0, ip);
      p.curPsect = "cinit";
      asm_printf(cg,
                 "\tmovlw 0%Xh\n\tmovwf btemp-1,f\n\tmovlw high(__p%s)\n\tmovwf btemp,f\n\tmovlw low(__p%s)\n\tmovwf "
                 "btemp+1,f\n\tmovlw __p%s\n\tmovwf fsr,f\n\tfcall init_ram%u\n",
                 s->v_base + s->v_bssbytes + d, ip, ip, dp, n0);
      facts_forget(cg, KS_BANKBITS);
    } else {
      asm_printf(cg, "\tglobal __p%s\npsect cinit,class=ENTRY,delta=2\n", ip);
      p.curPsect = "cinit";
      if (!isCommon(s)) vyk_selectBank(cg, static_cast<int>(chip_bankOf(cg.chip, s->v_base + s->v_bssbytes)));
      for (uint32_t i = 0; i < d; ++i)
        asm_printf(cg, "\tfcall\t__p%s+%d\t\t;fetch initializer\n\tmovwf\t__p%s+%d&01fh\n", ip, i, dp, i);
    }
  }
  ++p.init12;
}

// ---- VYK14 ---------------------------------------------------------------------------
namespace {

void selectIrp(CodeGen &cg, uint32_t address) {
  // IRP clear below 256 (bank 0), set from 256 (bank 2).
  vyk14_selectIrp(cg, address >= 256 ? 2 : 0);
}

}  // namespace

void vyk14_clearRam(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  const uint32_t pb = vyk_pageBits(cg);
  Decision d{2 * pb + 3, 2 * pb + 11, 8};
  for (const VarSpace *s : spaces)
    if (s->v_bssbytes) d.add(s->v_bssbytes);
  const bool routine = d.routine();
  const uint32_t n0 = p.clear14;
  if (routine) {
    asm_printf(cg, "psect clrtext,class=CODE,delta=2\n");
    p.curPsect = "clrtext";
    asm_printf(cg,
               "global clear_ram%u\n;\tCalled with FSR containing the base address, and\n;\tW with the last "
               "address+1\nclear_ram%u:\n\tclrwdt\t\t\t;clear the watchdog before getting into this "
               "loop\nclrloop%u:\n\tclrf\tindf\t\t;clear RAM location pointed to by FSR\n\tincf\tfsr,f\t\t;increment "
               "pointer\n\txorwf\tfsr,w\t\t;XOR with final address\n\tbtfsc\tstatus,2\t;have we reached the end "
               "yet?\n\tretlw\t0\t\t;all done for this memory range, return\n\txorwf\tfsr,w\t\t;XOR again to restore "
               "value\n\tgoto\tclrloop%u\t\t;do the next byte\n\n",
               n0, n0, n0, n0);
  }
  for (const VarSpace *s : spaces) {
    const uint32_t n = s->v_bssbytes;
    if (!n || !written(s->v_bss) || s->v_kind == 3) continue;
    asm_printf(cg, "; Clear objects allocated to %s\n", s->v_name);
    cinitLine(cg, "psect cinit,class=CODE,delta=2,merge=1");
    const char *ps = s->v_bss->pd_name, *sfx = bitSuffix(s);
    if (routine && n > 2 * pb + 3) {
      if (!isCommon(s)) selectIrp(cg, s->v_base);
      asm_printf(cg, "\tmovlw\tlow(__p%s%s)\n\tmovwf\tfsr\n\tmovlw\tlow((__p%s%s)+0%Xh)\n\tfcall\tclear_ram%u\n", ps, sfx,
                 ps, sfx, n, n0);
    } else {
      selectSpaceBank(cg, s, s->v_base);
      for (uint32_t i = 0; i < n; ++i) asm_printf(cg, "\tclrf\t((__p%s%s)+%u)&07Fh\n", ps, sfx, i);
    }
  }
  ++p.clear14;
}

void vyk14_initRam(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  const uint32_t pb = vyk_pageBits(cg);
  const uint32_t w = copyWeight(cg, 2 * pb + 1);
  const uint32_t K = 2 * pb + 8;
  Decision dec{K, 2 * pb + 14 + K, 2 * pb + 14};
  for (const VarSpace *s : spaces)
    if (s->v_databytes) dec.add(s->v_databytes * w);
  const bool routine = dec.routine();
  const uint32_t n0 = p.init14;
  if (routine) {
    cg.target->btempUsed = true;
    asm_printf(cg, "global btemp\n");
    asm_printf(cg, "psect inittext,class=CODE,delta=2\n");
    p.curPsect = "inittext";
    asm_printf(cg,
               "global init_fetch%u,btemp\n;\tCalled with low address in FSR and high address in W\ninit_fetch%u:\n\tmovf "
               "btemp,w\n\tmovwf pclath\n\tmovf btemp+1,w\n\tmovwf pc\n",
               n0, n0);
    asm_printf(cg, kInitRamText, n0, n0, n0, n0);
  }
  // Higher banks first, equal banks in creation order.
  std::vector<VarSpace *> sorted(spaces);
  std::stable_sort(sorted.begin(), sorted.end(), [](const VarSpace *a, const VarSpace *b) {
    if (a->v_bank != b->v_bank) return a->v_bank > b->v_bank;
    return a->v_serial < b->v_serial;
  });
  for (const VarSpace *s : sorted) {
    const uint32_t d = s->v_databytes;
    if (!d || (s->v_qualbits & static_cast<uint32_t>(Q_EEPROM)) || !written(s->v_idata) || !written(s->v_data)) continue;
    const char *ip = s->v_idata->pd_name, *dp = s->v_data->pd_name;
    const uint32_t start = s->v_base + s->v_bssbytes;
    asm_printf(cg, "; Initialize objects allocated to %s\n", s->v_name);
    if (routine && !isCommon(s) && K < d * w) {
      asm_printf(cg, "psect cinit,class=CODE,delta=2,merge=1\nglobal init_ram%u, __p%s\n", n0, ip);
      p.curPsect = "cinit";
      selectIrp(cg, start);
      asm_printf(cg,
                 "\tmovlw low(__p%s+%d)\n\tmovwf btemp-1,f\n\tmovlw high(__p%s)\n\tmovwf btemp,f\n\tmovlw "
                 "low(__p%s)\n\tmovwf btemp+1,f\n\tmovlw low(__p%s)\n\tmovwf fsr,f\n\tfcall init_ram%u\n",
                 dp, d, ip, ip, dp, n0);
    } else {
      asm_printf(cg, "\tglobal __p%s\npsect cinit,class=CODE,delta=2,merge=1\n", ip);
      p.curPsect = "cinit";
      if (!isCommon(s)) vyk_selectBank(cg, static_cast<int>(chip_bankOf(cg.chip, start)));
      for (uint32_t i = 0; i < d; ++i)
        asm_printf(cg, "\tfcall\t__p%s+%d\t\t;fetch initializer\n\tmovwf\t__p%s+%d&07fh\t\t\n", ip, i, dp, i);
    }
  }
  ++p.init14;
}

// ---- VYK14E and VYK14EX ------------------------------------------------------------------
namespace {

// The objects in linear memory lie wherever their runs of banks were free,
// not in one psect: each uninitialised one is cleared through FSR0 by its
// own address and size (a word count in btemp).
void clearLinearObjects(CodeGen &cg, const VarSpace *space) {
  ProgramState &p = prog(cg);
  for (SymbolRecord *o : cg.target->place.linear) {
    if (o->s_space != space || symData(cg, o).queue != Q_UNINITLIST) continue;
    const uint32_t size = typeSizeof(o->s_type);
    if (!size) continue;
    const uint32_t label = p.clearLinear++;
    cg.target->btempUsed = true;
    asm_printf(cg, "; Clear %s in linear memory\npsect cinit,class=CODE,delta=2,merge=1\n", o->s_basename);
    p.curPsect = "cinit";
    asm_printf(cg,
               "\tmovlw\tlow(%s)\n\tmovwf\tfsr0l\n\tmovlw\thigh(%s)\n\tmovwf\tfsr0h\n\tmovlw\tlow(0%Xh)\n\tmovwf\tbtemp\n"
               "\tmovlw\thigh(0%Xh)\n\tmovwf\tbtemp+1\nclrlin%u:\n\tclrf\tindf0\n\taddfsr\t0,1\n\tmovlw\t1\n\tsubwf\tbtemp,f\n"
               "\tmovlw\t0\n\tsubwfb\tbtemp+1,f\n\tmovf\tbtemp+1,w\n\tiorwf\tbtemp,w\n\tskipz\n\tgoto\tclrlin%u\n",
               o->s_basename, o->s_basename, size, size, label, label);
  }
}

// Each initialised linear object is copied from its initialiser, in the
// order the space's initialisers were written, to its own linear address
// (FSR0 reads program memory, FSR1 writes, a word count in btemp).
void initLinearObjects(CodeGen &cg, const VarSpace *space) {
  ProgramState &p = prog(cg);
  auto it = cg.data.spaceInit.find(space);
  if (it == cg.data.spaceInit.end()) return;
  const char *ip = space->v_idata->pd_name;
  uint32_t at = 0;
  for (const SymbolRecord *o : it->second) {
    const uint32_t size = typeSizeof(o->s_type);
    if (!size) continue;
    const uint32_t label = p.clearLinear++;
    cg.target->btempUsed = true;
    asm_printf(cg, "; Initialize %s in linear memory\n\tglobal __p%s\npsect cinit,class=CODE,delta=2,merge=1\n",
               o->s_basename, ip);
    p.curPsect = "cinit";
    asm_printf(cg,
               "\tmovlw\tlow(__p%s+0%Xh)\n\tmovwf\tfsr0l\n\tmovlw\thigh(__p%s+0%Xh)|80h\n\tmovwf\tfsr0h\n"
               "\tmovlw\tlow(%s)\n\tmovwf\tfsr1l\n\tmovlw\thigh(%s)\n\tmovwf\tfsr1h\n\tmovlw\tlow(0%Xh)\n\tmovwf\tbtemp\n"
               "\tmovlw\thigh(0%Xh)\n\tmovwf\tbtemp+1\ninitlin%u:\n\tmoviw\tfsr0++\n\tmovwi\tfsr1++\n\tmovlw\t1\n"
               "\tsubwf\tbtemp,f\n\tmovlw\t0\n\tsubwfb\tbtemp+1,f\n\tmovf\tbtemp+1,w\n\tiorwf\tbtemp,w\n\tskipz\n"
               "\tgoto\tinitlin%u\n",
               ip, at, ip, at, o->s_basename, o->s_basename, size, size, label, label);
    at += size;
  }
}

}  // namespace

void vyk14e_clearRam(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  const bool L = p.linearObjects;
  Decision d{L ? 10u : 7u, L ? 22u : 13u, L ? 12u : 6u};
  for (const VarSpace *s : spaces)
    if (s->v_bssbytes) d.add(s->v_bssbytes + bankCost(s));
  const bool routine = d.routine();
  const uint32_t n0 = p.clear14e;
  if (routine) {
    p.curPsect = "clrtext";
    if (!L)
      asm_printf(cg,
                 "psect clrtext,class=CODE,delta=2\nglobal clear_ram%u\n;\tCalled with FSR0 containing the base address, "
                 "and\n;\tWREG with the size to clear\nclear_ram%u:\n\tclrwdt\t\t\t;clear the watchdog before getting "
                 "into this loop\nclrloop%u:\n\tclrf\tindf0\t\t;clear RAM location pointed to by FSR\n\taddfsr\t0,1\n\tdecfsz "
                 "wreg\t\t;Have we reached the end of clearing yet?\n\tgoto clrloop%u\t;have we reached the end "
                 "yet?\n\tretlw\t0\t\t;all done for this memory range, return\n",
                 n0, n0, n0, n0);
    else
      asm_printf(cg,
                 "psect clrtext,class=CODE,delta=2\nglobal clear_ram%u\n;\tCalled with FSR0 containing the base address, "
                 "and\n;\tbtemp/btemp+1 has the size to clear\nclear_ram%u:\n\tclrwdt\t\t\t;clear the watchdog before "
                 "getting into this loop\nclrloop%u:\n\tclrf\tindf0\t\t;clear RAM location pointed to by "
                 "FSR\n\taddfsr\t0,1\n\tmovlw\t1\n\tsubwf\tbtemp,f\n\tmovlw\t0\n\tsubwfb btemp+1,f\n\tmovf "
                 "btemp+1,w\n\tiorwf btemp,w\n\tskipz\n\tgoto clrloop%u\t;have we reached the end "
                 "yet?\n\tretlw\t0\t\t;all done for this memory range, return\n",
                 n0, n0, n0, n0);
  }
  for (const VarSpace *s : spaces) {
    const uint32_t n = s->v_bssbytes;
    if (!n || s->v_kind == 3 || !(written(s->v_bss) || (s->v_flags & VF_BIGRAM)) || !s->v_bss) continue;
    if (s->v_flags & VF_BIGRAM) {
      clearLinearObjects(cg, s);
      continue;
    }
    const char *ps = s->v_bss->pd_name, *sfx = bitSuffix(s);
    asm_printf(cg, "; Clear objects allocated to %s\n", s->v_name);
    asm_printf(cg, "psect cinit,class=CODE,delta=2,merge=1\n\tglobal __p%s\n", ps);
    p.curPsect = "cinit";
    if (!routine || n + bankCost(s) <= d.none) {
      selectSpaceBank(cg, s, s->v_base);
      for (uint32_t i = 0; i < n; ++i) asm_printf(cg, "\tclrf\t((__p%s%s)+%u)&07Fh\n", ps, sfx, i);
    } else if (!L) {
      asm_printf(cg, "\tmovlw\tlow(__p%s%s)\n\tmovwf\tfsr0l\n\tmovlw\thigh(__p%s%s)\n\tmovwf\tfsr0h\n\tmovlw\t0%Xh\n\tfcall\tclear_ram%u\n",
                 ps, sfx, ps, sfx, n, n0);
    } else {
      cg.target->btempUsed = true;
      asm_printf(cg,
                 "\tmovlw\tlow(__p%s%s)\n\tmovwf\tfsr0l\n\tmovlw\thigh(__p%s%s)\n\tmovwf\tfsr0h\n\tmovlw\tlow(0%Xh)\n\tmovwf\tbtemp\n\tmovlw\thigh(0%Xh)\n\tmovwf\tbtemp+1\n\tfcall\tclear_ram%u\n",
                 ps, sfx, ps, sfx, n, n, n0);
    }
  }
  ++p.clear14e;
}

void vyk14e_initRam(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  const bool L = p.linearObjects;
  const uint32_t T = L ? 10 : 7;
  const uint32_t w = copyWeight(cg, 3);
  auto loopCost = [](const VarSpace *s) { return bankCost(s) + 2 * s->v_databytes + 4; };
  auto straightCost = [w](const VarSpace *s) { return s->v_databytes * w + bankCost(s); };
  Decision dec{T, L ? 23u : 18u, L ? 13u : 11u};
  for (const VarSpace *s : spaces)
    if (s->v_databytes) dec.add(std::min(loopCost(s), straightCost(s)));
  const bool routine = dec.routine();
  if (routine) {
    asm_printf(cg, "psect inittext,class=CODE,delta=2\n");
    p.curPsect = "inittext";
    if (!L)
      asm_printf(cg, "global init_ram,btemp\ninit_ram:\n\tmovwf btemp,f\ninitloop:\n\tmoviw fsr0++\n\tmovwi fsr1++\n\tdecfsz "
                     "btemp\n\tgoto initloop\n\tretlw 0\n");
    else
      asm_printf(cg, "global init_ram,btemp\ninit_ram:\n\tmovwf btemp,f\ninitloop:\n\tmoviw fsr0++\n\tmovwi fsr1++\n\tmovlw "
                     "1\nsubwf btemp,f\nmovlw 0\nsubwfb btemp+1,f\n\tmovf btemp+1,w\n\tiorwf btemp,w\n\tskipz\n\tgoto "
                     "initloop\n\tretlw 0\n");
    cg.target->btempUsed = true;
  }
  for (const VarSpace *s : spaces) {
    const uint32_t d = s->v_databytes;
    if (d && (s->v_flags & VF_BIGRAM) && s->v_idata && written(s->v_idata)) {
      initLinearObjects(cg, s);
      continue;
    }
    if (!d || (s->v_qualbits & static_cast<uint32_t>(Q_EEPROM)) || !written(s->v_idata) || !written(s->v_data)) continue;
    const char *ip = s->v_idata->pd_name, *dp = s->v_data->pd_name;
    const uint32_t start = s->v_base + s->v_bssbytes;
    const uint32_t lc = loopCost(s), sc = straightCost(s);
    asm_printf(cg, "; Initialize objects allocated to %s\n", s->v_name);
    asm_printf(cg, "\tglobal __p%s,__p%s\npsect cinit,class=CODE,delta=2,merge=1\n", ip, dp);
    p.curPsect = "cinit";
    auto fsr0 = [&] {
      asm_printf(cg, "\tmovlw low(__p%s)\n\tmovwf fsr0l\n\tmovlw high(__p%s)|80h\n\tmovwf fsr0h\n", ip, ip);
    };
    if (routine && std::min(lc, sc) > T) {
      fsr0();
      if (!L)
        asm_printf(cg, "\tmovlw low(__p%s)\n\tmovwf fsr1l\n\tmovlw high(__p%s)\n\tmovwf fsr1h\n\tmovlw 0%Xh\n\tfcall init_ram\n",
                   dp, dp, d);
      else
        asm_printf(cg,
                   "\tmovlw low(__p%s)\n\tmovwf fsr1l\n\tmovlw high(__p%s)\n\tmovwf fsr1h\n\tmovlw high(0%Xh)\n\tmovwf "
                   "btemp+1\n\tmovlw low(0%Xh)\n\tfcall init_ram\n",
                   dp, dp, d, d);
    } else if (lc < sc) {
      fsr0();
      if (!isCommon(s)) vyk_selectBank(cg, static_cast<int>(chip_bankOf(cg.chip, start)));
      for (uint32_t i = 0; i < d; ++i) asm_printf(cg, "\tmoviw fsr0++\n\tmovwf (__p%s+%u)&07Fh\n", dp, i);
    } else {
      if (!isCommon(s)) vyk_selectBank(cg, static_cast<int>(chip_bankOf(cg.chip, start)));
      for (uint32_t i = 0; i < d; ++i)
        asm_printf(cg, "\tfcall\t__p%s+%d\t\t;fetch initializer\n\tmovwf\t__p%s+%d&07fh\t\t\n", ip, i, dp, i);
    }
  }
}

// ---- the cinit psect --------------------------------------------------------------------
void emit_cinit_start(CodeGen &cg) {
  const char *cls = vyk_traits(cg).codeClass;
  LineText t;
  t.lit("psect cinit,class=").str(cls).lit(",delta=2\nglobal start_initialization\nstart_initialization:\n\n");
  t.lit("global __initialization\n__initialization:\n");
  asm_text(cg, t);
  prog(cg).curPsect = "cinit";
}

void emit_clear_ram(CodeGen &cg, const std::vector<VarSpace *> &spaces) { vyk_traits(cg).clearRam(cg, spaces); }

void emit_init_ram(CodeGen &cg, const std::vector<VarSpace *> &spaces) {
  ProgramState &p = prog(cg);
  if (!p.factsSet) {
    // Out of reset the bank-select bits are 0.
    p.factsSet = true;
    vyk_forgetFacts(cg);
    facts_set(cg, KS_BANK0 | KS_BANK1 | bsr_bits(cg), 0);
  }
  vyk_traits(cg).initRam(cg, spaces);
}

void emit_cinit_end(CodeGen &cg) {
  const ArchTraits &a = vyk_traits(cg);
  LineText t;
  t.lit("psect cinit,class=").str(a.codeClass).lit(",delta=2,merge=1\n");
  t.lit("global end_of_initialization,__end_of__initialization\n\n");
  t.lit(";End of C runtime variable initialization code\n\nend_of_initialization:\n__end_of__initialization:\n");
  asm_text(cg, t);
  if (a.enhanced) int_initLevels(cg);
  asm_printf(cg, "%s\n", a.cinitBankReset);
  if (a.enhanced && (cg.opt.stackModel & (STACK_HYBRID | STACK_REENTRANT)))
    asm_printf(cg,
               "\n;Initialize the stack pointer (FSR1)\n\tglobal ___sp\n\tmovlw low(___sp)\n\tmovwf fsr1l\n\tmovlw "
               "high(___sp)\n\tmovwf fsr1h\n");
  if (a.enhanced) reent_clearFrames(cg);
  asm_printf(cg, "ljmp _main\t;jump to C main() function\n");
  prog(cg).curPsect = "cinit";
}

// ---- the end of the module -------------------------------------------------------------
void emit_module_end(CodeGen &cg) {
  TargetState &t = *cg.target;
  const ArchTraits &a = vyk_traits(cg);
  if (t.vemoraGiven) asm_printf(cg, "global\t___IT\n___IT\tequ\t%d\n", t.vemora);
  const uint64_t words = cg.chip ? cg.chip->c_romsize : 0;
  asm_text(cg, LineText().lit("global\t___latbits\n___latbits\tequ\t").dec(words ? vyk_bitLength((words - 1) >> a.pageShift) : 0).lit("\n"));
  fptable_writeAll(cg);
  const bool flags = int_needsFlagsByte(cg);
  if (!cg.suppressOutput && (t.btempUsed || flags)) {
    uint32_t size = t.btempSize;
    if (size == 0 && flags) size = 1;
    LineText x;
    x.lit("\tglobal\tbtemp\n\tbtemp set 0").hex(t.btempBase).lit("h\n");
    x.lit("\n\tDABS\t1,").dec(t.btempBase).ch(',').dec(size).lit("\t;btemp\n");
    if (flags) x.lit("\tglobal\t").str(int_flagsReg()).lit("\n\t").str(int_flagsReg()).lit("\tset btemp\n");
    // The names of the scratch words, triples and longs over the area.
    auto names = [&](const char *stem, uint32_t width, uint32_t most) {
      for (uint32_t i = 0; i < size / width && i < most; ++i) {
        x.lit("\tglobal\t").str(stem).dec(i).lit("\n\t").str(stem).dec(i).lit(" set btemp+").dec(width * i).lit("\n");
      }
    };
    if (size >= 2) names("wtemp", 2, UINT32_MAX);
    if (size >= 3) names("ttemp", 3, UINT32_MAX);
    if (size >= 4) {
      names("ltemp", 4, 3);
      if (size >= 6) x.lit("\tglobal\tltemp3\n\tltemp3 set btemp+2\n");
    }
    asm_text(cg, x);
  }
  if (cg.opt.runtime & RT_FLP) {
    const uint32_t b = t.btempBase;
    asm_printf(cg, "\tDABS\t1,%u,1,___DCByte\n\tDABS\t1,%u,1,___DCDelay\n\tDABS\t1,%u,1,___flp_WREG_temp\n\tDABS\t1,%u,1,___flp_GIE_temp\n",
               b - 1, b - 2, b - 3, b - 4);
  }
  for (const auto *list : {&t.prog.bigramBss, &t.prog.bigramData})
    for (const auto &[name, address] : *list)
      asm_printf(cg, "global __p%s\n__p%s\tequ\t%u\n", name.c_str(), name.c_str(), address);
  asm_printf(cg, "\tend\n");
}

// ---- feature lines ---------------------------------------------------------------------
void note_runtime_use(CodeGen &cg, const SymbolRecord *sym) {
  if (!sym || !sym->s_basename) return;
  TargetState &t = *cg.target;
  ProgramState &p = t.prog;
  const char *n = sym->s_basename;
  if (std::strcmp(n, "___resetbits") == 0 || std::strcmp(n, "___powerdown") == 0 || std::strcmp(n, "___timeout") == 0) {
    t.usesResetBits = true;
    return;
  }
  if (!sym->s_type || !typeIsFunction(sym->s_type)) return;
  const bool inC = !(sym->s_flags & SF_EXTERN);
  // The library's eeprom_read and eeprom_write have nothing to reach on a
  // device without a data EEPROM (a program's own definitions are its own).
  const bool eeBuiltin = std::strcmp(n, "_eeprom_read") == 0 || std::strcmp(n, "_eeprom_write") == 0;
  if (eeBuiltin && !inC && cg.chip && !chip_hasEEPROM(cg.chip)) msg_once(1479);
  if (std::strcmp(n, "_eeprom_read") == 0) {
    t.usesEepromRead = true;
    if (!p.eeReadSeen) p.eeReadInC = inC;
    p.eeReadSeen = true;
  } else if (std::strcmp(n, "_eeprom_write") == 0) {
    t.usesEepromWrite = true;
    if (!p.eeWriteSeen) p.eeWriteInC = inC;
    p.eeWriteSeen = true;
  }
}

void dump_runtime_use(CodeGen &cg) {
  const TargetState &t = *cg.target;
  const ProgramState &p = t.prog;
  pfLine(cg, "any_resetbits___ %d", t.usesResetBits ? 1 : 0);
  pfLine(cg, "any_eeprom_write___ %d", t.usesEepromWrite && !p.eeWriteInC ? 1 : 0);
  pfLine(cg, "any_eeprom_read___ %d", t.usesEepromRead && !p.eeReadInC ? 1 : 0);
  // The runtime option gives the setting when no pragma record did.
  const int stackcall = p.stackcallUsage >= 0 ? p.stackcallUsage : (cg.opt.runtime & RT_STACKCALL) ? 1 : -1;
  if (stackcall >= 0) pfLine(cg, "any_stackcall___ %d", stackcall);
}

void runtime_use_option(CodeGen &cg, IcodeStream &st) {
  const char *word = getToken(cg, st);
  if (!word) return;
  if (strcasecmp(word, "stackcall=on") == 0) cg.target->prog.stackcallUsage = 1;
  else if (strcasecmp(word, "stackcall=off") == 0) cg.target->prog.stackcallUsage = 0;
}
