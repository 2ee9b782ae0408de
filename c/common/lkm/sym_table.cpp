// Reader of the linker's symbol file, and the queries over what it read.
//
// Lines are read with a 1024-byte buffer, so a longer line is taken as
// several lines.  After reading, every symbol is placed in a psect: a bound
// symbol in the psect it bounds, any other in the first psect entry (in the
// psect table's order) whose range holds its value.  That search is done
// for all symbols at once over an interval tree, so it costs
// O((symbols + psects) log psects) rather than their product.
//
// Both tables give their entries in the order of the toolchain's chained
// hash table with the fixed bucket counts 2777 and 277: by bucket (string
// hash modulo the count), then in order of insertion.  That order is
// produced by sorting, while lookups go through an unordered map, so that a
// large file does not pay for the long chains of a fixed bucket count.
#include "c/common/lkm/sym_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "c/common/lkm/linereader.h"
#include "c/common/lkm/nametable.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

constexpr uint32_t kSymbolBuckets = 2777;
constexpr uint32_t kPsectBuckets = 277;
constexpr int kLineBuffer = 1024;

enum Part { PART_SYMBOLS = 0, PART_SEGMENTS = 1, PART_LOCALS = 2 };

struct State {
  NameTable *symbols = nullptr;  // name -> SymtSymbol
  NameTable *psects = nullptr;   // psect name -> SymtPsect
  Vector *segments = nullptr;
  Vector *functions = nullptr;
  uint64_t functionsSize = 0;
  int part = PART_SYMBOLS;
  Vector *names = nullptr;       // symbol names in the table's key order
  Vector *psectList = nullptr;   // psect entries in the table's value order
  // Symbol iterator.
  uint32_t symPos = 0;
  int symState = 0;
  SymtFilter filter = nullptr;
  // Psect iterator.
  uint32_t psectPos = 0;
  int psectState = 0;
  SymtPsect psectCopy{};
  const char *psectFilterName = nullptr;
  // Addresses of the "vector_<hex>" symbols, built on first use.
  std::set<uint64_t> vectors;
  bool vectorsValid = false;
  // The records (the tables and lists refer to them); a deque keeps them
  // in place as it grows.
  std::deque<SymtSymbol> symbolRecords;
  std::deque<SymtPsect> psectRecords;
  std::deque<SymtSegment> segmentRecords;
  std::deque<SymtFunction> functionRecords;
  // The texts of the files read, which the names and fields point into;
  // kept until the program ends, as interned texts are.
  std::vector<std::unique_ptr<char[]>> texts;
};

State g;

// A set of delimiter characters tested by a table lookup.
struct CharSet {
  bool in[256] = {};
  constexpr explicit CharSet(const char *chars) {
    for (; *chars != '\0'; ++chars) in[static_cast<unsigned char>(*chars)] = true;
  }
  bool has(char c) const { return in[static_cast<unsigned char>(c)]; }
};
constexpr CharSet kBlankTab(" \t"), kBlankTabNewline(" \t\n"), kSpace(" \t\n\v\f\r");

// strtok over one line with its own cursor: the next token after the
// delimiters at *cursor, ended in place; none at the end of the text.
char *nextToken(char **cursor, const CharSet &delims) {
  char *s = *cursor;
  while (*s != '\0' && delims.has(*s)) ++s;
  if (*s == '\0') {
    *cursor = s;
    return nullptr;
  }
  char *t = s;
  while (*s != '\0' && !delims.has(*s)) ++s;
  if (*s != '\0') *s++ = '\0';
  *cursor = s;
  return t;
}

// Whether the line being read lies in a text kept for the rest of the
// program: its fields are then kept where they stand rather than interned.
bool g_lineKept = false;

// A field of the current line (ended in place by the tokeniser) as a text
// that outlives the line.
const char *keepField(char *s, size_t n) {
  if (!g_lineKept) return cache_view(s, n);
  s[n] = '\0';
  return s;
}

// A field without the white space around it, kept.
const char *trimName(char *s) {
  if (s == nullptr) return nullptr;
  while (*s != '\0' && kSpace.has(*s)) ++s;
  size_t n = strlen(s);
  while (n > 0 && kSpace.has(s[n - 1])) --n;
  return n != 0 ? keepField(s, n) : "";
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The number at the start of a field (hexadecimal or decimal); anything
// after it is ignored, a missing field reads as 0.
// What strtoull gives for base 16 or 10 (leading white space and a sign
// taken, "0x" before a hexadecimal digit skipped, the largest value on
// overflow, a negative value wrapped), without the library's locale work:
// the reader converts two or three fields of every line.
uint64_t parseUnsigned(const char *s, int base) {
  while (kSpace.has(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  auto digit = [base](char c) -> int {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    return d < base ? d : -1;
  };
  if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && digit(s[2]) >= 0) s += 2;
  uint64_t v = 0;
  const uint64_t b = static_cast<uint64_t>(base);
  for (int d; (d = digit(*s)) >= 0; ++s) {
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / b) {
      while (digit(*s) >= 0) ++s;
      return UINT64_MAX;
    }
    v = v * b + static_cast<uint64_t>(d);
  }
  return negative ? 0 - v : v;
}

uint64_t leadingNumber(const char *s, int base) {
  if (s == nullptr) return 0;
  return parseUnsigned(s, base);
}

// True for an optional "-" followed by one or more hexadecimal digits and
// nothing else.
bool isAdjustment(const char *s) {
  if (s == nullptr) return false;
  if (*s == '-') s++;
  if (!*s) return false;
  for (; *s; s++)
    if (!isHex(*s)) return false;
  return true;
}

uint64_t signedHex(const char *s) {
  bool negative = *s == '-';
  uint64_t v = parseUnsigned(negative ? s + 1 : s, 16);
  return negative ? 0 - v : v;
}

void ensureTables() {
  if (g.symbols == nullptr) symt_init();
}

SymtPsect *findOrCreatePsect(const char *name, const char *boundField) {
  bool fresh;
  void *&slot = g.psects->slot(name, &fresh);
  if (!fresh) return static_cast<SymtPsect *>(slot);
  SymtPsect *p = &g.psectRecords.emplace_back();
  p->name = name;
  p->boundField = boundField;
  g.psects->enter(slot, p);
  return p;
}

// The bound symbols "__L", "__H" and "__B" followed by a psect name.
int boundKind(const char *name) {
  if (name[0] == '_' && name[1] == '_' && (name[2] == 'L' || name[2] == 'H' || name[2] == 'B'))
    return name[2];
  return 0;
}

void update_psects(SymtSymbol *s) {
  s->adjust = 0;
  SymtPsect *p = findOrCreatePsect(s->name + 3, s->psectField);
  switch (boundKind(s->name)) {
    case 'L':
      p->low = s->value;
      p->space = s->space;
      if (p->boundState == 2)
        p->length = p->length - p->low;
      else
        p->boundState = 1;
      break;
    case 'H':
      p->length = s->value;
      if (p->boundState == 1)
        p->length = s->value - p->low;
      else
        p->boundState = 2;
      break;
    case 'B':
      p->base = s->value;
      break;
  }
}

// One line of the symbols part: name value [adjustment] psect space.
void process_line(char *first, char **cursor) {
  const char *name = trimName(first);
  if (name == nullptr || *name == '\0') return;
  const char *valueField = nextToken(cursor, kBlankTabNewline);
  char *third = nextToken(cursor, kBlankTabNewline);
  uint64_t adjust = 0;
  char *psectField = third;
  if (isAdjustment(third)) {
    adjust = signedHex(third);
    psectField = nextToken(cursor, kBlankTabNewline);
  }
  const char *spaceField = nextToken(cursor, kBlankTabNewline);
  bool fresh;
  void *&slot = g.symbols->slot(name, &fresh);
  if (!fresh) {
    msg_print("Error (process_line): symbol (%s) redefined in file", name);
    return;
  }
  SymtSymbol *s = &g.symbolRecords.emplace_back();
  s->name = name;
  s->value = leadingNumber(valueField, 16);
  s->adjust = adjust;
  s->psectField = psectField ? trimName(psectField) : nullptr;
  s->space = static_cast<uint32_t>(leadingNumber(spaceField, 10));
  g.symbols->enter(slot, s);
  g.vectorsValid = false;
  if (boundKind(name)) update_psects(s);
  if (strncmp(name, "__end_of", 8) == 0) {
    SymtFunction *f = &g.functionRecords.emplace_back();
    f->name = name + 8;
    f->endPsectField = s->psectField;
    f->end = s->value;
    vec_add(g.functions, f);
  }
}

// One line of the segment part: name low high class selector space.
void process_segment(char *first, char **cursor) {
  const char *name = trimName(first);
  if (name == nullptr || *name == '\0') return;
  const char *lowField = nextToken(cursor, kBlankTab);
  const char *highField = nextToken(cursor, kBlankTab);
  char *classField = nextToken(cursor, kBlankTab);
  const char *selectorField = nextToken(cursor, kBlankTab);
  const char *spaceField = nextToken(cursor, kBlankTab);
  SymtSegment *s = &g.segmentRecords.emplace_back();
  s->name = name;
  s->low = leadingNumber(lowField, 16);
  s->length = leadingNumber(highField, 16) - s->low + 1;
  s->cls = classField ? trimName(classField) : nullptr;
  s->selector = leadingNumber(selectorField, 16);
  s->space = static_cast<uint32_t>(leadingNumber(spaceField, 10));
  vec_add(g.segments, s);
}

// The first psect entry (in list order) whose range low..low+length, both
// ends inclusive, holds a value; entries of length 0 hold nothing.  Built
// over the elementary intervals between all range ends, each tree node
// keeping the smallest list index of the ranges that cover it whole.
class FirstCover {
 public:
  explicit FirstCover(const Vector *list) {
    using U = unsigned __int128;
    for (uint32_t i = 0; i < vec_size(list); i++) {
      auto *p = static_cast<const SymtPsect *>(vec_elementAt(list, i));
      if (p->length == 0) continue;
      U lo = p->low, end = static_cast<U>(p->low) + p->length + 1;  // half-open
      ranges_.push_back({lo, end, i});
      bounds_.push_back(lo);
      bounds_.push_back(end);
    }
    std::sort(bounds_.begin(), bounds_.end());
    bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
    leaves_ = bounds_.size() > 1 ? bounds_.size() - 1 : 0;
    tree_.assign(leaves_ ? 4 * leaves_ : 0, UINT32_MAX);
    for (const auto &r : ranges_) {
      size_t a = index(r.lo), b = index(r.end);  // leaves a .. b-1
      if (a < b) cover(1, 0, leaves_, a, b, r.position);
    }
  }
  // List index of the answer, or UINT32_MAX.
  uint32_t find(uint64_t value) const {
    if (leaves_ == 0) return UINT32_MAX;
    auto it = std::upper_bound(bounds_.begin(), bounds_.end(), static_cast<unsigned __int128>(value));
    if (it == bounds_.begin()) return UINT32_MAX;
    size_t leaf = static_cast<size_t>(it - bounds_.begin()) - 1;
    if (leaf >= leaves_) return UINT32_MAX;
    uint32_t best = UINT32_MAX;
    size_t node = 1, lo = 0, hi = leaves_;
    for (;;) {
      best = std::min(best, tree_[node]);
      if (hi - lo == 1) break;
      size_t mid = (lo + hi) / 2;
      if (leaf < mid) {
        node = 2 * node;
        hi = mid;
      } else {
        node = 2 * node + 1;
        lo = mid;
      }
    }
    return best;
  }

 private:
  struct Range {
    unsigned __int128 lo, end;
    uint32_t position;
  };
  size_t index(unsigned __int128 v) const {
    return static_cast<size_t>(std::lower_bound(bounds_.begin(), bounds_.end(), v) - bounds_.begin());
  }
  void cover(size_t node, size_t lo, size_t hi, size_t a, size_t b, uint32_t position) {
    if (b <= lo || hi <= a) return;
    if (a <= lo && hi <= b) {
      tree_[node] = std::min(tree_[node], position);
      return;
    }
    size_t mid = (lo + hi) / 2;
    cover(2 * node, lo, mid, a, b, position);
    cover(2 * node + 1, mid, hi, a, b, position);
  }
  std::vector<Range> ranges_;
  std::vector<unsigned __int128> bounds_;
  std::vector<uint32_t> tree_;
  size_t leaves_ = 0;
};

void placeSymbols() {
  vec_destroy(g.names);
  vec_destroy(g.psectList);
  Vector *records;
  g.symbols->keysAndValues(&g.names, &records);
  g.psectList = g.psects->values();
  FirstCover cover(g.psectList);
  for (uint32_t i = 0; i < vec_size(g.names); i++) {
    auto *s = static_cast<SymtSymbol *>(vec_elementAt(records, i));
    if (boundKind(s->name)) {
      s->psect = static_cast<SymtPsect *>(g.psects->lookup(s->name + 3));
      continue;
    }
    uint32_t at = cover.find(s->value);
    s->psect = at == UINT32_MAX ? nullptr : static_cast<SymtPsect *>(vec_elementAt(g.psectList, at));
  }
  vec_destroy(records);
}

void resetIterators() {
  g.symPos = 0;
  g.symState = 0;
  g.psectPos = 0;
  g.psectState = 0;
  g.psectCopy = SymtPsect{};
}

SymtSymbol *lookupSymbol(const char *name) {
  if (g.symbols == nullptr || name == nullptr) return nullptr;
  return static_cast<SymtSymbol *>(g.symbols->lookup(name));
}

SymtPsect *lookupPsect(const char *name) {
  if (g.psects == nullptr || name == nullptr) return nullptr;
  return static_cast<SymtPsect *>(g.psects->lookup(name));
}

// The address of a "vector_" symbol whose suffix is exactly the upper-case
// hexadecimal form of a number ("vector_%lX"); false for any other name.
bool vectorAddress(const char *name, uint64_t *address) {
  if (strncmp(name, "vector_", 7) != 0) return false;
  const char *h = name + 7;
  size_t n = strlen(h);
  if (n == 0 || n > 16 || (n > 1 && h[0] == '0')) return false;
  uint64_t v = 0;
  for (const char *p = h; *p; p++) {
    if (*p >= '0' && *p <= '9')
      v = v * 16 + static_cast<uint64_t>(*p - '0');
    else if (*p >= 'A' && *p <= 'F')
      v = v * 16 + static_cast<uint64_t>(*p - 'A' + 10);
    else
      return false;
  }
  *address = v;
  return true;
}

const std::set<uint64_t> &vectors() {
  if (!g.vectorsValid) {
    g.vectors.clear();
    if (g.symbols) {
      Vector *keys = g.symbols->keys();
      uint64_t a;
      for (uint32_t i = 0; i < vec_size(keys); i++)
        if (vectorAddress(static_cast<const char *>(vec_elementAt(keys, i)), &a)) g.vectors.insert(a);
      vec_destroy(keys);
    }
    g.vectorsValid = true;
  }
  return g.vectors;
}

}  // namespace

void symt_init() {
  if (g.symbols) symt_free();
  g.symbols = new NameTable(kSymbolBuckets, false);
  g.psects = new NameTable(kPsectBuckets, false);
  g.segments = vec_new();
  g.functions = vec_new();
  g.functionsSize = 0;
  g.part = PART_SYMBOLS;
}

void symt_free() {
  delete g.symbols;
  delete g.psects;
  vec_destroy(g.segments);
  vec_destroy(g.functions);
  g.symbolRecords.clear();
  g.psectRecords.clear();
  g.segmentRecords.clear();
  g.functionRecords.clear();
  vec_destroy(g.names);
  vec_destroy(g.psectList);
  g.symbols = g.psects = nullptr;
  g.segments = g.functions = g.names = g.psectList = nullptr;
  g.functionsSize = 0;
  g.part = PART_SYMBOLS;
  resetIterators();
  g.filter = nullptr;
  g.psectFilterName = nullptr;
  g.vectors.clear();
  g.vectorsValid = false;
}

int symt_read(const char *path) {
  FILE *fp = path ? fopen(path, "r") : nullptr;
  if (fp == nullptr) return 0;
  symt_read_fp(fp);
  fclose(fp);
  return 1;
}

void symt_read_fp(FILE *fp) {
  ensureTables();
  // The rest of the stream, read whole; then its lines as a line reader
  // with a buffer of kLineBuffer bytes gives them (a longer line in pieces
  // of kLineBuffer - 1 characters).  A whole line is tokenised in place,
  // its newline read as the end of its text (every field ends at a newline
  // or has it trimmed), and the text is kept for the rest of the program,
  // so that the names and fields are kept where they stand; a piece of a
  // longer line, or a last line without a newline, is copied into the line
  // buffer and its fields interned.
  size_t size;
  std::unique_ptr<char[]> whole = read_rest(fp, &size);
  char *text = whole.get();
  g.texts.push_back(std::move(whole));
  char line[kLineBuffer];
  for (size_t pos = 0; pos < size;) {
    size_t max = std::min(size - pos, static_cast<size_t>(kLineBuffer - 1));
    void *nl = memchr(text + pos, '\n', max);
    size_t n = nl != nullptr ? static_cast<size_t>(static_cast<char *>(nl) - (text + pos)) + 1 : max;
    char *cursor = text + pos;
    g_lineKept = nl != nullptr;
    if (g_lineKept) {
      *static_cast<char *>(nl) = '\0';
    } else {
      memcpy(line, text + pos, n);
      line[n] = '\0';
      cursor = line;
    }
    pos += n;
    char *first = nextToken(&cursor, kBlankTab);
    if (first == nullptr) continue;  // a line of blanks and tabs only
    if (strncmp(first, "%segments", 9) == 0) {
      g.part = PART_SEGMENTS;
      continue;
    }
    if (strncmp(first, "%locals", 7) == 0) {
      g.part = PART_LOCALS;
      continue;
    }
    switch (g.part) {
      case PART_SYMBOLS: process_line(first, &cursor); break;
      case PART_SEGMENTS: process_segment(first, &cursor); break;
      default: break;
    }
  }
  placeSymbols();
  resetIterators();
  g.functionsSize = 0;
  for (uint32_t i = 0; i < vec_size(g.functions); i++) {
    auto *f = static_cast<SymtFunction *>(vec_elementAt(g.functions, i));
    SymtSymbol *s = lookupSymbol(f->name);
    f->start = s ? s->value : 0;
    f->adjust = s ? s->adjust : 0;
    f->size = f->end - f->start;
    g.functionsSize += f->size;
  }
}

// ---- iteration ------------------------------------------------------------------------

const char *symt_symbol_iter(int command) {
  if (command == 0) {
    g.symPos = 0;
    g.symState = 0;
    return nullptr;
  }
  if (command != 1) {
    msg_print("Unknown iterator command (%d)", command);
    return nullptr;
  }
  if (g.symState == 2 || g.names == nullptr) {
    g.symState = 2;
    return nullptr;
  }
  g.symState = 1;
  while (g.symPos < vec_size(g.names)) {
    uint32_t pos = g.symPos++;
    auto *name = static_cast<const char *>(vec_elementAt(g.names, pos));
    if (g.filter == nullptr || g.filter(name, pos)) return name;
  }
  g.symState = 2;
  return nullptr;
}

void symt_set_filter(SymtFilter filter) { g.filter = filter; }
SymtFilter symt_get_filter() { return g.filter; }

int symt_in_filter_psect(const char *name, uint32_t) {
  SymtSymbol *s = lookupSymbol(name);
  return s && s->psect && g.psectFilterName && strcmp(s->psect->name, g.psectFilterName) == 0;
}

void symt_set_psect_filter(const char *psect) {
  if (psect) {
    g.psectFilterName = cache_string(psect);
    g.filter = symt_in_filter_psect;
  } else {
    g.psectFilterName = nullptr;
    g.filter = nullptr;
  }
}

const SymtPsect *symt_psect_iter(int command) {
  if (command == 0) {
    g.psectPos = 0;
    g.psectState = 0;
    return nullptr;
  }
  if (command != 1) {
    msg_print("Unknown iterator command (%d)", command);
    return nullptr;
  }
  if (g.psectList == nullptr || g.psectPos >= vec_size(g.psectList)) {
    g.psectState = 2;
    return nullptr;
  }
  g.psectState = 1;
  g.psectCopy = *static_cast<SymtPsect *>(vec_elementAt(g.psectList, g.psectPos++));
  return &g.psectCopy;
}

int symt_symbol_iter_state() { return g.symState; }
int symt_psect_iter_state() { return g.psectState; }
const char *symt_psect_filter() { return g.psectFilterName; }

// ---- symbols ------------------------------------------------------------------------------

uint64_t symt_value(const char *name) {
  SymtSymbol *s = lookupSymbol(name);
  return s ? s->value : 0;
}
uint64_t symt_adjust(const char *name) {
  SymtSymbol *s = lookupSymbol(name);
  return s ? s->adjust : 0;
}
const char *symt_psect_field(const char *name) {
  SymtSymbol *s = lookupSymbol(name);
  return s ? s->psectField : nullptr;
}
int symt_has_symbol(const char *name) { return lookupSymbol(name) != nullptr; }
uint32_t symt_symbol_count() { return g.symbols ? g.symbols->count() : 0; }
SymtSymbol *symt_symbol(const char *name) { return lookupSymbol(name); }

// ---- psects -------------------------------------------------------------------------------

uint64_t symt_psect_length(const char *psect) {
  SymtPsect *p = lookupPsect(psect);
  return p ? p->length : 0;
}
uint64_t symt_psect_low(const char *psect) {
  SymtPsect *p = lookupPsect(psect);
  return p ? p->low : 0;
}
uint64_t symt_psect_base(const char *psect) {
  SymtPsect *p = lookupPsect(psect);
  return p ? p->base : 0;
}
const char *symt_psect_bound_field(const char *psect) {
  SymtPsect *p = lookupPsect(psect);
  return p ? p->boundField : nullptr;
}
int symt_has_psect(const char *psect) { return lookupPsect(psect) != nullptr; }
uint32_t symt_psect_count() { return g.psects ? g.psects->count() : 0; }

int symt_psect_contains(uint64_t address, const char *psect) {
  SymtPsect *p = lookupPsect(psect);
  return p && address >= p->low && address - p->low < p->length;
}

const char *symt_psect_name_of(const char *symbol) {
  SymtSymbol *s = lookupSymbol(symbol);
  return s && s->psect ? s->psect->name : nullptr;
}

int symt_compare_psect(const char *symbol, const char *text) {
  SymtSymbol *s = lookupSymbol(symbol);
  if (s == nullptr || s->psect == nullptr || text == nullptr) return 0;
  return strcmp(text, s->psect->name);
}

// ---- vectors, segments, functions ---------------------------------------------------------

int symt_has_vector(uint64_t address) { return vectors().count(address) != 0; }

int symt_has_any_vector_in(uint64_t lo, uint64_t hi) {
  if (hi < lo) {
    msg_print("Error (symt_has_any_vector_in): lo (%lX) must be <= hi (%lX)", lo, hi);
    return 0;
  }
  const auto &v = vectors();
  auto it = v.lower_bound(lo);
  return it != v.end() && *it <= hi;
}

Vector *symt_segments() { return g.segments; }
Vector *symt_functions() { return g.functions; }
uint32_t symt_function_count() { return g.functions ? vec_size(g.functions) : 0; }
uint64_t symt_functions_size() { return g.functionsSize; }
