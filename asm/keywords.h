// Keyword tables and their lookup.  Each table is an open-addressing hash
// table over a fixed array of entries, with the slot count a prime and a
// quadratic probe (home, home+1, home+4, home+9, ...); the main table adds a
// filter of the characters that no keyword has at a position, which rejects
// most names before hashing.  The layouts (slots and filter) are made at
// compile time from the constant entries, so a run lays out nothing; a
// lookup allocates nothing.
//
// The main table is the device line's (target_keywords); the psect-flag,
// OPT-control, ASMOPT and LIST-option tables are the same for every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asm/records.h"
#include "asm/target.h"

constexpr uint32_t kKeywordFilterSize = 256;

// A character as the tables hold it: ASCII capitals lowered.
constexpr char keyword_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// h = ((c << 9) + (h >> 2)) kept to 16 bits, c the character as a signed byte.
constexpr uint32_t keyword_hash(std::string_view w) {
  uint32_t h = 0;
  for (char ch : w) {
    int32_t c = static_cast<signed char>(ch);
    h = static_cast<uint32_t>((c * 512) + static_cast<int32_t>(h >> 2)) & 0xFFFF;
  }
  return h;
}

// A filter of the lengths and first letters of a table's words that shape
// a macro body (MACRO, REPT, IRP, IRPC, ENDM, PSECT, LOCAL).
struct KeywordShapeFilter {
  uint64_t lengths = 0;       // bit n: such a word has n characters
  uint32_t first = 0;         // bit c - 'a': such a word starts with c (any case)
  bool otherFirst = false;    // one starts with something else
};

constexpr bool keyword_shapesBody(int token) {
  return token == TK_MACRO || token == TK_REPT || token == TK_IRP || token == TK_IRPC || token == TK_ENDM ||
         token == TK_PSECT || token == TK_LOCAL;
}

// A table's layout: each slot holds its entry's index plus one (0: empty);
// the filter bit p of a byte of the word is set when no keyword has that
// byte, lowered and taken to seven bits, at position p (the first eight
// positions), so a lookup reads the filter by the byte as it stands.
template <uint32_t Slots> struct KeywordLayout {
  uint16_t slot[Slots] = {};
  uint8_t filter[kKeywordFilterSize] = {};
  KeywordShapeFilter shape;
};

// Lays the entries out in table order; a second entry of the same name (the
// table's unreachable duplicate) is laid out after the first and never found.
template <uint32_t Slots, size_t N>
constexpr KeywordLayout<Slots> keyword_layout(const KeywordEntry (&entries)[N], bool withFilter) {
  static_assert(N < Slots && N < 0xFFFF, "a keyword table needs a free slot");
  KeywordLayout<Slots> l{};
  uint8_t filter[128] = {};
  if (withFilter)
    for (uint8_t &f : filter) f = 0xFF;
  for (size_t i = 0; i < N; ++i) {
    std::string_view name(entries[i].name);
    if (withFilter)
      for (size_t p = 0; p < name.size() && p < 8; ++p)
        filter[static_cast<unsigned char>(name[p]) & 0x7F] &= static_cast<uint8_t>(~(1u << p));
    uint32_t slot = name.empty() ? 0 : keyword_hash(name) % Slots;
    uint32_t step = 1;
    while (l.slot[slot] != 0) {
      slot = (slot + step) % Slots;
      step += 2;
    }
    l.slot[slot] = static_cast<uint16_t>(i + 1);
    if (keyword_shapesBody(entries[i].token)) {
      const size_t n = name.size();
      l.shape.lengths |= n < 64 ? uint64_t{1} << n : 0;
      const char c = name.empty() ? '\0' : keyword_lower(name[0]);
      if (c >= 'a' && c <= 'z') l.shape.first |= 1u << (c - 'a');
      else l.shape.otherFirst = true;
    }
  }
  if (withFilter)
    for (uint32_t b = 0; b < kKeywordFilterSize; ++b)
      l.filter[b] = filter[static_cast<unsigned char>(keyword_lower(static_cast<char>(b))) & 0x7F];
  return l;
}

class KeywordTable {
 public:
  template <uint32_t Slots>
  constexpr KeywordTable(const KeywordEntry *entries, size_t count, const KeywordLayout<Slots> &layout,
                         bool withFilter)
      : entries_(entries), count_(count), slots_(layout.slot), nslots_(Slots),
        filter_(withFilter ? layout.filter : nullptr), shape_(layout.shape) {}
  // The entry of the word (any case), or none.
  const KeywordEntry *find(std::string_view word) const;
  // The first entry in table order with this token and value (the reverse
  // lookup from a node's kind and sub-operation to its mnemonic).
  const KeywordEntry *byTokenValue(int token, int value) const;

  static uint32_t hash(std::string_view lowerWord) { return keyword_hash(lowerWord); }

  const KeywordEntry *begin() const { return entries_; }
  const KeywordEntry *end() const { return entries_ + count_; }

  // False when the word is surely none of the table's words that shape a
  // macro body: the filter of their lengths and first letters.
  bool mayShapeBody(std::string_view word) const {
    const size_t n = word.size();
    if (n == 0 || n >= 64 || !(shape_.lengths & (uint64_t{1} << n))) return false;
    const char c = keyword_lower(word[0]);
    if (c >= 'a' && c <= 'z') return (shape_.first >> (c - 'a')) & 1;
    return shape_.otherFirst;
  }

 private:
  const KeywordEntry *entries_;
  size_t count_;
  const uint16_t *slots_;
  uint32_t nslots_;
  const uint8_t *filter_;
  KeywordShapeFilter shape_;
};

// The device line's main table (its entries are target_keywords').
KeywordTable target_keywordTable();

// The core's own tables.
const KeywordEntry *psect_flag_entries(size_t *count);
const KeywordEntry *opt_control_entries(size_t *count);
const KeywordEntry *asmopt_arg_entries(size_t *count);
const KeywordEntry *list_option_entries(size_t *count);

// The five tables of a run.
struct KeywordTables {
  KeywordTables();
  KeywordTable main, psectFlags, optControls, asmoptArgs, listOptions;

  // False when the word is surely none of the main table's words that
  // shape a macro body.
  bool mayShapeBody(std::string_view word) const { return main.mayShapeBody(word); }
};
