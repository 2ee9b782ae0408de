// State shared by the two halves of the LKM module (the model in lkm.cpp,
// the map file in lkm_file.cpp); not part of its interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

struct SkipList;
struct Vector;
struct LkmPsect;
struct LkmUnused;
struct LkmLine;
struct LkmSymbol;
struct LkmSegment;

// The symbols by label: an open-addressed table over the labels' texts for
// lookups, and the records listed in the order of the toolchain's ordered
// map keyed by label (by the labels' string hash, ascending and unsigned,
// then by strcmp), sorted when first asked for after additions.
class LkmSymbolTable {
 public:
  LkmSymbol *find(const char *label) const;
  // False (and no change) when the label is present.
  bool add(const char *label, LkmSymbol *symbol);
  const std::vector<LkmSymbol *> &ordered();
  void clear();

 private:
  struct Entry {
    const char *label;  // none: empty
    uint32_t hash;      // hash_strHash of the label
    LkmSymbol *symbol;
  };
  size_t probe(const char *label, uint32_t hash) const;
  void grow();
  std::vector<Entry> slots_;
  size_t used_ = 0;
  std::vector<Entry> entries_;  // in the order added, then sorted
  std::vector<LkmSymbol *> ordered_;
  bool sorted_ = true;
};

// The text last interned for each of a few fields of the adders' records
// (a symbol's class, psect and object file, a line's object, source file,
// psect and class mostly repeat from one record to the next): a repeat is
// taken from here without hashing it again.
struct LkmInternMemo {
  enum Field { SymClass, SymPsect, SymObj, LineObj, LineFile, LinePsect, LineClass, Fields };
  const char *text[Fields] = {};
  const char *get(unsigned field, const char *s);
};

struct LkmState {
  bool initialised = false;
  SkipList *psects = nullptr;    // object file -> SkipList (psect name -> LkmPsect)
  SkipList *unused = nullptr;    // class -> LkmUnused
  SkipList *lines = nullptr;     // object file -> LkmLineList
  LkmSymbolTable symbols;       // label -> LkmSymbol
  Vector *splits = nullptr;      // LkmSplit, in the order added
  SkipList *dabs = nullptr;      // name -> LkmDabs
  Vector *unnamedDabs = nullptr; // LkmDabs, in the order added
  SkipList *segments = nullptr;  // name -> LkmSegment
  SkipList *notes = nullptr;     // name -> LkmNote
  bool splitsChanged = false;
  uint32_t psectCount = 0;
  LkmInternMemo memo;
  // The model's records, handed out zeroed from blocks and freed with the
  // model.
  std::vector<std::unique_ptr<char[]>> blocks;
  char *blockNext = nullptr;
  size_t blockLeft = 0;

  // The map file being read or written.
  FILE *lkm_fp = nullptr;
  const char *fileName = nullptr;
  uint32_t line = 0;
  // The file being read, whole, and the current line's blank-separated
  // tokens (views into it).
  std::unique_ptr<char[]> text;
  size_t textSize = 0;
  size_t textPos = 0;
  std::vector<std::string_view> lkm_currtoks;
};

LkmState &lkm_state();

// Message 1437 "LKM error: %s" with the text formatted from the module's own
// format; at the map file's line while one is open.
void lkm_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The adders of the map-file reader: every string given is interned already
// (the class, psect and object of a symbol may be none, as for the public
// adders); the checks and messages are those of the public adders.
LkmPsect *lkm_addPsectInterned(const char *obj, const char *name, const char *cls, uint32_t space,
                               uint64_t link, uint64_t load, uint64_t length, uint32_t delta);
LkmUnused *lkm_addUnusedInterned(const char *cls, uint32_t delta, uint64_t lo, uint64_t hi);
LkmLine *lkm_addLineInterned(const char *obj, const char *file, uint64_t line, uint64_t addr,
                             const char *psect, const char *cls);
LkmSymbol *lkm_addSymbolInterned(const char *label, uint64_t value, int64_t adjust, const char *cls,
                                 uint32_t space, const char *psect, const char *obj);
void lkm_addSplitInterned(const char *parent, const char *child);
void lkm_addDabsInterned(const char *name, uint32_t space, uint64_t addr, uint32_t size);
LkmSegment *lkm_addSegmentInterned(const char *name, uint32_t space, uint64_t link, uint64_t file,
                                   uint32_t size, uint32_t delta);
