// The record table of the intermediate code (see icformat.h).
#include "syntan/icformat.h"

#include <cstring>

namespace icfmt {

// Rows must follow the order of the enumerators, because ic_record uses the enumerator's value as
// the index and nothing compares it with `kind`. The bound comes from Count, so a new enumerator
// without its row still compiles and leaves a zeroed last row, whose null `open` ic_findRecord
// would hand to strcmp.
const IcRecordFormat kIcRecords[static_cast<int>(IcRecord::Count)] = {
    {IcRecord::Decl, "[v", "declaration of an object, function, parameter or typedef; call-graph root",
     "[v <name> `<type> ['<lextype>] <attrs> <section> <extent> <class><params> [<source name>] ]"},
    {IcRecord::Section, "[x", "named section", "[x X<n> <section name> ]"},
    {IcRecord::Struct, "[s", "struct layout", "[s S<n> {[:<width>] `<type> [<lextype>] <extent>} ]"},
    {IcRecord::Union, "[u", "union layout", "[u S<n> {[:<width>] `<type> [<lextype>] <extent>} ]"},
    {IcRecord::Names, "[n", "C names of a tag and its members or constants", "[n S<n>|E<n> <tag> {<name>} ]"},
    {IcRecord::Enum, "[c", "enumeration values", "[c E<n> {<value>} .. ]"},
    {IcRecord::Attr, "[t", "attribute template or instance", "[t ~ <name> {<specifier>} ] | [t T<n> <name> {<value>} ]"},
    {IcRecord::Init, "[i", "initialiser", "[i <name>\\n{<element>\\n} ]"},
    {IcRecord::Expr, "[e", "expression statement, switch, label, function start or end",
     "[e <expression> ] | [e :U <label> ] | [e :U <function> ] | [e :UE <label> ]"},
    {IcRecord::Body, "[f", "end of a definition's parameter declarations", "[f ]"},
    {IcRecord::Pragma, "[p", "pragma", "[p <text> ]"},
    {IcRecord::Text, "[;", "C source line or assembler line", "[; ;<file>: <line>: <text> | [; <\" <asm> ;# \"><operands>"},
    {IcRecord::String, "[a", "string or array constant", "[a <label><quals> {<byte>} ]"},
};

// The index is not checked, so `kind` must be below Count; IcRecord::Struct, for example, has
// value 2 and selects the "[s" row.
const IcRecordFormat &ic_record(IcRecord kind) { return kIcRecords[static_cast<int>(kind)]; }

const IcRecordFormat *ic_findRecord(const char *word) {
  if (!word) return nullptr;
  // The whole word must match: "[s" finds the Struct row, while "[s " with a trailing blank finds
  // none.
  for (const IcRecordFormat &r : kIcRecords)
    if (std::strcmp(r.open, word) == 0) return &r;
  return nullptr;
}

}  // namespace icfmt
