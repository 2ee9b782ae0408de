// The pragma handler: every "#pragma" line, "_Pragma" string and -G text.
// Most pragmas become pragma records ("[p ... ]") of the intermediate code;
// some change the parser's own state (register arguments, JIS strings, the
// qualifiers of string constants, message overrides, the formatted-print
// check of a function).  A word copied into a record must not be able to
// end the record and start another, so a word holding a bracket, a quote
// or a control character is refused with a message.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace syn {

struct Syn;
struct ParserSymbol;
struct ParserType;

// The marks a pragma gives a function (or, for ioport, any object) before
// or after it is declared, with the address or vector value.
struct PragmaFunc {
  bool fastcall16 = false, ioport = false, handler = false, int18 = false, lowPriority = false, inl = false;
  int64_t value = 0;
};

struct PragmaState {
  std::unordered_map<std::string, PragmaFunc> funcs;  // the pragma-function table
  bool seenLibnum = false, seenMintzl = false, seenTzl = false;
  bool iarPrintfArgs = false, iarInline = false;  // read by the declarations
  uint32_t ignoredLine = 0;  // line of the last "pragma ignored" of the older dialect
};

void pragma_handle(Syn &s, const std::string &text);
// Applies the table's type marks of a file-scope declaration being made.
void pragma_applyMarks(Syn &s, const char *name, ParserType &t);
// Applies the table's address marks to the declared symbol.
void pragma_applyAddress(Syn &s, ParserSymbol *sym);
// Turns a function type into an inline one.
void pragma_markInline(Syn &s, ParserType &t);

}  // namespace syn
