// The runtime start-up module (see startup.h).  Every text below is a line
// of the assembly language of the 12/14-bit assembler; instructions and
// directives are indented, labels and equates of plain names start in
// column 0.
#include "drover/startup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/vector.h"
#include "drover/config.h"
#include "drover/options.h"

namespace {

// Bank-selection state: the bank selected last (-1 none yet) and what the
// bank bits were last set to.
int gCurrentBank = -1;
// The state last written to bits 5, 6 and 7 of the register that holds the bank bits. select_bank
// compares against them to leave out instructions that would change nothing.
bool gBit5, gBit6, gBit7;
// Set while a body is being written and read afterwards through startup_interruptFlag. Baseline
// devices other than VYK12IE do not compute it, so there it keeps the value from startup_reset.
int gInterruptFlag;

const ChipInfo *chip() { return opts.chip; }

// The clocksw bit of --errata.
constexpr uint64_t kErrataClocksw = 0x8000;

// These architectures select a bank with a single movlb; on the others select_bank has to change
// single bits of a register.
bool hasMovlb(const ChipInfo *ci) {
  return chip_isArch(ci, ARCH_VYK12E | ARCH_VYK12IE | ARCH_VYK14E | ARCH_VYK14EX) != 0;
}

// The bodies take a length other than 0 as the sign that a power-up routine exists and jump to it
// instead of to start.
uint64_t powerupLength() { return symt_psect_length("powerup"); }

// The interrupt flag of VYK12IE and the mid-range devices: whether the
// prelink placed any interrupt code.
void computeInterruptFlag() { gInterruptFlag = symt_psect_length("intentry") != 0; }

// The oscillator calibration value of --runtime=oscval (hexadecimal).
unsigned oscvalValue() {
  // The prefix is optional: "0x34" and "34" both give 0x34, which is 52.
  const char *p = opts.oscvalArg;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  return static_cast<unsigned>(std::strtoul(p, nullptr, 16));
}

void debuggerNop(FILE *f, const StartupLayout &layout) {
  const uint64_t debuggers = DBG_QDX2 | DBG_QDX3 | DBG_BRANDLE2 | DBG_BRANDLE3 | DBG_VEMORA;
  // Either condition is enough. The bodies call this right after the reset label, so the nop comes
  // before any other start-up instruction there.
  if (layout.memoryExcluded || (opts.debugger & debuggers))
    std::fputs("\tnop\t; NOP inserted due to debugger requirements\n\n", f);
}

// For devices without a data stack. The symbols are still defined so that references to them
// resolve: both bounds are 0, and ___sp and ___int_sp share one address because nothing is
// reserved between them.
void stackSymbols(FILE *f) {
  std::fputs(
      "\tglobal ___stacklo, ___stackhi\n\t___stacklo\tequ\t0\n\t___stackhi\tequ\t0\n\n\n"
      "\tpsect\tstack,class=STACK,space=2,noexec\n\tglobal ___sp,___int_sp\n\t___sp:\n\t___int_sp:\n",
      f);
}

void powerupComment(FILE *f) {
  std::fputs(
      "\tglobal powerup\n\n"
      "; Power-up routine detected. Jumping to powerup - assumes powerup will jump back to start\n",
      f);
}

void startComment(FILE *f) { std::fputs("\tglobal start\n\n; jump to start\n", f); }

void initStart(FILE *f, const StartupLayout &layout) {
  std::fputs("\n\n\tpsect\tinit\nstart:\n", f);
  // save_reset_bits forces bank 0 itself, so the other branch is needed only without it. After a
  // power-up routine or with a code offset, other code may have run before start, so the bank is
  // written whatever the recorded state says.
  if (opts.runtime & RT_RESETBITS)
    save_reset_bits(f, layout);
  else if (powerupLength() != 0 || layout.codeOffset)
    select_bank(f, 0, 1);
}

// The psect declarations of the enhanced baseline devices; the plain
// baseline devices take them up to the strings psect.
const char kBaselineCodePsects[] =
    "\tpsect\treset_wrap,class=ENTRY,delta=2\n\tpsect\ttext,class=CODE,delta=2\n"
    "\tpsect\tfunctab,class=ENTRY,delta=2\n\tpsect\tinit,class=ENTRY,delta=2\n"
    "\tpsect\tcinit,class=ENTRY,delta=2\n\tpsect\tend_init,class=ENTRY,delta=2\n"
    "\tpsect\tclrtext,class=ENTRY,delta=2\n\tpsect\tjmp_tab,class=ENTRY,delta=2\n"
    "\tpsect\tstrings,class=STRING,delta=2\n";
// Nothing is emitted between the labels, so all six name the same address, in whichever psect is
// current when this text is written.
const char kIntLevels[] =
    "\tglobal\tintlevel0,intlevel1,intlevel2, intlevel3, intlevel4, intlevel5\n"
    "intlevel0:\nintlevel1:\nintlevel2:\nintlevel3:\nintlevel4:\nintlevel5:\n";

// The code runs from reset_vec, which holds the calibration word, through reset_wrap with its
// jumps to start in init. The body ends in end_init, where write_startup_module adds the final
// jump.
void baselineBody(FILE *f, const StartupLayout &layout) {
  const ChipInfo *ci = chip();
  const bool ie = chip_isArch(ci, ARCH_VYK12IE) != 0;
  std::fprintf(f, "\tSTATUS\tequ\t3\n\tFSR\tequ\t4\nOSCCAL\tequ\t0x%lX\n\n",
               static_cast<unsigned long>(ci->c_osccal));
  std::fputs(kBaselineCodePsects, f);
  if (chip_isArch(ci, ARCH_VYK12E | ARCH_VYK12IE)) {
    std::fputs("\tpsect\tintentry,class=ENTRY,delta=2\n", f);
    std::fputs(kIntLevels, f);
  }
  std::fputs("\n", f);
  stackSymbols(f);
  std::fputs("\tpsect\treset_vec,class=CODE,delta=2\nreset_vec:\n", f);
  // The word at reset_vec is either a movlw with the user's value or one reserved word for the
  // value programmed into the device. The 0 in front of the digits keeps a value such as F4 a
  // number, 0F4h, and not a name.
  if (opts.runtime & RT_OSCVAL)
    std::fprintf(f, "\tmovlw 0%Xh\t;user defined oscillator calibration value\n", oscvalValue());
  else if (ci->c_oschow != OSCHOW_CALWORD)
    std::fputs("\tds 1\t;oscillator constant would be pre-programmed here\n", f);
  std::fputs("\tpsect\treset_wrap\nreset_wrap:\n", f);
  debuggerNop(f, layout);
  if (ie) {
    computeInterruptFlag();
    // Interrupt code lies between the reset code and init, so execution has to jump over it. What
    // follows is then written at prestart in init and no longer in reset_wrap.
    if (gInterruptFlag)
      std::fputs(
          "\tglobal prestart\n\n; jump around ISR\n"
          "\tgoto\tprestart & 0x1FF | (reset_wrap & not 0x1FF)\n\n"
          "\tpsect\tinit\nprestart:\n",
          f);
  }
  if (opts.runtime & RT_OSCCAL) {
    // The calibration value is still in W from the instruction at reset_vec, so nothing written
    // before the movwf may change W. The bank instructions used here leave it alone.
    select_bank(f, static_cast<int>(chip_bankOf(ci, static_cast<uint32_t>(ci->c_osccal))), 1);
    std::fprintf(f, "\tmovwf\t%ld\t\t;calibrate oscillator\n", static_cast<long>(ci->c_osccal));
    // No force is needed, because the forced selection above made the recorded state exact.
    select_bank(f, 0, 0);
  }
  if (powerupLength() != 0) {
    powerupComment(f);
    // The goto's operand takes its low 9 bits from powerup and the rest from reset_wrap, which
    // keeps it inside the 512-word page of the jump. With powerup at 0x245 and reset_wrap at 0x200
    // it is 0x045 | 0x200 = 0x245.
    std::fputs("\tgoto\tpowerup & 0x1FF | (reset_wrap & not 0x1FF)\n", f);
  } else {
    std::fputs("\t; No powerup routine\n", f);
    // Without interrupt code no goto is written and execution runs on in address order, so the
    // path to start then depends on how the psects are placed.
    if (ie && gInterruptFlag) {
      startComment(f);
      std::fputs("\tgoto\tstart & 0x1FF | (reset_wrap & not 0x1FF)\n\n", f);
    }
  }
  if (ie && !gInterruptFlag) std::fputs("\t; No interrupt routine\n", f);
  initStart(f, layout);
  std::fputs("\tpsect\tend_init\n", f);
  select_bank(f, 0, 0);
}

void midrangeBody(FILE *f, const StartupLayout &layout) {
  const ChipInfo *ci = chip();
  // A zero c_osccal stands for a device without a calibration register; both this block and the
  // one at the end of the body are then skipped.
  if (ci->c_osccal != 0) {
    std::fprintf(f, "\tOSCCAL\tequ\t0x%lX\n", static_cast<unsigned long>(ci->c_osccal));
    // The label's directive is indented: in column 0 the assembler would
    // read "global" as a label.
    if (opts.runtime & RT_OSCVAL)
      std::fprintf(f,
                   "\tpsect\tosccal,class=CODE,delta=2\n\tglobal ___osccal_val\n___osccal_val:\n"
                   "\tretlw\t0x%X\t;user defined oscillator constant\n",
                   oscvalValue());
    else if (ci->c_oschow != OSCHOW_CALWORD)
      std::fputs(
          "\tpsect\tosccal,class=CODE,delta=2\n\tglobal ___osccal_val\n___osccal_val:\n"
          "\t;oscillator constant would be pre-programmed here\n",
          f);
  }
  std::fputs("\tSTATUS\tequ\t3\n\tPCLATH\tequ\t0Ah\n\n", f);
  std::fputs("\tpsect\teeprom_data,class=EEDATA,delta=2,space=3,noexec\n"
             "\tpsect\tintentry,class=CODE,delta=2\n\tpsect\tfunctab,class=ENTRY,delta=2\n",
             f);
  std::fputs(kIntLevels, f);
  std::fputs("\tpsect\tinit,class=CODE,delta=2\n\tpsect\tcinit,class=CODE,delta=2\n"
             "\tpsect\ttext,class=CODE,delta=2\n\tpsect\tend_init,class=CODE,delta=2\n"
             "\tpsect\tclrtext,class=CODE,delta=2\n\tFSR\tset\t4\n"
             "\tpsect\tstrings,class=CODE,delta=2,reloc=256\n\n",
             f);
  stackSymbols(f);
  std::fputs("\tpsect\treset_vec\nreset_vec:\n", f);
  debuggerNop(f, layout);
  // Has to run before the tests of gInterruptFlag below, which decide on the jump to start.
  computeInterruptFlag();
  if (powerupLength() != 0) {
    powerupComment(f);
    // The same masking as on the baseline devices, with 11 bits for a 2048-word page: the low bits
    // come from powerup, the page from reset_vec.
    std::fputs("\tgoto\tpowerup & 0x7FF | (reset_vec & not 0x7FF)\n\n", f);
  } else {
    std::fputs("\t; No powerup routine\n", f);
    // RT_DOWNLOAD also asks for an explicit goto at the reset vector, even when there is no
    // interrupt code to jump over.
    if (gInterruptFlag || (opts.runtime & RT_DOWNLOAD)) {
      startComment(f);
      std::fputs("\tgoto\tstart & 0x7FF | (reset_vec & not 0x7FF)\n\n", f);
    }
  }
  if (!gInterruptFlag) std::fputs("\t; No interrupt routine\n", f);
  initStart(f, layout);
  std::fputs("\tpsect\tend_init\n", f);
  // The called ___osccal_val returns the value in W through a retlw, and the movwf stores it. The
  // exclusive-or with the bank's base leaves the offset in the bank: 0x90 with base 0x80 gives
  // 0x10. The bank is selected before the call, so the store follows the return directly.
  if (ci->c_osccal != 0 && (opts.runtime & RT_OSCCAL)) {
    const uint32_t osccal = static_cast<uint32_t>(ci->c_osccal);
    select_bank(f, static_cast<int>(chip_bankOf(ci, osccal)), 0);
    // movwf is indented: in column 0 it would be read as a label.
    std::fprintf(f, "\tfcall\t___osccal_val\n\tmovwf\t0x%lX ^ 0x%X\n",
                 static_cast<unsigned long>(osccal), chip_bankBaseOf(ci, osccal));
  }
  select_bank(f, 0, 0);
}

// The stack size argument of the selected stack model.
const char *stackSpec() {
  // The software model is tested first, then the hybrid one; any other setting uses the first
  // argument.
  if (opts.stack & STACK_SOFTWARE) return opts.stackArg[2];
  if (opts.stack & STACK_HYBRID) return opts.stackArg[1];
  return opts.stackArg[0];
}

// Differs from the mid-range body in using ljmp, which needs no page masking, and in laying out a
// data stack. The jump to powerup or start is written in every case here.
void enhancedBody(FILE *f, const StartupLayout &layout) {
  const ChipInfo *ci = chip();
  std::fputs("\tSTATUS\tequ\t3\n\tBSR\tequ\t8\n\tPCLATH\tequ\t0Ah\n", f);
  if (opts.runtime & RT_FLP)
    std::fputs("\tGLOBAL\t_HAS_FUNCTIONLEVELPROF_\n\t_HAS_FUNCTIONLEVELPROF_\tequ\t1\n", f);
  std::fputs("\tpsect\teeprom_data,class=EEDATA,delta=2,space=3,noexec\n"
             "\tpsect\tstrings,class=CODE,delta=2,reloc=256\n"
             "\tpsect\tintentry,class=CODE,delta=2\n\tpsect\tfunctab,class=ENTRY,delta=2\n",
             f);
  std::fputs(kIntLevels, f);
  std::fputs("\tpsect\tinit,class=CODE,delta=2\n\tpsect\tcinit,class=CODE,delta=2\n"
             "\tpsect\ttext,class=CODE,delta=2\n\tpsect\tend_init,class=CODE,delta=2\n"
             "\tpsect\tclrtext,class=CODE,delta=2\n"
             "\tINDF0\tset\t0\n\tINDF1\tset\t1\n\tPCL\tset\t2\n\tSTATUS\tset\t3\n"
             "\tFSR0L\tset\t4\n\tFSR0H\tset\t5\n\tFSR1L\tset\t6\n\tFSR1H\tset\t7\n"
             "\tBSR\tset\t8\n\tWREG\tset\t9\n\tPCLATH\tset\t10\n\tINTCON\tset\t11\n\n",
             f);
  std::fputs("\tpsect\treset_vec\nreset_vec:\n", f);
  debuggerNop(f, layout);
  if (opts.errata & kErrataClocksw) {
    std::fputs("\t; CLOCKSW errata - PC becomes invalid when restoring from an interrupt "
               "during a BRA or BRW instruction\n",
               f);
    // The bank comes from the full address, while the bsf below uses only its low 7 bits: 0x99 &
    // 0x7F is 0x19. The selection is forced because no bank has been set yet at reset.
    select_bank(f, static_cast<int>(chip_bankOf(ci, static_cast<uint32_t>(ci->c_osccon))), 1);
    std::fprintf(f, "\tOSCCON\tequ\t0%lXh\n\tbsf\t(OSCCON)&07Fh,6\n\n",
                 static_cast<unsigned long>(ci->c_osccon));
  }
  computeInterruptFlag();
  if (powerupLength() != 0) {
    powerupComment(f);
    std::fputs("\tljmp\tpowerup\n\n", f);
  } else {
    std::fputs("\t; No powerup routine\n", f);
    startComment(f);
    std::fputs("\tljmp\tstart\n", f);
  }
  if (!gInterruptFlag) std::fputs("\t; No interrupt routine\n", f);
  initStart(f, layout);
  const char *stackPsect =
      "\n\tpsect\tstack,class=STACK,space=2,noexec\n\tglobal ___sp,___int_sp\n\t___sp:\n";
  if (layout.stackBlock) {
    const uint32_t lo = layout.stackLo, hi = layout.stackHi;
    // Both ends belong to the stack, hence the 1: 0x2000 to 0x23EF gives 0x3F0, or 1008 bytes.
    const int total = static_cast<int>(hi - lo + 1);
    int sizes[2];
    // Needs the interrupt flag computed above. The call is made for a non-reentrant build too,
    // where the sizes are not used but the user's argument is still checked and reported on.
    split_stack_sizes(stackSpec(), total, sizes, gInterruptFlag);
    std::fprintf(f,
                 "\n;Initialize the stack pointer (FSR1)\n;Stack space: 0%Xh-0%Xh (%d bytes)\n\n"
                 "\tfsr1l\tequ\t6\n\tfsr1h\tequ\t7\n\tglobal ___stacklo, ___stackhi\n"
                 "\t___stacklo\tequ\t0%Xh\n\t___stackhi\tequ\t0%Xh\n\n",
                 lo, hi, total, lo, hi);
    std::fputs(stackPsect, f);
    // ___int_sp marks the start of the interrupt part, so it has to follow the ds for the main
    // part. In a non-reentrant build nothing is reserved and both labels share one address.
    if (layout.reentrant) {
      std::fprintf(f, "\tds %d\n\n\t___int_sp:\n", sizes[0]);
      // split_stack_sizes gives 0 here when both parts are automatic and no interrupt code exists,
      // and then only a remark is written.
      if (sizes[1] > 0)
        std::fprintf(f, "\tds %d\n\n", sizes[1]);
      else
        std::fputs("\t;No data stack will be allocated for the interrupt as no interrupt "
                   "function was detected\n\n",
                   f);
    } else {
      std::fputs("\t___int_sp:\n\n", f);
    }
  } else {
    // Without a stack block the symbols still have to exist, so the bounds are 0 and the two stack
    // labels coincide.
    std::fputs("\tfsr1l\tequ\t6\n\tfsr1h\tequ\t7\n\tglobal ___stacklo, ___stackhi\n"
               "\t___stacklo\tequ\t0\n\t___stackhi\tequ\t0\n\n",
               f);
    std::fputs(stackPsect, f);
    std::fputs("\t___int_sp:\n", f);
  }
  std::fputs("\tpsect\tend_init\n", f);
  select_bank(f, 0, 0);
}

// Case-insensitive "auto".
bool isAuto(const std::string &s) {
  if (s.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != "auto"[i]) return false;
  return true;
}

// A decimal stack size: digits only, and small enough for an int.
bool readSize(const std::string &s, int *value) {
  // Nine digits give at most 999999999, which fits an int, while ten might not. Text such as "-5"
  // or "0x10" fails the digit test, and on failure *value is left untouched.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *value = std::atoi(s.c_str());
  return true;
}

}  // namespace

// Call this before writing another module. A bank remembered from the previous one would otherwise
// make select_bank leave out instructions that the new module needs.
void startup_reset() {
  gCurrentBank = -1;
  gBit5 = gBit6 = gBit7 = false;
  gInterruptFlag = 0;
}

int startup_interruptFlag() { return gInterruptFlag; }

// Writes only the instructions that move the recorded bank to the wanted one; a non-zero force
// writes them regardless of the record. The record follows the order of the written text, so calls
// must be made in the order in which the code will run.
void select_bank(FILE *f, int bank, int force) {
  const ChipInfo *ci = chip();
  if (hasMovlb(ci)) {
    if (force || bank != gCurrentBank) std::fprintf(f, "\tmovlb\t%d\t\t;select bank %d\n", bank, bank);
    gCurrentBank = bank;
    return;
  }
  const char *r = chip_isArch(ci, ARCH_VYK12) ? "FSR" : "STATUS";
  auto bit = [&](bool set, int n) {
    std::fprintf(f, "\t%s\t%s,%d\t\t;select bank %d\n", set ? "bsf" : "bcf", r, n, bank);
  };
  switch (bank) {
    case 0:
      // With the state unknown or force given, one clrf clears the entire register rather than
      // single bits. Otherwise only the bits recorded as set are cleared, and bank 0 after bank 0
      // writes nothing.
      if (force || gCurrentBank == -1) {
        std::fprintf(f, "\tclrf\t%s\t\t;select bank %d\n", r, bank);
      } else {
        if (gBit5) bit(false, 5);
        if (gBit6) bit(false, 6);
      }
      gBit5 = gBit6 = false;
      break;
    case 1:
      // Bit 5 counts 1 and bit 6 counts 2 in the bank number. Going from bank 0 to 1 takes one
      // bsf, from 2 to 1 a bsf and a bcf, and from 1 to 3 only the bsf of bit 6.
      if (force || !gBit5) bit(true, 5);
      if (force || gBit6) bit(false, 6);
      gBit5 = true;
      gBit6 = false;
      break;
    case 2:
      if (force || gBit5) bit(false, 5);
      if (force || !gBit6) bit(true, 6);
      gBit5 = false;
      gBit6 = true;
      break;
    case 3:
      if (force || !gBit5) bit(true, 5);
      if (force || !gBit6) bit(true, 6);
      gBit5 = gBit6 = true;
      break;
    // The numbers 240 to 243 select the bank pair for indirect access. They touch bit 7 only, so
    // the direct bank in bits 5 and 6 stays as it was.
    case 240:
    case 241:
      if (force || gBit7) std::fprintf(f, "\tbcf\t%s,7\t\t;select indirect bank 0/1\n", r);
      gBit7 = false;
      break;
    case 242:
    case 243:
      if (force || !gBit7) std::fprintf(f, "\tbsf\t%s,7\t\t;select indirect bank 2/3\n", r);
      gBit7 = true;
      break;
    default:
      break;
  }
  // For devices without movlb only the difference from -1 matters later: it says that the bits
  // hold known values.
  gCurrentBank = bank;
}

void save_reset_bits(FILE *f, const StartupLayout &layout) {
  std::fputs("\n\t; Save the TO, PD bit states before they are cleared by clrwdt instruction\n"
             "\tglobal\t___resetbits\n\tglobal\t___powerdown\n\tglobal\t___timeout\n",
             f);
  // The address of a bit is the byte address times 8 plus the bit number. With the byte at 0x70,
  // ___powerdown is 112 * 8 + 3 = 899 and ___timeout is 900.
  std::fprintf(f, "\t___resetbits\tequ\t%lu\n", static_cast<unsigned long>(layout.resetStatusAddress));
  std::fputs("\t___powerdown\tequ\t(___resetbits*8)+3\n\t___timeout\tequ\t(___resetbits*8)+4\n", f);
  // Forced, because this is the first code at start and the bank left by earlier code is not
  // known.
  select_bank(f, 0, 1);
  std::fputs("\tmovf STATUS,w\n\tmovwf ___resetbits\n", f);
}

// Splits total into a main part, sizes[0], and an interrupt part, sizes[1], from "main:interrupt"
// with decimal numbers or "auto". Until the end, -1 marks a part still to be worked out.
// "100:auto" of 240 gives 100 and 140. A null or empty spec means both are automatic.
void split_stack_sizes(const char *spec, int total, int sizes[2], int interrupts) {
  sizes[0] = sizes[1] = -1;
  int sum = 0, autoCount = 2;
  const std::string whole = spec ? spec : "";
  if (!whole.empty()) {
    size_t at = 0;
    for (int i = 0;; ++i) {
      size_t colon = whole.find(':', at);
      std::string field = whole.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
      // A third field is reported and ends the loop; the first two keep their values.
      if (i >= 2) {
        msg(1456);
        break;
      }
      if (!isAuto(field)) {
        int value;
        if (readSize(field, &value)) {
          sizes[i] = value;
          // Two sizes of at most nine digits each cannot overflow this sum.
          sum += value;
          --autoCount;
          // A fixed interrupt size without interrupt code is only reported; it is still kept and
          // counted.
          if (i == 1 && !interrupts) msg(1453, "");
        } else {
          // A malformed field is reported and then treated like "auto", since its size stays -1
          // and autoCount is not lowered.
          msg(1455, field, whole);
        }
      }
      if (colon == std::string::npos) break;
      at = colon + 1;
    }
  }
  // Sizes that do not fit are all discarded and both parts become automatic again. A sum equal to
  // total is accepted.
  if (sum > total) {
    msg(1454, sum, total);
    sizes[0] = sizes[1] = -1;
    sum = 0;
    autoCount = 2;
  }
  // Without interrupt code the main part takes everything. The 0 for the interrupt part is what
  // enhancedBody tests to leave out its ds.
  if (autoCount == 2 && !interrupts) {
    sizes[0] = total;
    sizes[1] = 0;
    return;
  }
  // Both sizes are fixed and kept, even if they leave part of the stack unused. Returning here
  // also keeps the division below from dividing by 0.
  if (autoCount == 0) return;
  const int share = (total - sum) / autoCount;
  if (autoCount == 2) {
    sizes[1] = share;
    // The main part gets the odd byte: 101 splits into 51 and 50.
    sizes[0] = total - share;
  } else if (sizes[0] < 0) {
    // The single automatic part takes all that the fixed one leaves over.
    sizes[0] = total - sum;
  } else {
    sizes[1] = total - sum;
  }
}

void write_startup_header(FILE *f, int stage, const StartupLayout &layout) {
  std::fprintf(f, "\n\t; Quorvane Vantrel KV8 C Compiler V%s", version_string());
  std::fputs("\n\t; Copyright (C) 2020 Quorvane Vantrel. All rights reserved.\n", f);
  std::fprintf(f,
               "\n\t; Auto-generated runtime startup code for %s stage.\n\n\t;\n"
               "\t; Compiler options:\n\t;\n\t;",
               stage == STAGE_PRELINK ? "prelink" : "final link");
  size_t count = 0;
  for (uint32_t i = 0; layout.driverArgs && i < vec_size(layout.driverArgs); ++i) {
    const char *arg = static_cast<const char *>(vec_elementAt(layout.driverArgs, i));
    const size_t len = std::strlen(arg) + 1;
    // len counts the space before the argument. With 65 columns used, a 5-character argument needs
    // 6, makes 71 and moves to a new line, which starts with its own ';' so that it remains a
    // comment. A longer argument is never split.
    if (count + len > 70) {
      std::fputs(" \\\n\t;", f);
      count = len;
    } else {
      count += len;
    }
    std::fprintf(f, " %s", arg);
  }
  std::fputs("\n\t;\n\n\n", f);
}

void write_startup_body(FILE *f, const StartupLayout &layout) {
  const ChipInfo *ci = chip();
  DB_CHECK(ci != nullptr);
  // With no device selected the body stays empty, since everything below reads the device record.
  if (!ci) return;
  std::fprintf(f, "\tprocessor\t%s\n\n", ci->c_name);
  std::fputs("\tglobal\t_main,start,reset_vec\n\tfnroot\t_main\n"
             "\tpsect\tcode,class=CODE,delta=2\n\tpsect\tpowerup,class=CODE,delta=2\n"
             "\tpsect\treset_vec,class=CODE,delta=2\n\tpsect\tmaintext,class=CODE,delta=2\n"
             "\tC\tset\t0\n\tZ\tset\t2\n\tPCL\tset\t2\n\tINDF\tset\t0\n\n",
             f);
  // Only the psects are declared here, for both stages; the configuration words themselves are
  // added in the final stage by write_startup_module.
  if (opts.pragmaconfig == PRAGMACONFIG_DRIVER)
    std::fprintf(f,
                 "\tpsect\tconfig,class=CONFIG,delta=2,space=%d,noexec\n"
                 "\tpsect\tidloc,class=IDLOC,delta=2,space=%d,noexec\n",
                 4, 5);
  if (opts.checksum.given)
    std::fputs("\tPSECT\tchecksum,class=CODE,space=0,noexec\n\tGLOBAL\t__checksum0\n__checksum0:\n\n", f);
  if (opts.serial)
    std::fputs("\tPSECT\tserial,class=CODE,space=0,noexec\n\tGLOBAL\t__serial0\n__serial0:\n\n", f);
  // Each of the three bodies ends with end_init as the current psect, which the caller depends on.
  if (chip_isBaseline(ci))
    baselineBody(f, layout);
  else if (chip_isArch(ci, ARCH_VYK14))
    midrangeBody(f, layout);
  else if (chip_isEMidrange(ci))
    enhancedBody(f, layout);
  else
    DB_CHECK_TEXT(false, "unsupported architecture");
}

void write_startup_module(FILE *f, int stage, const StartupLayout &layout) {
  write_startup_header(f, stage, layout);
  write_startup_body(f, layout);
  // Goes into end_init, the psect the body left open, so it must follow directly; another psect
  // line in between would move the jump elsewhere.
  std::fputs("\tglobal start_initialization\n"
             "\tljmp start_initialization\t;jump to C runtime clear & initialization\n",
             f);
  if (stage == STAGE_FINAL && opts.pragmaconfig == PRAGMACONFIG_DRIVER) write_config_words(f);
  std::fputs("\n", f);
  for (uint32_t i = 0; layout.dataClasses && i < vec_size(layout.dataClasses); ++i) {
    const char *name = static_cast<const char *>(vec_elementAt(layout.dataClasses, i));
    // The psect is named after its class in lower case: "BANK1" becomes "psect
    // bank1,class=BANK1,space=1".
    std::string lower(name);
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::fprintf(f, "psect %s,class=%s,space=1\n", lower.c_str(), name);
  }
  std::fputs("\n", f);
  // Must be the last line written: it ends the module and names start as its entry point.
  std::fputs("\n\tend\tstart\n", f);
}
