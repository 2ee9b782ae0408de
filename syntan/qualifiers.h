// The qualifier table: `const` and `volatile` and the device qualifiers the
// driver defines with -Q, one bit each of the 64-bit qualifier set, with
// their letters in type strings, behaviour flags, pointer sizes and
// messages; the fixed roles some names take; pointer-target compatibility.
#pragma once

#include <cstdint>
#include <string>

namespace syn {

struct Syn;
struct ParserType;

enum : uint8_t {
  QF_AGREE = 0x01,    // i: pointer targets must agree
  QF_RELAX = 0x02,    // u: relaxes the i and far rules
  QF_NOMODIFY = 0x04, // m
  QF_NOREAD = 0x08,   // r
  QF_PREFIX = 0x10,   // _: also with a "__" prefix
  QF_NOLETTER = 0x20, // 0: not in type strings
  QF_NOWORD = 0x40,   // x: not in English descriptions
};

struct QualifierEntry {
  std::string name;
  char letter = 0;
  uint8_t flags = 0;
  uint8_t size = 0;
  uint64_t bit = 0;
  uint32_t message = 0;
  uint32_t messageLine = 0;  // the line the message was last issued on (+1)
  const char *messageFile = nullptr;
};

// The roles other modules ask for.
enum QualRole : int {
  QR_INTERRUPT, QR_COMPACT, QR_LARGE, QR_SMALL, QR_FAR, QR_NEAR, QR_PERSISTENT, QR_USING,
  QR_REENTRANT, QR_BANK1, QR_BANK2, QR_BANK3, QR_SFR, QR_INLINE, QR_ROM, QR_RAM, QR_MINTZL,
  QR_PACK, QR_COUNT
};

struct QualTable {
  static constexpr int kEntries = 32;
  QualifierEntry entries[kEntries + 1];
  int used = 0;
  // The entries from the third on by name (the first of each name): an
  // open-addressed index of entry numbers plus one, 0 a free slot.  Every
  // identifier the lexer reads is looked up here.
  static constexpr int kSlots = 64;
  uint8_t byName[kSlots] = {};
  uint64_t role[QR_COUNT] = {};
  int farIndex = -1;
  bool fastcall = false;
  uint64_t autoAllowed = 0, staticAllowed = 0, initQuals = 0;
};

void qual_init(Syn &s);
// -Q<letter><flags>,<message>,<name>: `specs` is the text after "-Q".
void qual_define(Syn &s, const char *name, const char *specs);
uint64_t qual_lookup(Syn &s, const char *word);
const QualifierEntry *qual_by_bit(const Syn &s, uint64_t bit);
uint64_t qualMintzlMask(const Syn &s);
uint64_t qualStripMintzl(const Syn &s, uint64_t set);
bool typeQualsAssignable(Syn &s, uint64_t target, uint64_t source);
// A comma-separated list of qualifier names to their bits; `unknown` is the
// message for an unknown name (229 or 231).
uint64_t qual_list(Syn &s, const char *list, uint32_t unknown, const char *option);
void apply_mintzl(Syn &s, ParserType &t);
// The letters of a qualifier set in bit order, as type strings and string
// records write them (qualifiers flagged 0 contribute none).
std::string qual_letters(const Syn &s, uint64_t set);
// The names of a qualifier set in bit order, each after a blank.
std::string qual_names(const Syn &s, uint64_t set, bool forDescriptions);

}  // namespace syn
