// The device record: storing numeric and range keys by device line, the
// checks after each device, and the architecture predicates (see
// chipinfo.h).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "c/common/chipinfo.h"
#include "c/common/chipprivate.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "common/safealloc.h"
#include "common/vector.h"

namespace {

bool present(const MemRange &r) { return r.lo != 0 || r.hi != 0; }

void set_single(MemRange &r, uint32_t lo, uint32_t hi) {
  r.lo = lo;
  r.hi = hi;
  r.next = nullptr;
}

Vector *made(Vector *&v) {
  if (v == nullptr) v = vec_new();
  return v;
}

const char *first_value(const ChipInfo *ci, int row) {
  return cache_string(chip_rowValue(ci, row));
}

// A number of "%x,%x" in the usual spelling: one to eight hexadecimal
// digits, not "0x" or "0X", and the place after them; none for any other
// text.
const char *plain_hex(const char *p, unsigned *value) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return nullptr;
  unsigned v = 0;
  size_t n = 0;
  for (int d; (d = digit(p[n])) >= 0; ++n) {
    if (n == 8) return nullptr;
    v = v << 4 | static_cast<unsigned>(d);
  }
  if (n == 0) return nullptr;
  *value = v;
  return p + n;
}

// The two numbers of a FLASH_EW value as sscanf's "%x,%x" reads them when
// both are in the usual spelling with a comma between them (what the
// device files hold); false for any other text, which sscanf reads.
bool hex_pair(const char *text, unsigned *first, unsigned *second) {
  unsigned a, b;
  const char *p = plain_hex(text, &a);
  if (p == nullptr || *p != ',' || plain_hex(p + 1, &b) == nullptr) return false;
  *first = a;
  *second = b;
  return true;
}

}  // namespace

void chip_clearDevice(ChipInfo *ci) {
  chip_freeRangeVector(ci, ci->c_qdx2ram);
  chip_freeRangeVector(ci, ci->c_qdx2rom);
  chip_freeRangeVector(ci, ci->c_vemoraram);
  chip_freeRangeVector(ci, ci->c_vemorarom);
  chip_freeRangeVector(ci, ci->c_gprbanks);
  chip_freeRangeVector(ci, ci->c_sfrbanks);
  chip_freeRangeVector(ci, ci->c_rambanks);
  chip_freeRangeVector(ci, ci->c_commons);
  free_ranges(ci->c_volsfrs);
  chip_freeInterruptKeys(ci);
  chip_destroySfrTable(ci->c_sfrtab);
  chip_releaseRanges(ci);
  char *from = reinterpret_cast<char *>(ci) + offsetof(ChipInfo, c_procid);
  std::memset(from, 0, sizeof(ChipInfo) - offsetof(ChipInfo, c_procid));
}

bool isVYK18(const ChipInfo *ci) {
  return ci != nullptr && ci->c_arch != nullptr && ci->c_arch->bits >= 0x80 && ci->c_arch->bits <= 0x400;
}

bool isVYK(const ChipInfo *ci) {
  return ci != nullptr && ci->c_arch != nullptr && ci->c_arch->bits >= 1 && ci->c_arch->bits <= 64;
}

int chip_isVYK12(const ChipInfo *ci) { return chip_isArch(ci, ARCH_VYK12); }
int chip_isVYK12E(const ChipInfo *ci) { return chip_isArch(ci, ARCH_VYK12E); }
int chip_isVYK12IE(const ChipInfo *ci) { return chip_isArch(ci, ARCH_VYK12IE); }
int chip_isVYK14(const ChipInfo *ci) { return chip_isArch(ci, ARCH_VYK14); }
int chip_isVYK14E(const ChipInfo *ci) { return chip_isArch(ci, ARCH_VYK14E); }
int chip_isVYK14EX(const ChipInfo *ci) { return chip_isArch(ci, ARCH_VYK14EX); }
int chip_isBaseline(const ChipInfo *ci) { return chip_isArch(ci, 0x7); }
int chip_isEBaseline(const ChipInfo *ci) { return chip_isArch(ci, 0x6); }
int chip_isMidrange(const ChipInfo *ci) { return chip_isArch(ci, 0x38); }
int chip_isEMidrange(const ChipInfo *ci) { return chip_isArch(ci, 0x30); }
int chip_isJPart(const ChipInfo *ci) {
  return isVYK18(ci) && ci->c_name != nullptr && std::strchr(ci->c_name, 'J') != nullptr;
}

void chip_addMemRange(Vector *v, uint32_t lo, uint32_t hi) {
  DB_CHECK(lo <= hi);
  auto *r = static_cast<MemRange *>(safe_calloc(sizeof(MemRange)));
  r->lo = lo;
  r->hi = hi;
  vec_add(v, r);
}

void chip_setValue(ChipInfo *ci, int key, uint64_t value) {
  uint32_t v32 = static_cast<uint32_t>(value);
  if (isVYK18(ci)) {
    switch (key) {
    case CV_RAMSIZE: ci->c_ramsize = v32; break;
    case CV_ROMSIZE: ci->c_romtop = value == 0 ? 0 : static_cast<uint32_t>(value - 1); break;
    case CV_STACKDEPTH: ci->c_stackdepth = v32; break;
    case CV_PCBITS: ci->c_pcbits = v32; break;
    case CV_EEADRBITS: ci->c_eeadrbits = v32; break;
    case CV_BSRBITS: ci->c_bsrbits = v32; break;
    default: break;
    }
    return;
  }
  if (!isVYK(ci)) {
    DB_CHECK_TEXT(0, "isVYK18(ci) || isVYK(ci)");
    return;
  }
  switch (key) {
  case CV_ROMSIZE: ci->c_romsize = value; break;
  case CV_BANKS: ci->c_banks = static_cast<uint8_t>(value); break;
  case CV_DATABANK: ci->c_databank = value; break;
  case CV_SPAREBIT: ci->c_sparebit = static_cast<uint8_t>(value); break;
  case CV_OSCCAL: ci->c_osccal = value; break;
  case CV_OSCCON: ci->c_osccon = value; break;
  case CV_FLASH_READ: ci->c_flashRead = v32; break;
  case CV_FLASH_WRITE:
    ci->c_flashWrite = v32;
    if (ci->c_flashErase == 0) ci->c_flashErase = v32;
    break;
  case CV_FLASH_ERASE: ci->c_flashErase = v32; break;
  case CV_STACKDEPTH: ci->c_stackdepth = v32; break;
  case CV_PAGESIZE: ci->c_pagesize = v32; break;
  case CV_BANKSIZE: ci->c_banksize = v32; break;
  case CV_LINEARBASE: ci->c_linearbase = value; break;
  case CV_PCBITS: ci->c_pcbits = v32; break;
  case CV_EEADRBITS: ci->c_eeadrbits = v32; break;
  case CV_BANKSELBITS: ci->c_bankselbits = v32; break;
  default: break;
  }
}

void chip_setRange(ChipInfo *ci, int key, uint64_t lo, uint64_t hi) {
  if (isVYK18(ci))
    chip_setRange18(ci, key, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi));
  else if (isVYK(ci))
    chip_setRange1x(ci, key, static_cast<uint32_t>(lo), static_cast<uint32_t>(hi));
  else
    DB_CHECK_TEXT(0, "isVYK18(ci) || isVYK(ci)");
}

void chip_setRange18(ChipInfo *ci, int key, uint32_t lo, uint32_t hi) {
  switch (key) {
  case CR_COMMON:
    if (present(ci->c_common)) chipinfo_error(ci, "Too many COMMON RAM ranges defined");
    if (lo > hi) chipinfo_error(ci, "Invalid COMMON limits");
    set_single(ci->c_common, lo, hi);
    break;
  case CR_QDX2RAM: chip_addRange(ci, made(ci->c_qdx2ram), lo, hi); break;
  case CR_QDX2ROM: chip_addRange(ci, made(ci->c_qdx2rom), lo, hi); break;
  case CR_VEMORAROM: chip_addRange(ci, made(ci->c_vemorarom), lo, hi); break;
  case CR_VEMORARAM: chip_addRange(ci, made(ci->c_vemoraram), lo, hi); break;
  case CR_VOLSFRS: add_range_split(&ci->c_volsfrs, lo, hi, 0, 1); break;
  case CR_EEPROM: set_single(ci->c_eeprom, lo, hi); break;
  case CR_GPRBANKS:
    DB_CHECK_TEXT((lo & ~0xFFu) == (hi & ~0xFFu), "(lo & ~0xFF) == (hi & ~0xFF)");
    chip_addRange(ci, made(ci->c_gprbanks), lo, hi);
    break;
  case CR_SFRBANKS: chip_addRange(ci, made(ci->c_sfrbanks), lo, hi); break;
  case CR_EXTMEM: set_single(ci->c_extmem, lo, hi); break;
  case CR_CFGMEM: set_single(ci->c_cfgmem, lo, hi); break;
  case CR_USERIDMEM: set_single(ci->c_useridmem, lo, hi); break;
  case CR_DEVIDMEM: set_single(ci->c_devidmem, lo, hi); break;
  case CR_SFRCOMMON:
    if (present(ci->c_sfrcommon)) chipinfo_error(ci, "Too many SFRCOMMON RAM ranges defined");
    if (lo > hi) chipinfo_error(ci, "Invalid SFRCOMMON limits");
    set_single(ci->c_sfrcommon, lo, hi);
    break;
  default: DB_CHECK(0); break;
  }
}

void chip_setRange1x(ChipInfo *ci, int key, uint32_t lo, uint32_t hi) {
  made(ci->c_rambanks);
  made(ci->c_commons);
  switch (key) {
  case CR_RAMBANK:
    chip_addRange(ci, ci->c_rambanks, lo, hi);
    ci->c_rambankCount = static_cast<uint8_t>(vec_size(ci->c_rambanks));
    break;
  case CR_COMMON: chip_addRange(ci, ci->c_commons, lo, hi); break;
  case CR_QDX1RAM:
  case CR_QDX1ROM:
  case CR_QDX2RAM:
  case CR_QDX2ROM:
  case CR_QDX3RAM:
  case CR_QDX3ROM: break;  // only the range hook sees them
  case CR_FLASHDATA: set_single(ci->c_flashdata, lo, hi); break;
  case CR_VOLSFRS: add_range_split(&ci->c_volsfrs, lo, hi, 0, 1); break;
  case CR_EEPROM: set_single(ci->c_eeprom, lo, hi); break;
  case CR_CONFIG:
    if (present(ci->c_config)) chipinfo_error(ci, "Too many CONFIG ranges defined");
    set_single(ci->c_config, lo, hi);
    break;
  case CR_IDLOC:
    if (present(ci->c_idloc)) chipinfo_error(ci, "Too many IDLOC ranges defined");
    set_single(ci->c_idloc, lo, hi);
    break;
  default: DB_CHECK(0); break;
  }
}

// ---- checks after each device -------------------------------------------------

void chip_checkKeys1x(ChipInfo *ci) {
  ci->c_procid = first_value(ci, CK_PROCID);

  const char *v = chip_rowValue(ci, CK_FLASHTYPE);
  if (v == nullptr || *v == '\0') ci->c_flashtype = FLASHTYPE_NONE;
  else if (std::strcmp(v, "READ") == 0) ci->c_flashtype = FLASHTYPE_READ;
  else if (std::strcmp(v, "READWRITE_1") == 0) ci->c_flashtype = FLASHTYPE_READWRITE_1;
  else if (std::strcmp(v, "READWRITE_A") == 0) ci->c_flashtype = FLASHTYPE_READWRITE_A;
  else if (std::strcmp(v, "READWRITE_B") == 0) ci->c_flashtype = FLASHTYPE_READWRITE_B;
  else {
    ci->c_flashtype = FLASHTYPE_UNKNOWN;
    chipinfo_error(ci, "Unknown FLASHTYPE");
  }
  v = chip_rowValue(ci, CK_OSCHOW);
  if (v == nullptr) ci->c_oschow = OSCHOW_NONE;
  else if (std::strcmp(v, "RETLW") == 0) ci->c_oschow = OSCHOW_RETLW;
  else if (std::strcmp(v, "CALWORD") == 0) ci->c_oschow = OSCHOW_CALWORD;
  else chipinfo_error(ci, "Unknown OSCHOW");
  v = chip_rowValue(ci, CK_EEPROMINT);
  if (v == nullptr) ci->c_eepromint = EEPROMINT_NONE;
  else if (std::strcmp(v, "EEREG_INT") == 0) ci->c_eepromint = EEPROMINT_EEREG;
  else if (std::strcmp(v, "NVMREG_INT") == 0) ci->c_eepromint = EEPROMINT_NVMREG;
  else chipinfo_error(ci, "Unknown register interface");

  chip_checkRows(ci, 1, 1, {CK_ROMSIZE, CK_BANKS, CK_BANKSIZE, CK_PAGESIZE, CK_STACKDEPTH});
  chip_checkRows(ci, 1, -1, {CK_RAMBANK});
  chip_checkRows(ci, 1, 1, {CK_PCBITS, CK_BANKSELBITS});
  chip_checkRows(ci, 0, 1,
                 {CK_COMMON, CK_EEPROM, CK_DATABANK, CK_SPAREBIT, CK_OSCCAL, CK_OSCCON, CK_EEADRBITS,
                  CK_FLASH_READ, CK_FLASH_WRITE, CK_FLASH_ERASE, CK_FLASHDATA});
  if (chip_isEMidrange(ci))
    chip_checkRows(ci, 1, 1, {CK_LINEARBASE});
  else
    chip_checkRows(ci, 0, 0, {CK_LINEARBASE});

  // Values the memory set-up and the bank arithmetic divide by, shift by or
  // loop over: refused here rather than turned into nonsense later.
  if (ci->c_banksize == 0) chipinfo_error(ci, "Invalid BANKSIZE (0)");
  if (ci->c_bankselbits > 7) chipinfo_error(ci, "Invalid BANKSELBITS (more than 128 banks)");
  if (ci->c_pcbits > 32) chipinfo_error(ci, "Invalid PCBITS (more than 32 bits)");
  if (chip_isEMidrange(ci)) {
    const MemRange *bank = ci->c_rambanks && vec_size(ci->c_rambanks)
                               ? static_cast<MemRange *>(vec_elementAt(ci->c_rambanks, 0))
                               : nullptr;
    const MemRange *common = ci->c_commons && vec_size(ci->c_commons)
                                 ? static_cast<MemRange *>(vec_elementAt(ci->c_commons, 0))
                                 : nullptr;
    if (bank == nullptr || common == nullptr || common->lo <= bank->lo)
      chipinfo_error(ci, "Invalid linear memory layout (first COMMON range must follow first RAMBANK range)");
  }
}

void chip_checkKeys18(ChipInfo *ci) {
  ci->c_procid = first_value(ci, CK_PROCID);
  ci->c_errata = first_value(ci, CK_ERRATA);
  ci->c_family = first_value(ci, CK_FAMILY);
  const char *v = chip_rowValue(ci, CK_PLIB);
  ci->c_plib = v != nullptr && std::strtoul(v, nullptr, 10) != 0;
  ci->c_flashWrite = 0;
  ci->c_flashErase = 0;
  if ((v = chip_rowValue(ci, CK_FLASH_EW)) != nullptr) {
    unsigned erase, write;
    if (!hex_pair(v, &erase, &write) && std::sscanf(v, "%x,%x", &erase, &write) != 2)
      chip_fatal(1016, "", "FLASH_EW", chipinfo_currentFile(), chipinfo_currentLine());
    ci->c_flashErase = erase;
    ci->c_flashWrite = write;
  }
  chip_checkRows(ci, 1, 1,
                 {CK_RAMSIZE, CK_ROMSIZE, CK_COMMON, CK_SFRCOMMON, CK_GPRBANKS, CK_SFRBANKS, CK_CFGMEM, CK_PCBITS,
                  CK_BSRBITS});
  chip_checkRows(ci, 0, 1, {CK_USERIDMEM, CK_DEVIDMEM, CK_EEPROM});
  chip_checkRows(ci, ci->c_eeprom.lo != 0 && ci->c_eeprom.hi != 0, 1, {CK_EEADRBITS});
  chip_checkRows(ci, 0, 1, {CK_EXTMEM});
  if (ci->c_stackdepth == 0) ci->c_stackdepth = 31;

  // Values the memory set-up shifts by or loops over.
  if (ci->c_pcbits > 30) chipinfo_error(ci, "Invalid PCBITS (more than 30 bits)");
  if (ci->c_bsrbits > 8) chipinfo_error(ci, "Invalid BSRBITS (more than 256 banks)");
}

void vyk1x_chip_post(ChipInfo *ci) {
  if (isVYK18(ci))
    chip_checkKeys18(ci);
  else if (isVYK(ci))
    chip_checkKeys1x(ci);
  // The EEPROM end follows from its address width (memory set-up): it must
  // stay a 32-bit address.
  if (ci->c_eeprom.lo != 0 && ci->c_eeprom.hi != 0 &&
      (ci->c_eeadrbits > 31 || static_cast<uint64_t>(ci->c_eeprom.lo) + (1ull << ci->c_eeadrbits) - 1 > 0xFFFFFFFFu))
    chipinfo_error(ci, "Invalid EEADRBITS");
  TRACEF("chip=%s", ci->c_name ? ci->c_name : "");
  chip_readInterruptKeys(ci);
}
