// The device database: the description of one device (`ChipInfo`) read from
// the INI files of the installation's "dat" directory, with its SFR tables
// and interrupt sources.  Every program that must know the target device
// (driver, code generators, assemblers, parser, debug-format converter)
// works from one such record.
//
// INI format in brief: '#' lines are comments; "[NAME]" opens the section of
// one device; other lines are "KEY=VALUE" (a value ends at the first blank,
// ':' or '='); entries before the first section apply to the whole file.
// Values are hexadecimal unless a key says decimal; keys and device names
// compare without regard to case.  Bad device data ends the program with a
// numbered fatal message naming the INI file and line.
//
// The shipped database holds one file per device, dat/ini/<device>.ini;
// a device line may also keep its devices in a family file (dat/drover.ini,
// dat/drover-18.ini), where a short name such as 16N84 finds VYK16N84.
//
// Memory set-up and bank arithmetic are in chip.h.
#pragma once

#include <cstdint>

#include "c/common/lists.h"

struct Vector;
struct HashTable;
struct SkipList;

// ---- architectures ----------------------------------------------------------
struct ArchInfo {
  uint32_t bits;
  const char *name;
};

enum : uint32_t {
  ARCH_VYK12 = 0x1,
  ARCH_VYK12E = 0x2,
  ARCH_VYK12IE = 0x4,
  ARCH_VYK14 = 0x8,
  ARCH_VYK14E = 0x10,
  ARCH_VYK14EX = 0x20,
  ARCH_VYK18 = 0x80,
  ARCH_VYK18X = 0x100,
  ARCH_VYK18V = 0x200,
  ARCH_VYK18XV = 0x300,
  ARCH_ANY = 0xFFFFFFFFu,
};

// The rows VYK12 .. VYK18XV, ANY, then an end row {0, none}.
extern const ArchInfo chip_archTable[];

// ---- record parts -----------------------------------------------------------
// A single range of the device record (lo = hi = 0: not given).
typedef RangeNode MemRange;

struct IntSource {
  const char *src_name;         // interned
  uint32_t src_irq;
  const char *src_description;  // interned, or none
};

struct IntSourceTable {
  uint32_t maxIrq;
  Vector *sources;  // of IntSource, indexed by IRQ; numbers not given are none
};

struct IntStat {
  uint32_t address;
  uint32_t first;
  uint32_t second;
};

struct IvtBase {
  uint32_t lowAddr, midAddr, highAddr;
  uint32_t lowReset, midReset, highReset;
};

struct IvtEnable {
  const char *setting;  // interned configuration-setting name
  uint32_t value;
};

struct Sfr {
  const char *sfr_name;  // interned
  uint32_t sfr_address;
  uint32_t sfr_width;    // bits
  Vector *sfr_aliases;   // further names at the same address and width, or none
  Vector *sfr_kids;      // parts of a joined SFR, or none
  SkipList *sfr_fields;  // field name (case-sensitive) -> SfrField, or none
  Sfr *sfr_parent;       // the joined SFR this is a part of, or none
};

struct SfrField {
  Sfr *fld_owner;
  const char *fld_name;  // interned
  uint32_t fld_position;
  uint32_t fld_width;
  uint32_t fld_address;
  uint32_t fld_mask;
};

struct SfrTable {
  SkipList *sfrsNameTab;  // register and alias names (case-insensitive) -> Sfr
  SkipList *sfrsAddrTab;  // address -> Sfr (a joined SFR, not its first part)
  SkipList *fldsNameTab;  // field name (case-sensitive) -> Vector of SfrField
  Vector *sfrs;           // every register entered, in file order (owns them)
};

// FLASHTYPE, OSCHOW and EEPROMINT codes.
enum : uint32_t {
  FLASHTYPE_NONE = 240,
  FLASHTYPE_READ = 0,
  FLASHTYPE_READWRITE_1 = 1,
  FLASHTYPE_READWRITE_A = 2,
  FLASHTYPE_READWRITE_B = 3,
  FLASHTYPE_UNKNOWN = 255,
  OSCHOW_NONE = 0,
  OSCHOW_RETLW = 1,
  OSCHOW_CALWORD = 2,
  EEPROMINT_NONE = 0,
  EEPROMINT_EEREG = 1,
  EEPROMINT_NVMREG = 2,
};

// ---- the device record ------------------------------------------------------
// Fields from c_procid on are the device fields: the reader clears them at
// every section header.  "18" marks fields of the 18-series, "1x" those of
// the 12/14-bit line.
struct ChipInfo {
  char *c_name;
  char *c_alias;        // ALIAS: the device whose SFR definitions stand for this one's
  const char *c_file;   // interned path of the INI file
  char *c_make;         // MAKE
  const ArchInfo *c_arch;
  struct ChipStore *c_store;  // the key tables (file-wide and the device's section) and their texts

  const char *c_procid;
  const char *c_errata;  // 18
  const char *c_family;  // 18
  uint32_t c_ramsize;    // 18
  uint32_t c_romtop;     // 18
  MemRange c_extmem;     // 18
  MemRange c_common;     // 18
  MemRange c_sfrcommon;  // 18
  MemRange c_cfgmem;     // 18
  MemRange c_useridmem;  // 18
  MemRange c_devidmem;   // 18
  MemRange c_eeprom;
  Vector *c_qdx2ram;    // 18, of MemRange
  Vector *c_qdx2rom;    // 18
  Vector *c_vemoraram;  // 18
  Vector *c_vemorarom;  // 18
  Vector *c_gprbanks;   // 18
  Vector *c_sfrbanks;   // 18
  RangeNode *c_volsfrs;
  uint32_t c_flashRead;   // 1x
  uint32_t c_flashWrite;
  uint32_t c_flashErase;
  uint32_t c_stackdepth;
  uint8_t c_plib;         // 18
  uint32_t c_pcbits;
  uint32_t c_eeadrbits;
  uint32_t c_bsrbits;     // 18
  uint32_t c_flashtype;   // 1x
  uint8_t c_banks;        // 1x
  uint8_t c_rambankCount; // 1x
  uint64_t c_romsize;     // 1x
  uint64_t c_codeOffset;  // set by the driver
  uint64_t c_databank;    // 1x
  uint8_t c_sparebit;     // 1x
  uint64_t c_osccal;      // 1x
  uint64_t c_osccon;      // 1x
  uint32_t c_oschow;      // 1x
  uint64_t c_linearbase;  // 1x
  uint32_t c_banksize;    // 1x
  uint32_t c_pagesize;    // 1x
  uint32_t c_eepromint;   // 1x
  uint32_t c_bankselbits; // 1x
  Vector *c_rambanks;     // 1x, of MemRange
  Vector *c_commons;      // 1x, of MemRange
  MemRange c_config;      // 1x
  MemRange c_idloc;       // 1x
  MemRange c_flashdata;   // 1x
  IntSourceTable *c_intsrcs;
  IvtBase *c_ivtbase;
  IntStat *c_intstat;
  IvtEnable *c_ivtenable;
  SfrTable *c_sfrtab;
};

// Numeric and range key indexes (the order of the reader's key tables).
enum ChipValueKey : int {
  CV_RAMSIZE, CV_ROMSIZE, CV_BANKS, CV_DATABANK, CV_SPAREBIT, CV_OSCCAL, CV_OSCCON,
  CV_FLASH_READ, CV_FLASH_WRITE, CV_FLASH_ERASE, CV_STACKDEPTH, CV_PAGESIZE, CV_BANKSIZE,
  CV_LINEARBASE, CV_PCBITS, CV_EEADRBITS, CV_BANKSELBITS, CV_BSRBITS,
};
enum ChipRangeKey : int {
  CR_RAMBANK, CR_COMMON, CR_QDX1RAM, CR_QDX1ROM, CR_QDX2RAM, CR_QDX2ROM, CR_QDX3RAM,
  CR_QDX3ROM, CR_VEMORAROM, CR_VEMORARAM, CR_FLASHDATA, CR_VOLSFRS, CR_EEPROM, CR_CONFIG,
  CR_IDLOC, CR_GPRBANKS, CR_SFRBANKS, CR_EXTMEM, CR_CFGMEM, CR_USERIDMEM, CR_DEVIDMEM,
  CR_SFRCOMMON,
};

// ---- lookup and reading -----------------------------------------------------
// Called for every device of a listing; a non-zero result stops the read.
typedef int (*ChipDeviceHook)(void *context, ChipInfo *ci);
typedef void (*ChipValueHook)(ChipInfo *ci, int key, uint64_t value);
typedef void (*ChipRangeHook)(ChipInfo *ci, int key, uint64_t lo, uint64_t hi);
// Both none unless a program sets them before reading (the driver does).
extern ChipValueHook chipinfo_valueHook;
extern ChipRangeHook chipinfo_rangeHook;

// The INI file of a device: "ini/<name>.ini" under the data directory, then
// "<name>.ini", then the family file ("drover-18.ini" or "drover.ini").
const char *chip_INI_path(const char *name);
const char *chip_alias_INI_path(const ChipInfo *ci);
// A path of none (or one that does not exist) means the device's own INI
// file; a directory path means the device's file in that directory.
ChipInfo *chipinfo_load(const char *path, const char *name);  // fatal 922 when absent
ChipInfo *chipinfo_get(const char *path, const char *name);   // none when absent
// An empty name with a directory path reads every INI file of the directory.
ChipInfo *chipinfo_find(const char *path, const char *name, void *context, ChipDeviceHook hook);
void chipinfo_forEach(const char *path, void *context, ChipDeviceHook hook);
// Reads one file: the section `name` (an exact match, else the only section
// whose name ends in `name`), or with a hook or an empty name every section.
ChipInfo *chipinfo_read(const char *path, const char *name, void *context, ChipDeviceHook hook);
void chipinfo_free(ChipInfo *ci);

// The file and line the reader is at (or stopped at): quoted by every
// message about device data.
const char *chipinfo_currentFile();
uint32_t chipinfo_currentLine();

// ---- keys -------------------------------------------------------------------
// The values one key was given, in file order: a list owned by the record
// (valid until the record is freed or its next device is read).  A key that
// occurs without a value has a list of none.
struct ChipValue {
  const char *text;
  const ChipValue *next;
};
struct ChipValueList {
  const ChipValue *first;
  ChipValue *last;
  uint32_t count;
};
// The section's values of a key, else the file-wide ones; none when the
// key had no entry (only known keys are kept).
const ChipValueList *chipinfo_getValues(const ChipInfo *ci, const char *key);
const ChipValueList *chipinfo_getGlobalValues(const ChipInfo *ci, const char *key);
const char *chipinfo_getValue(const ChipInfo *ci, const char *key);
// Returns only when the keys (ended by none) have the expected number of
// values (-1: any); otherwise one of the fatal messages 1015 to 1019.
void chipinfo_checkCount(const ChipInfo *ci, int required, int expected, ...);
int chipinfo_setKey(ChipInfo *ci, const char *key, const char *value);
void chipinfo_setArch(ChipInfo *ci, int *archSeen, const char *value);
const char *chipinfo_archName(uint32_t bits);
int chip_isArch(const ChipInfo *ci, uint32_t mask);
int chip_isTest(const ChipInfo *ci);
// Fatal 919 with the formatted text, " for chip <name>" appended.
[[noreturn]] void chipinfo_error(const ChipInfo *ci, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int chipinfo_scanHex(const char *text, uint64_t *result);
int chipinfo_scanRange(const char **cursor, uint64_t *lo, uint64_t *hi);
typedef void (*RangeEditFunc)(void *context, uint64_t lo, uint64_t hi);
int parse_range_edits(const char *text, void *context, RangeEditFunc add, RangeEditFunc remove);
const char *skip_0x(const char *text);

// ---- the record -------------------------------------------------------------
void chip_setValue(ChipInfo *ci, int key, uint64_t value);
void chip_setRange(ChipInfo *ci, int key, uint64_t lo, uint64_t hi);
void chip_setRange18(ChipInfo *ci, int key, uint32_t lo, uint32_t hi);
void chip_setRange1x(ChipInfo *ci, int key, uint32_t lo, uint32_t hi);
void chip_addMemRange(Vector *v, uint32_t lo, uint32_t hi);
void vyk1x_chip_post(ChipInfo *ci);
void chip_checkKeys1x(ChipInfo *ci);
void chip_checkKeys18(ChipInfo *ci);

bool isVYK18(const ChipInfo *ci);
bool isVYK(const ChipInfo *ci);
int chip_isVYK12(const ChipInfo *ci);
int chip_isVYK12E(const ChipInfo *ci);
int chip_isVYK12IE(const ChipInfo *ci);
int chip_isVYK14(const ChipInfo *ci);
int chip_isVYK14E(const ChipInfo *ci);
int chip_isVYK14EX(const ChipInfo *ci);
int chip_isBaseline(const ChipInfo *ci);
int chip_isEBaseline(const ChipInfo *ci);
int chip_isMidrange(const ChipInfo *ci);
int chip_isEMidrange(const ChipInfo *ci);
int chip_isJPart(const ChipInfo *ci);

// ---- SFR tables -------------------------------------------------------------
SfrTable *make_sfrtab(ChipInfo *ci);
Sfr *chip_findSFR(ChipInfo *ci, const char *name);
Vector *chip_findFields(ChipInfo *ci, const char *name);
SfrField *chip_findField(ChipInfo *ci, const char *name);
SfrField *sfr_findField(const Sfr *sfr, const char *name);
int sfr_isJoined(const Sfr *sfr);
int sfr_isPart(const Sfr *sfr);
int fld_sameBits(const SfrField *a, const SfrField *b);
void sfrtab_addSFR(SfrTable *tab, Sfr *sfr);
void sfrtab_free(SfrTable *tab);

// ---- interrupts -------------------------------------------------------------
int chip_supportsIVT(const ChipInfo *ci);
uint32_t chip_IVTBaseDefault(const ChipInfo *ci);
uint32_t chip_intVectorAddr(const ChipInfo *ci);
uint32_t chip_intLevelCode(const ChipInfo *ci, uint32_t n);
int chip_hasInterrupts(const ChipInfo *ci);
int chip_hasResetInsn(const ChipInfo *ci);
int chip_hasTrapInsn(const ChipInfo *ci);
int64_t chip_intsrcMax(const ChipInfo *ci);
const char *chip_intsrcName(const ChipInfo *ci, uint32_t irq);
int chip_hasIntsrc(const ChipInfo *ci, uint32_t irq);
// Decodes INTSRC, INTSTAT, IVTBASE and IVTENABLE (the last step of
// vyk1x_chip_post).
void chip_readInterruptKeys(ChipInfo *ci);
