// The device back end (see driver.h).
#include "drover/driver.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/lists.h"
#include "c/common/lkm/lkm.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/info.h"
#include "drover/memclasses.h"
#include "drover/options.h"
#include "drover/startup.h"
#include "drover/util.h"

namespace {

bool isEnhancedMid(const ChipInfo *ci);
// The reset-status byte taken out of data memory (once).
void reserve_reset_status(bool always);
// The --opt set at the end of the device set-up.
uint64_t gOptCopy = 0;

// One address space as the driver sees it. The tag is matched without regard to case by
// space_byTag, which finds a space only while made is set. The range list is owned here and
// released with free_ranges, and its bounds are inclusive.
struct Space {
  const char *tag;
  int made;
  RangeNode *ranges;
};

// Indexed by the SPACE_ constants, so the rows must stay in the order of those constants. Code and
// data count as made from the start; create_eeprom_space sets the flag for eedata.
Space gSpaces[SPACE_COUNT] = {
    {"code", 1, nullptr}, {"data", 1, nullptr}, {"stack", 0, nullptr},
    {"eedata", 0, nullptr}, {"config", 0, nullptr}, {"idloc", 0, nullptr},
};

// An id that the option table does not hold is passed over without a message.
void setDefault(int id, uint64_t value) {
  if (OptionRecord *r = jropt_findId(option_table, id)) jropt_setDefault(r, value);
}

// A null vector adds nothing, so a device without such a list needs no check in the caller.
void addRanges(int space, const Vector *ranges) {
  for (uint32_t i = 0; ranges && i < vec_size(ranges); ++i) {
    auto *r = static_cast<const MemRange *>(vec_elementAt(ranges, i));
    add_discrete_range(&gSpaces[space].ranges, r->lo, r->hi, 0);
  }
}

// Addresses are 32-bit: a range that starts beyond them removes nothing, one
// that ends beyond them (or wraps round) is cut at the top.
void removeRange(int space, uint64_t lo, uint64_t hi) {
  if (lo > UINT32_MAX) return;
  if (hi > UINT32_MAX || hi < lo) hi = UINT32_MAX;
  // The cut is a one-node list on the stack. subtract_ranges builds a separate result, so the old
  // list is freed here and a pointer obtained earlier from space_ranges is stale afterwards.
  RangeNode cut{static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), nullptr};
  RangeNode *rest = subtract_ranges(gSpaces[space].ranges, &cut);
  free_ranges(gSpaces[space].ranges);
  gSpaces[space].ranges = rest;
}

}  // namespace

// Reads opts.std to choose the float and double defaults, so the language standard has to be
// settled before this runs. It also installs the debugger range hook and empties the memory class
// records, so it belongs before setup_device_classes, which fills them.
void set_driver_defaults() {
  setDefault(OID_RUNTIME, 0xFF09FA1F);
  setDefault(OID_SUMMARY, SUM_MEM);
  setDefault(OID_STACK, STACK_COMPILED);
  if (opts.std == STD_C99) {
    setDefault(OID_FLOAT, FP_32);
    setDefault(OID_DOUBLE, FP_32);
  } else {
    setDefault(OID_FLOAT, FP_24);
    setDefault(OID_DOUBLE, FP_24);
    setDefault(OID_STD, STD_C90);
  }
  setDefault(OID_OUTPUT, OUT_ELF);
  opts.multilocs = 1;
  setDefault(OID_DEBUGGER, DBG_NONE);
  setDefault(OID_PRAGMACONFIG, 2);
  chipinfo_rangeHook = collect_debugger_range;
  mc_reset();
}

// Sets the flag that lets space_byTag find "eedata" and creates the space on the linker class
// side; the two records have to agree.
void create_eeprom_space() {
  gSpaces[SPACE_EEDATA].made = 1;
  driver_makeSpace(SPACE_EEDATA);
}

// Fills the range lists of this file from the device data and then lets mc_setupDevice do the same
// for the linker classes. The functions below that change ranges update both records.
void setup_device_classes() {
  ChipInfo *ci = opts.chip;
  if (!ci) return;
  // A size of 0 is skipped because size - 1 would wrap to the top of the address range. A ROM of
  // 0x2000 words gives the inclusive range 0 to 0x1FFF.
  if (ci->c_romsize != 0)
    add_discrete_range(&gSpaces[SPACE_CODE].ranges, 0, static_cast<uint32_t>(ci->c_romsize - 1), 0);
  addRanges(SPACE_DATA, ci->c_commons);
  addRanges(SPACE_DATA, ci->c_rambanks);
  if (uint32_t size = chip_EEPROMSize(ci)) add_discrete_range(&gSpaces[SPACE_EEDATA].ranges, 0, size - 1, 0);
  mc_setupDevice(ci);
}

// Adds a range to the data space for --ram and to the code space for any other record, including
// none. Only --ram and --rom ranges also reach the linker classes; with a null record the range
// list alone changes.
void add_user_range(OptionRecord *rec, uint64_t lo, uint64_t hi) {
  int space = rec && rec->id == OID_RAM ? SPACE_DATA : SPACE_CODE;
  // A reversed range is refused here, while removeRange reads one as running up to the top
  // address. An addition therefore never grows from swapped bounds.
  if (lo > UINT32_MAX || lo > hi) return;
  if (hi > UINT32_MAX) hi = UINT32_MAX;
  add_discrete_range(&gSpaces[space].ranges, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), 0);
  if (!rec) return;
  if (rec->id == OID_RAM) mc_addRam(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi));
  else if (rec->id == OID_ROM) mc_addRom(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi));
}

// Takes a range out of the range lists and out of the linker classes. An option other than --ram
// works on the code space, and one that is not named below changes only the range list.
void exclude_user_range(int optionId, uint64_t lo, uint64_t hi) {
  removeRange(optionId == OID_RAM ? SPACE_DATA : SPACE_CODE, lo, hi);
  if (lo > UINT32_MAX) return;
  // The same cut as in removeRange, repeated because that function limits only its own copies of
  // the bounds.
  if (hi > UINT32_MAX || hi < lo) hi = UINT32_MAX;
  auto l = static_cast<uint32_t>(lo), h = static_cast<uint32_t>(hi);
  if (optionId == OID_ROM) {
    // Set only for an exclusion by --rom. Space taken for a serial number or a checksum is
    // reserved without raising this flag.
    mc_memoryExcluded = 1;
    mc_reserveRom(l, h);
  } else if (optionId == OID_SERIAL || optionId == OID_CHECKSUM) {
    mc_reserveRom(l, h);
  } else if (optionId == OID_RAM) {
    mc_excludeRam(l, h);
  }
}

// For addresses the driver itself claims, such as the reset vector or the calibration word. It
// works like a --rom exclusion but leaves mc_memoryExcluded alone.
void reserve_rom_range(uint64_t lo, uint64_t hi) {
  removeRange(SPACE_CODE, lo, hi);
  if (lo > UINT32_MAX) return;
  if (hi > UINT32_MAX || hi < lo) hi = UINT32_MAX;
  mc_reserveRom(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi));
}

// Moves the program start upwards and reserves what lies below it. With a current offset of 0,
// address 0x200 reserves 0 to 0x1FF; a following 0x400 reserves 0x200 to 0x3FF. An address that is
// not above the current offset gets the message and changes nothing.
void codeoffset_option(OptionRecord *, uint64_t address) {
  uint64_t current = opts.chip ? opts.chip->c_codeOffset : opts.codeoffset;
  if (address == 0 || address <= current) {
    msg(1472, "duplicate or conflicting option");
    return;
  }
  reserve_rom_range(current, address - 1);
  opts.codeoffset = address;
  opts.codeoffsetGiven = 1;
  // Both copies are kept in step: linker_class_options takes the reset vector address from the
  // device record, and the next call here compares against it.
  if (opts.chip) opts.chip->c_codeOffset = address;
}

// Settles the options once the device is known: first those that need no device, then those the
// device cannot support, which are cleared with a message or replaced. Without a device it stops
// half way, and gOptCopy is left as it was.
void finish_device_setup() {
  if (opts.cp == 4) opts.cp = 1;  // --cp=auto becomes 16
  if (opts.std != STD_C99 && (opts.opt & OPT_LOCAL)) {
    opts.dbl = FP_32;
    opts.flt = FP_24;
  }
  // The debugger in use, and its predefined macro.
  if (opts.debugger == 0) opts.debugger = DBG_NONE;
  // Debuggers with a macro of their own. A debugger without a row, such as DBG_NONE, defines
  // nothing.
  static const struct {
    uint64_t debugger;
    const char *macro;
  } kDebuggerMacros[] = {
      {DBG_QDX2, "__Vantrel_QDX2__"}, {DBG_QDX3, "__Vantrel_QDX3__"},
      {DBG_BRANDLE2, "__Vantrel_BRANDLE2__"}, {DBG_BRANDLE3, "__Vantrel_BRANDLE3__"},
      {DBG_VEMORA, "__Vantrel_VEMORA__"},
  };
  for (const auto &row : kDebuggerMacros) {
    if (opts.debugger != row.debugger) continue;
    add_predefined_macro(cache_sprintf("-D%s=1", row.macro));
    info_add_macro(row.macro, "1");
  }
  if (opts.runtime & RT_RAMTEST) msg(1420, "ramtest");
  if (!opts.chip) return;
  ChipInfo *ci = opts.chip;
  // Enhanced mid-range devices have a 64-bit long long under C99.
  if (isEnhancedMid(ci) && opts.std == STD_C99) features.longlong |= 1;
  // Worked out before the stack model is corrected further down, so it reflects what the user
  // asked for and not what the device ends up with.
  bool softStack = features.reentrant || (opts.stack & (STACK_HYBRID | STACK_SOFTWARE));
  // Profiling is dropped on devices that are not enhanced mid-range. On those that are, a software
  // stack only brings a warning and the option stays on.
  if (opts.runtime & RT_FLP) {
    if (!isEnhancedMid(ci)) {
      opts.runtime &= ~RT_FLP;
      msg_once(1460);
    } else if (softStack) {
      msg_typedText("warning", "Function-level profiling not supported in reentrant functions");
    }
  }
  // With a calibration word neither start-up option applies, so both are cleared.
  // linker_class_options tests the same field and then places no osccal psect.
  if (ci->c_oschow == OSCHOW_CALWORD) {
    if (opts.runtime & RT_OSCVAL) {
      opts.runtime &= ~RT_OSCVAL;
      msg(1491, "oscval");
    }
    if (opts.runtime & RT_OSCCAL) {
      opts.runtime &= ~RT_OSCCAL;
      msg(1491, "osccal");
    }
  }
  if (!isEnhancedMid(ci) && (opts.opt & OPT_LOCAL)) {
    opts.opt &= ~OPT_LOCAL;
    msg(1515);
  }
  if ((opts.runtime & RT_STACKCALL) && softStack) {
    msg(1462);
    opts.runtime &= ~RT_STACKCALL;
  }
  // Falls back to the compiled stack. Only the pure software request is reported; a hybrid one is
  // changed silently.
  if ((opts.stack & (STACK_HYBRID | STACK_SOFTWARE)) && !isEnhancedMid(ci)) {
    if (opts.stack & STACK_SOFTWARE) msg(1463);
    opts.stack = STACK_COMPILED;
  }
  // The class set-up has to be finished first, because reserving the reset-status byte looks up
  // the bottom address of class BANK0 and then excludes it.
  mc_finishSetup(ci);
  // The reset-status byte.
  if (opts.runtime & RT_RESETBITS) reserve_reset_status(true);
  // Taken after OPT_LOCAL may have been cleared. assembler_device_args tests this copy for
  // -no_split, so later changes to opts.opt do not affect that choice.
  gOptCopy = opts.opt;
}

// Switches C99 programs on baseline and VYK14 devices to the C90 library. Setting RT_C90LIB makes
// the first test return on later calls, so the message comes once. The flag also selects the C90
// table in add_printf_feature_macros, which should therefore run afterwards.
void check_c99_support() {
  if (opts.runtime & RT_C90LIB) return;
  if (opts.chip && (opts.runtime & RT_CLIB) && opts.std == STD_C99 &&
      (chip_isBaseline(opts.chip) || chip_isArch(opts.chip, ARCH_VYK14))) {
    opts.runtime |= RT_C90LIB;
    msg(2049);
  }
}

// Returns the SPACE_ index, or -1 for an unknown tag or a space not made yet: "eedata" gives -1
// until create_eeprom_space has run.
int space_byTag(const char *tag) {
  for (int i = 0; i < SPACE_COUNT; ++i)
    if (gSpaces[i].made && strcasecmp(gSpaces[i].tag, tag) == 0) return i;
  return -1;
}

const char *space_tag(int space) { return gSpaces[space].tag; }

// The list stays the property of gSpaces. It is valid only until the space is next cut, cleared or
// refilled.
const RangeNode *space_ranges(int space) { return gSpaces[space].ranges; }

void space_clearRanges(int space) {
  free_ranges(gSpaces[space].ranges);
  gSpaces[space].ranges = nullptr;
  mc_clearSpace(space);
}

// Copies the ranges of one space into another, replacing those of the target unless add is set;
// the source keeps its own. The two spaces must differ, since without add the target is emptied
// before the source is read.
void space_takeRanges(int to, int from, int add) {
  if (!add) {
    free_ranges(gSpaces[to].ranges);
    gSpaces[to].ranges = nullptr;
  }
  for (const RangeNode *r = gSpaces[from].ranges; r; r = r->next)
    add_discrete_range(&gSpaces[to].ranges, r->lo, r->hi, 0);
  mc_takeSpace(to, from, add);
}

// Frees the lists and resets the linker classes but keeps the made flags, so the spaces can still
// be found by tag.
void space_freeAll() {
  for (int i = 0; i < SPACE_COUNT; ++i) {
    free_ranges(gSpaces[i].ranges);
    gSpaces[i].ranges = nullptr;
  }
  mc_reset();
}

// A word with all bits set: 12 bits on baseline devices, 14 bits otherwise and when no device is
// selected.
const char *default_fill_word() {
  return opts.chip && chip_isBaseline(opts.chip) ? "0x0FFF" : "0x3FFF";
}

// ---- features, predefined macros and the device options of the passes ---------------


FeatureState features;

namespace {

constexpr uint64_t kErrataBranch = 0x10000;  // --errata=branch

// Created by predefined_macros on first use, so go through that function and not through the
// pointer.
Vector *gPredefined = nullptr;
// Zero means that no address has been found yet, which is why the reservation below is skipped for
// it.
uint64_t gResetStatusAddr = 0;
int gResetStatusReserved = 0;

// Finds the lowest address of BANK0 and takes that byte out of the RAM. With always set the
// address is looked up again; otherwise one found earlier is kept. The feature list and
// finish_device_setup can both ask for it, and gResetStatusReserved keeps the exclusion to one.
void reserve_reset_status(bool always) {
  if (always || gResetStatusAddr == 0) {
    uint32_t bottom = class_bottom_addr(driver_class(SPACE_DATA, "BANK0"));
    // All ones is the answer when the class has no bottom address; the previous value then stays.
    if (bottom != 0xFFFFFFFFu) gResetStatusAddr = bottom;
  }
  if (!gResetStatusReserved && gResetStatusAddr) {
    exclude_user_range(OID_RAM, gResetStatusAddr, gResetStatusAddr);
    gResetStatusReserved = 1;
  }
}

// False for a null device, so callers may pass opts.chip without testing it.
bool isEnhancedMid(const ChipInfo *ci) { return ci && chip_isArch(ci, ARCH_VYK14E | ARCH_VYK14EX); }

// Unless C99, minimal whole-program code or local optimisation use a 32-bit
// double and a 24-bit float.
void localFloatSizes() {
  // Called before the sizes are used, since mintzl may only become known when the feature list is
  // read. It sets the sizes but never restores earlier ones, so repeated calls do no harm.
  if (opts.std == STD_C99) return;
  if (features.mintzl || (opts.opt & OPT_LOCAL)) {
    opts.dbl = FP_32;
    opts.flt = FP_24;
  }
}

// Returns, as text, the number of bits that select one of n banks. Above 4 it counts the bits of n
// / 2: for 8 the half is 4, three shifts empty it and the result is "3"; for 32 the half is 16 and
// the result is "5".
const char *bankBits(uint32_t n) {
  if (n <= 1) return "0";
  if (n == 2) return "1";
  if (n <= 4) return "2";
  uint32_t half = n / 2, bits = 0;
  while (half) {
    ++bits;
    half >>= 1;
  }
  return cache_sprintf("%u", bits);
}

// Ties one bit of features.printfMask to the macro that enables the matching conversion in the
// library source.
struct PrintfRow {
  uint32_t bit;
  const char *macro;
};

constexpr PrintfRow kPrintfC90[] = {
    {0x1, "SPCSIGN"}, {0x2, "MANSIGN"}, {0x4, "FILL"}, {0x8, "LEFT"}, {0x10, "LONG"},
    {0x20, "ALTERN"}, {0x40, "UPCASE"}, {0x80, "TEN"}, {0x100, "EIGHT"}, {0x200, "COUNT"},
    {0x400, "UNSIGN"}, {0x800, "EFMT"}, {0x1000, "GFMT"}, {0x2000, "FFMT"}, {0x4000, "POINTER"},
    {0x8000, "WIDTH"}, {0x10000, "PRECISION"}, {0x20000, "STAR"}, {0x40000, "STRING"},
    {0x80000, "CHAR"}, {0x100000, "PERCPERC"}, {0x200000, "HEXUPCASE"}, {0x400000, "HEXLOWCASE"},
    {0x800000, "CUSTOM_PRINTF"}, {0x1000000, "RETVALUE"},
};

// Several bits share a macro here, because one part of the library covers them. A mask of 0x3 adds
// _VFPF_FLAGS twice, with the same definition each time. The bit values have to agree with those
// of the C90 table, as both are tested against the same mask.
constexpr PrintfRow kPrintfC99[] = {
    {0x1, "_VFPF_FLAGS"}, {0x2, "_VFPF_FLAGS"}, {0x4, "_VFPF_FLAGS"}, {0x8, "_VFPF_FLAGS"},
    {0x10, "_VFPF_L"}, {0x20, "_VFPF_FLAGS"}, {0x40, "_VFPF_UPCASE"}, {0x80, "_VFPF_D"},
    {0x100, "_VFPF_O"}, {0x200, "_VFPF_N"}, {0x400, "_VFPF_U"}, {0x800, "_VFPF_E"},
    {0x1000, "_VFPF_G"}, {0x2000, "_VFPF_F"}, {0x4000, "_VFPF_P"}, {0x8000, "_VFPF_WIDTH"},
    {0x10000, "_VFPF_PRECISION"}, {0x20000, "_VFPF_WIDTH"}, {0x40000, "_VFPF_S"},
    {0x80000, "_VFPF_C"}, {0x100000, "_VFPF_CONVERT"}, {0x200000, "_VFPF_X"},
    {0x400000, "_VFPF_X"}, {0x800000, "_VFPF_CONVERT"}, {0x1000000, "_VFPF_RETVALUE"},
    {0x2000000, "_VFPF_HH"}, {0x4000000, "_VFPF_H"}, {0x8000000, "_VFPF_LL"},
    {0x10000000, "_VFPF_J"}, {0x20000000, "_VFPF_T"}, {0x40000000, "_VFPF_Z"},
    {0x80000000, "_VFPF_A"},
};

// Looks at the first character only: "1" is on, "0" and a missing value are off, and "01" is off
// as well.
bool valueOn(const char *value) { return value && value[0] != '0'; }

}  // namespace

Vector *predefined_macros() {
  if (!gPredefined) gPredefined = vec_new();
  return gPredefined;
}

// The option is interned first, as the vector stores only the pointer.
void add_predefined_macro(const char *option) { vec_add(predefined_macros(), cache_string(option)); }

uint64_t reset_status_address() { return gResetStatusAddr; }

// ---- feature list -----------------------------------------------------------------------

void note_feature(const char *key, const char *value) {
  // The keys differ in what an off value does. For reset bits it is ignored, so an option given by
  // the user survives; for stackcall it clears the option. A key without a branch here has no
  // effect.
  if (std::strcmp(key, "any_resetbits___") == 0) {
    if (!valueOn(value)) return;
    opts.runtime |= RT_RESETBITS;
    reserve_reset_status(false);
  } else if (std::strcmp(key, "any_stackcall___") == 0) {
    if (valueOn(value)) opts.runtime |= RT_STACKCALL;
    else opts.runtime &= ~RT_STACKCALL;
  } else if (std::strcmp(key, "any_eeprom_read___") == 0) {
    features.eepromRead = valueOn(value);
  } else if (std::strcmp(key, "any_eeprom_write___") == 0) {
    features.eepromWrite = valueOn(value);
  }
}

// Reads lines of a key and an optional value and stores them in features and opts, or hands them
// to note_feature. Returns false only when the file cannot be opened; blank lines are skipped. The
// results feed the library names, the macros and the second stage of runtime_support_sources, so
// read the list before using those.
bool read_feature_list(const char *path) {
  FILE *f = std::fopen(path, "r");
  if (!f) return false;
  char line[1025];
  while (std::fgets(line, sizeof line, f)) {
    const char *delims = " \t\r\n";
    char *save = nullptr;
    char *key = strtok_r(line, delims, &save);
    if (!key) continue;
    char *value = strtok_r(nullptr, delims, &save);
    size_t klen = std::strlen(key);
    // The minimum length of 6 keeps the "any" prefix and the "___" suffix from overlapping, and
    // keeps key + klen - 3 inside the string for short keys.
    bool anyKey = klen >= 6 && std::strncmp(key, "any", 3) == 0 && std::strcmp(key + klen - 3, "___") == 0;
    if (std::strcmp(key, "any_reent___") == 0) features.reentrant = valueOn(value);
    else if (std::strcmp(key, "any_mintzl___") == 0) features.mintzl = valueOn(value);
    else if (std::strcmp(key, "any_indir_calls___") == 0) features.indirCalls = valueOn(value);
    else if (std::strcmp(key, "any_duplicates___") == 0) features.duplicates = valueOn(value);
    else if (std::strcmp(key, "any_interrupts___") == 0) {
      // Only the first digit counts, and anything that does not begin with a digit gives 0.
      features.interrupts = value && std::isdigit(static_cast<unsigned char>(value[0])) ? value[0] - '0' : 0;
    } else if (std::strcmp(key, "any_addrqual___") == 0) {
      // Read as hexadecimal, unlike the decimal conversion mask further down.
      features.addrqual = value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 16)) : 0;
    } else if (std::strcmp(key, "any_longlongs___") == 0) {
      // A bit of its own, beside bit 1, which finish_device_setup sets for the 64-bit type. An off
      // value leaves both as they are.
      if (valueOn(value)) features.longlong |= 2;
    } else if (anyKey) {
      // Catches every other any...___ key, known or not, so that none of them is mistaken for a
      // print routine below.
      note_feature(key, value);
    } else {
      // A formatted-print routine the program calls: its macro, and the
      // conversions its format strings need.
      const char *name = key[0] == '_' ? key + 1 : key;
      // One leading underscore is dropped. A line "_printf 2048" adds -DPRINTF and sets bit 0x800
      // in the mask, which is EFMT in the C90 table and _VFPF_E in the C99 one. The masks of
      // several routines are combined.
      add_predefined_macro(cache_concat("-D", cache_toUpper(name)));
      if (value) features.printfMask |= std::strtoull(value, nullptr, 10);
    }
  }
  std::fclose(f);
  return true;
}

// Turns the collected conversion mask into macros, and does nothing when the program formats
// nothing or no C library is in use. Each call appends again, so call it once, after the feature
// list has been read.
void add_printf_feature_macros() {
  if (features.printfMask == 0 || !(opts.runtime & (RT_CLIB | RT_C90LIB))) return;
  bool c99 = opts.std == STD_C99 && !(opts.runtime & RT_C90LIB);
  const PrintfRow *rows = c99 ? kPrintfC99 : kPrintfC90;
  size_t n = c99 ? std::size(kPrintfC99) : std::size(kPrintfC90);
  for (size_t i = 0; i < n; ++i)
    if (features.printfMask & rows[i].bit) add_predefined_macro(cache_concat("-D", rows[i].macro));
}

// Returns a new vector with the extra sources of a build stage. Stage 0 depends on the device and
// the options; stage 1 depends on the EEPROM use found in the feature list, so it can only be
// asked for after read_feature_list.
Vector *runtime_support_sources(int stage) {
  Vector *v = vec_new();
  const ChipInfo *ci = opts.chip;
  auto add = [&](const char *rel) {
    // Without a sources directory the relative path itself is used.
    const char *dir = reg_instdir(REG_SOURCES);
    vec_add(v, dir ? cache_pathJoin(dir, rel) : cache_string(rel));
  };
  if (stage == 0) {
    if (ci && chip_hasEEPROM(ci)) add("vyk/__eeprom.c");
    if (isEnhancedMid(ci) && opts.debugger == DBG_VEMORA && !(opts.runtime & RT_FLP)) {
      add("vyk/vemora/__dc16.c");
      add("vyk/vemora/__spi16.c");
    }
    if (opts.runtime & RT_FLP) {
      add("vyk/profile/__flp_vyk14e_send_entry.as");
      add("vyk/profile/__flp_vyk14e_send_exit.as");
      // A lasting side effect of asking for stage 0 with profiling on: assembler sources are
      // preprocessed from here on.
      opts.preprocessAsm = 1;
    }
    if (isEnhancedMid(ci)) add("vyk/compiler_support.c");
  } else if (stage == 1) {
    if (features.eepromRead) add("vyk/__eeread.c");
    if (features.eepromWrite) add("vyk/__eewrite.c");
  } else {
    DB_CHECK(stage == 0 || stage == 1);
  }
  return v;
}

namespace {
// Only the size of double decides the prefix. localFloatSizes runs first so that the name matches
// the size the code is generated with.
const char *familyPrefix() {
  localFloatSizes();
  return opts.dbl == FP_32 ? "jrvyk-d" : "jrvyk--";
}
}  // namespace

// The two libraries named here carry their variant at the end: vyk-stdlib with a 32-bit double and
// OPT_SPEED becomes vyk-stdlib-d32-sp. Any other base gets the family prefix, so "c" with a 24-bit
// double becomes "jrvyk--c".
const char *runtime_library_name(const char *base) {
  if (std::strcmp(base, "vyk-stdlib") == 0 || std::strcmp(base, "vyk-intlib") == 0) {
    localFloatSizes();
    return cache_sprintf("%s%s%s", base, opts.dbl == FP_32 ? "-d32" : "-d24",
                         (opts.opt & OPT_SPEED) ? "-sp" : "-sz");
  }
  return cache_concat(familyPrefix(), base);
}

const char *link_library_name(const char *base) { return cache_concat(familyPrefix(), base); }

// ---- predefined device macros -----------------------------------------------------------

namespace {

// An integer in decimal, as "%d", "%u" and "%llu" print it, interned.
template <class T> const char *decimal(T v) {
  // Enough for any 64-bit integer, which takes 20 characters at most with its sign. to_chars
  // writes no terminating zero, so the length is passed on explicitly.
  char text[24];
  auto r = std::to_chars(text, text + sizeof text, v);
  return cache_view(text, static_cast<size_t>(r.ptr - text));
}

// prefix, name and suffix joined, interned.
const char *joined(const char *prefix, const char *name, const char *suffix) {
  std::string t = prefix;
  t += name;
  t += suffix;
  return cache_view(t.data(), t.size());
}

}  // namespace

// Adds the macros that describe the device to the arguments of a pass, with some extra options for
// PASS_MACROX. It relies on finish_device_setup for the long long size and the reset-status
// address. Without a device nothing is added.
void add_device_macros(ArgList *args, int pass) {
  const ChipInfo *ci = opts.chip;
  if (!ci) return;
  auto def = [&](const char *name, const char *value) { arglist_define(args, name, value); };
  auto num = [](uint64_t v) { return decimal(static_cast<unsigned long long>(v)); };

  // The device's names.
  for (const char *name : {static_cast<const char *>(ci->c_name), static_cast<const char *>(ci->c_alias)}) {
    // A missing or empty name is skipped; otherwise the bare macros "_" and "__" would be defined.
    if (!name || !*name) continue;
    def(joined("_", name, ""), nullptr);
    def(joined("__", name, ""), nullptr);
    def(joined("__", name, "__"), nullptr);
  }
  // The architecture.
  bool progmem = ci->c_flashtype != FLASHTYPE_NONE && (opts.opt & OPT_SPACE);
  const char *flashtype = decimal(static_cast<int>(ci->c_flashtype));
  // A baseline variant also defines the macros of the plainer kinds, so source testing _VYK12
  // works on all three. The 14-bit architectures below define only their own.
  if (chip_isVYK12E(ci)) {
    def("_VYK12E", nullptr);
    def("_VYK12IE", nullptr);
    def("_VYK12", nullptr);
  } else if (chip_isVYK12IE(ci)) {
    def("_VYK12IE", nullptr);
    def("_VYK12", nullptr);
  } else if (chip_isVYK12(ci)) {
    def("_VYK12", nullptr);
  } else if (chip_isVYK14(ci) || chip_isVYK14E(ci) || chip_isVYK14EX(ci)) {
    def(chip_isVYK14(ci) ? "_VYK14" : chip_isVYK14E(ci) ? "_VYK14E" : "_VYK14EX", nullptr);
    if (progmem) def("_PROGMEM_", flashtype);
    if (chip_isVYK14(ci) && ci->c_osccal != 0) def("_HAS_OSCVAL_", "1");
  } else {
    DB_CHECK_TEXT(0, "architecture of a 12/14-bit device");
  }
  // Float and double sizes.
  localFloatSizes();
  // Sizes in bytes: 4 for the 32-bit format, 3 for the 24-bit one.
  int fsize = opts.flt == FP_32 ? 4 : 3, dsize = opts.dbl == FP_32 ? 4 : 3;
  // Type sizes for the preprocessor.
  if (pass == PASS_MACROX) {
    arglist_add(args, "-SP2,2,2,2,2,2,2,2");
    arglist_addf(args, "-S1,2,2,3,4,%d,%d", fsize, dsize);
  }
  // Compiler identification and type sizes.
  bool cmacros = (opts.runtime & RT_CMACROS) != 0;
  if (cmacros) {
    for (const char *m : {"__DROVERORLO__", "__DROVER__", "_QVC_", "__KV", "__KV8", "_HAS_INT24"}) def(m, nullptr);
    static const char *const sizeNames[] = {
        "__SIZEOF_CHAR__", "__SIZEOF_SHORT__", "__SIZEOF_INT__", "__SIZEOF_SHORT_LONG__",
        "__SIZEOF_INT24__", "__SIZEOF___INT24__", "__SIZEOF_LONG__", "__SIZEOF_LONG_LONG__",
        "__SIZEOF_FLOAT__", "__SIZEOF_DOUBLE__", "__SIZEOF_LONG_DOUBLE__",
    };
    // The C99 front end may predefine these names with sizes of its own. The -U options must come
    // before the definitions below, since such options take effect in command-line order.
    if (opts.std == STD_C99)
      for (const char *m : sizeNames) arglist_add(args, joined("-U", m, ""));
    // Runs parallel to sizeNames, so an entry added to one needs its partner at the same index in
    // the other. long double has the size of double, and long long is 8 bytes only when bit 1 of
    // features.longlong is set.
    const char *values[] = {"1", "2", "2", "3", "3", "3", "4",
                            (features.longlong & 1) ? "8" : "4",
                            decimal(static_cast<unsigned>(fsize)), decimal(static_cast<unsigned>(dsize)),
                            decimal(static_cast<unsigned>(dsize))};
    for (size_t i = 0; i < std::size(sizeNames); ++i) def(sizeNames[i], values[i]);
  }
  // The debugger.
  if (opts.debugger == DBG_QDX2) def("Vantrel_QDX", "2");
  else if (opts.debugger == DBG_QDX3) def("Vantrel_QDX", "3");
  // Common RAM.
  bool common = chip_hasCommon(ci);
  def("_COMMON_", common ? "1" : "0");
  if (common) {
    // Only the first common range is described. Its upper bound is inclusive, so 0x70 to 0x7F
    // gives a size of 16.
    auto *r = static_cast<const MemRange *>(vec_elementAt(ci->c_commons, 0));
    def("_COMMON_ADDR_", decimal(static_cast<unsigned>(r->lo)));
    def("_COMMON_SIZE_", decimal(static_cast<unsigned>(r->hi + 1 - r->lo)));
  }
  // Banks.
  def("_BANKCOUNT_", decimal(static_cast<int>(ci->c_banks)));
  def("_BANKBITS_", bankBits(ci->c_banks));
  // The number of banks that hold general-purpose RAM, which is a separate figure from the bank
  // count above.
  uint32_t gprs = vec_size(ci->c_rambanks);
  def("_GPRCOUNT_", decimal(static_cast<int>(gprs)));
  def("_GPRBITS_", bankBits(gprs));
  // Flash and EEPROM access.
  if (ci->c_eepromint == 1 || (ci->c_eepromint == 0 && ci->c_flashtype != 0)) def("__DATABANK", num(ci->c_databank));
  if (ci->c_flashtype != FLASHTYPE_NONE) def("__FLASHTYPE", flashtype);
  // Non-volatile memory access and reset bits.
  if (cmacros) {
    def("_NVMREG_INT", "2");
    def("_EEREG_INT", "1");
    def("_NOREG_INT", "0");
    def("_EEPROM_INT", decimal(static_cast<int>(ci->c_eepromint)));
    // The address is 0 if no byte has been found, so the reservation has to come before this call.
    if (opts.runtime & RT_RESETBITS) def("__RESETBITS_ADDR", num(gResetStatusAddr));
  }
  // Memory sizes.
  def("_ROMSIZE", num(ci->c_romsize));
  const char *ee = decimal(static_cast<int>(chip_EEPROMSize(ci)));
  def("_EEPROMSIZE", ee);
  def("EEPROM_SIZE", ee);
  def("_FLASH_ERASE_SIZE", decimal(static_cast<int>(ci->c_flashErase)));
  def("_FLASH_WRITE_SIZE", decimal(static_cast<int>(ci->c_flashWrite)));
  // The preprocessor's compatibility mode and the legacy include directory.
  if (pass == PASS_MACROX && opts.ccmode == CCMODE_ZOT) arglist_add(args, "--cmode=zot");
  // Under C99 the directory is added as a system directory, which makes clang suppress most
  // warnings from its headers.
  if (const char *inc = reg_instdir(REG_INCLUDE))
    arglist_add(args, joined(opts.std == STD_C99 ? "-isystem" : "-I", cache_pathJoin(inc, "legacy"), ""));
}

// ---- device options of the passes -------------------------------------------------------

void c99_device_args(ArgList *args) {
  // -Xclang hands the argument right after it to the inner front end, so the two must stay
  // together.
  arglist_add(args, "-Xclang");
  arglist_add(args, "--constauto");
}

void parser_device_args(ArgList *args) {
  for (const char *a : {"-Gstrings,const", "-M", "-B", "-J", "-Y", "-r", "-RI", "--constauto"}) arglist_add(args, a);
}

void codegen_device_args(ArgList *args) {
  // Cleared before localFloatSizes, which would otherwise choose the float sizes for mintzl on a
  // baseline device.
  if (opts.chip && chip_isBaseline(opts.chip)) features.mintzl = 0;
  localFloatSizes();
  if (opts.dbl == FP_32) arglist_add(args, "-MIEEE_DBL");
  if (opts.flt == FP_32) arglist_add(args, "-MIEEE_FLT");
  if (opts.runtime & RT_STACKCALL) arglist_add(args, "--runtime=stackcall");
}

void assembler_device_args(ArgList *args, int plain, int listed) {
  const ChipInfo *ci = opts.chip;
  if (!ci) return;
  arglist_addf(args, "-mcpu=%s", ci->c_name);
  arglist_addf(args, "-R%llX", static_cast<unsigned long long>(ci->c_romsize));
  if (opts.debugger != DBG_NONE) arglist_add(args, "-qdx");
  arglist_add(args, "-I");
  // Tests the low byte of the --opt set as finish_device_setup left it, and not the current
  // opts.opt.
  if ((gOptCopy & 0xff) == 0) arglist_add(args, "-no_split");
  if (opts.errata & kErrataBranch) arglist_add(args, "-no_bra");
  arglist_add(args, "-no_bankop");
  if (opts.opt & OPT_SPEED) arglist_add(args, "-no_pa");
  if (plain && !listed) arglist_add(args, "-no_gotobits");
  if (!plain && isEnhancedMid(ci) && (features.reentrant || (opts.stack & (STACK_HYBRID | STACK_SOFTWARE))))
    arglist_add(args, "-InfiniStack");
  // The program memory ranges after all reservations made so far. A range reserved after this call
  // does not reach the assembler.
  const char *prog = class_ranges_string(driver_class(SPACE_CODE, "CODE"), "--prog", "");
  DB_CHECK_TEXT(*prog, "CODE class ranges");
  if (*prog) arglist_add(args, prog);
}

// The options that depend on the kind are put in front of those already present; the EEPROM option
// is appended for every kind.
void converter_device_args(ArgList *args, uint64_t kind) {
  if (kind == OUT_ELF) arglist_prepend(args, "--dwarf-addr-size=2");
  else if (kind == 0x1000) arglist_prepend(args, "-k");
  arglist_add(args, "--eeprom-spaces=3");
}

// Only binary output takes a fill option here. Without --fill the blank word of the device is
// used, and "off" in any case leaves the option out.
void romform_fill_option(ArgList *args, uint64_t kind) {
  if (kind != OUT_BIN) return;
  bool baseline = opts.chip && chip_isBaseline(opts.chip);
  if (!opts.fill) {
    arglist_add(args, baseline ? "-F00FFFh" : "-F03FFFh");
  } else if (strcasecmp(opts.fill, "off") != 0) {
    const char *at = std::strchr(opts.fill, '@');
    // Only the value before '@' is used. The length serves as both width and precision, so
    // "3FFF@0:100" has length 4 and gives "-F03FFFh".
    int len = at ? static_cast<int>(at - opts.fill) : static_cast<int>(std::strlen(opts.fill));
    arglist_addf(args, "-F0%*.*sh", len, len, opts.fill);
  }
}

// Without a device the baseline value is returned; architectures other than baseline and VYK14
// give 0.
uint32_t retlw_code() {
  const ChipInfo *ci = opts.chip;
  if (!ci || chip_isBaseline(ci)) return 8;
  if (chip_isVYK14(ci)) return 52;
  return 0;
}

// ---- linker options of the device -----------------------------------------------------

namespace {

// Tells the first call of final_link_placements from later ones. Nothing here sets it back.
int gFirstLinkDone = 0;
RangeNode gStackBlock{0, 0, nullptr};

bool isVYK14(const ChipInfo *ci) { return ci && chip_isVYK14(ci); }

// Called for each unused range. Ranges of the BANK classes that do not lie in common RAM are added
// to class STACK as linear addresses, so that free space in neighbouring banks can join up.
void stackCandidate(const char *cls, uint64_t lo, uint64_t hi, uint32_t) {
  if (std::strncmp(cls, "BANK", 4) != 0 || lo > hi || hi > UINT32_MAX) return;
  RangeNode r{static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), nullptr};
  if (class_contains_range(&r, driver_class(SPACE_DATA, "COMMON"))) return;
  MemorySpace *stack = driver_makeSpace(SPACE_STACK);
  add_class_range(add_class(stack, "STACK", UNIT_BYTES, 0, 0, 0), RANGE_CLASS,
                  chip_bankedToLinear(opts.chip, r.lo), chip_bankedToLinear(opts.chip, r.hi), 0);
}

}  // namespace

// Adds one -A option for each class of the space that has ranges. A space that does not exist adds
// nothing.
void space_class_options(int role, ArgList *args) {
  MemorySpace *space = driver_space(role);
  if (!space) return;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next) {
    const char *text = class_ranges_string(c, "-A", c->lc_name);
    if (*text) add_driver_option(args, text);
  }
}

void for_each_unused_range(void (*cb)(const char *cls, uint64_t lo, uint64_t hi, uint32_t delta)) {
  Vector *all = lkm_unused();
  for (uint32_t i = 0; i < vec_size(all); ++i) {
    auto *u = static_cast<LkmUnused *>(vec_elementAt(all, i));
    for (uint32_t k = 0; k < vec_size(u->lkmun_ranges); ++k) {
      auto *r = static_cast<AddressRange *>(vec_elementAt(u->lkmun_ranges, k));
      cb(u->lkmun_class, r->lo, r->hi, u->lkmun_delta);
    }
  }
}

// Chooses the stack area from the memory the linker reported as unused, so a link must have been
// done and its map read. The class is collected from all candidates, then narrowed to the one
// chosen block and passed to the linker.
void select_stack_range(ArgList *args) {
  for_each_unused_range(stackCandidate);
  LinkerClass *stack = add_class(driver_makeSpace(SPACE_STACK), "STACK", UNIT_BYTES, 0, 0, 0);
  // The longest free range, the lowest of equal length.
  RangeNode *free = subtract_ranges(stack->lc_ranges[RANGE_CLASS], stack->lc_ranges[RANGE_EXCLUDED]);
  const RangeNode *best = nullptr;
  for (const RangeNode *r = free; r; r = r->next)
    if (!best || r->hi - r->lo > best->hi - best->lo) best = r;
  // Copied before the list is freed, as best points into it. With no free range the block becomes
  // 0 to 0.
  gStackBlock = best ? RangeNode{best->lo, best->hi, nullptr} : RangeNode{0, 0, nullptr};
  free_ranges(free);
  free_ranges(stack->lc_ranges[RANGE_CLASS]);
  stack->lc_ranges[RANGE_CLASS] = nullptr;
  add_class_range_whole(stack, RANGE_CLASS, gStackBlock.lo, gStackBlock.hi);
  // A block from 0x2050 to 0x209F gives "-ASTACK=02050h-0209Fh".
  add_driver_optionf(args, "-ASTACK=0%Xh-0%Xh", gStackBlock.lo, gStackBlock.hi);
  add_driver_option_text(args, "-pstack=STACK");
}

// To be called once for each link. The first call only notes that a link is under way, since there
// is no map to read yet; the next ones place the stack and the functions with absolute addresses.
void final_link_placements(ArgList *args) {
  if (!gFirstLinkDone) {
    gFirstLinkDone = 1;
    return;
  }
  select_stack_range(args);
  static const char kSuffix[] = "_absaddr";
  // The argument 0 starts the walk again and 1 fetches the next name, so this call must come
  // before the loop.
  symt_symbol_iter(0);
  while (const char *name = symt_symbol_iter(1)) {
    size_t len = std::strlen(name), slen = sizeof kSuffix - 1;
    if (len <= slen || std::strcmp(name + len - slen, kSuffix) != 0) continue;
    // The symbol's value becomes the address of the function's psect: _foo_absaddr with value
    // 0x200 gives "-p_foo_text=200h". A name that is nothing but the suffix is skipped above.
    add_driver_optionf(args, "-p%.*s_text=%llXh", static_cast<int>(len - slen), name,
                       static_cast<unsigned long long>(symt_value(name)));
  }
}

// Adds the class definitions of the device and, when the driver links the start-up code, the
// placement of its psects. Fixed placements of the reset vector and the calibration word are also
// reserved, so the ranges change during the call and ROM options built earlier would not show it.
void linker_class_options(ArgList *args) {
  const ChipInfo *ci = opts.chip;
  // Configuration words, ID locations and EEPROM.
  space_class_options(SPACE_CONFIG, args);
  arglist_add(args, "-DCONFIG=2");
  space_class_options(SPACE_IDLOC, args);
  arglist_add(args, "-DIDLOC=2");
  if (opts.pragmaconfig == 1) {
    add_driver_option_text(args, "-pconfig=CONFIG");
    add_driver_option_text(args, "-pidloc=IDLOC");
  }
  if (ci && chip_hasEEPROM(ci)) {
    space_class_options(SPACE_EEDATA, args);
    if (opts.runtime & RT_CLINK) add_driver_option_text(args, "-peeprom_data=EEDATA");
    arglist_add(args, "-DEEDATA=2");
  }
  // Word-addressed program classes.
  for (const char *d : {"-DCODE=2", "-DSTRCODE=2", "-DSTRING=2", "-DCONST=2", "-DENTRY=2"}) arglist_add(args, d);
  // The rest places the start-up code.
  if (!(opts.runtime & RT_CLINK) || !ci) return;
  // Checksum and serial number.
  if (opts.checksum.given)
    add_driver_optionf(args, "-pchecksum=0%llXh", static_cast<unsigned long long>(opts.checksum.dest));
  if (opts.serial) {
    // The address is the hexadecimal number after '@'. A serial number without one is left for the
    // linker to place.
    const char *at = std::strchr(opts.serial, '@');
    if (at) add_driver_optionf(args, "-pserial=0%llXh", static_cast<unsigned long long>(std::strtoull(at + 1, nullptr, 16)));
  }
  // The reset vector.
  uint64_t offset = ci->c_codeOffset;
  int interrupts = startup_interruptFlag();
  if (chip_isBaseline(ci)) {
    // Baseline devices start at the last ROM word and wrap to 0: a size of 0x400 puts reset_vec at
    // 0x3FF and reset_wrap at 0. The word is reserved afterwards so that no other code lands on
    // it.
    uint64_t t = ci->c_romsize - 1;
    auto top = static_cast<unsigned long long>(t);
    // The interrupt entry gets a fixed address, 4 above the code offset, only when interrupts are
    // used. Otherwise it simply follows the psect before it.
    if (chip_isVYK12IE(ci) && interrupts)
      add_driver_optionf(args, "-preset_vec=0%llxh,reset_wrap=0h,intentry=0%llxh,init,end_init,cinit,clrtext", top,
                         static_cast<unsigned long long>(offset + 4));
    else if (chip_isVYK12IE(ci))
      add_driver_optionf(args, "-preset_vec=0%llxh,reset_wrap=0h,intentry,init,end_init,cinit,clrtext", top);
    else
      add_driver_optionf(args, "-preset_vec=0%llxh,reset_wrap=0h,init,end_init,cinit,clrtext", top);
    reserve_rom_range(t, t);
  } else if (interrupts || (opts.runtime & RT_DOWNLOAD)) {
    // With a code offset of 0x200 this gives "-preset_vec=0200h,intentry=0204h,init,end_init".
    // RT_DOWNLOAD fixes the entry address even when the program has no interrupts.
    add_driver_optionf(args, "-preset_vec=0%llXh,intentry=0%llXh,init,end_init", static_cast<unsigned long long>(offset),
                       static_cast<unsigned long long>(offset + 4));
  } else {
    add_driver_optionf(args, "-preset_vec=0%llXh,intentry,init,end_init", static_cast<unsigned long long>(offset));
  }
  // Start-up psects.
  add_driver_option_text(args, "-ppowerup=CODE");
  if (!chip_isBaseline(ci)) add_driver_option_text(args, "-pcinit=CODE");
  add_driver_option_text(args, "-pfunctab=ENTRY");
  // Every general-purpose RAM bank has its class.
  for (uint32_t i = 0; i < vec_size(ci->c_rambanks); ++i)
    DB_CHECK_TEXT(driver_class(SPACE_DATA, cache_sprintf("BANK%u", i)) != nullptr, "RAMBANK class");
  // The oscillator calibration word.
  if (isVYK14(ci) && ci->c_osccal && ci->c_oschow != OSCHOW_CALWORD) {
    // The OR moves the address to the end of its 256-word block, so the result is the same whether
    // or not the device data counts the calibration word: sizes 0x400 and 0x3FF both give 0x3FF.
    uint64_t a = (ci->c_romsize - 1) | 0xFF;
    add_driver_optionf(args, "-posccal=0%llXh", static_cast<unsigned long long>(a));
    reserve_rom_range(a, a);
  }
  // Baseline string psects; the memory spaces of the chip-information page.
  if (chip_isBaseline(ci)) add_driver_option_text(args, "-pstrings=-STRING");
  OptionRecord *html = jropt_findId(option_table, OID_CHIPINFOHTML);
  // The sizes are passed on only when the chip-information page was asked for.
  if (html && html->useCount) {
    arglist_addf(args, "--MS=%s,%lX,%lX,%X", "program", 0ul, static_cast<unsigned long>(ci->c_romsize), ci->c_pagesize);
    arglist_addf(args, "--MS=%s,%lX,%X,%X", "data", 0ul, ci->c_banks * ci->c_banksize, ci->c_banksize);
  }
  arglist_add(args, "-k");
}

// Fills unused program memory for a download when the user gave no --fill, and passes on the bases
// of the ID locations and configuration words. A base of 0 counts as not present.
void fettle_fill_options(ArgList *args) {
  const ChipInfo *ci = opts.chip;
  if (!opts.fill && (opts.runtime & RT_DOWNLOAD) && ci) {
    uint64_t t = ci->c_romsize - 1;
    // Leaves the calibration word out of the fill so that it is not overwritten. A 14-bit device
    // with 0x400 words then gets "-FILL=0x3FFF@0:0x3FE,data".
    if (ci->c_osccal && ci->c_oschow != OSCHOW_CALWORD) --t;
    arglist_addf(args, "-FILL=%s@0:0x%llX,data", default_fill_word(), static_cast<unsigned long long>(t));
  }
  if (mc_idlocBase) arglist_addf(args, "-break=%X", mc_idlocBase);
  if (mc_configBase) arglist_addf(args, "-break=%X", mc_configBase);
}
