// The intermediate code's record kinds as the reader dispatches them: the
// records of the shared record table (syntan/icformat.h, which the parser
// writes by) and the two scope words, the versions of the header line the
// code generator reads, and the byte classes and decimal numbers of words.
#pragma once

#include <cstdlib>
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

// The header line: "Version <major>.<minor> ..." (the table's header text
// up to its version); versions 3.2 and 4.0 are read, and a mismatch names
// 4.0.
inline constexpr const char *kHeaderScan = "Version %u.%u";
inline constexpr int kAcceptMajor = 4;
inline constexpr int kAcceptMinor = 0;

// The version of a header line, as kHeaderScan reads it; false when the
// line does not give both numbers.  The usual "Version <n>.<n>" with short
// numbers is read in place; any other line goes through the C library's
// scan, so that every line is read the same.
bool readHeaderVersion(const char *line, unsigned &major, unsigned &minor);

// Byte classes of the words, in the C locale the programs run in: the
// library's classification functions cost a call for each byte.
constexpr bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isAlpha(unsigned char c) { return isUpper(c) || isLower(c); }
constexpr int toUpper(unsigned char c) { return isLower(c) ? c - 'a' + 'A' : c; }
constexpr int toLower(unsigned char c) { return isUpper(c) ? c - 'A' + 'a' : c; }

// strtoul(text, end, 10): a run of at most nine digits (the usual number of
// a word) is read in place, anything else by the library.
inline unsigned long decimal(const char *text, const char **end = nullptr) {
  unsigned long v = 0;
  const char *p = text;
  while (isDigit(static_cast<unsigned char>(*p)) && p - text < 10) v = v * 10 + static_cast<unsigned long>(*p++ - '0');
  if (p == text || p - text > 9) {
    char *e = nullptr;
    v = std::strtoul(text, &e, 10);
    p = e;
  }
  if (end) *end = p;
  return v;
}

}  // namespace icrec
