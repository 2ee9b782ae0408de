// Configuration words on the driver's side (see config.h).
#include "drover/config.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>

#include "c/common/cfgdata.h"
#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/options.h"

namespace {

// Locates the device's configuration files, takes register values from linker-style symbols and
// writes the registers out as assembly words. config_select_device comes first, since it may
// switch configuration off or set the data file. apply_config_symbols then fills the value, state
// and used mark of the registers, and write_config_words turns these into text. The register list
// behind the cfg_ functions is the shared state, and cfg_is_available guards the entry points that
// use it.
const char kCfgPrefix[] = "__CFG_";
// Followed by a register address instead of a name. Neither prefix begins with the other, so a
// symbol matches at most one.
const char kLitPrefix[] = "__LITCFG_";

bool startsWith(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Directories don't count as files, and a null path is simply absent; cfgmap_existing relies on
// the latter.
bool fileExists(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// "<data directory>/<dir>/<device>.<ext>", the file name in lower case.
const char *configFileName(const char *dir, const char *ext, const char *name) {
  // Without a name the selected device supplies it, a non-empty alias taking precedence over
  // c_name.
  if (!name) {
    const ChipInfo *ci = opts.chip;
    DB_CHECK_TEXT(ci != nullptr, "chip != NULL");
    if (!ci) return nullptr;
    name = ci->c_alias && *ci->c_alias ? ci->c_alias : ci->c_name;
    DB_CHECK_TEXT(name != nullptr, "chip name != NULL");
    if (!name) return nullptr;
  }
  std::string file = std::string(name) + "." + ext;
  // Only the file name is lowered, not the directory: "ABC1" becomes cfgdata/abc1.cfgdata. The
  // cast to unsigned char is needed because tolower is undefined for negative values other than
  // EOF.
  for (char &c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return reg_mkpath(REG_DAT, (std::string(dir) + "/" + file).c_str());
}

// Null passes through, so having no device is not reported as a missing file.
const char *existingOrFatal(const char *path) {
  if (!path) return nullptr;
  if (!fileExists(path)) msg_fatal(1364, path);
  return path;
}

}  // namespace

const char *cfgdata_path(const char *name) {
  if (!cfg_is_available()) return nullptr;
  return existingOrFatal(configFileName("cfgdata", "cfgdata", name));
}

const char *cfgmap_path(const char *name) {
  if (!cfg_is_available()) return nullptr;
  return existingOrFatal(configFileName("cfgmap", "cfgmap", name));
}

// Unlike cfgmap_path, a missing file yields null here and not a fatal message.
const char *cfgmap_existing(const char *name) {
  if (!cfg_is_available()) return nullptr;
  const char *path = configFileName("cfgmap", "cfgmap", name);
  return fileExists(path) ? path : nullptr;
}

void config_select_device() {
  const ChipInfo *ci = opts.chip;
  if (!ci) return;
  // Must come before the lookup below: a test device without an alias would otherwise end in the
  // fatal message if it had no data file.
  if (ci->c_make && strcasecmp(ci->c_make, "test") == 0 && !(ci->c_alias && *ci->c_alias)) cfg_disable();
  if (cfg_is_available())
    if (const char *path = cfgdata_path(nullptr)) cfg_set_filename(path);
}

int config_symbol_filter(const char *name, uint32_t) {
  return name && (startsWith(name, kCfgPrefix) || startsWith(name, kLitPrefix));
}

void apply_config_symbols() {
  if (!cfg_is_available()) return;
  // The filter is global to the symbol table, so the previous one is kept and put back at the end.
  SymtFilter previous = symt_get_filter();
  symt_set_filter(config_symbol_filter);
  symt_symbol_iter(0);
  // Literal symbols wait until all named ones are applied, so that they override them and
  // conflicts can be noticed.
  Vector *literals = vec_new();
  while (const char *name = symt_symbol_iter(1)) {
    if (!startsWith(name, kCfgPrefix)) {
      vec_add(literals, name);
      continue;
    }
    const uint64_t value = symt_value(name);
    const char *itemStart = name + std::strlen(kCfgPrefix);
    // "__CFG_WDT$ON" splits into item "WDT" and value name "ON". Without a '$' the whole rest is
    // the item and the symbol's value is the number to store.
    const char *dollar = std::strchr(itemStart, '$');
    const char *item = cache_stringN(itemStart, dollar ? static_cast<uint32_t>(dollar - itemStart)
                                                       : static_cast<uint32_t>(std::strlen(itemStart)));
    CfgRegister *reg = cfg_find_register(item);
    CfgSetting *setting = cfg_find_setting(item);
    DB_CHECK_TEXT(!(reg && setting), "register and setting of one name");
    if (dollar) {
      DB_CHECK_TEXT(setting != nullptr, "setting != NULL");
      if (!setting) continue;
      if (CfgSetting *s = cfg_set_setting(item, dollar + 1)) {
        s->cs_register->cr_state = CFG_REG_THROUGH_SETTINGS;
        s->cs_register->cr_used = 1;
      }
    } else if (setting) {
      int ok = cfg_set_setting_literal(setting, value);
      DB_CHECK_TEXT(ok, "cfg_set_setting_literal");
      (void)ok;
      setting->cs_register->cr_state = CFG_REG_THROUGH_SETTINGS;
      setting->cs_register->cr_used = 1;
    } else if (reg) {
      cfg_set_register_value(reg, value);
      reg->cr_used = 1;
    } else {
      DB_CHECK_TEXT(false, "configuration item unknown");
    }
  }
  for (uint32_t i = 0; i < vec_size(literals); ++i) {
    const char *name = static_cast<const char *>(vec_elementAt(literals, i));
    DB_CHECK_TEXT(startsWith(name, kLitPrefix), "__LITCFG_ symbol");
    if (!startsWith(name, kLitPrefix)) continue;
    const char *text = name + std::strlen(kLitPrefix);
    const uint64_t value = symt_value(name);
    uint64_t address;
    // Text that doesn't parse and an address with no register both end in message 1354. The
    // address is read only after a successful parse.
    CfgRegister *reg = cfg_parse_number(text, &address) ? cfg_find_register_at(address) : nullptr;
    if (!reg) {
      msg(1354, text);
      continue;
    }
    // A differing earlier value draws a message, but the literal still wins: 0x12 followed by
    // literal 0x34 reports and stores 0x34. An equal value is silent.
    if (reg->cr_used && reg->cr_current != value) msg(1373, address);
    reg->cr_used = 1;
    reg->cr_current = value;
    reg->cr_state = CFG_REG_PROGRAMMED;
  }
  vec_destroy(literals);
  // The filter goes back before the iterator restarts, so the next walk begins under the caller's
  // filter.
  symt_set_filter(previous);
  symt_symbol_iter(0);
}

void write_config_word(FILE *f, uint64_t address, uint64_t value) {
  const ChipInfo *ci = opts.chip;
  const char *psect;
  uint64_t origin;
  const uint32_t a = static_cast<uint32_t>(address);
  if (ci && chip_inConfigMem(ci, a)) {
    psect = "config";
    // The origin is relative to the start of the area: with lo at 0x300000, address 0x300002 gives
    // org 0x2. An address in neither area writes nothing.
    origin = address - ci->c_config.lo;
  } else if (ci && chip_inIdLoc(ci, a)) {
    psect = "idloc";
    origin = address - ci->c_idloc.lo;
  } else {
    DB_CHECK_TEXT(false, "configuration word outside CONFIG and IDLOC");
    return;
  }
  std::fprintf(f, "\tpsect\t%s\n\t\torg 0x%lX\n\t\tdw 0x%lX\n", psect, static_cast<unsigned long>(origin),
               static_cast<unsigned long>(value));
}

void write_config_words(FILE *f) {
  if (!cfg_is_available()) return;
  if (cfg_num_registers() == 0) {
    DB_CHECK_TEXT(false, "cfg_num_registers() > 0");
    return;
  }
  // Sorting precedes the rewind so that the walk starts at the first register of the sorted list.
  cfg_sort_registers();
  cfg_rewind();
  while (CfgRegister *reg = cfg_next_register()) {
    // Registers nobody set are written only when RT_CONFIG asks for them.
    if (!reg->cr_used && !(opts.runtime & RT_CONFIG)) continue;
    const char *name = cfg_get_register_name(reg);
    if (!name) name = "";
    std::fprintf(f, "\n; Config register %s%s@ 0x%lX\n", name, *name ? " " : "",
                 static_cast<unsigned long>(reg->cr_address));
    if (reg->cr_state == CFG_REG_UNSET) {
      // Only a register that has settings is worth the message; its current value is written in
      // either case.
      if (cfg_num_settings(reg) > 0) msg(1311, reg->cr_address);
      std::fputs(";\tunspecified using default value\n", f);
    } else if (reg->cr_state == CFG_REG_PROGRAMMED) {
      std::fputs(";\tusing specified literal value\n", f);
    } else {
      for (uint32_t i = 0; i < cfg_num_settings(reg); ++i) {
        auto *s = static_cast<CfgSetting *>(vec_elementAt(reg->cr_settings, i));
        const char *sname = cfg_get_setting_name(s);
        if (!sname) sname = "";
        std::fprintf(f, ";\t%s\n", s->cs_description ? s->cs_description : "");
        if (s->cs_state == CFG_NAME && s->cs_currentValue) {
          const char *vname = cfg_get_value_name(s->cs_currentValue);
          const char *vdesc = s->cs_currentValue->cv_description;
          std::fprintf(f, ";\t%s = %s, %s\n", sname, vname ? vname : "", vdesc ? vdesc : "");
        } else if (s->cs_state == CFG_LITERAL) {
          std::fprintf(f, ";\t%s = 0x%lX, user specified literal\n", sname,
                       static_cast<unsigned long>(s->cs_currentNumber));
        } else {
          // Also reached by a named setting without a current value. The mask isolates the
          // setting's bits before conversion: 0x3B with mask 0x0C leaves 0x08.
          std::fprintf(f, ";\t%s = 0x%lX, unprogrammed default\n", sname,
                       static_cast<unsigned long>(cfg_word_to_value(s, reg->cr_current & s->cs_mask)));
        }
      }
    }
    std::fputs("\n", f);
    // The lines above are assembler comments; the stored word comes from cr_current alone.
    write_config_word(f, reg->cr_address, reg->cr_current);
  }
  std::fputs("\n", f);
}
