// What the target's program-level files share: the architecture and
// its traits row, bit lengths and page bits, fresh labels and level names,
// function marks, the psect lines this module writes itself, and bank
// selection through the bank tracking.
#include <cstdio>
#include <cstring>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/textfmt.h"
#include "codegen/whole.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/stringcache.h"

// Gives the other program-level files one view of the device and one way into the psects. vyk_arch
// reads the chip record anew on each call and picks a row of kTraits, whose RAM clearing and
// copying functions are the ones declared here. Psect requests by kind, by space or by function
// all end in writePsect, which checks them against the psect name kept in ProgramState. The
// current function, its level mask and funcCounter live there too and must be set before a level
// prefix or text psect is asked for.
void vyk12_clearRam(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void vyk12_initRam(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void vyk14_clearRam(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void vyk14_initRam(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void vyk14e_clearRam(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void vyk14e_initRam(CodeGen &cg, const std::vector<VarSpace *> &spaces);

namespace {

// Indexed by VykArch, so the rows must keep the enum's order, and the values match the fields of
// ArchTraits by position. A row left out would be zero-filled, with null clearRam and initRam.
constexpr ArchTraits kTraits[VA_COUNT] = {
    {"VYK12", "ENTRY", true, false, false, 9, "clrf fsr", "\tretlw 0\n", 0, false, false, false, "", false,
     vyk12_clearRam, vyk12_initRam},
    {"VYK12E", "ENTRY", true, false, false, 9, "movlb 0", "\tretlw 0\n", 0, false, false, false, "", true,
     vyk12_clearRam, vyk12_initRam},
    {"VYK12IE", "ENTRY", true, false, false, 9, "movlb 0", "\treturn\n", 9, true, false, false, "", true,
     vyk12_clearRam, vyk12_initRam},
    {"VYK14", "CODE", false, true, false, 11, "clrf status", "\treturn\n", 8, true, true, true, "fsr", true,
     vyk14_clearRam, vyk14_initRam},
    {"VYK14E", "CODE", false, true, true, 11, "movlb 0", "\treturn\n", 8, false, false, false, "fsr0l", true,
     vyk14e_clearRam, vyk14e_initRam},
    {"VYK14EX", "CODE", false, true, true, 11, "movlb 0", "\treturn\n", 8, false, false, false, "fsr0l", true,
     vyk14e_clearRam, vyk14e_initRam},
};

// The static psect rows this module selects: kind, name pattern, flags.
struct PsectRow {
  uint32_t kind;
  const char *name;
  const char *flags;
};
// Kinds 4 and 5 share a name, as do 8 and 9. Flags go out only with the first line for a name, so
// the kind selected first fixes them.
constexpr PsectRow kPsects[] = {
    {1, "text%u", "local,class=CODE,delta=2,merge=1"},
    {4, "maintext", "global,class=CODE,delta=2,split=1"},
    {5, "maintext", "global,class=CODE,delta=2,merge=1,split=1"},
    {8, "intentry", "class=CODE,delta=2"},
    {9, "intentry", "class=ENTRY,delta=2"},
    {10, "swtext%u", "local,class=CONST,delta=2"},
    {11, "jmp_tab", "class=ENTRY,delta=2"},
    {16, "functab", "class=ENTRY,delta=2"},
};

void writePsect(CodeGen &cg, const char *name, const char *flags, bool force) {
  ProgramState &p = cg.target->prog;
  // A measuring run writes nothing and leaves the written state alone.
  if (cg.suppressOutput) return;
  // Only the name is compared; force repeats the line even when that psect is already current.
  if (!force && p.curPsect == name) return;
  p.curPsect = name;
  // The data output's psect is no longer current: it writes its line again
  // when it is next selected, and nothing until then.
  cg.target->dataout.current = nullptr;
  cg.target->dataout.lastPsect = nullptr;
  LineText t;
  t.lit("psect\t").str(name);
  // The insert succeeds once per name, so the flags and the __p label are written once and the
  // label is never defined twice. Later lines carry the bare name.
  if (p.declaredPsects.insert(name).second) {
    if (flags) t.ch(',').str(flags);
    t.lit("\nglobal __p").str(name).lit("\n__p").str(name).ch(':');
  }
  t.lit("\n");
  asm_text(cg, t);
}

}  // namespace

// The first test that holds decides, and a device that passes none is treated as VYK14.
VykArch vyk_arch(const CodeGen &cg) {
  const ChipInfo *ci = cg.chip;
  if (chip_isVYK12IE(ci)) return VA_VYK12IE;
  if (chip_isVYK12E(ci)) return VA_VYK12E;
  if (chip_isVYK12(ci)) return VA_VYK12;
  if (chip_isVYK14EX(ci)) return VA_VYK14EX;
  if (chip_isVYK14E(ci)) return VA_VYK14E;
  return VA_VYK14;
}

const ArchTraits &vyk_traits(const CodeGen &cg) { return kTraits[vyk_arch(cg)]; }

// Zero has length 0, 1 has length 1 and 8 has length 4.
uint32_t vyk_bitLength(uint64_t value) {
  uint32_t n = 0;
  for (; value; value >>= 1) ++n;
  return n;
}

// Taking 1 off first keeps an exact multiple from costing a bit: 2048 words give 0, 2049 give 1,
// and 8192 give 8191 >> 11 = 3, so 2 bits. A size of 0 is caught before the subtraction could
// wrap.
uint32_t vyk_pageBits(const CodeGen &cg) {
  const uint64_t words = cg.chip ? cg.chip->c_romsize : 0;
  return words ? vyk_bitLength((words - 1) >> 11) : 0;
}

// Kinds have gaps, so the row is searched for; a kind without a row writes nothing.
void vyk_psect(CodeGen &cg, uint32_t kind, uint32_t instance, bool force) {
  if (cg.suppressOutput) return;  // a measuring run writes no psect line (writePsect)
  for (const PsectRow &row : kPsects) {
    if (row.kind != kind) continue;
    writePsect(cg, fmt_cached(row.name, instance), row.flags, force);
    return;
  }
}

void vyk_spacePsect(CodeGen &cg, PsectDesc *psect) {
  if (!psect) return;
  writePsect(cg, psect->pd_name, psect->pd_flags, false);
  psect->pd_written = true;
}

void vyk_textPsect(CodeGen &cg, const SymbolRecord *func) {
  const ArchTraits &a = vyk_traits(cg);
  // Where the entry jumps to its body (VYK14), the interrupt function falls through to the choices
  // below and its body lands in a text psect like other code.
  if (vyk_isInterrupt(func) && a.intEntryKind && !a.jumpsToBody) vyk_psect(cg, a.intEntryKind);
  else if (vyk_isMain(func)) vyk_psect(cg, a.enhanced ? 5 : 4);
  else vyk_psect(cg, 1, cg.target->prog.funcCounter);
}

void vyk_selectBank(CodeGen &cg, int bank) { bank_select(cg, nullptr, 0, bank); }
// The recorded facts and the bank tracking are dropped together, so that neither still holds a
// bank the other has forgotten.
void vyk_forgetBank(CodeGen &cg) {
  facts_forget(cg, KS_BANKBITS | KS_IRP | bsr_bits(cg) | KS_BANKSEL_ID);
  bank_reset(cg);
}
void vyk_forgetFacts(CodeGen &cg) { facts_forget(cg, ~KS_KEEP); }
int vyk_localBank(const CodeGen &cg) { return cg.target->esc.bank.localBank; }

uint32_t vyk_newLabel(CodeGen &cg) { return static_cast<uint32_t>(++cg.rd.nextLabel); }

// Bit n stands for level n and the lowest set bit names the level: 2 gives "i1", 4 gives "i2". The
// early return also keeps a mask of 0 from looping forever.
const char *vyk_maskName(uint32_t mask) {
  if (mask <= 1) return "";
  uint32_t level = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++level;
  }
  return fmt_cached("i%u", level);
}

const char *vyk_levelPrefix(CodeGen &cg) {
  const ProgramState &p = cg.target->prog;
  const SymbolRecord *f = p.curFunc;
  if (!f || (f->s_track & TR_STACKBASED) || vyk_namedByB(cg, f)) return "";
  const uint32_t mask = p.curLevelMask;
  // mask & (mask - 1) is nonzero when more than one bit is set, as in 6 & 5 = 4; a function
  // compiled for several levels has no single level to be named after.
  if (mask <= 1 || (mask & (mask - 1))) return "";
  return vyk_maskName(mask);
}

// The interrupt qualifier may stand on the function's type or on its
// return type (void interrupt isr(void)): the core's test reads both.
bool vyk_isInterrupt(const SymbolRecord *func) { return int_isInterruptFunc(func); }
bool vyk_isReentrant(const SymbolRecord *func) { return func && (func->s_track & TR_STACKBASED); }
bool vyk_isMain(const SymbolRecord *func) {
  return func && ((func->s_flags & SF_MAIN) || (func->s_basename && std::strcmp(func->s_basename, "_main") == 0));
}
bool vyk_addressTaken(const SymbolRecord *func) { return func && (func->s_track & TR_ADDR); }
bool vyk_tableCall(const SymbolRecord *func) { return func && (func->s_track & TR_TABLECALL); }

// Names are compared by text, and entries with a null name are skipped.
bool vyk_namedByB(const CodeGen &cg, const SymbolRecord *func) {
  if (!func || !func->s_basename) return false;
  for (const auto &entry : cg.opt.bTable)
    if (entry.first && std::strcmp(entry.first, func->s_basename) == 0) return true;
  return false;
}

const char *vyk_autoAreaName(const SymbolRecord *func) {
  if (func->s_autoarea && func->s_autoarea->s_basename) return func->s_autoarea->s_basename;
  return cache_sprintf("??%s", func->s_basename);
}

const char *vyk_paramAreaName(const SymbolRecord *func) {
  if (func->s_area && func->s_area->s_basename) return func->s_area->s_basename;
  return cache_sprintf("?%s", func->s_basename);
}
