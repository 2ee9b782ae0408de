// The symbol table's indexes.
//
// SymbolIndex: the symbols of one name space by name: open addressing over a
// power-of-two slot array that doubles at 70% full, each slot holding the
// name's hash beside the symbol, so a lookup hashes the name once and
// compares a name only where the hashes agree.  Entries point at the
// symbols' own interned names; nothing is allocated per symbol.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct Symbol;

class SymbolIndex {
 public:
  // The slots made at the first entry: a name space that holds a few names
  // (psects, classes) starts small.
  explicit SymbolIndex(size_t firstSize = 256) : firstSize_(firstSize) {}
  static uint32_t hash(std::string_view name);
  // The symbol entered under the name, or none.
  Symbol *find(std::string_view name, uint32_t h) const;
  // Enters the symbol under its name, in place of one entered before.
  void set(Symbol *sym, uint32_t h);
  // The slot of the name for a lookup that enters the name when absent:
  // the slots grow first when one more entry would fill them past 70%, so
  // a free slot found here takes the new entry through fill.  Nothing else
  // may change the index between the two.
  size_t slotForEntry(std::string_view name, uint32_t h);
  Symbol *at(size_t slot) const { return slots_[slot].sym; }
  void fill(size_t slot, Symbol *sym, uint32_t h) {
    slots_[slot] = Slot{h, sym};
    ++used_;
  }
  // Removes the entry of the name, if any.
  void erase(std::string_view name, uint32_t h);

 private:
  struct Slot {
    uint32_t hash = 0;
    Symbol *sym = nullptr;  // none: free
  };
  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t firstSize_;  // a power of two

  size_t home(uint32_t h) const { return h & (slots_.size() - 1); }
  size_t slotOf(std::string_view name, uint32_t h) const;  // its slot or the free one
  void grow();
};
