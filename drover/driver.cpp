// The device back end (see driver.h).
#include "drover/driver.h"

#include <cstring>
#include <strings.h>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/lists.h"
#include "common/alert.h"
#include "common/vector.h"
#include "drover/options.h"

namespace {

struct Space {
  const char *tag;
  int made;
  RangeNode *ranges;
};

Space gSpaces[SPACE_COUNT] = {
    {"code", 1, nullptr}, {"data", 1, nullptr}, {"stack", 0, nullptr},
    {"eedata", 0, nullptr}, {"config", 0, nullptr}, {"idloc", 0, nullptr},
};

void setDefault(int id, uint64_t value) {
  if (OptionRecord *r = jropt_findId(option_table, id)) jropt_setDefault(r, value);
}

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
  RangeNode cut{static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), nullptr};
  RangeNode *rest = subtract_ranges(gSpaces[space].ranges, &cut);
  free_ranges(gSpaces[space].ranges);
  gSpaces[space].ranges = rest;
}

}  // namespace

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
}

void create_eeprom_space() { gSpaces[SPACE_EEDATA].made = 1; }

void setup_device_classes() {
  ChipInfo *ci = opts.chip;
  if (!ci) return;
  if (ci->c_romsize != 0)
    add_discrete_range(&gSpaces[SPACE_CODE].ranges, 0, static_cast<uint32_t>(ci->c_romsize - 1), 0);
  addRanges(SPACE_DATA, ci->c_commons);
  addRanges(SPACE_DATA, ci->c_rambanks);
  if (uint32_t size = chip_EEPROMSize(ci)) add_discrete_range(&gSpaces[SPACE_EEDATA].ranges, 0, size - 1, 0);
}

void add_user_range(OptionRecord *rec, uint64_t lo, uint64_t hi) {
  int space = rec && rec->id == OID_RAM ? SPACE_DATA : SPACE_CODE;
  if (lo > UINT32_MAX || lo > hi) return;
  if (hi > UINT32_MAX) hi = UINT32_MAX;
  add_discrete_range(&gSpaces[space].ranges, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), 0);
}

void exclude_user_range(int optionId, uint64_t lo, uint64_t hi) {
  removeRange(optionId == OID_RAM ? SPACE_DATA : SPACE_CODE, lo, hi);
}

void reserve_rom_range(uint64_t lo, uint64_t hi) { removeRange(SPACE_CODE, lo, hi); }

void codeoffset_option(OptionRecord *, uint64_t address) {
  opts.codeoffset = address;
  opts.codeoffsetGiven = 1;
  if (opts.chip) opts.chip->c_codeOffset = address;
}

void finish_device_setup() {}

void check_c99_support() {
  if (opts.runtime & RT_C90LIB) return;
  if (opts.chip && (opts.runtime & RT_CLIB) && opts.std == STD_C99 &&
      (chip_isBaseline(opts.chip) || chip_isArch(opts.chip, ARCH_VYK14))) {
    opts.runtime |= RT_C90LIB;
    msg(2049);
  }
}

int space_byTag(const char *tag) {
  for (int i = 0; i < SPACE_COUNT; ++i)
    if (gSpaces[i].made && strcasecmp(gSpaces[i].tag, tag) == 0) return i;
  return -1;
}

const char *space_tag(int space) { return gSpaces[space].tag; }

const RangeNode *space_ranges(int space) { return gSpaces[space].ranges; }

void space_clearRanges(int space) {
  free_ranges(gSpaces[space].ranges);
  gSpaces[space].ranges = nullptr;
}

void space_takeRanges(int to, int from, int add) {
  if (!add) space_clearRanges(to);
  for (const RangeNode *r = gSpaces[from].ranges; r; r = r->next)
    add_discrete_range(&gSpaces[to].ranges, r->lo, r->hi, 0);
}

void space_freeAll() {
  for (int i = 0; i < SPACE_COUNT; ++i) space_clearRanges(i);
}

const char *default_fill_word() {
  return opts.chip && chip_isBaseline(opts.chip) ? "0x0FFF" : "0x3FFF";
}
