// The device's linker classes and memory spaces (see memclasses.h).
#include "drover/memclasses.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/lists.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/driver.h"
#include "drover/options.h"

int mc_memoryExcluded = 0;
// Stays 0 on a baseline device whose record gives no configuration range, although mc_finishSetup
// still enters 0xFFF in the CONFIG class. A nonzero class range therefore does not imply a nonzero
// base.
uint32_t mc_configBase = 0;
uint32_t mc_idlocBase = 0;

namespace {

constexpr uint64_t kWholeProgram = 0x400000;  // the class number of the program-memory classes

struct SpaceTemplate {
  const char *name;
  uint32_t number;
  const char *title;
  uint32_t unit;
  uint8_t dataSpace;
};

// The rows must stand in the order of the SPACE_ roles, because driver_makeSpace takes the role as
// the index into this table.
constexpr SpaceTemplate kSpaces[SPACE_COUNT] = {
    {"code", 0, "Program space", UNIT_WORDS, 0},
    {"data", 1, "Data space", UNIT_BYTES, 1},
    {"stack", 2, "Data stack space", UNIT_BYTES, 1},
    {"eedata", 3, "EEPROM space", UNIT_BYTES, 0},
    {"config", 4, "Configuration bits", UNIT_WORDS, 0},
    {"idloc", 5, "ID Location space", UNIT_BYTES, 0},
};

// Head of the list that owns the spaces. The entries of gRole point into the same list, so the two
// have to be cleared together, as mc_reset does.
MemorySpace *gList = nullptr;
MemorySpace *gRole[SPACE_COUNT] = {};
const ChipInfo *gChip = nullptr;
// The debugger's memory of the device, by range key CR_QDX1RAM .. CR_QDX3ROM.
RangeNode *gDebugRanges[CR_QDX3ROM - CR_QDX1RAM + 1] = {};

// The key must lie between CR_QDX1RAM and CR_QDX3ROM, since it becomes an array index without a
// check. mc_finishSetup passes fixed keys from that range.
const RangeNode *debugger_ranges(int key) { return gDebugRanges[key - CR_QDX1RAM]; }

// The device given to mc_setupDevice or mc_finishSetup comes first. Until one of them has run, or
// after mc_reset, the device of the options answers instead, so the helpers below work at either
// time.
const ChipInfo *chip() { return gChip ? gChip : opts.chip; }
bool baseline() { return chip() && chip_isBaseline(chip()); }
bool vyk14() { return chip() && chip_isVYK14(chip()); }
bool enhanced() { return chip() && chip_isArch(chip(), ARCH_VYK14E | ARCH_VYK14EX); }
uint32_t banks() { return chip() ? chip()->c_banks : 0; }
uint32_t bankSize() { return chip() ? chip()->c_banksize : 0; }

LinkerClass *cls(int role, const char *name) { return driver_class(role, name); }
LinkerClass *bank(uint32_t i) { return cls(SPACE_DATA, cache_sprintf("BANK%u", i)); }

LinkerClass *make(int role, const char *name, uint32_t unit, uint32_t load, uint32_t overrun, uint64_t number) {
  return add_class(driver_makeSpace(role), name, unit, load, overrun, number);
}
LinkerClass *makeData(const char *name, uint64_t number = 0) { return make(SPACE_DATA, name, UNIT_BYTES, 0, 0, number); }
LinkerClass *makeCode(const char *name, uint32_t overrun = 0) {
  return make(SPACE_CODE, name, UNIT_WORDS, 0, overrun, kWholeProgram);
}

bool inCommonFree(uint32_t lo, uint32_t hi) {
  // A node on the stack serves as a list of one range, so the test leaves nothing to free.
  RangeNode r{lo, hi, nullptr};
  return class_contains_range(&r, cls(SPACE_DATA, "COMMON"));
}

uint32_t linear(uint32_t address) { return chip_bankedToLinear(chip(), address); }

// The bank class that holds [lo, hi]: the first with hi inside it; -1 none.
int bankFor(uint32_t hi) {
  // With banks of 128 bytes, hi = 0x9F is above 0x7F but not above 0xFF, so the answer is bank 1.
  // A device without banks gives -1 at once.
  for (uint32_t i = 0; i < banks(); ++i)
    if (hi <= (i + 1) * bankSize() - 1) return static_cast<int>(i);
  return -1;
}

void excludeFromData(uint32_t lo, uint32_t hi) {
  // The same address can be offered through RAM, COMMON and a bank class, so an exclusion has to
  // reach them all. It goes into the excluded list and leaves the class's own ranges as they are.
  add_class_range(cls(SPACE_DATA, "RAM"), RANGE_EXCLUDED, lo, hi, 0);
  add_class_range(cls(SPACE_DATA, "COMMON"), RANGE_EXCLUDED, lo, hi, 0);
  for (uint32_t i = 0; i < banks(); ++i) add_class_range(bank(i), RANGE_EXCLUDED, lo, hi, 0);
}

const RangeNode *firstRange(const MemorySpace *s) {
  return s && s->ms_classes ? s->ms_classes->lc_ranges[RANGE_CLASS] : nullptr;
}

}  // namespace

MemorySpace *driver_spaces() { return gList; }
MemorySpace *driver_space(int role) { return role >= 0 && role < SPACE_COUNT ? gRole[role] : nullptr; }

MemorySpace *driver_makeSpace(int role) {
  // The role must be a valid index here, unlike in driver_space. The space is made once and
  // remembered, so later calls return the same one and may be repeated freely.
  if (!gRole[role]) {
    const SpaceTemplate &t = kSpaces[role];
    MemorySpace tmpl{};
    tmpl.ms_name = t.name;
    tmpl.ms_number = t.number;
    tmpl.ms_title = t.title;
    tmpl.ms_unit = t.unit;
    tmpl.ms_dataSpace = t.dataSpace;
    gRole[role] = add_memory_space(&gList, &tmpl);
  }
  return gRole[role];
}

LinkerClass *driver_class(int role, const char *name) {
  // Null stands both for a space that has not been made yet and for a class it does not hold.
  // Several callers use this to find out whether a class exists.
  MemorySpace *s = driver_space(role);
  return s ? find_class(s, name) : nullptr;
}

void collect_debugger_range(ChipInfo *, int key, uint64_t lo, uint64_t hi) {
  // Other range keys of the device record, inverted ranges and addresses beyond 32 bits are
  // dropped without a message. The checks come before the casts, which would otherwise cut a large
  // address down to a wrong small one.
  if (key < CR_QDX1RAM || key > CR_QDX3ROM || lo > hi || hi > UINT32_MAX) return;
  add_range_split(&gDebugRanges[key - CR_QDX1RAM], static_cast<uint32_t>(lo), static_cast<uint32_t>(hi), 0, 0);
}

void mc_reset() {
  // The debugger's ranges go with the old model, so a reset has to come before the device record
  // is read; afterwards it would discard what collect_debugger_range has just kept.
  for (RangeNode *&r : gDebugRanges) {
    free_ranges(r);
    r = nullptr;
  }
  free_memory_spaces(gList);
  gList = nullptr;
  for (MemorySpace *&s : gRole) s = nullptr;
  gChip = nullptr;
  mc_memoryExcluded = 0;
  mc_configBase = mc_idlocBase = 0;
  // The stack, configuration and ID spaces are not made here. They appear when mc_excludeRam,
  // mc_finishSetup or register_psects first needs them.
  driver_makeSpace(SPACE_CODE);
  driver_makeSpace(SPACE_DATA);
  driver_makeSpace(SPACE_EEDATA);
}

void mc_setupDevice(const ChipInfo *ci) {
  // An existing model is kept, because a reset would also free the debugger ranges already
  // collected for this device.
  if (!gList) mc_reset();
  // Set before any class is made, since baseline(), banks() and the other helpers read the device
  // through it.
  gChip = ci;
  if (!ci) return;
  // Program memory.
  if (ci->c_romsize != 0) {
    // The test for size 0 above keeps this from wrapping round. A size of 2048 words gives the
    // last address 0x7FF.
    uint32_t top = static_cast<uint32_t>(ci->c_romsize - 1);
    add_class_range(makeCode("CODE"), RANGE_CLASS, 0, top, ci->c_pagesize);
    add_class_range_whole(makeCode("STRCODE"), RANGE_CLASS, 0, top);
    add_class_range(makeCode("STRING"), RANGE_CLASS, 0, top, 256);
    if (baseline()) {
      add_class_range(makeCode("ENTRY", 256), RANGE_CLASS, 0, top, 512);
    } else {
      add_class_range(makeCode("CONST"), RANGE_CLASS, 0, top, 256);
      add_class_range(makeCode("ENTRY"), RANGE_CLASS, 0, top, 256);
    }
  }
  // EEPROM.
  if (!baseline()) {
    // Size 0 adds no class, which also keeps size - 1 from wrapping. The range counts from 0, and
    // the load offset carries the EEPROM's real address: 256 bytes give the range 0 to 255.
    if (uint32_t size = chip_EEPROMSize(ci))
      add_class_range(make(SPACE_EEDATA, "EEDATA", UNIT_BYTES, ci->c_eeprom.lo, 0, kWholeProgram), RANGE_CLASS, 0,
                      size - 1, 0);
  }
  // Common RAM.
  if (vec_size(ci->c_commons) != 0) {
    // COMMON is built from the first common range alone. mc_finishSetup later takes the common
    // range of each bank out of the bank classes.
    auto *r = static_cast<const MemRange *>(vec_elementAt(ci->c_commons, 0));
    add_class_range_whole(makeData("COMMON"), RANGE_CLASS, r->lo, r->hi);
  }
  // The banks.
  if (vec_size(ci->c_rambanks) == 0) return;
  // The bank classes are made ahead of any range, so BANK0, BANK1 and so on exist in number order
  // even when the record lists its RAM otherwise or a bank receives no range.
  for (uint32_t i = 0; i < banks(); ++i) makeData(cache_sprintf("BANK%u", i));
  for (uint32_t k = 0; k < vec_size(ci->c_rambanks); ++k) {
    auto *r = static_cast<const MemRange *>(vec_elementAt(ci->c_rambanks, k));
    uint32_t lo = r->lo, hi = r->hi;
    if (enhanced()) {
      RangeNode whole{lo, hi, nullptr};
      LinkerClass *common = cls(SPACE_DATA, "COMMON");
      // On enhanced devices BIGRAM shows bank memory under linear addresses, and common memory
      // must not appear in it. The difference is a list of its own, freed below; a range lying
      // wholly in common memory leaves it null and adds nothing.
      RangeNode *left = subtract_ranges(&whole, common ? common->lc_ranges[RANGE_CLASS] : nullptr);
      if (left && !inCommonFree(left->lo, left->hi))
        add_class_range_whole(makeData("BIGRAM"), RANGE_CLASS, linear(left->lo), linear(left->hi));
      free_ranges(left);
    }
    if (baseline() || vyk14() || enhanced()) add_class_range(makeData("RAM"), RANGE_CLASS, lo, hi, bankSize());
    add_class_range_whole(makeData("ABS1"), RANGE_CLASS, lo, hi);
    int b = bankFor(hi);
    // A range ending beyond the last bank is reported and gets no bank class, but stays in the
    // classes entered above. mc_addRam treats the same case as fatal.
    if (b < 0) msg(1055, static_cast<unsigned long>(hi));
    else add_class_range_whole(bank(static_cast<uint32_t>(b)), RANGE_CLASS, lo, hi);
  }
}

void mc_addRam(uint32_t lo, uint32_t hi) {
  if (!chip()) return;
  // A range may be at most one bank long: with 128-byte banks, hi - lo may reach 127. Without
  // banks a single address is accepted. When hi is below lo the unsigned difference becomes huge,
  // so such a range is refused too.
  if (banks() ? hi - lo > bankSize() - 1 : hi != lo) msg_fatal(1053);
  if (baseline()) {
    add_class_range(makeData("RAM"), RANGE_CLASS, lo, hi, 32);
  } else if (vyk14()) {
    add_class_range(makeData("RAM"), RANGE_CLASS, lo, hi, 128);
  } else if (enhanced()) {
    if (!inCommonFree(lo, hi)) add_class_range_whole(makeData("BIGRAM"), RANGE_CLASS, linear(lo), linear(hi));
    add_class_range(makeData("RAM"), RANGE_CLASS, lo, hi, 128);
  }
  add_class_range_whole(makeData("ABS1"), RANGE_CLASS, lo, hi);
  int b = bankFor(hi);
  // This relies on msg_fatal not returning, because the next line would build a class name from
  // -1.
  if (b < 0) msg_fatal(1054);
  add_class_range_whole(makeData(cache_sprintf("BANK%d", b)), RANGE_CLASS, lo, hi);
}

void mc_addRom(uint32_t lo, uint32_t hi) {
  const ChipInfo *ci = chip();
  if (!ci) return;
  // The message does not stop the addition. With pages of 2048 words, 0 to 0x7FF passes silently
  // and 0 to 0x800 is reported, and both ranges are entered.
  if (hi - lo + 1 > ci->c_pagesize)
    msg(1394, static_cast<unsigned long>(lo), static_cast<unsigned long>(hi), static_cast<unsigned long>(ci->c_pagesize));
  if (baseline()) {
    add_class_range(makeCode("ENTRY", 256), RANGE_CLASS, lo, hi, 512);
    add_class_range(makeCode("STRING"), RANGE_CLASS, lo, hi, 512);
  } else {
    add_class_range(makeCode("CONST"), RANGE_CLASS, lo, hi, 256);
    add_class_range(makeCode("STRING"), RANGE_CLASS, lo, hi, 256);
    add_class_range(makeCode("ENTRY"), RANGE_CLASS, lo, hi, 256);
  }
  add_class_range(makeCode("CODE"), RANGE_CLASS, lo, hi, ci->c_pagesize);
  add_class_range_whole(makeCode("STRCODE"), RANGE_CLASS, lo, hi);
}

void mc_excludeRam(uint32_t lo, uint32_t hi) {
  driver_makeSpace(SPACE_STACK);
  mc_memoryExcluded = 1;
  add_class_range(cls(SPACE_DATA, "RAM"), RANGE_EXCLUDED, lo, hi, 0);
  // The same bytes are known by banked addresses in RAM and the banks, and by linear addresses in
  // BIGRAM and STACK. The exclusion has to be recorded in both forms or the memory would stay
  // available under the other one.
  if (enhanced() && !inCommonFree(lo, hi)) {
    add_class_range(cls(SPACE_DATA, "BIGRAM"), RANGE_EXCLUDED, linear(lo), linear(hi), 0);
    add_class_range(make(SPACE_STACK, "STACK", UNIT_BYTES, 0, 0, 0), RANGE_EXCLUDED, linear(lo), linear(hi), 0);
  }
  // A device without common memory may have no COMMON class until mc_finishSetup carves one from
  // bank 0. Making the class now keeps the exclusion for that moment.
  add_class_range(makeData("COMMON"), RANGE_EXCLUDED, lo, hi, 0);
  for (uint32_t i = 0; i < banks(); ++i) add_class_range(makeData(cache_sprintf("BANK%u", i)), RANGE_EXCLUDED, lo, hi, 0);
}

void mc_reserveRom(uint32_t lo, uint32_t hi) {
  for (const char *name : {"CODE", "STRCODE", "ENTRY", "STRING", "CONST"}) {
    // The CONST class is made for non-baseline devices only.
    if (baseline() && std::strcmp(name, "CONST") == 0) continue;
    add_class_range(cls(SPACE_CODE, name), RANGE_EXCLUDED, lo, hi, 0);
  }
}

void mc_clearSpace(int role) {
  if (MemorySpace *s = driver_space(role))
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next) free_class_ranges(c);
}

void mc_takeSpace(int to, int from, int add) {
  MemorySpace *dst = driver_space(to);
  // This points into the source's own list and is not a copy. The two roles must therefore differ,
  // as clearing the target would otherwise free the ranges still to be read. A source without
  // ranges leaves the target empty unless add is set.
  const RangeNode *src = firstRange(driver_space(from));
  if (!dst) return;
  for (LinkerClass *c = dst->ms_classes; c; c = c->lc_next) {
    if (!add) {
      free_ranges(c->lc_ranges[RANGE_CLASS]);
      c->lc_ranges[RANGE_CLASS] = nullptr;
    }
    for (const RangeNode *r = src; r; r = r->next) add_class_range(c, RANGE_CLASS, r->lo, r->hi, 0);
  }
}

void mc_finishSetup(const ChipInfo *ci) {
  gChip = ci;
  if (!ci) return;
  uint32_t n = banks(), size = bankSize();
  // The stack space.
  driver_makeSpace(SPACE_STACK);
  // Common RAM.
  LinkerClass *ram = cls(SPACE_DATA, "RAM");
  if (chip_hasCommon(ci)) {
    for (uint32_t i = 0; i < n && i < vec_size(ci->c_commons); ++i) {
      auto *r = static_cast<const MemRange *>(vec_elementAt(ci->c_commons, i));
      // Common range i belongs to bank i. Taking it out of the bank and of RAM leaves COMMON as
      // the class that hands this memory out.
      add_class_range(bank(i), RANGE_EXCLUDED, r->lo, r->hi, 0);
      add_class_range(ram, RANGE_EXCLUDED, r->lo, r->hi, 0);
      // When the common memory of these devices does not reach the last bank, COMMON keeps just
      // the first four bytes of a longer range. For 0x70 to 0x7F, the addresses 0x74 to 0x7F are
      // excluded.
      if (chip_isArch(ci, ARCH_VYK12E | ARCH_VYK12IE) && chip_commonTopBank(ci) + 1 < n && r->hi - r->lo + 1 > 4)
        add_class_range(cls(SPACE_DATA, "COMMON"), RANGE_EXCLUDED, r->lo + 4, r->hi, 0);
    }
  } else {
    uint32_t t = class_top_addr(bank(0));
    if (t != 0) {
      // Without common memory, COMMON is carved from the top of bank 0, and the top two bytes of
      // each bank are closed. On a baseline device with 32-byte banks and t = 0x1F, COMMON gets
      // 0x1C to 0x1F, while 0x1E to 0x1F and 0x3E to 0x3F are excluded from banks 0 and 1.
      uint32_t k = baseline() ? 3 : 1;
      if (t > k) add_class_range(makeData("COMMON", 8), RANGE_CLASS, t - k, t, 0);
      for (uint32_t i = 0; i < n; ++i)
        if (LinkerClass *b = bank(i)) add_class_range(b, RANGE_EXCLUDED, t - 1 + i * size, t + i * size, 0);
      for (uint32_t i = 0; i < n; ++i) add_class_range(ram, RANGE_EXCLUDED, t - 1 + i * size, t + i * size, 0);
    }
  }
  // Memory the debugger uses.
  bool qdx2 = opts.debugger == DBG_QDX2 || opts.debugger == DBG_BRANDLE2;
  bool qdx3 = opts.debugger == DBG_QDX3 || opts.debugger == DBG_BRANDLE3 || opts.debugger == DBG_VEMORA;
  // With any other debugger setting, nothing is taken out at this step. The two flags cannot both
  // be set, so testing qdx2 is enough to choose between the range keys.
  if (qdx2 || qdx3) {
    for (const RangeNode *r = debugger_ranges(qdx2 ? CR_QDX2RAM : CR_QDX3RAM); r; r = r->next)
      excludeFromData(r->lo, r->hi);
    for (const RangeNode *r = debugger_ranges(qdx2 ? CR_QDX2ROM : CR_QDX3ROM); r; r = r->next)
      reserve_rom_range(r->lo, r->hi);
  }
  // The upper half of every baseline page holds no strings.
  if (baseline()) repeat_class_range(cls(SPACE_CODE, "STRING"), RANGE_EXCLUDED, 0x100, 0x1FF, 0x200);
  // Configuration words.
  LinkerClass *config = make(SPACE_CONFIG, "CONFIG", UNIT_WORDS, 0, 0, kWholeProgram);
  // A range in the device record wins over the defaults below. Both ends being 0 means that the
  // record has none.
  if (ci->c_config.hi != 0 || ci->c_config.lo != 0) {
    add_class_range(config, RANGE_CLASS, ci->c_config.lo, ci->c_config.hi, 0);
    mc_configBase = ci->c_config.lo;
  } else if (baseline()) {
    add_class_range(config, RANGE_CLASS, 0xFFF, 0xFFF, 0);
  } else if (enhanced()) {
    add_class_range(config, RANGE_CLASS, 0x8007, 0x8008, 0);
    mc_configBase = 0x8007;
  } else if (vyk14()) {
    add_class_range(config, RANGE_CLASS, 0x2007, 0x2007, 0);
    mc_configBase = 0x2007;
  }
  // ID locations.
  LinkerClass *idloc = make(SPACE_IDLOC, "IDLOC", UNIT_BYTES, 0, 0, kWholeProgram);
  if (ci->c_idloc.hi != 0 || ci->c_idloc.lo != 0) {
    add_class_range(idloc, RANGE_CLASS, ci->c_idloc.lo, ci->c_idloc.hi, 0);
    mc_idlocBase = ci->c_idloc.lo;
  } else if (baseline()) {
    // The ID locations follow the program memory, whose size is rounded up to a multiple of 512:
    // 1000 words give m = 1024 and the range 1024 to 1027, while 512 stays 512.
    uint32_t m = static_cast<uint32_t>((ci->c_romsize + 511) / 512 * 512);
    add_class_range(idloc, RANGE_CLASS, m, m + 3, 0);
  } else if (enhanced()) {
    add_class_range(idloc, RANGE_CLASS, 0x8000, 0x8003, 0);
    mc_idlocBase = 0x8000;
  } else if (vyk14()) {
    add_class_range(idloc, RANGE_CLASS, 0x2000, 0x2003, 0);
    mc_idlocBase = 0x2000;
  }
  // RAM is not reported; EEDATA loads at the EEPROM's address.
  if (ram) ram->lc_hidden = 1;
  if (LinkerClass *ee = cls(SPACE_EEDATA, "EEDATA")) ee->lc_loadOffset = ci->c_eeprom.lo;
  // The SFRs of each bank: the addresses below its general RAM.
  LinkerClass *common = cls(SPACE_DATA, "COMMON");
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t b = i * size, e;
    LinkerClass *bk = bank(i);
    if (bk && class_size(bk) != 0) {
      // With 128-byte banks, general RAM from 0xA0 gives SFR1 the range 0x80 to 0x9F. If bank 1's
      // RAM began at 0x80, low would be 0x7F, before the bank, so the end is held at 0x80.
      uint32_t low = class_bottom_addr(bk) - 1;
      e = low > b ? low : b;
    } else if (common && class_size(common) != 0) {
      // A bank without general RAM has its SFRs run up to the common memory's offset. With COMMON
      // at 0x70 and bank 2 starting at 0x100, the end is 0x16F.
      e = b - 1 + class_bottom_addr(common);
    } else {
      e = (i + 1) * size - 1;
    }
    add_class_range(makeData(cache_sprintf("SFR%u", i)), RANGE_CLASS, b, e, 0);
  }
}

void register_psects() {
  const ChipInfo *ci = chip();
  auto psect = [](LinkerClass *c, const char *name, uint32_t unit, const char *description) {
    // Classes the device lacks are passed over. The psect is entered with size 0, as this call is
    // there for the description, and print_psect_map leaves out psects whose size stays 0.
    if (c) add_psect(c, name, unit, description, 0, 0, 0);
  };
  // This counts RAM ranges, not banks. A number without a BANKn class gets no bank psects, though
  // its idataBANK entry still goes to CODE.
  uint32_t gprs = ci ? vec_size(ci->c_rambanks) : 0;
  // The text before the bank's number, the number and the text after it.
  auto banked = [](const char *before, uint32_t number, const char *after = "") {
    std::string text = before;
    text += std::to_string(number);
    text += after;
    // The name has to outlive the local string, so the cached copy is returned.
    return cache_view(text.data(), text.size());
  };
  for (uint32_t i = 0; i < gprs; ++i) {
    LinkerClass *b = bank(i);
    psect(b, banked("cstackBANK", i), UNIT_BYTES, banked("Stack in bank ", i));
    psect(b, banked("bssBANK", i), UNIT_BYTES, banked("BSS variables in bank ", i));
    for (const char *suffix : {"", "l", "h"})
      psect(b, banked("dataBANK", i, suffix), UNIT_BYTES, banked("Data variables in bank ", i));
    psect(b, banked("nvBANK", i), UNIT_BYTES, banked("Persistent variables in bank ", i));
    psect(b, banked("bitbssBANK", i), UNIT_BITS, banked("Bit variables in bank ", i));
    psect(b, banked("bitnvBANK", i), UNIT_BITS, banked("Persistent Bank ", i, " bit variables"));
    psect(cls(SPACE_CODE, "CODE"), banked("idataBANK", i), UNIT_WORDS, banked("Bank ", i, " data (ROM image)"));
  }
  LinkerClass *stack = make(SPACE_STACK, "STACK", UNIT_BYTES, 0, 0, 0);
  add_class_range(stack, RANGE_CLASS, 0, 0, 0);
  psect(stack, "stack", UNIT_BYTES, "Data stack space");
  LinkerClass *common = cls(SPACE_DATA, "COMMON");
  psect(common, "cstackCOMMON", UNIT_BYTES, "Stack in common memory");
  psect(common, "bssCOMMON", UNIT_BYTES, "RAM variables in common memory");
  psect(common, "dataCOMMON", UNIT_BYTES, "RAM initialized data in common memory");
  psect(common, "nvCOMMON", UNIT_BYTES, "Persistent RAM variables in common memory");
  psect(common, "bitbssCOMMON", UNIT_BITS, "Bit variables in common memory");
  psect(common, "bitnvCOMMON", UNIT_BITS, "Persistent bit variables in common memory");
  LinkerClass *code = cls(SPACE_CODE, "CODE");
  LinkerClass *entry = cls(SPACE_CODE, "ENTRY");
  psect(code, "maintext", UNIT_WORDS, "Program code for main() function");
  psect(code, "text", UNIT_WORDS, "Program and library code");
  psect(code, "ctext", UNIT_WORDS, "Program and library code");
  psect(code, "powerup", UNIT_WORDS, "Power on reset code");
  psect(code, "cinit", UNIT_WORDS, "Initialization code");
  psect(code, "reset_vec", UNIT_WORDS, "Reset vector");
  psect(code, "clrtext", UNIT_WORDS, "Memory clearing code");
  psect(code, "stringtext", UNIT_WORDS, "Strings and constant data");
  psect(cls(SPACE_CODE, "STRCODE"), "stringtext", UNIT_WORDS, "Strings and constant data");
  psect(code, "jmp_tab", UNIT_WORDS, "Function return jump table");
  psect(entry, "functab", UNIT_WORDS, "Jump table for indirect calls");
  // Without a device the baseline names are registered here and the non-baseline "init" and
  // "end_init" further down as well.
  bool base = !ci || baseline();
  if (base) {
    psect(entry, "init", UNIT_WORDS, "Initialization code");
    psect(entry, "end_init", UNIT_WORDS, "Initialization code");
    psect(code, "idata12", UNIT_WORDS, "Image for initialized data");
    psect(entry, "strings12", UNIT_WORDS, "Strings and constant data");
    if (ci && chip_isVYK12IE(ci)) psect(entry, "intentry", UNIT_WORDS, "Interrupt context entry code");
  } else {
    psect(code, "intentry", UNIT_WORDS, "Interrupt context entry code");
    psect(code, "idata", UNIT_WORDS, "Image for initialized data");
    psect(code, "strings", UNIT_WORDS, "Strings and constant data");
  }
  psect(cls(SPACE_CODE, "STRING"), "strings", UNIT_WORDS, "Strings and constant data");
  if (!ci || !baseline()) {
    psect(code, "init", UNIT_WORDS, "Initialization code");
    psect(code, "end_init", UNIT_WORDS, "Initialization code");
  }
  for (const char *p : {"stringtab", "cstrings", "const"}) psect(code, p, UNIT_WORDS, "Strings and constant data");
  psect(code, "code", UNIT_WORDS, "Initialized ROM data");
  psect(cls(SPACE_CONFIG, "CONFIG"), "config", UNIT_WORDS, "User-programmed configuration bits");
  psect(cls(SPACE_IDLOC, "IDLOC"), "idloc", UNIT_BYTES, "User-programmed ID locations");
  psect(cls(SPACE_DATA, "ABS1"), "abs_s1", UNIT_BYTES, "Absolute RAM variables");
  if (!ci || chip_hasEEPROM(ci))
    psect(cls(SPACE_EEDATA, "EEDATA"), "eeprom_data", UNIT_BYTES, "User-programmed EEPROM data");
}

int reserve_absolute_psect(const char *className, uint32_t address, uint32_t size) {
  LinkerClass *c = find_class_any(gList, className);
  if (!c || c->lc_space == driver_space(SPACE_CODE)) return 0;
  // The range is closed for the whole space, so no class of it can hand the memory out again:
  // address 0x20 with size 4 closes 0x20 to 0x23. Size 0 closes nothing but still returns 1.
  if (size != 0) add_space_range(c->lc_space, RANGE_EXCLUDED, address, address + size - 1, 0);
  return 1;
}

void drop_transient_classes() {
  MemorySpace *data = driver_space(SPACE_DATA);
  for (uint32_t i = 0; i < banks(); ++i)
    if (LinkerClass *c = cls(SPACE_DATA, cache_sprintf("SFR%u", i))) {
      // Unlinked before it is freed, so the space's list never leads to a freed class.
      remove_class(data, c);
      free_class_list(c);
    }
  if (LinkerClass *c = cls(SPACE_DATA, "BIGRAM")) {
    remove_class(data, c);
    free_class_list(c);
  }
  // Hiding keeps the space in the model, while print_memory_usage and write_memory_xml pass over
  // it.
  if (MemorySpace *stack = driver_space(SPACE_STACK))
    if (!features.reentrant && !(opts.stack & (STACK_HYBRID | STACK_SOFTWARE))) stack->ms_hidden = 1;
}
