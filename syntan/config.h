// Configuration settings set in C source: the pragma "config", the
// configuration statement "__config" that the headers' __CONFIG,
// __PROG_CONFIG, __IDLOC and __IDLOC7 forms expand to, and initialised
// objects named after a configuration register.  Every setting is checked
// against the device's configuration data and written once as an "x"
// pragma record for the code generator.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace syn {

struct Syn;
struct ParserSymbol;
struct ExprNode;

struct ConfigState {
  // Macro name -> its (setting, value) pairs, the later map line's first;
  // a macro with no pairs sets nothing.
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> macros;
  // Registers and settings whose record has been written (each at most once).
  std::unordered_set<const void *> written;
  bool loaded = false;  // the configuration data has been read
  ExprNode *lastScalar = nullptr;  // value of the last scalar initialiser read
};

// Whether configuration data can be consulted (--cfgdata= given and
// neither it nor --cfgmap= "disabled").
bool config_available(Syn &s);
// Reads the macro map file; false when it cannot be opened.
bool config_load_map(Syn &s, const std::string &file);
// The file-scope statement after its "__config" keyword.
void config_stmt(Syn &s);
// One name = value pair as a whole register or a setting.
void config_apply(Syn &s, const std::string &name, const std::string &value);
// The text of a "config" pragma after its name.
void config_pragma(Syn &s, const std::string &text);
// An initialised object that may name a configuration register.
void config_object(Syn &s, ParserSymbol *sym, ExprNode *init);

}  // namespace syn
