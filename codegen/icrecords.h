// The intermediate code's record kinds as the reader dispatches them: the
// records of the shared record table (syntan/icformat.h, which the parser
// writes by) and the two scope words, and the versions of the header line
// the code generator reads.
#pragma once

#include <cstring>

#include "syntan/icformat.h"

namespace icrec {

enum class Kind {
  None,
  Decl, Section, Struct, Union, Names, Enum, Attr, Init, Expr, Body, Pragma, Text, String,
  ScopeOpen,
  ScopeClose,
};

// The record a word opens, from the shared table; the scope words are the
// table's scope lines without their newline.
inline Kind kindOf(const char *word) {
  if (word[0] && !word[1]) {
    if (word[0] == icfmt::kScopeOpen[0]) return Kind::ScopeOpen;
    if (word[0] == icfmt::kScopeClose[0]) return Kind::ScopeClose;
  }
  const icfmt::IcRecordFormat *r = icfmt::ic_findRecord(word);
  if (!r) return Kind::None;
  switch (r->kind) {
    case icfmt::IcRecord::Decl: return Kind::Decl;
    case icfmt::IcRecord::Section: return Kind::Section;
    case icfmt::IcRecord::Struct: return Kind::Struct;
    case icfmt::IcRecord::Union: return Kind::Union;
    case icfmt::IcRecord::Names: return Kind::Names;
    case icfmt::IcRecord::Enum: return Kind::Enum;
    case icfmt::IcRecord::Attr: return Kind::Attr;
    case icfmt::IcRecord::Init: return Kind::Init;
    case icfmt::IcRecord::Expr: return Kind::Expr;
    case icfmt::IcRecord::Body: return Kind::Body;
    case icfmt::IcRecord::Pragma: return Kind::Pragma;
    case icfmt::IcRecord::Text: return Kind::Text;
    case icfmt::IcRecord::String: return Kind::String;
    default: return Kind::None;
  }
}

// The operator-list index of a word (as icodeKeyword finds it among the
// sorted entries), by one hash of the word; -1 for none.
int keyword(const char *word);

// The header line: "Version <major>.<minor> ..." (the table's header text
// up to its version); versions 3.2 and 4.0 are read, and a mismatch names
// 4.0.
inline constexpr const char *kHeaderScan = "Version %u.%u";
inline constexpr int kAcceptMajor = 4;
inline constexpr int kAcceptMinor = 0;

}  // namespace icrec
