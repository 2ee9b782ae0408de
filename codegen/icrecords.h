// The intermediate code's record kinds as the reader sees them: the opening
// word of each record and the header line's version.
//
// The parser keeps the record formats as data in one module of its own;
// until that module is shared by both programs, this table is the reader's
// only knowledge of the opening words, so replacing it by the shared table
// changes no other file of the reader.
#pragma once

#include <cstring>

namespace icrec {

enum class Kind {
  None,
  Decl,        // "[v"
  Section,     // "[x"
  Struct,      // "[s"
  Union,       // "[u"
  Names,       // "[n"
  Enum,        // "[c"
  Attr,        // "[t"
  Init,        // "[i"
  Expr,        // "[e"
  Body,        // "[f"
  Pragma,      // "[p"
  Text,        // "[;"
  String,      // "[a"
  ScopeOpen,   // "{"
  ScopeClose,  // "}"
};

struct RecordWord {
  const char *open;
  Kind kind;
};

inline constexpr RecordWord kRecordWords[] = {
    {"[v", Kind::Decl},   {"[x", Kind::Section}, {"[s", Kind::Struct}, {"[u", Kind::Union},
    {"[n", Kind::Names},  {"[c", Kind::Enum},    {"[t", Kind::Attr},   {"[i", Kind::Init},
    {"[e", Kind::Expr},   {"[f", Kind::Body},    {"[p", Kind::Pragma}, {"[;", Kind::Text},
    {"[a", Kind::String}, {"{", Kind::ScopeOpen}, {"}", Kind::ScopeClose},
};

inline Kind kindOf(const char *word) {
  for (const RecordWord &r : kRecordWords)
    if (std::strcmp(r.open, word) == 0) return r.kind;
  return Kind::None;
}

// The header line: "Version <major>.<minor> ..."; versions 3.2 and 4.0 are
// read, and a mismatch names 4.0.
inline constexpr const char *kHeaderScan = "Version %u.%u";
inline constexpr int kAcceptMajor = 4;
inline constexpr int kAcceptMinor = 0;

}  // namespace icrec
