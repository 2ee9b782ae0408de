// The pragma handler: every "#pragma" line, "_Pragma" string and -G text.
// Most pragmas become pragma records ("[p ... ]") of the intermediate code;
// some change the parser's own state (register arguments, JIS strings, the
// qualifiers of string constants, message overrides, the formatted-print
// check of a function).  A word copied into a record must not be able to
// end the record and start another, so a word holding a bracket, a quote
// or a control character is refused with a message.
#pragma once

#include <string>

namespace syn {

struct Syn;

void pragma_handle(Syn &s, const std::string &text);

}  // namespace syn
