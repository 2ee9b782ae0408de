// The bank-selection instructions of each architecture: the baseline's
// FSR bits 5 to 7, the mid-range's RP0/RP1 (and IRP for indirect access),
// and movlb on the enhanced devices.  Each writer leaves out what the
// known-state facts already hold and records what it selected; the
// instructions go straight to the output, ahead of the line being built.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/state.h"
#include "common/kvdebug.h"

namespace {

// Turns a bank number into the instructions that select it, one writer per architecture.
// bank_select in banking.cpp picks the writer; the writer compares the bank with the known-state
// facts, sends the missing instructions through direct, then sets the facts to the new bank. The
// facts change even when suppressOutput drops the text, so a silent pass makes the same later
// decisions as a writing one. The current-bank readers turn these facts back into a number, and
// the address tests tell which operands need no selection or lie among the special registers.
void direct(CodeGen &cg, const char *format, ...) __attribute__((format(printf, 2, 3)));
void direct(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  char buf[160];
  va_list ap;
  va_start(ap, format);
  // Text beyond 159 characters would be cut off, newline included, so the formats must stay short.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  asm_puts(cg, buf);
}

uint32_t banks(const CodeGen &cg) { return cg.chip ? cg.chip->c_banks : 1; }

// Whether the fact bit is known to hold the value.
bool holds(CodeGen &cg, uint64_t bit, bool value) {
  // An unknown bit holds neither 0 nor 1, so it makes the caller write the instruction.
  return facts_known(cg, bit) && (facts_value(cg, bit) != 0) == value;
}

// The byte address of an absolute symbol an operand names, or -1.
int64_t symbolAddress(const TreeNode *tree) {
  // Callers rely on -1 lying below every register range they test.
  if (!tree || !tree->t_sym) return -1;
  const SymbolRecord *s = tree->t_sym;
  uint64_t a = s->s_address;
  // Bit objects are addressed in bits: bit address 27 is bit 3 of byte 3.
  if (s->s_type && typeArith(s->s_type) == ARITH_BIT) a /= 8;
  return static_cast<int64_t>(a);
}

// One bank bit: bsf/bcf unless the fact holds it (or, on the mid-range at
// low optimisation, also when the whole bank differs).
void bankBit(CodeGen &cg, uint64_t fact, bool wanted, int32_t bank, const char *set, const char *clear,
             bool rewriteWhenBankDiffers, bool bankDiffers) {
  const bool known = holds(cg, fact, wanted);
  // The formats of all callers take a string and then the bank; the string is empty here.
  if (!known || (rewriteWhenBankDiffers && bankDiffers)) direct(cg, wanted ? set : clear, "", bank);
  // The fact is stored in its own bit position, not as 1.
  facts_set(cg, fact, wanted ? fact : 0);
}

}  // namespace

void vyk12_selectBank(CodeGen &cg, TreeNode *, int32_t bank) {
  DB_CHECK_TEXT(chip_isVYK12(cg.chip), "chip_isVYK12(ci)");
  if (bank == BANK_NONE || banks(cg) <= 1 || bank < 0) return;
  const uint32_t b = static_cast<uint32_t>(bank);
  bankBit(cg, KS_BANK0, b & 1, bank, "\tbsf\tfsr,5\t;FSR5=1,%s select bank%d\n",
          "\tbcf\tfsr,5\t;FSR5=0,%s select bank%d\n", false, false);
  // A bit is written only when the chip has banks that need it: the second from three banks on,
  // the third from five. Bank 5 is binary 101, so FSR5 and FSR7 are set and FSR6 is cleared.
  if (banks(cg) >= 3)
    bankBit(cg, KS_BANK1, b & 2, bank, "\tbsf\tfsr,6\t;FSR6=1,%s select bank%d\n",
            "\tbcf\tfsr,6\t;FSR6=0,%s select bank%d\n", false, false);
  if (banks(cg) >= 5)
    bankBit(cg, KS_BANK2, b & 4, bank, "\tbsf\tfsr,7\t;FSR7=1,%s select bank%d\n",
            "\tbcf\tfsr,7\t;FSR7=0,%s select bank%d\n", false, false);
}

void vyk14_selectBank(CodeGen &cg, TreeNode *tree, int32_t bank) {
  if (bank == BANK_NONE || banks(cg) <= 1 || bank < 0) return;
  // These registers are reached from any bank, so the selection in force and its facts stay as
  // they are.
  if (vyk14_isCoreSfr(cg, tree)) return;
  // Going from bank 1 to bank 3 only RP1 changes. Above optimisation level 1 only RP1 is written;
  // at level 1 or below the differing bank number makes bankBit write RP0 again too.
  const int32_t current = (facts_value(cg, KS_BANK0) ? 1 : 0) + 2 * (facts_value(cg, KS_BANK1) ? 1 : 0);
  const bool low = cg.opt.optLevel <= 1;
  const uint32_t b = static_cast<uint32_t>(bank);
  bankBit(cg, KS_BANK0, b & 1, bank, "\tbsf\tstatus, 5\t;RP0=1,%s select bank%d\n",
          "\tbcf\tstatus, 5\t;RP0=0,%s select bank%d\n", low, current != bank);
  if (banks(cg) >= 3)
    bankBit(cg, KS_BANK1, b & 2, bank, "\tbsf\tstatus, 6\t;RP1=1,%s select bank%d\n",
            "\tbcf\tstatus, 6\t;RP1=0,%s select bank%d\n", low, current != bank);
}

void vyk14_selectIrp(CodeGen &cg, int32_t bank) {
  if (banks(cg) <= 1 || bank == BANK_NONE || bank == BANK_UNKNOWN || bank < 0) return;
  // IRP picks a pair of banks, 0/1 or 2/3, so only bit 1 of the bank number counts.
  const bool wanted = (bank & 2) != 0;
  if (!holds(cg, KS_IRP, wanted)) direct(cg, "\tb%cf\tstatus, 7\t;select IRP bank%d\n", wanted ? 's' : 'c', bank);
  // The shift moves bit 1 to bit 11, the place the fact is kept in: banks 2 and 3 give 2048, banks
  // 0 and 1 give 0.
  facts_set(cg, KS_IRP, static_cast<uint64_t>(bank & 2) << 10);
}

void vyk14e_selectBank(CodeGen &cg, TreeNode *tree, int32_t bank, bool force) {
  if (bank == BANK_NONE || banks(cg) <= 1 || bank < 0) return;
  if (vyk14e_isCoreSfr(cg, tree)) return;
  const uint64_t bsr = bsr_bits(cg);
  // All bank bits must be known; a partly known BSR counts as a different bank.
  const bool known = facts_known(cg, bsr) && facts_value(cg, bsr) == static_cast<uint64_t>(bank);
  if (force || !known) {
    // A forced movlb may repeat the bank already selected, so the assembler's optimiser is
    // switched off around it and its former setting restored afterwards.
    if (force) direct(cg, "asmopt push\nasmopt off\n");
    direct(cg, "\tmovlb %d\t;%s select bank%d\n", bank, force ? " force" : "", bank);
    if (force) direct(cg, "asmopt pop\n");
  }
  facts_set(cg, bsr, static_cast<uint64_t>(bank));
}

// Common memory is reachable here only from banks up to top, so BANK_NONE can still need a movlb.
// With top 3 and eight banks, selecting 2 and then 5 leaves 2 remembered, and a following common
// access goes back to bank 2.
void vyk12e_selectBank(CodeGen &cg, TreeNode *, int32_t bank) {
  BankState &s = cg.target->esc.bank;
  const int32_t top = static_cast<int32_t>(chip_commonTopBank(cg.chip));
  int32_t select = bank;
  if (bank == BANK_NONE) {
    // When every bank is within top, common memory is in reach whatever is selected.
    if (top + 1 >= static_cast<int32_t>(banks(cg))) return;
    select = s.remembered;
  } else if (bank == BANK_REMEMBERED) {
    select = s.remembered;
  } else {
    if (bank < 0 || banks(cg) <= 1) return;
    // Banks above top are not remembered, since returning to one would not reach common memory.
    if (bank <= top) s.remembered = bank;
  }
  const uint64_t bsr = bsr_bits(cg);
  if (!(facts_known(cg, bsr) && facts_value(cg, bsr) == static_cast<uint64_t>(select)))
    direct(cg, "\tmovlb %d\t;%s select bank%d\n", select, "", select);
  facts_set(cg, bsr, static_cast<uint64_t>(select));
}

int32_t vyk12_currentBank(CodeGen &cg) {
  // Both bits must be known. FSR5=0 with FSR6=1 then gives bank 2.
  if (!facts_known(cg, KS_BANK0 | KS_BANK1)) return BANK_UNKNOWN;
  return (facts_value(cg, KS_BANK0) ? 1 : 0) + 2 * (facts_value(cg, KS_BANK1) ? 1 : 0);
}

// RP0 and RP1 are recorded under the same two facts as FSR5 and FSR6, so the same reader serves.
int32_t vyk14_currentBank(CodeGen &cg) { return vyk12_currentBank(cg); }

int32_t vyk14e_currentBank(CodeGen &cg) {
  const uint64_t bsr = bsr_bits(cg);
  // The mask is zero on a chip with a single bank, which leaves no bits to ask about.
  if (!bsr || !facts_known(cg, bsr)) return BANK_UNKNOWN;
  return static_cast<int32_t>(facts_value(cg, bsr));
}

bool vyk14_isCoreSfr(CodeGen &cg, const TreeNode *tree) {
  // Below optimisation level 2 the answer is false even for these registers, so their bank is
  // still selected.
  if (cg.opt.optLevel < 2 || bank_arch(cg) != BankArch::vyk14) return false;
  const int64_t a = symbolAddress(tree);
  return a >= 2 && a <= 4;
}

bool vyk14e_isCoreSfr(CodeGen &cg, const TreeNode *tree) {
  if (cg.opt.optLevel < 2 || bank_arch(cg) != BankArch::vyk14e) return false;
  const int64_t a = symbolAddress(tree);
  return a >= 2 && a <= 11;
}

// Puts the high address byte for indirect access in W, for vyk14e_loadFsrHigh to store; W must
// survive in between. Bank 4 loads 2. Banks 0 and 1 need no load because that function clears the
// register instead.
void vyk14e_loadBankPair(CodeGen &cg, int32_t bank) {
  if (bank < 2 || banks(cg) <= 1) return;
  direct(cg, "\tmovlw %d\t; select bank%d/%d\n", bank / 2, bank, bank + 1);
}

void vyk14e_loadFsrHigh(CodeGen &cg, const TreeNode *tree, uint32_t level, int32_t bank) {
  constexpr uint32_t REG_FSR0 = 78;
  // Levels past the last entry, 8, use that entry. Any register other than FSR0 is taken as FSR1.
  const bool fsr0 = tree && tree->t_ret[level < 9 ? level : 8] == REG_FSR0;
  if (bank == BANK_NONE || bank == 0 || bank == 1 || banks(cg) <= 1)
    direct(cg, "\tclrf %s\t\n", fsr0 ? "fsr0h" : "fsr1h");
  else
    direct(cg, "\tmovwf %s\t\n", fsr0 ? "fsr0h" : "fsr1h");
}

bool vyk14_isNotGpr(CodeGen &cg, const TreeNode *tree) {
  DB_CHECK_TEXT(bank_arch(cg) == BankArch::vyk14, "chip_isVYK14(ci)");
  if (bank_arch(cg) != BankArch::vyk14) return true;
  const int64_t a = symbolAddress(tree);
  // Without a symbol there is no address to judge, and the operand is not reported as a special
  // register.
  if (a < 0) return false;
  // Unsigned differences: an address below a range counts as outside it.
  const uint32_t u = static_cast<uint32_t>(a);
  // The ranges are 0x1A0-0x1FF, 0xA0-0xFF, and 0x20-0x7F with its copy at 0x120-0x17F, folded in
  // by clearing 0x100. Address 0x130 becomes 0x30, 16 past 0x20, so the result is false; 0x85 is
  // outside all of them and gives true.
  return u - 0x1A0u > 95 && u - 0xA0u > 95 && (u & ~0x100u) - 0x20u > 95;
}

bool vyk14e_isSfr(CodeGen &cg, const TreeNode *tree) {
  DB_CHECK_TEXT(bank_arch(cg) == BankArch::vyk14e, "chip_isEMidrange(ci)");
  if (bank_arch(cg) != BankArch::vyk14e) return true;
  const int64_t a = symbolAddress(tree);
  // The bank size test also keeps the remainder below from dividing by zero.
  if (a < 0 || !cg.chip->c_banksize) return false;
  // Only the offset within the bank matters. With 128-byte banks whose general registers start at
  // 32, address 0x8C has offset 12 and counts as special, 0xA0 has offset 32 and does not.
  return static_cast<uint64_t>(a) % cg.chip->c_banksize < chip_bankGPRStart(cg.chip);
}

std::string bank_printState(CodeGen &cg) {
  const KnownState &k = cg.tmpl.facts;
  auto bit = [&](const char *name, uint64_t b) {
    // A question mark stands for a bit whose value is not known.
    return std::string(name) + "=" + ((k.known & b) ? ((k.values & b) ? "1 " : "0 ") : "? ");
  };
  std::string s;
  switch (bank_arch(cg)) {
    case BankArch::vyk12:
      s = bit("FSR5", KS_BANK0);
      if (banks(cg) >= 3) s += bit("FSR6", KS_BANK1);
      if (banks(cg) >= 5) s += bit("FSR7", KS_BANK2);
      break;
    case BankArch::vyk14:
      s = bit("RP0", KS_BANK0);
      if (banks(cg) >= 3) s += bit("RP1", KS_BANK1) + bit("IRP", KS_IRP);
      s += "\n";
      break;
    case BankArch::vyk14e:
    case BankArch::vyk12e: {
      const uint64_t bsr = bsr_bits(cg);
      // The number is printed only when every bank bit is known, as a partial value would name a
      // wrong bank.
      s = bsr && (k.known & bsr) == bsr ? "BSR=" + std::to_string(k.values & bsr) + " " : "BSR=? ";
      break;
    }
    default: break;
  }
  return s;
}

// Defines the assembler macro apbank for one fixed bank. It writes its bits unconditionally and
// neither reads nor updates the facts. A bank out of range still gets a macro, holding just a
// comment, so that uses of the name assemble.
void bank_writeApbank(CodeGen &cg, int32_t bank) {
  static constexpr const char *kFsr[] = {
      "apbank macro\n\tbcf\tfsr,5\n\tbcf\tfsr,6\n\tendm\n", "apbank macro\n\tbsf\tfsr,5\n\tbcf\tfsr,6\n\tendm\n",
      "apbank macro\n\tbcf\tfsr,5\n\tbsf\tfsr,6\n\tendm\n", "apbank macro\n\tbsf\tfsr,5\n\tbsf\tfsr,6\n\tendm\n"};
  static constexpr const char *kStatus[] = {
      "apbank macro\n\tbcf\tstatus,5\n\tbcf\tstatus,6\n\tendm\n",
      "apbank macro\n\tbsf\tstatus,5\n\tbcf\tstatus,6\n\tendm\n",
      "apbank macro\n\tbcf\tstatus,5\n\tbsf\tstatus,6\n\tendm\n",
      "apbank macro\n\tbsf\tstatus,5\n\tbsf\tstatus,6\n\tendm\n"};
  const BankArch a = bank_arch(cg);
  // The tables are indexed by bank, with bit 5 as the low bit: entry 2 clears bit 5 and sets bit
  // 6.
  if (a == BankArch::vyk12 && bank >= 0 && bank <= 3) asm_printf(cg, "%s", kFsr[bank]);
  else if (a == BankArch::vyk14 && bank >= 0 && bank <= 3) asm_printf(cg, "%s", kStatus[bank]);
  else if ((a == BankArch::vyk14e && bank >= 0 && bank <= 15) || (a == BankArch::vyk12e && bank >= 0 && bank <= 7))
    asm_printf(cg, "apbank macro\n\tmovlb\t%d\n\tendm\n", bank);
  else asm_printf(cg, "apbank macro\n\t; no bank selection necessary for common memory\n\tendm\n");
}
