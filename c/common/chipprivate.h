// Helpers shared by the modules of the device database, not part of its
// interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "common/alert.h"

struct ChipInfo;
struct ChipValueList;

// The keys a device file may give: name, kind of value (TEXT: kept as
// text; NUMERIC and RANGE: also stored into the record, by the index given)
// in the order of the reader's key table.
#define CHIP_KNOWN_KEYS(X) \
  X(SFRFILE, TEXT, 0) \
  X(MODULE, TEXT, 0) \
  X(JARS, TEXT, 0) \
  X(MANUFACTURER, TEXT, 0) \
  X(COMPILER, TEXT, 0) \
  X(DEBUGGER, TEXT, 0) \
  X(DEFAULTMEM, TEXT, 0) \
  X(DEFAULTREG, TEXT, 0) \
  X(ARCHCLASS, TEXT, 0) \
  X(MAKE, TEXT, 0) \
  X(ALIAS, TEXT, 0) \
  X(RAMSIZE, NUMERIC, CV_RAMSIZE) \
  X(ROMSIZE, NUMERIC, CV_ROMSIZE) \
  X(BANKS, NUMERIC, CV_BANKS) \
  X(DATABANK, NUMERIC, CV_DATABANK) \
  X(SPAREBIT, NUMERIC, CV_SPAREBIT) \
  X(OSCCAL, NUMERIC, CV_OSCCAL) \
  X(OSCCON, NUMERIC, CV_OSCCON) \
  X(FLASH_READ, NUMERIC, CV_FLASH_READ) \
  X(FLASH_WRITE, NUMERIC, CV_FLASH_WRITE) \
  X(FLASH_ERASE, NUMERIC, CV_FLASH_ERASE) \
  X(STACKDEPTH, NUMERIC, CV_STACKDEPTH) \
  X(PAGESIZE, NUMERIC, CV_PAGESIZE) \
  X(BANKSIZE, NUMERIC, CV_BANKSIZE) \
  X(LINEARBASE, NUMERIC, CV_LINEARBASE) \
  X(PCBITS, NUMERIC, CV_PCBITS) \
  X(EEADRBITS, NUMERIC, CV_EEADRBITS) \
  X(BANKSELBITS, NUMERIC, CV_BANKSELBITS) \
  X(BSRBITS, NUMERIC, CV_BSRBITS) \
  X(RAMBANK, RANGE, CR_RAMBANK) \
  X(COMMON, RANGE, CR_COMMON) \
  X(QDX1RAM, RANGE, CR_QDX1RAM) \
  X(QDX1ROM, RANGE, CR_QDX1ROM) \
  X(QDX2RAM, RANGE, CR_QDX2RAM) \
  X(QDX2ROM, RANGE, CR_QDX2ROM) \
  X(QDX3RAM, RANGE, CR_QDX3RAM) \
  X(QDX3ROM, RANGE, CR_QDX3ROM) \
  X(VEMORAROM, RANGE, CR_VEMORAROM) \
  X(VEMORARAM, RANGE, CR_VEMORARAM) \
  X(FLASHDATA, RANGE, CR_FLASHDATA) \
  X(VOLSFRS, RANGE, CR_VOLSFRS) \
  X(EEPROM, RANGE, CR_EEPROM) \
  X(CONFIG, RANGE, CR_CONFIG) \
  X(IDLOC, RANGE, CR_IDLOC) \
  X(GPRBANKS, RANGE, CR_GPRBANKS) \
  X(SFRBANKS, RANGE, CR_SFRBANKS) \
  X(EXTMEM, RANGE, CR_EXTMEM) \
  X(CFGMEM, RANGE, CR_CFGMEM) \
  X(USERIDMEM, RANGE, CR_USERIDMEM) \
  X(DEVIDMEM, RANGE, CR_DEVIDMEM) \
  X(SFRCOMMON, RANGE, CR_SFRCOMMON) \
  X(PROCID, TEXT, 0) \
  X(START, TEXT, 0) \
  X(LIB, TEXT, 0) \
  X(ERRATA, TEXT, 0) \
  X(FAMILY, TEXT, 0) \
  X(FLASH_EW, TEXT, 0) \
  X(PLIB, TEXT, 0) \
  X(IVTBASE, TEXT, 0) \
  X(INTSTAT, TEXT, 0) \
  X(INTSRC, TEXT, 0) \
  X(IVTENABLE, TEXT, 0) \
  X(SFR, TEXT, 0) \
  X(SFRFLD, TEXT, 0) \
  X(PROGMEM, TEXT, 0) \
  X(FLASHTYPE, TEXT, 0) \
  X(OSCHOW, TEXT, 0) \
  X(EEPROMINT, TEXT, 0)

// A key's row in that table.
enum ChipKeyRow : int {
#define CHIP_KEY_ROW(name, kind, index) CK_##name,
  CHIP_KNOWN_KEYS(CHIP_KEY_ROW)
#undef CHIP_KEY_ROW
  CK_COUNT
};

// The section's values of a known key, else the file-wide ones (none when
// the key had no entry), and the first of them; what chipinfo_getValues
// and chipinfo_getValue give for the key's name, without looking it up.
const ChipValueList *chip_rowValues(const ChipInfo *ci, int row);
const char *chip_rowValue(const ChipInfo *ci, int row);
// chipinfo_checkCount for one known key.
void chip_checkRow(const ChipInfo *ci, int required, int expected, int row);
// chip_checkRow for each of the keys, in their order.
void chip_checkRows(const ChipInfo *ci, int required, int expected, std::initializer_list<int> rows);

// A fatal message about device data.  It never returns, even when a
// replaced catalogue gives the number a milder kind.
[[noreturn]] void chip_fatalArgs(uint32_t number, const MsgArg *args, size_t nargs);
template <class... A> [[noreturn]] void chip_fatal(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  chip_fatalArgs(number, args, sizeof...(A));
}

// Frees and clears every device field of the record (those from c_procid
// on), as the reader does at each section header.
void chip_clearDevice(ChipInfo *ci);

// The range records of a device's range vectors come from blocks the
// record's key store keeps (a device file gives tens of them, and a listing
// reads every device): chip_addRange appends one to a range vector, or one
// of chip_addMemRange's when the record has no store.  Records added later
// by chip_addMemRange are allocated one by one;
// chip_freeRangeVector frees a range vector of the record with those of its
// records (not the blocks' ones), and chip_releaseRanges hands every block
// record back once no vector holds one.
struct Vector;
void chip_addRange(ChipInfo *ci, Vector *v, uint32_t lo, uint32_t hi);
void chip_freeRangeVector(const ChipInfo *ci, Vector *v);
void chip_releaseRanges(ChipInfo *ci);

struct SfrTable;
// Frees the interrupt records of the device (c_intsrcs, c_intstat, c_ivtbase,
// c_ivtenable) and sets them to none.
void chip_freeInterruptKeys(ChipInfo *ci);
// Frees SFR tables with every register and field they hold.
void chip_destroySfrTable(SfrTable *tab);
