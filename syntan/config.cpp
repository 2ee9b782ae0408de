// Configuration settings set in C source (see config.h).
#include "syntan/config.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "c/common/cfgdata.h"
#include "common/alert.h"
#include "common/vector.h"
#include "syntan/context.h"
#include "syntan/expr.h"
#include "syntan/icwriter.h"
#include "syntan/lexer.h"
#include "syntan/optab.h"
#include "syntan/symtab.h"
#include "syntan/types.h"

namespace syn {

namespace {

// Message numbers passed to msg(): the first two are raised while the map file is read, the other
// four while a "__config" statement is carried out.
enum : uint32_t {
  M_MAP_SETTING = 2292,
  M_MAP_VALUE = 2293,
  M_UNKNOWN_STMT = 2294,
  M_LITERAL_MACRO = 2295,
  M_UNKNOWN_MACRO = 2296,
  M_NO_WORD = 2297,
};

// Upper-case digits without padding: 0 gives "0x0" and 255 gives "0xFF". The longest result is 18
// characters, so it fits in buf.
std::string hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// The flag is set before the load, so the data is read at most once per run, even if reading it
// fails. The file name has to be handed over before cfg_load().
void ensureLoaded(Syn &s) {
  if (s.cfg.loaded) return;
  s.cfg.loaded = true;
  cfg_set_filename(s.opt.cfgdata.c_str());
  cfg_load();
}

// The insert both tests and claims the setting: once its record is out, a later change of value
// writes no second one. A literal value is written as a hexadecimal number, a named one by its
// name.
void writeSetting(Syn &s, CfgSetting *set) {
  if (!s.cfg.written.insert(set).second) return;
  const char *name = cfg_get_setting_name(set);
  if (!name) return;
  if (set->cs_state == CFG_LITERAL)
    ic_pragma(s, s.ic.code, std::string("x ") + name + "=" + hex(set->cs_currentNumber));
  else if (set->cs_state == CFG_NAME && set->cs_currentValue && cfg_get_value_name(set->cs_currentValue))
    ic_pragma(s, s.ic.code, std::string("x ") + name + "=" + cfg_get_value_name(set->cs_currentValue));
  else
    s.cfg.written.erase(set);  // a setting without a value writes nothing yet
}

// A register that has settings is written through them and never under its own name; only one
// without settings gets a whole-register record.
void writeRegister(Syn &s, CfgRegister *reg) {
  if (cfg_num_settings(reg)) {
    for (uint32_t i = 0; i < cfg_num_settings(reg); ++i)
      writeSetting(s, static_cast<CfgSetting *>(vec_elementAt(cfg_get_settings(reg), i)));
    return;
  }
  // The state is tested before the insert, so a register not yet programmed is not marked as
  // written and can still be written later.
  if (reg->cr_state != CFG_REG_PROGRAMMED || !s.cfg.written.insert(reg).second) return;
  ic_pragma(s, s.ic.code, std::string("x ") + cfg_get_register_name(reg) + "=" + hex(reg->cr_current));
}

// Programs a whole register from a number and writes it.
void setRegister(Syn &s, const std::string &name, uint64_t value) {
  CfgRegister *reg = cfg_find_register(name.c_str());
  if (reg && cfg_set_register(reg, hex(value).c_str())) writeRegister(s, reg);
}

bool registerExists(const std::string &name) { return cfg_find_register(name.c_str()) != nullptr; }

// Skips to the closing parenthesis and leaves it for the caller.
void skipToParen(Syn &s) {
  // Stopping at ";" and at the end of input as well keeps a missing parenthesis from swallowing
  // the statements that follow. The token goes back because config_stmt() checks for the
  // parenthesis itself.
  for (;;) {
    int t = lex_next(s);
    if (t == OP_RPAREN || t == T_SEMI || t == T_EOF) {
      lex_pushBack(s, t);
      return;
    }
  }
}

// A constant expression; false (error 236) when it is none.
bool constant(Syn &s, int64_t &v) {
  ExprNode *e = expr_const(s, EXPR_CONST);
  if (e && const_eval(s, e, v)) return true;
  msg(236);
  return false;
}

// The wrong token is put back, so a caller that then skips can still see a ")" or ";" that stood
// in place of the comma.
bool comma(Syn &s) {
  int t = lex_next(s);
  if (t == OP_COMMA) return true;
  msg(372);
  lex_pushBack(s, t);
  return false;
}

// A word that C would read as a number.
bool isNumberWord(const std::string &w) {
  // Only a word starting with a digit reaches cfg_parse_number(): "0x3F" is tried, "XT" is not.
  if (w.empty() || !std::isdigit(static_cast<unsigned char>(w[0]))) return false;
  uint64_t v;
  return cfg_parse_number(w.c_str(), &v) != 0;
}

// The string argument of a statement form; false (error 318, the rest
// skipped) when there is none.
bool stringArgument(Syn &s, std::string &text) {
  int t = lex_next(s);
  if (t != OP_STRING) {
    msg(318);
    lex_pushBack(s, t);
    skipToParen(s);
    return false;
  }
  text = s.lex.str;
  return true;
}

// "__CONFIG": a string of macro names joined by "&" and blanks.
void macroForm(Syn &s) {
  std::string text;
  if (!stringArgument(s, text)) return;
  std::string word;
  // Looks up the collected word and applies its pairs in stored order. Empty words are ignored, so
  // in "A & B" the blank ends A and the "&" and second blank do nothing. An unknown word is
  // reported and the rest of the string still counts.
  auto flush = [&] {
    if (word.empty()) return;
    auto it = s.cfg.macros.find(word);
    if (it == s.cfg.macros.end()) {
      if (isNumberWord(word)) msg(M_LITERAL_MACRO, word.c_str());
      else msg(M_UNKNOWN_MACRO, word.c_str());
    } else {
      for (const auto &pair : it->second) config_apply(s, pair.first, pair.second);
    }
    word.clear();
  };
  for (char c : text) {
    if (c == '&' || c == ' ' || c == '\t') flush();
    else word += c;
  }
  // The last word has no separator after it.
  flush();
}

// "__PROG_CONFIG": word number, value.
void numericForm(Syn &s, bool series18) {
  int64_t n = 0, v = 0;
  if (!constant(s, n)) return skipToParen(s);
  if (!comma(s)) return skipToParen(s);
  if (!constant(s, v)) return skipToParen(s);
  const std::string base = "CONFIG" + std::to_string(n);
  const uint64_t u = static_cast<uint64_t>(v);
  // The value is split over two byte registers: word 1 with 0x1234 sets CONFIG1L to 0x34 and
  // CONFIG1H to 0x12. Either half may be absent; the undivided name is tried only when both are,
  // and then takes just the low byte.
  if (series18) {
    bool any = false;
    if (registerExists(base + "L")) setRegister(s, base + "L", u & 0xFF), any = true;
    if (registerExists(base + "H")) setRegister(s, base + "H", (u >> 8) & 0xFF), any = true;
    if (any) return;
    if (registerExists(base)) return setRegister(s, base, u & 0xFF);
  } else {
    if (registerExists(base)) return setRegister(s, base, u);
    // A register named plain "CONFIG", without a number, answers to word 1 only.
    if (n == 1 && registerExists("CONFIG")) return setRegister(s, "CONFIG", u);
  }
  msg(M_NO_WORD, static_cast<long>(n));
}

// "__IDLOC": a string of hexadecimal digits, one per ID location.
void idString(Syn &s) {
  std::string text;
  if (!stringArgument(s, text)) return;
  // The position in the string selects the register: "1F" sets IDLOC0 to 0x1 and IDLOC1 to 0xF.
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::string name = "IDLOC" + std::to_string(i);
    if (std::isxdigit(c)) {
      config_apply(s, name, std::string("0x") + static_cast<char>(c));
    } else {
      // A character that is no hexadecimal digit is reported, yet its location is still set, to 0,
      // and later characters keep their positions.
      msg(1436, c);
      config_apply(s, name, "0");
    }
  }
}

// "__IDLOC7": four values, seven bits each.
void idValues(Syn &s) {
  // Each value is applied as soon as it is read, so an error in the third leaves the first two in
  // force. Higher bits are dropped: 0xC5 becomes 0x45.
  for (int i = 0; i < 4; ++i) {
    if (i && !comma(s)) return skipToParen(s);
    int64_t v = 0;
    if (!constant(s, v)) return skipToParen(s);
    config_apply(s, "IDLOC" + std::to_string(i), hex(static_cast<uint64_t>(v) & 0x7F));
  }
}

// Word and family are joined and compared as one key, so a form runs only for the families listed
// with it. Each form leaves the closing parenthesis unread.
void statement(Syn &s, const std::string &word, const std::string &family) {
  const std::string key = word + family;
  if (key == "__CONFIGvyk18" || key == "__CONFIGvyk") macroForm(s);
  else if (key == "__PROG_CONFIGvyk18") numericForm(s, true);
  else if (key == "__PROG_CONFIGvyk") numericForm(s, false);
  else if (key == "__IDLOCvyk18" || key == "__IDLOCvyk") idString(s);
  else if (key == "__IDLOC7vyk") idValues(s);
  else {
    msg(M_UNKNOWN_STMT, word.c_str(), family.c_str());
    skipToParen(s);
  }
}

// The current run for the configuration data's pragma callback, which
// takes no context of its own; set only for the duration of one call.
Syn *gPragmaRun = nullptr;

// Brings each pair found by cfg_parse_pragma() back to config_apply(); without a current run the
// pair is ignored.
void pragmaPair(const char *name, const char *value) {
  if (gPragmaRun) config_apply(*gPragmaRun, name, value);
}

// Blanks inside the text stay; a text of blanks alone gives an empty string.
std::string trim(const std::string &t) {
  size_t b = t.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = t.find_last_not_of(" \t\r\n");
  return t.substr(b, e - b + 1);
}

}  // namespace

bool config_available(Syn &s) { return !s.opt.cfgDisabled && !s.opt.cfgdata.empty(); }

bool config_load_map(Syn &s, const std::string &file) {
  FILE *f = std::fopen(file.c_str(), "r");
  if (!f) return false;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) {
    // Lines hold at most 511 characters; the rest of a longer one is dropped.
    if (!std::strchr(buf, '\n') && !std::feof(f)) {
      // Left unread, the tail would come back from the next fgets() as a line of its own and be
      // taken for a macro.
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    const std::string line = trim(buf);
    if (line.empty() || line[0] == '#') continue;
    // Both ":" and "=" separate, so "M : S = V" gives M, S and V. There is always at least one
    // field, and those after the third are ignored.
    std::vector<std::string> fields;
    std::string cur;
    for (char c : line) {
      if (c == ':' || c == '=') {
        fields.push_back(trim(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    fields.push_back(trim(cur));
    // The lookup creates the entry, so even a macro whose line is rejected below counts as known
    // to macroForm().
    auto &pairs = s.cfg.macros[fields[0]];
    if (fields.size() == 1) continue;  // the macro sets nothing
    if (fields[1].empty()) {
      msg(M_MAP_SETTING, fields[0].c_str());
      continue;
    }
    if (fields.size() < 3 || fields[2].empty()) {
      msg(M_MAP_VALUE, fields[0].c_str());
      continue;
    }
    // Inserting at the front makes later lines apply first: "M:A=1" followed by "M:B=2" is applied
    // as B, then A.
    pairs.insert(pairs.begin(), {fields[1], fields[2]});
  }
  std::fclose(f);
  return true;
}

void config_apply(Syn &s, const std::string &name, const std::string &value) {
  ensureLoaded(s);
  // Register names take precedence: once one matches, the name is not tried as a setting, even if
  // the value is refused.
  if (CfgRegister *reg = cfg_find_register(name.c_str())) {
    if (cfg_set_register(reg, value.c_str())) writeRegister(s, reg);
    return;
  }
  if (CfgSetting *set = cfg_set_setting(name.c_str(), value.c_str())) writeSetting(s, set);
}

void config_stmt(Syn &s) {
  // config-stmt := "__config" "(" string "," string "," arguments ")" ";"
  ensureLoaded(s);
  int t = lex_next(s);
  if (t != OP_LPAREN) {
    msg(317);
    lex_pushBack(s, t);
  }
  std::string word, family;
  t = lex_next(s);
  if (t == OP_STRING) {
    word = s.lex.str;
  } else {
    msg(318);
    lex_pushBack(s, t);
  }
  if (comma(s)) {
    t = lex_next(s);
    if (t == OP_STRING) {
      family = s.lex.str;
    } else {
      msg(318);
      lex_pushBack(s, t);
    }
  }
  t = lex_next(s);
  if (t != OP_COMMA) {
    msg(372);
    lex_pushBack(s, t);
    lex_skipStatement(s);
    lex_next(s);
    return;
  }
  statement(s, word, family);
  // The forms stop before ")" both on success and after skipping an error, so this one check
  // serves all of them.
  t = lex_next(s);
  if (t != OP_RPAREN) {
    msg(194);
    lex_pushBack(s, t);
  }
  lex_expect(s, T_SEMI, ";");
}

void config_pragma(Syn &s, const std::string &text) {
  if (!s.opt.legacyConfig) {
    // Pass-through: the words as they stand, unchecked.
    std::string rec = "x";
    std::string cur;
    auto flush = [&] {
      if (!cur.empty()) rec += " " + cur;
      cur.clear();
    };
    // strchr() also matches the terminating null, so a null character separates too. The text "A =
    // B, (C)" becomes the record "x A = B C".
    for (char c : text) {
      if (std::strchr("\" ,\r\t()\n", c)) flush();
      else cur += c;
    }
    flush();
    if (rec == "x") {
      msg(1361);
      return;
    }
    // Reading the bytes as unsigned keeps those from 0x80 up from comparing as negative and being
    // refused as control characters. One refused character drops the whole record.
    for (unsigned char c : rec)
      if (c < 0x20 || c == 0x7f || c == '[' || c == ']' || c == '\\') {
        msg(2290, rec.c_str());
        return;
      }
    ic_pragma(s, s.ic.code, rec);
    return;
  }
  ensureLoaded(s);
  Vector *tokens = vec_new();
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(cur);
    cur.clear();
  };
  for (char c : text) {
    // Unlike the pass-through above, quotes and parentheses stay part of the words here.
    if (std::strchr(" ,\t\r\n", c)) flush();
    else cur += c;
  }
  flush();
  if (words.empty()) {
    msg(1361);
    vec_destroy(tokens);
    return;
  }
  // The pointers are taken only once words is complete, since its growth could move the strings;
  // words also outlives the vector.
  for (const std::string &w : words) vec_add(tokens, w.c_str());
  gPragmaRun = &s;
  cfg_parse_pragma(tokens, pragmaPair);
  gPragmaRun = nullptr;
  vec_destroy(tokens);
}

void config_object(Syn &s, ParserSymbol *sym, ExprNode *init) {
  if (!sym || !init || !sym->sy_name) return;
  // Most objects are no configuration register, so each test here returns without a message. They
  // come before the load, so an object ruled out by its class or type does not cause the data to
  // be read.
  if (sym->sy_sclass == SC_AUTO || sym->sy_sclass == SC_REGISTER) return;
  const ParserType &t = typeStripLinks(sym->sy_type);
  if (t.ty_modif != MNORM || t.ty_ref != 0 || t.ty_basic == TSTRUCT || t.ty_basic == TUNION) return;
  ensureLoaded(s);
  CfgRegister *reg = cfg_find_register(sym->sy_name);
  if (!reg) return;
  int64_t v = 0;
  if (!const_eval(s, init, v)) return;
  // A negative value is passed as its 64-bit two's complement, so -1 arrives with all bits set.
  if (cfg_set_register_value(reg, static_cast<uint64_t>(v))) writeRegister(s, reg);
}

}  // namespace syn
