// Attributes: the names that __attribute__((...)) may give are defined at
// start-up by -T options (name, the kinds of its parameters, optionally a
// qualifier it also sets).  Parsed instances wait in a pending list until the
// next declarator takes them; the intermediate code carries a template record
// per attribute used and an instance record per instance that has values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

namespace syn {

struct Syn;
struct ParserSymbol;

// A parameter descriptor: kind letter "i" integer, "s" string, "d"
// identifier, "v" value (defined but not given in source), "k" token list.
struct AttrParam {
  char letter = 0;
  bool repeat = false;  // "." before the letter: zero or more values
};

struct AttrDef {
  std::string name;
  std::vector<AttrParam> params;
  std::vector<std::pair<std::string, AttrParam>> keywords;  // "p" parameters, in order
  uint64_t quals = 0;
  bool templateWritten = false;
};

// One value list per positional parameter: integers or texts by its kind.
struct AttrValue {
  char letter = 0;
  std::vector<int64_t> ints;
  std::vector<std::string> texts;
};

struct AttrInstance {
  std::string name;  // "__name__", or the name when it begins with "_"
  AttrDef *def = nullptr;
  std::vector<AttrValue> values;
  std::vector<std::pair<std::string, AttrValue>> kwValues;  // keyword as given
  uint64_t quals = 0;
  uint32_t number = 0;
  std::string specifier;  // __interrupt: the merged specifier as text
};

struct AttrState {
  std::deque<AttrDef> defs;
  std::unordered_map<std::string, AttrDef *> byName;  // name and "__name__"
  std::vector<AttrInstance> pending;
  std::deque<std::vector<AttrInstance>> lists;  // symbol lists; sy_attrs is index + 1
  uint32_t counter = 0;
  bool builtinsDefined = false;  // the parser's own attributes are in defs
};

// Defines an attribute from the text of a -T option (after the "T").
void attr_define(Syn &s, const std::string &text);
// Defines the parser's own attributes and those of the -T options.
void attr_init(Syn &s);
// Parses the text of an attribute list as the lexer kept it ("((a(1),b))")
// and appends its instances to the pending list.
void attr_parseList(Syn &s, const std::string &text);
// Moves the pending instances to the symbol; their qualifier bits are ORed
// into the symbol's type.
void attr_take(Syn &s, ParserSymbol *p);
// Reports and drops pending instances that no declaration took.
void attr_discard(Syn &s);
// Writes the template and instance records of the symbol's attributes to f
// and returns its attribute-set word ("~T0" when none reaches the code).
std::string attr_icWord(Syn &s, const ParserSymbol *p, FILE *f);
// The symbol's instance of that name, or null.
const AttrInstance *sym_get_attr(const Syn &s, const ParserSymbol *p, const std::string &name);

}  // namespace syn
