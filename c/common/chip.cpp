// Device memory set-up and bank arithmetic (see chip.h).
#include "c/common/chip.h"

#include <cstdlib>

#include "c/common/lists.h"
#include "common/kvdebug.h"
#include "common/vector.h"

namespace {

// A range with both ends 0 stands for "not given", so a single-byte range at address 0 can't be
// expressed. A range such as 0 to 0x7F still counts as present, because one nonzero end is enough.
bool present(const MemRange &r) { return r.lo != 0 || r.hi != 0; }

// Yields null both for a missing vector and for an index past the end, which lets callers loop
// until null or probe an optional bank without checking the size first.
const MemRange *range_at(const Vector *v, uint32_t i) {
  if (v == nullptr || i >= vec_size(v)) return nullptr;
  return static_cast<const MemRange *>(vec_elementAt(v, i));
}

void check_not18(const ChipInfo *ci) { DB_CHECK_TEXT(!isVYK18(ci), "!isVYK18(ci)"); }

// A shift by 32 or more would be undefined on a 32-bit value, so such widths give 0, which setup18
// then treats as no banks.
uint32_t pow2(uint32_t bits) { return bits >= 32 ? 0 : 1u << bits; }

// lo + 2^bits - 1 for a given EEPROM range.
void complete_eeprom(ChipInfo *ci) {
  // Both ends must already be nonzero for the range to count. The given end is then replaced: lo
  // 0xF000 with 8 address bits gives 0xF000 + 256 - 1 = 0xF0FF.
  if (ci->c_eeprom.lo != 0 && ci->c_eeprom.hi != 0) {
    uint64_t size = ci->c_eeadrbits >= 63 ? ~0ull : 1ull << ci->c_eeadrbits;
    ci->c_eeprom.hi = static_cast<uint32_t>(ci->c_eeprom.lo + size - 1);
  }
}

void setup18(ChipInfo *ci) {
  // A non-empty external memory range takes precedence. Otherwise the limit comes from the program
  // counter width plus one bit, so 20 bits give 1 << 21 = 0x200000.
  if (ci->c_extmem.lo < ci->c_extmem.hi)
    ci->c_romtop = ci->c_extmem.hi;
  else
    ci->c_romtop = static_cast<uint32_t>(ci->c_pcbits + 1 >= 64 ? 0 : 1ull << (ci->c_pcbits + 1));
  complete_eeprom(ci);
  uint32_t banks = pow2(ci->c_bsrbits);
  // Banks are 256 bytes here: 4 bank select bits give 16 banks and 4096 bytes, with top at 0xFFF.
  ci->c_ramsize = 256u * banks;
  uint32_t top = ci->c_ramsize - 1;

  RangeNode *all = nullptr, *taken = nullptr;
  // Starts from the whole data space, one range per bank. What remains after the common, SFR
  // common and SFR bank ranges are subtracted is the general purpose RAM.
  for (uint32_t b = 0; b < banks; ++b) add_range_split(&all, 256 * b, 256 * b + 255, 256, 0);
  // Only the part inside the data space matters for the difference, so a
  // range reaching beyond it is cut first.  The ranges taken out are kept
  // whole: how they are cut does not change what is left of the banks.
  auto take = [&](const MemRange &r) {
    // With no banks, top has wrapped to the largest 32-bit number and would cut nothing, hence the
    // separate test. Reversed ranges and ranges starting above the data space are dropped.
    if (banks == 0 || r.lo > top || r.lo > r.hi) return;
    add_range_split(&taken, r.lo, r.hi > top ? top : r.hi, 0, 0);
  };
  take(ci->c_common);
  take(ci->c_sfrcommon);
  for (uint32_t i = 0; ci->c_sfrbanks && i < vec_size(ci->c_sfrbanks); ++i) take(*range_at(ci->c_sfrbanks, i));
  RangeNode *gpr = subtract_ranges(all, taken);
  free_ranges(all);
  free_ranges(taken);

  if (ci->c_gprbanks == nullptr) ci->c_gprbanks = vec_new();
  uint32_t i = 0;
  for (const RangeNode *n = gpr; n != nullptr; n = n->next, ++i) {
    // Entries already in the vector are overwritten in place, and further ranges are appended once
    // the existing entries run out.
    if (i < vec_size(ci->c_gprbanks)) {
      auto *r = static_cast<MemRange *>(vec_elementAt(ci->c_gprbanks, i));
      r->lo = n->lo;
      r->hi = n->hi;
    } else {
      chip_addMemRange(ci->c_gprbanks, n->lo, n->hi);
    }
  }
  free_ranges(gpr);
}

void setup1x(ChipInfo *ci) {
  // The width is tested first because shifting a 64-bit value by 64 or more is undefined. A 12-bit
  // program counter gives 4096.
  uint64_t size = ci->c_pcbits >= 63 ? ~0ull : 1ull << ci->c_pcbits;
  if (chip_isBaseline(ci) && present(ci->c_config) && size >= ci->c_config.lo) size = ci->c_config.lo - 1ull;
  ci->c_romsize = size;
  complete_eeprom(ci);
  uint32_t banks = ci->c_bankselbits >= 32 ? 0 : 1u << ci->c_bankselbits;
  // A device that listed no range of a kind has no vector of it.
  if (!chip_isEBaseline(ci) && ci->c_commons) split_bank_ranges(ci->c_commons, banks, ci->c_banksize);
  if (ci->c_rambanks) split_bank_ranges(ci->c_rambanks, banks, ci->c_banksize);
  ci->c_banks = static_cast<uint8_t>(banks);
}

}  // namespace

// Fills in derived fields that later queries read, such as c_romsize for chip_romTop and c_banks
// for chip_bankSelMask, so it has to run before them. A device of neither family is left
// unchanged.
void chip_setupMemory(ChipInfo *ci) {
  if (isVYK18(ci))
    setup18(ci);
  else if (isVYK(ci))
    setup1x(ci);
}

// Extends a list that describes only the first banks to max_banks entries' worth of banks by
// repeating one pattern. With bank size 0x80, 4 banks and the single range 0x20-0x6F, it appends
// 0xA0-0xEF, 0x120-0x16F and 0x1A0-0x1EF.
void split_bank_ranges(Vector *v, uint32_t max_banks, uint32_t banksize) {
  DB_CHECK(v != nullptr && max_banks != 0 && banksize != 0);
  if (v == nullptr || max_banks == 0 || banksize == 0 || vec_size(v) == 0) return;
  // The pattern is the smallest start offset and largest end offset found over all listed ranges,
  // each relative to the bank holding its start.
  uint64_t chunkLo = UINT64_MAX, chunkHi = 0, realBanks = vec_size(v);
  for (uint32_t i = 0; i < vec_size(v); ++i) {
    const MemRange *r = range_at(v, i);
    uint64_t bank = r->lo / banksize;
    uint64_t base = bank * banksize;
    if (r->lo - base < chunkLo) chunkLo = r->lo - base;
    if (r->hi - base > chunkHi) chunkHi = r->hi - base;
    // A listed range may lie in a bank beyond the entry count. Counting up to the highest bank
    // seen keeps the loop below from adding a second range for it.
    if (bank + 1 > realBanks) realBanks = bank + 1;
  }
  if (realBanks < max_banks) {
    DB_CHECK_TEXT(chunkHi > chunkLo, "chunk_hi > chunk_lo");
    for (uint64_t k = realBanks; k < max_banks; ++k)
      chip_addMemRange(v, static_cast<uint32_t>(chunkLo + k * banksize), static_cast<uint32_t>(chunkHi + k * banksize));
  } else {
    DB_CHECK_TEXT(realBanks <= max_banks, "max_banks > real_banks");
  }
}

// ---- 12/14-bit bank arithmetic --------------------------------------------------

uint32_t chip_bankOf(const ChipInfo *ci, uint32_t address) {
  check_not18(ci);
  return ci->c_banksize ? address / ci->c_banksize : 0;
}

uint32_t chip_bankAddr(const ChipInfo *ci, uint32_t bank) {
  check_not18(ci);
  return bank * ci->c_banksize;
}

uint32_t chip_bankBaseOf(const ChipInfo *ci, uint32_t address) {
  check_not18(ci);
  return ci->c_banksize ? address / ci->c_banksize * ci->c_banksize : 0;
}

// ORs the bank numbers together to find which bits can vary: 4 banks give 3, and 5 banks give 7
// because bank 3 already sets the low two bits.
uint32_t chip_bankSelMask(const ChipInfo *ci) {
  check_not18(ci);
  if (!chip_isEMidrange(ci) && !chip_isEBaseline(ci)) return 0;
  uint32_t mask = 0;
  for (uint32_t b = 0; b < ci->c_banks; ++b) mask |= b;
  return mask;
}

uint32_t chip_commonTop(const ChipInfo *ci) {
  check_not18(ci);
  uint32_t top = 0;
  // The loop ends when range_at returns null, which also covers a device without a commons vector.
  for (uint32_t i = 0; const MemRange *r = range_at(ci->c_commons, i); ++i)
    if (r->hi > top) top = r->hi;
  return top;
}

uint32_t chip_commonTopBank(const ChipInfo *ci) {
  uint32_t top = chip_commonTop(ci);
  return top && ci->c_banksize ? top / ci->c_banksize : 0;
}

uint32_t chip_bankStart(const ChipInfo *ci, uint32_t n) {
  check_not18(ci);
  const MemRange *r = range_at(ci->c_rambanks, n);
  return r ? r->lo : 0;
}

// Here n counts from 1, so the entry read is n - 1. Zero is answered separately, since subtracting
// from it would wrap.
uint32_t chip_commonEndBefore(const ChipInfo *ci, uint32_t n) {
  check_not18(ci);
  const MemRange *r = n ? range_at(ci->c_commons, n - 1) : nullptr;
  return r ? r->lo : 0;
}

uint32_t chip_bankGPRStart(const ChipInfo *ci) {
  check_not18(ci);
  if (!chip_isEMidrange(ci)) return 0;
  const MemRange *r = range_at(ci->c_rambanks, 0);
  return r ? r->lo : 0;
}

// Measures the first RAM range's start to the first common range's start, as in 0x70 - 0x20 =
// 0x50. Both linear conversions apply this size to every bank.
uint32_t chip_bankGPRSize(const ChipInfo *ci) {
  check_not18(ci);
  if (!chip_isEMidrange(ci)) return 0;
  const MemRange *bank = range_at(ci->c_rambanks, 0);
  const MemRange *common = range_at(ci->c_commons, 0);
  DB_CHECK(bank != nullptr && common != nullptr && common->lo > bank->lo);
  if (bank == nullptr || common == nullptr || common->lo <= bank->lo) return 0;
  return common->lo - bank->lo;
}

uint32_t chip_bankedToLinear(const ChipInfo *ci, uint32_t address) {
  check_not18(ci);
  if (!chip_isEMidrange(ci) || ci->c_banksize == 0) return address;
  uint32_t bank = address / ci->c_banksize;
  // Each bank passed removes the bytes that are not banked RAM. With linear base 0x2000, bank size
  // 0x80, RAM start 0x20 and size 0x50, address 0xA0 is in bank 1 and becomes 0x2050. The bracket
  // is negative in effect and relies on unsigned wraparound.
  return address + static_cast<uint32_t>(ci->c_linearbase) - chip_bankGPRStart(ci) +
         (chip_bankGPRSize(ci) - ci->c_banksize) * bank;
}

uint32_t chip_linearToBanked(const ChipInfo *ci, uint32_t address) {
  check_not18(ci);
  uint32_t size = chip_bankGPRSize(ci);
  if (!chip_isEMidrange(ci) || size == 0) return address;
  // Inverse of chip_bankedToLinear: with the same figures, 0x2050 has offset 0x50, falls in bank 1
  // and maps to 0x20 + 0x50 + 0x30 = 0xA0.
  uint32_t offset = address - static_cast<uint32_t>(ci->c_linearbase);
  uint32_t bank = offset / size;
  return chip_bankGPRStart(ci) + offset + (ci->c_banksize - size) * bank;
}

// Cuts a block into one banked range per bank it touches. Using those figures and commons at 0x70
// in each bank, 100 bytes from 0x2000 become 0x20-0x6F and 0xA0-0xB3. The result can cover less
// than length when the banks run out, and is an empty vector for a length below 1.
Vector *chip_splitLinear(const ChipInfo *ci, uint32_t address, int32_t length) {
  uint32_t start = address;
  if (address >= ci->c_linearbase && chip_isEMidrange(ci)) start = chip_linearToBanked(ci, address);
  Vector *out = vec_new();
  int64_t left = length;
  while (left >= 1 && ci->c_banksize != 0) {
    uint32_t bank = start / ci->c_banksize;
    const MemRange *common = range_at(ci->c_commons, bank);
    int64_t top = common ? static_cast<int64_t>(common->lo) - 1 : 0;
    // Signed 64-bit arithmetic lets this go to zero or below when start lies at or above the
    // common range, which the test below relies on.
    int64_t take = top - start + 1;
    if (take > left) take = left;
    if (take < 1) break;  // no GPR left in this bank: the block does not fit
    chip_addMemRange(out, start, static_cast<uint32_t>(start + take - 1));
    left -= take;
    const MemRange *next = range_at(ci->c_rambanks, bank + 1);
    if (next == nullptr) break;  // past the last listed bank
    start = next->lo;
  }
  return out;
}

// ---- memory questions ------------------------------------------------------------

uint32_t chip_romTop(const ChipInfo *ci) {
  if (isVYK18(ci)) return ci->c_extmem.lo < ci->c_extmem.hi ? ci->c_extmem.hi : ci->c_romtop;
  return static_cast<uint32_t>(ci->c_romsize - 1);
}

// The start must be nonzero as well, so an EEPROM range beginning at address 0 counts as none.
int chip_hasEEPROM(const ChipInfo *ci) { return ci->c_eeprom.lo != 0 && ci->c_eeprom.hi != 0; }

int chip_inEEPROM(const ChipInfo *ci, uint32_t address) {
  return chip_hasEEPROM(ci) && in_range_list(&ci->c_eeprom, address);
}

uint32_t chip_EEPROMSize(const ChipInfo *ci) {
  return chip_hasEEPROM(ci) ? ci->c_eeprom.hi - ci->c_eeprom.lo + 1 : 0;
}

// The two families keep common memory differently: a single range in one, a vector of ranges in
// the other.
int chip_hasCommon(const ChipInfo *ci) {
  if (isVYK18(ci)) return present(ci->c_common);
  if (isVYK(ci)) return ci->c_commons != nullptr && vec_size(ci->c_commons) != 0;
  DB_CHECK_TEXT(0, "isVYK18(ci) || isVYK(ci)");
  return 0;
}

int chip_hasExtMem(const ChipInfo *ci) { return isVYK18(ci) && ci->c_extmem.lo < ci->c_extmem.hi; }

int chip_hasIdLoc(const ChipInfo *ci) {
  if (isVYK18(ci)) return present(ci->c_useridmem);
  if (isVYK(ci)) return present(ci->c_idloc);
  DB_CHECK(0);
  return 0;
}

int chip_inIdLoc(const ChipInfo *ci, uint32_t address) {
  if (!chip_hasIdLoc(ci)) return 0;
  return in_range_list(isVYK18(ci) ? &ci->c_useridmem : &ci->c_idloc, address);
}

int chip_hasConfigMem(const ChipInfo *ci) {
  if (isVYK(ci)) return present(ci->c_config);
  if (isVYK18(ci)) return ci->c_cfgmem.lo < ci->c_cfgmem.hi;
  DB_CHECK(0);
  return 0;
}

int chip_inConfigMem(const ChipInfo *ci, uint32_t address) {
  if (!chip_hasConfigMem(ci)) return 0;
  return in_range_list(isVYK18(ci) ? &ci->c_cfgmem : &ci->c_config, address);
}

// Answers only for the family with a single common range; for others the result is 0 even if
// c_commons has entries.
int chip_inCommon(const ChipInfo *ci, uint32_t address) {
  return isVYK18(ci) && present(ci->c_common) && in_range_list(&ci->c_common, address);
}

int chip_inSfrCommon(const ChipInfo *ci, uint32_t address) {
  return isVYK18(ci) && present(ci->c_sfrcommon) && in_range_list(&ci->c_sfrcommon, address);
}

int chip_inAnyCommon(const ChipInfo *ci, uint32_t address) {
  return chip_inCommon(ci, address) || chip_inSfrCommon(ci, address);
}

// Dividing by the 256-byte bank size, 0xF60 gives bank 15. An absent range gives 0, the same as
// bank 0, so presence has to be checked separately.
uint32_t chip_commonBank(const ChipInfo *ci) {
  DB_CHECK(isVYK18(ci));
  return ci->c_common.lo >> 8;
}

uint32_t chip_sfrCommonBank(const ChipInfo *ci) {
  DB_CHECK(isVYK18(ci));
  return ci->c_sfrcommon.lo >> 8;
}

int chip_inSfrCommonOffset(const ChipInfo *ci, uint32_t offset) {
  if (!isVYK18(ci)) return 0;
  // Compares offsets within a bank, so it fits a range that stays inside one bank: 0xF60-0xFFF
  // becomes 0x60-0xFF, which accepts 0x80 and rejects 0x10.
  uint32_t lo = ci->c_sfrcommon.lo & 0xFF, hi = ci->c_sfrcommon.hi & 0xFF;
  if (lo == 0 && hi == 0) return 0;
  return lo <= offset && offset <= hi;
}
