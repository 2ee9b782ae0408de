// The two processor descriptions and the choice of one for the run (see
// processor.h).  The tables are the device lines' facts; the code only
// differs where the lines do (register bound, pointer sizes).
#include "merrow/processor.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "merrow/merrow.h"

namespace {

// ---- VYK: the 12/14-bit instruction-word devices -------------------------------

const RegisterEntry vykRegisters[] = {
    {"wreg", 1, 0, {}},    {"fsr0l", 1, 0, {}},   {"fsr0h", 1, 0, {}},   {"fsr1l", 1, 0, {}},
    {"fsr1h", 1, 0, {}},   {"prodl", 1, 0, {}},   {"prodh", 1, 0, {}},   {"tblptrl", 1, 0, {}},
    {"tblptrh", 1, 0, {}}, {"btemp+0", 1, 0, {}}, {"btemp+1", 1, 0, {}}, {"btemp+2", 1, 0, {}},
    {"btemp+3", 1, 0, {}}, {"fsr0", 2, 2, {3, 4}}, {"fsr1", 2, 0, {5, 6}}, {"tablreg", 2, 2, {9, 10}},
    {"prod", 2, 2, {7, 8}}, {"wtemp0", 2, 2, {11, 12}}, {"wtemp1", 2, 2, {13, 14}},
    {"ttemp0", 3, 3, {11, 12, 13}}, {"ltemp0", 4, 4, {11, 12, 13, 14}},
};

const char *const vykPrefixes[] = {
    "ZERAVU", "NOTREGPAR", "HARDFLOAT", "GLOBOPT", "AUTOSTATIC", "VYK12", "VYK14", "VYK17",
    "IEEE_DBL", "IEEE_FLT", "VYKMIDHI", "VYKLOMID", "VYK42A", "PAGED", "NONPAGED", "CANREADCODE",
    "SPACEOPT", "SPEEDOPT", "VYK14E", "VYKREGULAR", "VYKMID", "VYK12E", "VYK12IE", "VYK12COM", nullptr,
};

// The device-family word, the part-number prefixes of the 10, 12, 16 and
// 17 series in their variants, and further parts and product lines.
const char *const vykDevicePrefixes[] = {
    "VYK",     "VYK10F", "VYK10LF", "VYK12C", "VYK12F", "VYK12LF", "VYK12HV", "VYK16C", "VYK16F",
    "VYK16LF", "VYK16HV", "VYK17C", "VYKMCV", "VYKRF", "VYKMCP", "VYKKEE", "VYKLIN", nullptr,
};
const char vykPartNumber[] = "14000";

bool vykIsForDevice(const char *device) {
  for (const char *const *p = vykDevicePrefixes; *p; ++p)
    if (find_nocase(device, *p)) return true;
  return device && std::strcmp(device, vykPartNumber) == 0;
}

const QualifierRow vykQualifiers[] = {
    {"const", 'D', 0x400000},   {"volatile", 'V', 0x2},      {"far", 'F', 0x4},
    {"near", 'N', 0x8},         {"interrupt", 'I', 0x10},    {"__irq", 'I', 0x10},
    {"__fiq", 'K', 0x200},      {"persistent", 'S', 0x20},   {"__no_init", 'S', 0x20},
    {"inline", 'T', 0x100},     {"__pack", 'Q', 0x800000},   {"__big_endian", '0', 0},
    {"nonreentrant", 'J', 0x400}, {"compiled", 'J', 0x400},  {"__discrete", 'U', 0x800},
    {"eeprom", 'E', 0},         {"eeprom", 'E', 0x200002},   {"low_priority", 'L', 0x2000},
    {"high_priority", 'H', 0x4000}, {"__mintzl", 'A', 0x1000}, {"__invariant", '0', 0},
    {"__stable", '0', 0},       {"restrict", '0', 0},        {"control", 'W', 0x8000},
    {"bank0", 'P', 0x10000},    {"bank1", 'X', 0x20000},     {"bank2", 'Y', 0x40000},
    {"bank3", 'Z', 0x80000},    {"fastcall", 'T', 0x100000}, {"const", 'C', 0x400000},
    {"reentrant", 'R', 0x40},   {"reentrant", 'R', 0},       {"__rom", 'B', 0x1000000},
    {"__ram", 'M', 0x2000000},
};

// ---- VYK18: the 18 series ---------------------------------------------------------

const RegisterEntry vyk18Registers[] = {
    {"wreg", 1, 0, {}},    {"fsr0l", 1, 0, {}},   {"fsr0h", 1, 0, {}},   {"fsr1l", 1, 0, {}},
    {"fsr1h", 1, 0, {}},   {"fsr2l", 1, 0, {}},   {"fsr2h", 1, 0, {}},   {"tblptrl", 1, 0, {}},
    {"tblptrh", 1, 0, {}}, {"tblptru", 1, 0, {}}, {"prodl", 1, 0, {}},   {"prodh", 1, 0, {}},
    {"fsr0", 2, 2, {2, 3}}, {"fsr1", 2, 0, {4, 5}}, {"fsr2", 2, 0, {6, 7}},
    {"tblptr", 3, 3, {8, 9, 10}}, {"prod", 2, 2, {11, 12}},
};

const char *const vyk18Prefixes[] = {
    "ZERAVU", "NOTREGPAR", "HARDFLOAT", "GLOBOPT", "AUTOSTATIC", "FAST_DBL", "IEEE_DBL", "IEEE_FLT",
    "SMALL_MODEL", "LARGE_MODEL", "SMALL_DATA", "LARGE_DATA", "LFSROK", "EMI_BYTE", "EMI_WORD",
    "SPEEDOPT", "SPACEOPT", nullptr,
};

// Three part-number prefixes of the 18 series and the USB devices.
const char *const vyk18DevicePrefixes[] = {"VYK18", "VYK18LF", "VYK18K", "VYKUSB18", nullptr};

bool vyk18IsForDevice(const char *device) {
  for (const char *const *p = vyk18DevicePrefixes; *p; ++p)
    if (find_nocase(device, *p)) return true;
  return false;
}

const QualifierRow vyk18Qualifiers[] = {
    {"__big_endian", '0', 0},   {"const", 'C', 0x200000},    {"volatile", 'V', 0x2},
    {"near", 'N', 0x8},         {"interrupt", 'I', 0x10},    {"__irq", 'I', 0x10},
    {"__fiq", 'K', 0x200},      {"persistent", 'S', 0x20},   {"__no_init", 'S', 0x20},
    {"inline", 'T', 0x100},     {"__pack", 'Q', 0x2000000},  {"reentrant", 'R', 0x40},
    {"software", 'R', 0x40},    {"nonreentrant", 'J', 0x400}, {"compiled", 'J', 0x400},
    {"__discrete", 'U', 0x800}, {"__mintzl", 'A', 0x1000},   {"eeprom", 'E', 0},
    {"eeprom", 'E', 0x4000002}, {"low_priority", 'L', 0x2000}, {"high_priority", 'H', 0x4000},
    {"__invariant", '0', 0},    {"__stable", '0', 0},        {"restrict", '0', 0},
    {"bank0", 'W', 0x8000},     {"bank1", 'X', 0x10000},     {"bank2", 'Y', 0x20000},
    {"bank3", 'Z', 0x40000},    {"bdata", 'B', 0x100000},    {"far", 'F', 0x4},
    {"rom", 'P', 0x400000},     {"ram", 'M', 0x800000},      {"__rom", 'P', 0x400000},
    {"__ram", 'M', 0x800000},   {"overlay", 'O', 0x1000000},
};

// The base types: name, bytes, kind.  Only "v" differs between the lines.
#define KV8_BASE_TYPES(voidSize)                                                                   \
  {"i", 2, 1}, {"s", 2, 1}, {"c", 1, 1}, {"m", 3, 1}, {"l", 4, 1}, {"o", 8, 1}, {"ui", 2, 2},         \
      {"us", 2, 2}, {"uc", 1, 2}, {"um", 3, 2}, {"ul", 4, 2}, {"uo", 8, 2}, {"f", 3, 3}, {"d", 4, 3},  \
      {"x", 2, 1}, {"ux", 2, 2}, {"a", 1, 4}, {"b", 0, 4}, {"v", voidSize, 0}, { nullptr, 0, 0 }
const BaseTypeRow vykBaseTypes[] = {KV8_BASE_TYPES(2)};
const BaseTypeRow vyk18BaseTypes[] = {KV8_BASE_TYPES(0)};
#undef KV8_BASE_TYPES

uint64_t typeSize(const DebugType &t, size_t i, bool vyk);

uint64_t typeSizeVyk(const DebugType &t, size_t i) { return typeSize(t, i, true); }
uint64_t typeSizeVyk18(const DebugType &t, size_t i) { return typeSize(t, i, false); }

// The size in bytes of the type whose outermost modifier is t.ty_mods[i].
uint64_t typeSize(const DebugType &t, size_t i, bool vyk) {
  const TypeMod &m = t.ty_mods[i];
  switch (m.tm_class) {
    case TC_BASE: return m.tm_size;
    case TC_PTR:
      if (!vyk) return 2;
      if (i > 0 && t.ty_mods[i - 1].tm_class == TC_QUAL && (t.ty_mods[i - 1].tm_quals & (0x400000 | 0x4))) return 2;
      return 1;
    case TC_ENUM: return m.tm_tag ? m.tm_tag->en_size : 0;
    case TC_STRUCT: return m.tm_tag ? m.tm_tag->st_size : 0;
    case TC_ARRAY: return i > 0 ? m.tm_dim * typeSize(t, i - 1, vyk) : 0;
    default: return 0;
  }
}

bool acceptsVyk18(uint8_t osabi) { return (osabi & 0x80) || (osabi & 0x02); }
bool acceptsVyk(uint8_t osabi) { return (osabi & 0x20) || (osabi & 0x40); }
bool acceptsDefault(uint8_t) {
  TRACEF("%s: DEFAULT elf", "is_for_default");
  return true;
}

const ElfRecord vyk18Elf = {"elf-vyk18", acceptsVyk18, 0x5, "There is no SP register index for VYK18"};
const ElfRecord vykElf = {"elf-vyk", acceptsVyk, 0x5, "There is no SP register index for VYK"};
const ElfRecord defaultElf = {"elf-default", acceptsDefault, 0, "There is no default SP register index"};

}  // namespace

const ProcessorDescription vyk18_description = {
    "elf-vyk18", vyk18Registers, 17, vyk18Prefixes, nullptr, vyk18IsForDevice, vyk18BaseTypes, 18,
    typeSizeVyk18, vyk18Qualifiers, sizeof vyk18Qualifiers / sizeof vyk18Qualifiers[0], 2, 2, &vyk18Elf,
};

const ProcessorDescription vyk_description = {
    "elf-vyk", vykRegisters, 21, vykPrefixes, nullptr, vykIsForDevice, vykBaseTypes, 22,
    typeSizeVyk, vykQualifiers, sizeof vykQualifiers / sizeof vykQualifiers[0], 1, 1, &vykElf,
};

const ProcessorDescription *const processor_candidates[] = {&vyk18_description, &vyk_description, nullptr};
const ElfRecord *const elf_records[] = {&vyk18Elf, &vykElf, &defaultElf, nullptr};

bool pd_check_location(MerrowContext &cx, const ProcessorDescription &pd, SdbSymbol *sym, SdbLocation *loc,
                       SdbSymbol *scope) {
  if (!sym || !loc) return false;
  TRACE_ENTER("check_location", "%s", sym->sdb_name ? sym->sdb_name : "");
  bool ok = false;
  switch (loc->lo_kind) {
    case LOC_REG: ok = loc->lo_value < pd.pd_register_bound; break;
    case LOC_ADDR: ok = true; break;
    case LOC_FRAME: {
      SdbSymbol *s = scope;
      while (s && s->sdb_sclass == sc_block) s = s->sdb_parent;
      if (!s || s->sdb_sclass != sc_func) break;
      ok = true;
      if ((sym->sdb_sclass == sc_auto || sym->sdb_sclass == sc_param) && isreentrant(s->bl_func)) break;
      uint64_t value = 0;
      uint32_t seg = 0;
      if (loc->lo_name && std::strchr(loc->lo_name, '@') && symbol_location(cx, loc->lo_name, &value, &seg)) {
        loc->lo_kind = LOC_ADDR;
        loc->lo_value = value;
        loc->lo_space = seg;
      }
      break;
    }
    default: break;
  }
  TRACE_EXIT("check_location", "%d", ok ? 1 : 0);
  return ok;
}

void pd_size_enum(SdbSymbol *en) {
  int64_t lo = 0, hi = 0;
  for (const SdbEnumValue &v : en->en_values) {
    if (v.value < lo) lo = v.value;
    if (v.value > hi) hi = v.value;
  }
  en->en_size = (hi > 255 || lo < -128 || (hi > 127 && lo < 0)) ? 2 : 1;
  en->en_base = lo < 0 ? BT_INT : BT_UNSIGNED;
}

const char *pd_location_text(const SdbSymbol *, const SdbSymbol *) { return ""; }

// ---- selection -------------------------------------------------------------------

const char *find_nocase(const char *text, const char *part) {
  if (!text || !*text) return nullptr;
  if (!part || !*part) return text;
  const size_t n = std::strlen(part);
  for (const char *p = text; *p; ++p)
    if (strncasecmp(p, part, n) == 0) return p;
  return nullptr;
}

bool machine_match(MerrowContext &cx, const ProcessorDescription *const *candidates,
                   const std::vector<const char *> &prefixes, const char *processor) {
  if (processor && *processor && candidates) {
    for (const ProcessorDescription *const *c = candidates; *c; ++c)
      if ((*c)->pd_is_for_device(processor)) {
        cx.proc.current_processor = *c;
        return true;
      }
  }
  if (!candidates || !*candidates) {
    msg(668);
    return false;
  }
  const ProcessorDescription *match = nullptr;
  const char *defaultName = nullptr;
  for (const ProcessorDescription *const *c = candidates; *c; ++c) {
    size_t count = 0;
    const char *value = nullptr;
    for (const char *p : prefixes)
      for (size_t k = 0; (*c)->pd_prefixes[k]; ++k)
        if (strcasecmp(p, (*c)->pd_prefixes[k]) == 0) {
          ++count;
          if ((*c)->pd_prefix_values) value = (*c)->pd_prefix_values[k];
        }
    if (count != prefixes.size()) continue;
    if (match) {
      msg(669);
      return false;
    }
    match = *c;
    defaultName = value;
  }
  if (!match) {
    msg(668);
    return false;
  }
  cx.proc.current_processor = match;
  if (defaultName && cx.opt.opt_processor.empty()) cx.opt.opt_processor = defaultName;
  return true;
}

bool machine_select(MerrowContext &cx, const std::vector<const char *> &prefixes) {
  if (cx.proc.done) return true;
  cx.proc.havePrefixSet = true;
  cx.proc.prefix_set.clear();
  if (!machine_match(cx, processor_candidates, prefixes, cx.opt.opt_processor.c_str())) return false;
  sdb_init_global(cx);
  cx.proc.done = true;
  return true;
}

bool machine_add_prefix(MerrowContext &cx, const char *name) {
  const ProcessorDescription *pd = cx.proc.current_processor;
  if (!cx.proc.havePrefixSet || !pd || !name) return false;
  for (const char *const *p = pd->pd_prefixes; *p; ++p)
    if (std::strcmp(*p, name) == 0) {
      cx.proc.prefix_set.insert(name);
      return true;
    }
  return false;
}

bool machine_has_prefix(MerrowContext &cx, const char *name) {
  return cx.proc.havePrefixSet && name && cx.proc.prefix_set.count(name) != 0;
}

int machine_register_index(MerrowContext &cx, const char *name) {
  const ProcessorDescription *pd = cx.proc.current_processor;
  if (!pd || !name || !*name) return -1;
  for (uint32_t i = 0; i < pd->pd_nregisters; ++i)
    if (std::strcmp(pd->pd_registers[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}
