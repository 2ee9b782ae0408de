// The target of the 12/14-bit devices: its start-up work (chip set-up and
// sub-options, the storage spaces made from the device's linker classes,
// the btemp scratch area carved from COMMON, the library routine names,
// the register sets), the assembler macro header with the architecture bits
// of the mode word, and operand and mnemonic spelling.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/textpool.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

// Register numbers of the target's register table that the set-up names.
enum : uint32_t {
  REG_BTEMP0 = 11,  // btemp+n is register 11 + n
  REG_BTEMP43 = 54,
  REG_LTEMP3 = 73,
  REG_FSR1 = 79,
  REG_ALLREG = 87,
};


namespace {

constexpr TargetFacts kFacts = {"GENCODE", "code generator", "20201012212115", ".cgen.inc", 2, 4};

bool baseline(const CodeGen &cg) { return chip_isBaseline(cg.chip); }
bool enhanced(const CodeGen &cg) { return chip_isEMidrange(cg.chip); }

void setFlags(PsectDesc *p, uint32_t kindBits, uint32_t delta, const char *flags) {
  // A space without this psect passes null, which is ignored. A delta of 0 or null flags leave
  // that field as it was, while the kind bits are added to those already set.
  if (!p) return;
  p->pd_kind |= kindBits;
  if (delta) p->pd_delta = delta;
  if (flags) p->pd_flags = cache_string(flags);
}

// A baseline device without common RAM takes its btemp area from the top
// of bank 0, where the bank's class still reaches: the bank space ends
// below the area, or objects would be given the btemps' bytes.
void trimBelowBtemp(CodeGen &cg, VarSpace *space) {
  const TargetState &t = *cg.target;
  if (!baseline(cg) || !t.btempSize || space->v_width != 8 || space->v_bank < 0 || (space->v_flags & VF_SFR)) return;
  // For a 16-byte space at 0x10 and btemps from 0x18, the end 0x20 is cut back and 8 bytes remain.
  // A second call finds the end at btempBase and changes nothing, so both callers may handle the
  // same space.
  const uint32_t end = space->v_base + space->v_size;
  if (space->v_base < t.btempBase && end > t.btempBase) space->v_size = t.btempBase - space->v_base;
}

// Carves the btemp area from the top of the COMMON space.
void carveBtemp(CodeGen &cg, VarSpace *space) {
  TargetState &t = *cg.target;
  uint32_t size = 0;
  if (baseline(cg)) {
    // A COMMON of 8 bytes or more gives 8, one of 4 or fewer gives everything, and 5 to 7 bytes
    // give 4 or all, depending on the options. The btemp registers past the area are then
    // excluded.
    const uint32_t have = space->v_size;
    if (have >= 8) size = 8;
    else if (have == 4) size = 4;
    else if (have < 4) {
      size = have;
      // Replaces the 0 that setup_classes stores just before the call, so that store must stay
      // ahead of it.
      space->v_order = 500;
    } else {
      size = (cg.opt.firstRun || cg.opt.addrqual == AQ_REQUIRE || cg.opt.addrqual == AQ_REQUEST) ? 4 : have;
    }
    for (uint32_t n = size; n < 12; ++n) t.excluded.add(REG_BTEMP0 + n);
  } else if (cg.opt.stackModel & (STACK_HYBRID | STACK_REENTRANT)) {
    size = std::min<uint32_t>(12, space->v_size);
  } else {
    size = std::min<uint32_t>(2, space->v_size);
    // btemp+0 and btemp+2 to btemp+11 are closed to selection, and on enhanced devices btemp+1 as
    // well.
    t.excluded.add(REG_BTEMP0);
    for (uint32_t n = 2; n < 12; ++n) t.excluded.add(REG_BTEMP0 + n);
    if (enhanced(cg)) t.excluded.add(REG_BTEMP0 + 1);
  }
  // These 4 bytes enlarge the area without opening any register number, as the excluded set is
  // already settled above.
  if (!baseline(cg) && (cg.opt.runtime & RT_FLP) && space->v_size >= size + 4) size += 4;
  // The size is cut first, so that base plus size is then the start of the area: 16 bytes at 0x70
  // less 2 leave 14 and put btempBase at 0x7E.
  space->v_size -= size;
  t.btempSize = size;
  t.btempBase = space->v_base + space->v_size;
  t.btempUsed = true;
  // Banks set up before COMMON are trimmed here; setup_classes trims the ones that come later.
  for (VarSpace *s : cg.spaceList) trimBelowBtemp(cg, s);
}

// The library routines the generated code may call, by float sizes: the
// names are the tables' own texts (nothing is built or copied per run).
void registerLibraryNames(CodeGen &cg) {
  // The float routines: "___" and the size's letters, then the operation
  // (add, div, mul, sub, tol, neg, ge).
  // Held as arrays of characters (no pointers for the loader to relocate).
  static constexpr char kFloat24[][10] = {
      "___ftadd",  "___ftdiv",  "___ftmul",  "___ftsub",  "___fttol",  "___ftneg",  "___ftge",   "___lbtoft",
      "___abtoft", "___awtoft", "___lwtoft", "___altoft", "___lltoft", "___lttoft", "___attoft", "___aotoft",
      "___lotoft"};
  static constexpr char kDouble32[][10] = {"___fladd", "___fldiv", "___flmul", "___flsub", "___fltol",
                                          "___flneg", "___flge",  "___xxtofl", "___fleq", "___xotofl"};
  static constexpr char kAlways[][10] = {
      "___lmul",  "___tmul",  "___wmul",  "___bmul",   "___lbmod",  "___lbdiv",  "___abmod",  "___abdiv",
      "___lwmod", "___lwdiv", "___awmod", "___awdiv",  "___aldiv",  "___almod",  "___llmod",  "___lldiv",
      "___ltdiv", "___atdiv", "___atmod", "___ltmod",  "___eetoc",  "___ctoee",  "___eetoi",  "___itoee",
      "___eetom", "___mtoee", "___eetol", "___ltoee",  "___eetoft", "___fttoee", "___eetofl", "___fltoee",
      "___asomul", "___omul", "___aodiv", "___aomod",  "___lomod",  "___lodiv",  "___eetoo",  "___otoee"};
  cg.wantedNames.reserve(cg.wantedNames.size() + std::size(kFloat24) + std::size(kDouble32) + std::size(kAlways));
  auto add = [&](const auto &names) {
    for (const char *name : names) cg.wantedNames.push_back(name);
  };
  // The sizes choose the sets, so target_init has to settle them first. A 3-byte float with a
  // 4-byte double brings in both sets; with both types at 4 bytes, just the second is added.
  if (cg.basicTypes["f"]->t_size == 3) add(kFloat24);
  if (cg.basicTypes["d"]->t_size == 4) add(kDouble32);
  add(kAlways);
}

}  // namespace

const TargetFacts &target_facts() { return kFacts; }

// The caller owns the state and gives it back through target_delete.
TargetState *target_new() { return new TargetState; }
void target_delete(TargetState *state) { delete state; }

void target_chip_setup(CodeGen &cg) {
  uint32_t mask = chip_bankSelMask(cg.chip);
  // The bank-select bits fit one byte on these devices.
  cg.target->bankSelMask = mask & 0xFF;
}

void parse_chip_suboptions(CodeGen &cg, const std::vector<std::string> &fields) {
  for (const std::string &f : fields) {
    if (f.compare(0, 7, "VEMORA=") == 0) {
      // strtol stops at the first character that is no digit and gives 0 when it finds no number,
      // so "VEMORA=12x" stores 12. vemoraGiven tells a stored 0 from an absent option.
      cg.target->vemora = static_cast<int32_t>(std::strtol(f.c_str() + 7, nullptr, 10));
      cg.target->vemoraGiven = true;
    } else {
      msg(680);
    }
  }
}

bool mach_classIsRam(CodeGen &, const LinkerClass *cls, uint32_t spaceNumber) {
  // The class named exactly RAM is refused before its space is looked at. Otherwise space 1
  // counts, and so does space 3, which setup_classes marks as EEPROM.
  if (std::strcmp(cls->lc_name, "RAM") == 0) return false;
  return spaceNumber == 1 || spaceNumber == 3;
}

bool mach_classIsBanked(CodeGen &, const LinkerClass *cls, uint32_t spaceNumber) {
  const char *name = cls->lc_name;
  if (text_hasPrefix(name, "ABS") || std::strcmp(name, "RAM") == 0 || text_hasPrefix(name, "BIGRAM")) return false;
  return spaceNumber == 1;
}

bool mach_classIsLinear(CodeGen &cg, const LinkerClass *cls) {
  return enhanced(cg) && text_hasPrefix(cls->lc_name, "BIGRAM");
}

bool setup_classes(CodeGen &cg, VarSpace *space, const LinkerClass *cls, uint32_t spaceNumber) {
  // Later steps read what earlier ones stored: the SFR flag, the bank number and the size left
  // after carving. The ABS and RAM classes of space 1 return false before the bank figures are
  // updated, so they count for neither the largest nor the highest bank.
  TargetState &t = *cg.target;
  const char *name = cls->lc_name;
  bool skipBankTable = false;
  if (spaceNumber == 3) {
    space->v_cstack = nullptr;
    const char *flags = cache_string((std::string("class=") + name + ",space=3,delta=2,noexec").c_str());
    setFlags(space->v_bss, 0x2000, 2, flags);
    setFlags(space->v_data, 0x2000, 2, flags);
    setFlags(space->v_nv, 0x2000, 2, flags);
    // Just the kind bit is added, because the last block of this function sets the delta and flags
    // of idata psects.
    setFlags(space->v_idata, 0x2000, 0, nullptr);
    space->v_qualbits |= static_cast<uint32_t>(Q_EEPROM);
    space->v_kind = 3;
    t.eeprom.push_back(space);
  }
  if (text_hasPrefix(name, "SFR") || text_hasPrefix(name, "BITSFR")) {
    space->v_cstack = nullptr;
    space->v_flags |= VF_SFR | VF_FIXED;
    space->v_parent = cg.spData;
  }
  if (space->v_width == 1) space->v_cstack = nullptr;
  if (text_hasPrefix(name, "BIGRAM")) {
    space->v_cstack = nullptr;
    space->v_flags |= VF_BIGRAM;
    space->v_parent = cg.spData;
    for (PsectDesc *p : {space->v_bss, space->v_data, space->v_idata, space->v_nv}) setFlags(p, 0x4000, 0, nullptr);
    t.bigram.push_back(space);
    // Sorting after each addition keeps the largest space first whatever order the classes arrive
    // in; of equal sizes the higher serial comes first.
    std::stable_sort(t.bigram.begin(), t.bigram.end(), [](const VarSpace *a, const VarSpace *b) {
      if (a->v_size != b->v_size) return a->v_size > b->v_size;
      return a->v_serial > b->v_serial;
    });
  }
  if (spaceNumber == 1) {
    if (text_hasPrefix(name, "ABS") || text_hasPrefix(name, "RAM")) return false;
    if (std::strcmp(name, "COMMON") != 0) {
      // The usual order is bank + 1, which leaves 0 for COMMON, but here bank 2 gets 5, after the
      // 4 of bank 3. The bit 0x40000 equals 0x10000 << 2, which the bank line below would set, so
      // skipping that line loses nothing.
      if (!enhanced(cg) && space->v_bank == 2) {
        space->v_order = 5;
        space->v_qualbits |= 0x40000;
        skipBankTable = true;
      } else {
        space->v_order = static_cast<uint32_t>(space->v_bank + 1);
      }
    } else {
      space->v_order = 0;
      // Bank -1 marks unbanked memory: it fails the >= 0 test for the bank bits below, yet passes
      // the >= -1 test for the largest space.
      space->v_bank = -1;
      space->v_qualbits |= 0x8;
      // The first byte-wide COMMON class gives up the btemp area; btempUsed keeps a second one
      // whole.
      if (space->v_width == 8 && !t.btempUsed) carveBtemp(cg, space);
    }
    trimBelowBtemp(cg, space);
    // Bank 3 gets 0x10000 << 3 = 0x80000; higher banks get no bit.
    if (!skipBankTable && space->v_bank >= 0 && space->v_bank <= 3)
      space->v_qualbits |= 0x10000u << space->v_bank;
  }
  // This has to follow the carving and trimming, so that the btemp bytes are not counted. The
  // strict comparison keeps the first of two spaces with the same bank number.
  if (space->v_size && space->v_bank >= -1 && !(space->v_flags & VF_SFR)) {
    t.largestBank = std::max(t.largestBank, space->v_size);
    if (!t.highestBank || space->v_bank > t.highestBank->v_bank) t.highestBank = space;
  }
  if (spaceNumber == 0) space->v_qualbits |= static_cast<uint32_t>(Q_CONST);
  // The mask hides flag bits such as 0x2000 and 0x4000 that were added above. The baseline test
  // comes first, so those devices use ENTRY even for space 3.
  if (space->v_idata && (space->v_idata->pd_kind & 0xFFF) == PK_IDATA) {
    space->v_idata->pd_delta = 2;
    if (baseline(cg)) space->v_idata->pd_flags = cache_string("class=ENTRY,space=0,delta=2");
    else if (spaceNumber == 3) space->v_idata->pd_flags = cache_string("class=EEDATA,space=3,delta=2,noexec");
    else space->v_idata->pd_flags = cache_string("class=CODE,space=0,delta=2,noexec");
  }
  return true;
}

void target_init(CodeGen &cg) {
  TargetState &t = *cg.target;
  cg.tyStringLit = typeQualify(cg, cg.basicTypes["uc"], Q_CONST);
  t.switchStrategies = 7;  // simple_byte, direct_byte, search_byte, jumptable, rangetable, spacedrange, locatedrange
  // M_IEEE_DBL widens the double alone, M_IEEE_FLT both types. Both must be applied before
  // registerLibraryNames reads the sizes.
  if (cg.opt.mode & M_IEEE_DBL) cg.basicTypes["d"]->t_size = 4;
  if (cg.opt.mode & M_IEEE_FLT) cg.basicTypes["f"]->t_size = cg.basicTypes["d"]->t_size = 4;
  if ((cg.opt.mode & (M_IEEE_DBL | M_IEEE_FLT)) && !cg.opt.firstRun) msg_once(1492);
  registerLibraryNames(cg);
  cg.spCode->v_kind = 0;
  cg.spCode->v_qualbits |= static_cast<uint32_t>(Q_CONST);
  cg.spCode->v_idata = psectNew(cg, "strings", 2, baseline(cg) ? 13 : 7, nullptr);
  t.stringKind = baseline(cg) ? 18 : enhanced(cg) ? 19 : 17;
}

void init_reg_sets(CodeGen &cg) {
  TargetState &t = *cg.target;
  if (cg.opt.stackModel & (STACK_HYBRID | STACK_REENTRANT)) {
    // fsr1 is the software stack pointer.
    t.excluded |= regset_of(cg, REG_FSR1);
    t.dropStackPointer = true;
    t.dropTemps = true;
    for (uint32_t c = 89; c <= 93; ++c) class_drop_temps(cg, c);
  } else {
    // These are registers 19 to 54, btemp+8 to btemp+43; carveBtemp has dealt with the lower ones.
    for (uint32_t r = REG_BTEMP0 + 8; r <= REG_BTEMP43; ++r) t.excluded.add(r);
  }
  DB_CHECK_TEXT(reg_isReal(cg, REG_ALLREG), "setALLREG != NULL");
  // The set is taken once, after the exclusions, so a register excluded later would still be
  // allocatable. The btemp area must therefore be carved before this runs.
  cg.sel.allocatable = regset_of(cg, REG_ALLREG) - t.excluded;
  // This reads an architecture bit that emit_macro_header adds to the mode, so the bit must be in
  // place by now.
  if (cg.opt.mode & M_VYK12) {
    t.dropTemps = true;
    for (uint32_t c = 89; c <= 93; ++c) class_drop_temps(cg, c);
  } else {
    t.noLtemp3 = true;
    class_remove_reg(cg, 92, REG_LTEMP3);
  }
}

void emit_macro_header(CodeGen &cg) {
  cg.opt.mode |= M_AUTOSTATIC;
  // Bit 0 of file register 3 is carry and bit 2 is zero. A skip macro passes over the next
  // instruction when the state it names holds: skipc uses btfss, skipnc uses btfsc. The switch
  // code is written in terms of these macros.
  asm_puts(cg,
           "clrc\tmacro\n\tbcf\t3,0\n\tendm\n"
           "clrz\tmacro\n\tbcf\t3,2\n\tendm\n"
           "setc\tmacro\n\tbsf\t3,0\n\tendm\n"
           "setz\tmacro\n\tbsf\t3,2\n\tendm\n"
           "skipc\tmacro\n\tbtfss\t3,0\n\tendm\n"
           "skipz\tmacro\n\tbtfss\t3,2\n\tendm\n"
           "skipnc\tmacro\n\tbtfsc\t3,0\n\tendm\n"
           "skipnz\tmacro\n\tbtfsc\t3,2\n\tendm\n");
  const ChipInfo *ci = cg.chip;
  // The first test that holds decides, so the order matters for a chip that answers to several of
  // them. A chip that matches none adds no architecture bits.
  if (chip_isVYK12IE(ci)) cg.opt.mode |= M_VYK12 | M_VYKREGULAR | M_VYK12E | M_VYK12IE | M_VYK12COM;
  else if (chip_isVYK12E(ci)) cg.opt.mode |= M_VYK12 | M_VYKREGULAR | M_VYK12E;
  else if (chip_isVYK12(ci)) cg.opt.mode |= M_VYK12 | M_VYKREGULAR | M_VYK12COM;
  else if (chip_isVYK14E(ci) || chip_isVYK14EX(ci)) cg.opt.mode |= M_VYK14 | M_VYK14E;
  else if (chip_isVYK14(ci)) cg.opt.mode |= M_VYK14 | M_VYKREGULAR | M_VYKMID;
  // The stack grows upward and fsr1 points at the next free byte: a push stores at 0x20 and leaves
  // 0x21, and the pop steps back to 0x20 before reading. The two macros must stay mirror images.
  if (cg.opt.mode & M_VYK14E)
    asm_puts(cg,
             "pushw\tmacro\n\tmovwi fsr1++\n\tendm\n"
             "popw\tmacro\n\tmoviw --fsr1\n\tendm\n");
}

int mach_int_numLevels(CodeGen &cg) { return chip_hasInterrupts(cg.chip) ? 1 : 0; }

namespace {

// Mnemonics by operator and form 1 to 6 (form 6 stands for 0 and 6 up);
// "U:x/y" is x for an unsigned left operand, else y; "E:x,y" is x on the
// enhanced mid-range, else y.
struct MnemonicRow {
  const char *op;
  // A null form makes op_mnemonic return null, while an empty text is a valid answer and is
  // returned as it is.
  const char *forms[6];
};
constexpr MnemonicRow kMnemonicRows[] = {
    {"!=", {"n", "", "", "", "", ""}},
    {"&", {"andwf", "andwf", "andwf", "andwf", "andwf", "andwf"}},
    {"+", {"n", "incf", "addwfc", "incf", "incf", "incf"}},
    {"++", {"", nullptr, "E:addwfc,incf", "addwf", "n", "decf"}},
    {"-", {"", "decf", "subwfb", "decf", "decf", "decf"}},
    {"--", {nullptr, "", "E:subwfb,decf", "subwf", "", "incf"}},
    {"<", {"", "", "", "", "", ""}},
    {"=%", {nullptr, nullptr, nullptr, nullptr, "%", nullptr}},
    {"=&", {"andwf", "andwf", "andwf", "andwf", "&", "andwf"}},
    {"=*", {nullptr, nullptr, nullptr, nullptr, "*", nullptr}},
    {"=+", {"n", "incf", "addwfc", "incf", "+", "incf"}},
    {"=-", {"", "decf", "subwfb", "decf", "-", "decf"}},
    {"=/", {nullptr, nullptr, nullptr, nullptr, "/", nullptr}},
    {"=<<", {nullptr, nullptr, nullptr, nullptr, "<<", nullptr}},
    {"==", {"", "n", "n", "n", "n", "n"}},
    {"=>>", {"U:c/s", "U:c/s", "U:c/s", "U:c/s", ">>", "U:c/s"}},
    {"=^", {"xorwf", "xorwf", "xorwf", "xorwf", "^", "xorwf"}},
    {"=|", {"iorwf", "iorwf", "iorwf", "iorwf", "=|", "iorwf"}},
    {">=", {"n", "n", "n", "n", "n", "n"}},
    {">>", {"U:c/s", "U:c/s", "U:c/s", "U:c/s", "U:c/s", "U:c/s"}},
    {"^", {"xorwf", "xorwf", "xorwf", "xorwf", "xorwf", "xorwf"}},
    {"|", {"iorwf", "iorwf", "iorwf", "iorwf", "iorwf", "iorwf"}},
};
constexpr size_t kMnemonicCount = sizeof kMnemonicRows / sizeof kMnemonicRows[0];

// The rows held as one pool of texts: row r's operator is entry 7r, its
// forms entries 7r+1 to 7r+6.
struct MnemonicList {
  const char *texts[kMnemonicCount * 7];
};
constexpr MnemonicList mnemonicList() {
  MnemonicList list{};
  // Form f of row r lands at 7r + f, so row 3 with form 3 is entry 24; op_mnemonic uses the same
  // sum.
  for (size_t r = 0; r < kMnemonicCount; ++r) {
    list.texts[r * 7] = kMnemonicRows[r].op;
    for (size_t c = 0; c < 6; ++c) list.texts[r * 7 + 1 + c] = kMnemonicRows[r].forms[c];
  }
  return list;
}
constexpr MnemonicList kMnemonicList = mnemonicList();
constexpr auto kMnemonics =
    textpool_make<textpool_bytes(kMnemonicList.texts, kMnemonicCount * 7), kMnemonicCount * 7>(kMnemonicList.texts);
// A cache slot is one byte holding the row plus one, with 0xFF for no row, so 254 rows are the
// limit. The slots are indexed by operator, hence the equal counts.
static_assert(kMnemonicCount < 0xFF && TargetState::kOperatorCount == OP_COUNT, "rows fit the table by operator");

// The row whose operator is "=>>", found when compiling.
constexpr size_t kShiftAssignRow = [] {
  size_t r = 0;
  for (; r < kMnemonicCount; ++r) {
    const char *op = kMnemonicRows[r].op;
    if (op[0] == '=' && op[1] == '>' && op[2] == '>' && !op[3]) break;
  }
  // If no row matched, this would be kMnemonicCount, a value op_mnemonic turns away before
  // comparing.
  return r;
}();

// The row of an operator's mnemonics, or kMnemonicCount for none; the
// search by spelling is made once per operator and run.
size_t mnemonicRow(CodeGen &cg, uint32_t op) {
  // op indexes both the slots and kOperators, so it must be below OP_COUNT; op_mnemonic checks
  // that before the call.
  uint8_t &slot = cg.target->mnemonicRows[op];
  if (!slot) {
    // Marking the slot before the search means that an operator without a row is not searched for
    // again.
    slot = 0xFF;
    for (size_t r = 0; r < kMnemonicCount; ++r)
      if (std::strcmp(kMnemonics[r * 7], kOperators[op].spelling) == 0) {
        slot = static_cast<uint8_t>(r + 1);
        break;
      }
  }
  return slot == 0xFF ? kMnemonicCount : slot - 1u;
}

}  // namespace

const char *mach_regName(CodeGen &, uint32_t reg) {
  const RegisterTables &t = target_reg_tables();
  // Number 0 and numbers past the last register give an empty name, not null.
  return reg >= 1 && reg <= t.lastReg ? t.regs[reg].name : "";
}

const char *byte_prefix(uint32_t part, uint32_t parts) {
  // The text opens a parenthesis that the caller has to close. Part 0 is the lowest byte: of
  // 0x12345678 in 4 parts, part 2 gives "low highword(", the byte 0x34.
  if (parts == 1) return "low(";
  if (parts == 2) return part == 1 ? "high(" : "low(";
  if (parts == 3 || parts == 4) {
    static constexpr const char *kParts[] = {"low(", "high(", "low highword(", "high highword("};
    return part < 4 ? kParts[part] : "";
  }
  return "";
}

const char *putwsize(uint32_t size, uint32_t form) {
  // Form 1 picks another letter for sizes 1 to 3. A size outside the list is reported and gives an
  // empty text.
  switch (size) {
    case 0: return "v";
    case 1: return form == 1 ? "c" : "b";
    case 2: return form == 1 ? "i" : "w";
    case 3: return form == 1 ? "m" : "t";
    case 4: return "l";
    case 8: return "o";
    default: msg(685); return "";
  }
}

const char *op_mnemonic(CodeGen &cg, uint32_t op, uint32_t form, bool unsignedLeft) {
  if (op >= OP_COUNT) return nullptr;
  const size_t r = mnemonicRow(cg, op);
  if (r == kMnemonicCount) return nullptr;
  // Forms 1 to 5 use columns 0 to 4; form 0 and those from 6 up share column 5.
  const unsigned column = (form >= 1 && form <= 5) ? form - 1 : 5;
  const char *text = kMnemonics[r * 7 + 1 + column];
  if (!text) return nullptr;
  // This must precede the U: test, because the table holds "U:c/s" here too and would give c or s.
  // Form 0 shares the column but not this exception.
  if (r == kShiftAssignRow && form == 6) return unsignedLeft ? "l" : "a";
  // The letters come from this line and not from the text after "U:", so a row with other letters
  // would need a change here.
  if (text[0] == 'U' && text[1] == ':') return unsignedLeft ? "c" : "s";
  if (text[0] == 'E' && text[1] == ':') {
    const char *comma = std::strchr(text, ',');
    // In "E:addwfc,incf" the comma is at index 8, so 8 - 2 = 6 characters make addwfc. That piece
    // goes through the string cache because the temporary string ends with this statement; the
    // piece after the comma already runs to the end of the text and needs no copy.
    return enhanced(cg) ? cache_string(std::string(text + 2, static_cast<size_t>(comma - text - 2)).c_str()) : comma + 1;
  }
  return text;
}

void target_dump(CodeGen &cg, std::vector<std::string> &lines) {
  const TargetState &t = *cg.target;
  std::string ex;
  // Covers registers 1 to 22, the last being btemp+11; exclusions above that do not appear in the
  // dump.
  for (uint32_t r = 1; r < REG_BTEMP0 + 12; ++r)
    if (t.excluded.has(r)) ex += std::string(" ") + mach_regName(cg, r);
  char buf[160];
  std::snprintf(buf, sizeof buf, "btemp base=%X size=%u excluded:", t.btempBase, t.btempSize);
  lines.push_back(buf + ex);
}
