// Pragma records "[p <words> ]": each word is chosen by its first
// character and applied to symbols, the message printer, the psect-rename
// tables of the current source file, library numbering, the switch strategy
// and the device's configuration words; and the configuration-settings
// block written at the end of the initialised data.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "c/common/cfgdata.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "common/alert.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

bool isEnd(const char *w) { return w && w[0] == ']'; }

// A word split at any of `seps`: the pieces, empty ones dropped.
std::vector<std::string> splitAt(const char *w, const char *seps) {
  std::vector<std::string> out;
  std::string piece;
  for (const char *p = w; *p; ++p) {
    if (std::strchr(seps, *p)) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

// One constant expression of the record; false (after message 714) when it
// is none.
bool readConstant(CodeGen &cg, IcodeStream &st, int64_t &value) {
  std::vector<TreeNode *> list;
  const bool ok = readExprWords(cg, st, list);
  bool good = false;
  if (ok && !list.empty()) {
    // A constant, possibly converted: the last constant of the list.
    for (TreeNode *n : list)
      if (n->t_op == OP_CONST) value = n->t_val, good = true;
  }
  for (TreeNode *n : list) free_node(cg, n);
  if (!good) msg_once(714);
  return good;
}

const char *currentFile(CodeGen &cg) { return cg.rd.srcFile ? cg.rd.srcFile : ""; }

bool isLegacyConfig(CodeGen &cg) {
  return cg.opt.legacyConfig || (cg.rd.versionMajor == 3 && cg.rd.versionMinor == 2);
}

// A setting or a whole register from the configuration data; the message
// says which name was unknown.
bool applySetting(const char *name, const char *value) {
  uint64_t number = 0;
  if (CfgRegister *reg = cfg_find_register(name); reg && cfg_parse_number(value, &number)) {
    cfg_set_register_value(reg, number);
    return true;
  }
  if (CfgSetting *set = cfg_find_setting(name)) {
    if (cfg_find_value(set, value)) return cfg_set_setting(name, value) != nullptr;
    if (cfg_parse_number(value, &number)) return cfg_set_setting_literal(set, number) != 0;
  }
  return false;
}

void applySettingCallback(const char *name, const char *value) {
  if (!applySetting(name, value)) msg(1363, name, value);
}

void configPragma(CodeGen &cg, const std::vector<std::string> &words) {
  if (isLegacyConfig(cg)) {
    if (words.empty()) msg_once(714);
    for (const std::string &w : words) {
      const size_t eq = w.find('=');
      if (eq == std::string::npos || eq == 0) {
        msg_once(714);
        continue;
      }
      const std::string name = w.substr(0, eq), value = w.substr(eq + 1);
      if (!applySetting(name.c_str(), value.c_str())) msg_once(714);
    }
    return;
  }
  if (words.empty()) {
    msg(1361);
    return;
  }
  if (words[0] == "__config") msg_once(714);
  Vector *tokens = vec_new();
  for (const std::string &w : words) vec_add(tokens, cache_string(w.c_str()));
  cfg_parse_pragma(tokens, applySettingCallback);
  vec_destroy(tokens);
}

constexpr const char *kSwitchWords[] = {"auto",       "simple",     "search",      "direct",
                                        "speed",      "space",      "time",        "jumptable",
                                        "rangetable", "spacedrange", "locatedrange"};

void switchPragma(CodeGen &cg, const char *w) {
  for (uint32_t i = 0; i < std::size(kSwitchWords); ++i)
    if (std::strcmp(w, kSwitchWords[i]) == 0) {
      cg.data.pendingSwitch = i;
      return;
    }
  msg(737, w);
}

// "stack_size": a name and a hexadecimal size.
void stackSizePragma(CodeGen &cg, const char *w) {
  const char *cut = std::strpbrk(w, " ,\r\t()");
  if (!cut) {
    msg(735, w);
    return;
  }
  const std::string name(w, static_cast<size_t>(cut - w));
  const unsigned long long size = std::strtoull(cut + 1, nullptr, 16);
  if (name == "USR_MODE" || name == "SYS_MODE") {
    bool &seen = name == "USR_MODE" ? cg.data.stackSizeUsr : cg.data.stackSizeSys;
    const bool other = name == "USR_MODE" ? cg.data.stackSizeSys : cg.data.stackSizeUsr;
    if (other) {
      msg(736);
      return;
    }
    seen = true;
  }
  asm_printf(cg, "\tGLOBAL __%s\n", name.c_str());
  asm_printf(cg, "\t__%s\tEQU 0%llxh\n", name.c_str(), size);
}

void psectPragma(CodeGen &cg, const char *w) {
  const char *sep = std::strpbrk(w, "=:");
  if (!sep || sep == w || !sep[1]) {
    msg(733, w);
    return;
  }
  const std::string oldName(w, static_cast<size_t>(sep - w));
  std::string newName(sep + 1);
  newName = newName.substr(0, newName.find_first_of(":=;"));
  if (newName.empty()) {
    msg(733, w);
    return;
  }
  if (!cg.opt.firstRun) asm_printf(cg, ";\tpragma psect %s=%s\n", oldName.c_str(), newName.c_str());
  cg.data.renames[currentFile(cg)][oldName] = newName;
  cg.data.renamedAnywhere.insert(oldName);
  if (oldName == "text") cg.data.textPsect = cache_string(newName.c_str());
}

}  // namespace

void readPragmaRecord(CodeGen &cg, IcodeStream &st) {
  for (const char *w; (w = getToken(cg, st));) {
    if (isEnd(w)) return;
    const char c = w[0];
    if (strcasecmp(w, "addrqual") == 0) {
      const char *mode = getToken(cg, st);
      if (!mode || isEnd(mode)) break;
      setAddrqual(cg, mode);
      continue;
    }
    if (std::strcmp(w, "libnum") == 0 || std::strcmp(w, "mintzl_subsets") == 0) {
      const bool libnum = w[0] == 'l';  // the next word reuses the buffer
      const char *v = getToken(cg, st);
      if (!v || isEnd(v)) break;
      const long n = std::strtol(v, nullptr, 10);
      if (libnum) {
        cg.data.libnum = n;
      } else {
        cg.data.mintzlSubsets = n < 0 ? 0 : static_cast<uint32_t>(n);
        cg.data.subsetCycle = 0;
      }
      continue;
    }
    if (std::strcmp(w, "mainexit") == 0) {
      cg.data.mainExit = true;
      continue;
    }
    if (c < ']' || c > 'z') {
      msg(715, c);
      continue;
    }
    switch (c) {
      case 'a': {
        const char *name = getToken(cg, st);
        if (!name || isEnd(name)) return;
        SymbolRecord *sym = symLookup(cg, escapeName(name));
        int64_t autos = 0, params = 0;
        if (!readConstant(cg, st, autos) || !readConstant(cg, st, params)) break;
        sym->s_autosize = std::max<uint32_t>(sym->s_autosize, static_cast<uint32_t>(autos));
        sym->s_parsize = std::max<uint32_t>(sym->s_parsize, static_cast<uint32_t>(params));
        break;
      }
      case 'b': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        stackSizePragma(cg, v);
        break;
      }
      case 'c': {
        const char *name = getToken(cg, st);
        if (!name || isEnd(name)) return;
        SymbolRecord *sym = symLookup(cg, escapeName(name));
        const char *call = getToken(cg, st);
        if (!call || isEnd(call)) return;
        sym->s_callname = cache_string(call);
        break;
      }
      case 'd': {
        const char *a = getToken(cg, st);
        if (!a || isEnd(a)) return;
        const std::string first = a;
        const char *b = getToken(cg, st);
        if (!b || isEnd(b)) {
          msg(335, cache_sprintf("dump %s", first.c_str()));
          return;
        }
        if (first == "quals" && (std::strcmp(b, "on") == 0 || std::strcmp(b, "off") == 0))
          cg.data.dumpQuals = std::strcmp(b, "on") == 0;
        else
          msg(335, cache_sprintf("dump %s %s", first.c_str(), b));
        break;
      }
      case 'e':
      case 'g':
      case 'n':
      case 'y': {
        const char *list = getToken(cg, st);
        if (!list || isEnd(list)) {
          if (c == 'n') msg_override(0, 7);
          if (c == 'y') msg_override(0, 8);
          return;
        }
        const int state = c == 'y' ? 0 : c == 'n' ? 1 : c == 'g' ? 2 : 3;
        for (const std::string &piece : splitAt(list, " ,\r\t():")) {
          char *end = nullptr;
          const unsigned long n = std::strtoul(piece.c_str(), &end, 10);
          if (*end || !std::isdigit(static_cast<unsigned char>(piece[0]))) break;
          msg_override(static_cast<uint32_t>(n), state);
        }
        break;
      }
      case 'f': {
        const char *name = getToken(cg, st);
        if (!name || isEnd(name)) return;
        SymbolRecord *sym = symLookup(cg, escapeName(name));
        int64_t v = 0;
        if (!readConstant(cg, st, v)) break;
        sym->s_usage |= static_cast<uint64_t>(v);
        break;
      }
      case 'i': {
        const char *name = getToken(cg, st);
        if (!name || isEnd(name)) return;
        symLookup(cg, escapeName(name))->s_track |= 0x800;
        break;
      }
      case 'k':
      case 'o': break;
      case 'l': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        const unsigned long n = std::strtoul(v, nullptr, 10);
        if (n >= 3) msg(1372, 2);
        if (n < 16) cg.rd.pragmaLevel = static_cast<uint16_t>(cg.rd.pragmaLevel | (1u << n));
        break;
      }
      case 'm':
      case 'w': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        switchPragma(cg, v);
        break;
      }
      case 'p': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        break;
      }
      case 'r': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        const long n = std::strtol(v, nullptr, 10);
        if (n >= 256) msg(738, static_cast<int>(n));
        cg.data.returnOffset = static_cast<uint8_t>(n);
        break;
      }
      case 's': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        psectPragma(cg, v);
        break;
      }
      case 'u': {
        const char *name = getToken(cg, st);
        if (!name || isEnd(name)) return;
        symLookup(cg, escapeName(name));
        const char *regs = getToken(cg, st);
        if (!regs || isEnd(regs)) return;
        break;
      }
      case 'v': {
        const char *regs = getToken(cg, st);
        if (!regs || isEnd(regs)) return;
        break;
      }
      case 'x': {
        std::vector<std::string> words;
        const char *v;
        while ((v = getToken(cg, st)) && !isEnd(v)) words.emplace_back(v);
        configPragma(cg, words);
        if (!v) icodeError(cg);
        return;
      }
      case 'z': {
        const char *v = getToken(cg, st);
        if (!v || isEnd(v)) return;
        if (strcasecmp(v, "stackcall=on") == 0) cg.opt.runtime |= RT_STACKCALL;
        else if (strcasecmp(v, "stackcall=off") == 0) cg.opt.runtime &= ~uint32_t(RT_STACKCALL);
        break;
      }
      default: msg(715, c); break;
    }
  }
  icodeError(cg);
}

const char *psectRename(CodeGen &cg, const char *name) {
  if (std::strcmp(name, "text") == 0 && cg.rd.curFunc) {
    if (const char *t = symData(cg, cg.rd.curFunc).textPsect) return t;
  }
  auto file = cg.data.renames.find(currentFile(cg));
  if (file != cg.data.renames.end()) {
    auto it = file->second.find(name);
    if (it != file->second.end()) return cache_string(it->second.c_str());
  }
  return name;
}

bool psectIsUnrenamed(CodeGen &cg, const char *name) { return std::strcmp(psectRename(cg, name), name) == 0; }

bool psectIsRenamedAnywhere(CodeGen &cg, const char *name) { return cg.data.renamedAnywhere.count(name) != 0; }

uint32_t nextLibnum(CodeGen &cg) {
  if (cg.data.libnum >= 0) return static_cast<uint32_t>(cg.data.libnum);
  if (!cg.data.mintzlSubsets) {
    cg.data.subsetCycle = 0;
    return cg.data.currentLibrary;
  }
  const uint32_t n = cg.data.libraryCount + 1 + cg.data.subsetCycle;
  cg.data.subsetCycle = (cg.data.subsetCycle + 1) % cg.data.mintzlSubsets;
  return n;
}

namespace {

void writeConfigValue(CodeGen &cg, bool directive, const char *name, const char *valueName, uint64_t value) {
  if (directive) {
    if (valueName) asm_printf(cg, "\tconfig %s = \"%s\"\n", name, valueName);
    else asm_printf(cg, "\tconfig %s = 0x%llX\n", name, static_cast<unsigned long long>(value));
    return;
  }
  const char *prefix = cg.opt.cfgprefix.empty() ? "__cfg_" : cg.opt.cfgprefix.c_str();
  const char *vn = valueName ? valueName : "";
  asm_printf(cg, "global %s%s$%s\n", prefix, name, vn);
  asm_printf(cg, "%s%s$%s equ 0x%llX\n", prefix, name, vn, static_cast<unsigned long long>(valueName ? 0 : value));
}

}  // namespace

void writeConfigSettings(CodeGen &cg) {
  if (!cfg_is_available() || !cfg_is_ready()) return;
  asm_printf(cg, "; #config settings\n");
  const bool directive = cg.opt.pragmaconfig == 2;
  if (directive) {
    const char *def = (cg.opt.runtime & RT_CONFIG) ? "always" : "off";
    asm_printf(cg, "\tconfig pad_punits      = on\n\tconfig apply_mask      = off\n\tconfig ignore_cmsgs    = off\n");
    asm_printf(cg, "\tconfig default_configs = %s\n\tconfig default_idlocs  = %s\n", def, def);
  }
  cfg_rewind();
  while (CfgRegister *reg = cfg_next_register()) {
    Vector *settings = cfg_get_settings(reg);
    if (settings && vec_size(settings)) {
      for (uint32_t i = 0; i < vec_size(settings); ++i) {
        const CfgSetting *s = static_cast<const CfgSetting *>(vec_elementAt(settings, i));
        if (s->cs_state == CFG_UNSET) continue;
        const char *name = cfg_get_setting_name(s);
        if (s->cs_state == CFG_NAME && s->cs_currentValue)
          writeConfigValue(cg, directive, name, cfg_get_value_name(s->cs_currentValue), 0);
        else
          writeConfigValue(cg, directive, name, nullptr, s->cs_currentNumber);
      }
    } else if (reg->cr_state == CFG_REG_PROGRAMMED) {
      writeConfigValue(cg, directive, cfg_get_register_name(reg), nullptr, reg->cr_current);
    }
  }
}
