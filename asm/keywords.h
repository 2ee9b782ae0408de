// Keyword tables and their lookup.  Each table is an open-addressing hash
// table over a fixed array of entries, with the slot count a prime and a
// quadratic probe (home, home+1, home+4, home+9, ...); the main table adds a
// filter of the characters that no keyword has at a position, which rejects
// most names before hashing.  The tables are laid out once per run from the
// static entries and never change; a lookup allocates nothing.
//
// The main table is the device line's (target_keywords); the psect-flag,
// OPT-control, ASMOPT and LIST-option tables are the same for every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "asm/target.h"

class KeywordTable {
 public:
  KeywordTable(const KeywordEntry *entries, size_t count, uint32_t slots, bool withFilter);
  // The entry of the word (any case), or none.
  const KeywordEntry *find(std::string_view word) const;
  // The first entry in table order with this token and value (the reverse
  // lookup from a node's kind and sub-operation to its mnemonic).
  const KeywordEntry *byTokenValue(int token, int value) const;
  size_t longestProbe() const { return longest_; }

  static uint32_t hash(std::string_view lowerWord);

 private:
  const KeywordEntry *entries_;
  size_t count_;
  std::vector<const KeywordEntry *> slots_;
  uint8_t filter_[128] = {};
  bool withFilter_;
  size_t longest_ = 0;
};

// The core's own tables.
const KeywordEntry *psect_flag_entries(size_t *count);
const KeywordEntry *opt_control_entries(size_t *count);
const KeywordEntry *asmopt_arg_entries(size_t *count);
const KeywordEntry *list_option_entries(size_t *count);

// The five tables of a run.
struct KeywordTables {
  KeywordTables();
  KeywordTable main, psectFlags, optControls, asmoptArgs, listOptions;
};
