// Device database lookup and INI reader (see chipinfo.h).
//
// A file is read whole into the record, then line by line as a 3072-byte
// line buffer would give it; entries before the first section go into the
// file-wide key table, entries of a device's section into the section
// table.  Only known keys are kept, so a table is indexed by the key's row
// in the table of known keys; a key's values are a list of nodes pointing
// at the texts in the record's copy of the file.  The register and field
// lines wait unsplit until their values are asked for (most jobs and every
// device listing never ask).  Numeric and range keys are also stored
// into the record's fields as they are read (chipinfo_record.cpp); after each
// device vyk1x_chip_post checks and decodes the rest.
#include "c/common/chipinfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "c/common/chipprivate.h"
#include "common/kvdebug.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/hash.h"
#include "common/registry.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

const ArchInfo chip_archTable[] = {
    {ARCH_VYK12, "VYK12"},   {ARCH_VYK12E, "VYK12E"}, {ARCH_VYK12IE, "VYK12IE"},
    {ARCH_VYK14, "VYK14"},   {ARCH_VYK14E, "VYK14E"}, {ARCH_VYK14EX, "VYK14EX"},
    {ARCH_VYK18, "VYK18"},   {ARCH_VYK18X, "VYK18X"}, {ARCH_VYK18V, "VYK18V"},
    {ARCH_VYK18XV, "VYK18XV"}, {ARCH_ANY, "ANY"},    {0, nullptr},
};

ChipValueHook chipinfo_valueHook;
ChipRangeHook chipinfo_rangeHook;

namespace {

constexpr size_t kLineBuffer = 3072;
constexpr char kWhite[] = " \t\n\v\f\r";

// A set of delimiters tested by a table lookup: the line and value scanners
// run for every entry of every device file.  span and cspan are strspn and
// strcspn with the set.
struct CharSet {
  bool in[256] = {};
  bool stop[256] = {};  // the set and the end of the text: one test per character
  constexpr explicit CharSet(const char *chars) {
    for (; *chars != '\0'; ++chars) in[static_cast<unsigned char>(*chars)] = stop[static_cast<unsigned char>(*chars)] = true;
    stop[0] = true;
  }
  size_t span(const char *s) const {
    size_t n = 0;
    while (in[static_cast<unsigned char>(s[n])]) ++n;
    return n;
  }
  size_t cspan(const char *s) const {
    size_t n = 0;
    while (!stop[static_cast<unsigned char>(s[n])]) ++n;
    return n;
  }
};
constexpr CharSet kWhiteSet(kWhite), kFileKeyEnd("=: \t\n"), kKeyEnd("= \t\n"), kValueEnd(":= \t\n"),
    kBrackets("[]"), kHexDelims("= \t\n"), kRangeDelims("= \t\n,-");

// A hexadecimal digit's value, 16 or more for any other character.
constexpr std::array<uint8_t, 256> make_hex_values() {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c)
    t[c] = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<uint8_t>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<uint8_t>(c - 'A' + 10)
                                  : 0xFF;
  return t;
}
constexpr std::array<uint8_t, 256> kHexValue = make_hex_values();
inline unsigned hex_value(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// The value of the hexadecimal digits that start the token at p ("0x"
// prefix accepted; the token's characters after them are ignored), as
// read_hex reads the token, and p moved to the token's end (a character of
// `delims` or the end of the text), in one walk.  False when there is no
// digit.  No set of delimiters holds a hexadecimal digit or 'x'.
inline bool read_token_hex(const char *&p, const CharSet &delims, uint64_t *result) {
  const char *s = p;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hex_value(s[2]) < 16) s += 2;
  const char *digits = s;
  uint64_t v = 0;
  for (unsigned d; (d = hex_value(*s)) < 16; ++s) v = v > (UINT64_MAX >> 4) ? UINT64_MAX : (v << 4) | d;
  if (s == digits) return false;
  while (!delims.stop[static_cast<unsigned char>(*s)]) ++s;
  p = s;
  *result = v;
  return true;
}

// cspan with one of these sets over the reader's own text, which is followed
// by zero padding (see IniReader): sixteen bytes at a time where the
// machine has vector compares, so the 16 bytes from any place up to the
// stop may be read.  The sets hold at most five characters (one repeated
// to fill a smaller set) besides the end of the text.
template <char A, char B, char C, char D, char E>
struct PaddedStops {
  const CharSet &set;
  size_t cspan(const char *s) const {
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(A), b = _mm_set1_epi8(B), c = _mm_set1_epi8(C), d = _mm_set1_epi8(D),
                  e = _mm_set1_epi8(E), zero = _mm_setzero_si128();
    for (size_t n = 0;; n += 16) {
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + n));
      __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, a), _mm_cmpeq_epi8(w, b)),
                               _mm_or_si128(_mm_cmpeq_epi8(w, c), _mm_cmpeq_epi8(w, d)));
      m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(w, e), _mm_cmpeq_epi8(w, zero)));
      if (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m))) return n + static_cast<size_t>(__builtin_ctz(bits));
    }
#else
    return set.cspan(s);
#endif
  }
};
constexpr PaddedStops<'=', ':', ' ', '\t', '\n'> kPaddedFileKeyEnd{kFileKeyEnd};
constexpr PaddedStops<'=', '=', ' ', '\t', '\n'> kPaddedKeyEnd{kKeyEnd};
constexpr PaddedStops<':', '=', ' ', '\t', '\n'> kPaddedValueEnd{kValueEnd};

// Module state: the file and line every message about device data quotes,
// and the unknown keys already reported (key text, line number).
const char *current_file;
uint32_t current_line;
std::set<std::pair<std::string, uint32_t>> *warned_keys;

enum KeyKind { KEY_TEXT, KEY_NUMERIC, KEY_RANGE, KEY_ARCH };
struct KnownKey {
  const char *name;
  KeyKind kind;
  int index;
};

// The stored keys in the order of their rows, then ARCH, which the reader
// handles itself and never stores (to every other caller it is unknown).
constexpr size_t kKnownCount = CK_COUNT;
constexpr KnownKey kKnownKeys[] = {
#define CHIP_KEY_ENTRY(name, kind, index) {#name, KEY_##kind, index},
    CHIP_KNOWN_KEYS(CHIP_KEY_ENTRY)
#undef CHIP_KEY_ENTRY
    {"ARCH", KEY_ARCH, 0},
};
static_assert(sizeof kKnownKeys / sizeof kKnownKeys[0] == kKnownCount + 1, "one row per key");

// The key's row, found by its upper-case spelling in an open-addressed
// table of 256 rows made at compile time (the names are upper-case ASCII,
// compared without case; none is longer than 15 characters).  A name is
// two little-endian words, zero-padded to 16 bytes, so a probe compares two
// words and the hash is two multiplications.
constexpr size_t kKeyRoom = 16;
constexpr size_t kRows = 256;
static_assert(kKnownCount + 1 < kRows / 2, "keep the key table half empty");

struct KeyWords {
  uint64_t lo, hi;
};

constexpr uint32_t words_hash(KeyWords w) {
  return static_cast<uint32_t>(((w.lo * 0x9E3779B97F4A7C15ull) ^ w.hi) * 0xC2B2AE3D27D4EB4Full >> 56) %
         kRows;
}

struct KeyRow {
  KeyWords words;
  int16_t row;  // -1: empty
};

constexpr std::array<KeyRow, kRows> make_key_rows() {
  std::array<KeyRow, kRows> t{};
  for (KeyRow &r : t) r.row = -1;
  for (size_t k = 0; k < kKnownCount + 1; ++k) {
    KeyWords w{0, 0};
    size_t n = 0;
    for (const char *p = kKnownKeys[k].name; *p; ++p, ++n) {
      uint64_t c = static_cast<unsigned char>(*p);
      if (n < 8) w.lo |= c << (8 * n);
      else w.hi |= c << (8 * (n - 8));
    }
    if (n >= kKeyRoom) throw "key name too long";  // not a constant expression: fails the build
    size_t i = words_hash(w);
    while (t[i].row >= 0) i = (i + 1) % kRows;
    t[i].words = w;
    t[i].row = static_cast<int16_t>(k);
  }
  return t;
}
constexpr std::array<KeyRow, kRows> kKeyRows = make_key_rows();

// Each byte that is a lower-case ASCII letter made upper-case; the others
// unchanged.
inline uint64_t upper_bytes(uint64_t x) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  uint64_t seven = x & ~highs;
  uint64_t fromA = seven + (0x80 - 'a') * ones;      // high bit: at least 'a'
  uint64_t pastZ = seven + (0x80 - 'z' - 1) * ones;  // high bit: beyond 'z'
  uint64_t lower = (fromA ^ pastZ) & ~x & highs;
  return x - (lower >> 2);
}

inline uint64_t load_word(const char *p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// The first bytes of a text as load_word gives them.
constexpr uint64_t word_of(const char *s) {
  uint64_t w = 0;
  for (size_t n = 0; s[n] != '\0' && n < 8; ++n) w |= static_cast<uint64_t>(static_cast<unsigned char>(s[n])) << (8 * n);
  return w;
}

// The row of a waiting key whose entry starts the text in the way the
// device files spell it, "SFR=" or "SFRFLD=" (8 bytes from s must be
// readable), else -1: such a line needs no split to know its key.  Any
// other spelling of the keys takes the entry splitter's way.
inline int waiting_key(const char *s) {
  uint64_t w = load_word(s);
  if ((w & 0xFFFFFFFFull) == word_of("SFR=")) return CK_SFR;
  if ((w & 0xFFFFFFFFFFFFFFull) == word_of("SFRFLD=")) return CK_SFRFLD;
  return -1;
}

// The row of the n-character key at p (16 bytes from p must be readable),
// or none.  Inlined into the reader's loops, which call it for every line.
inline __attribute__((always_inline)) const KnownKey *known_key(const char *p, size_t n) {
  if (n == 0 || n >= kKeyRoom) return nullptr;
  KeyWords w;
  if (n <= 8) {  // most keys: one word
    w.lo = upper_bytes(load_word(p) & (~0ull >> (8 * (8 - n))));
    w.hi = 0;
  } else {
    w.lo = upper_bytes(load_word(p));
    w.hi = upper_bytes(load_word(p + 8) & (~0ull >> (8 * (16 - n))));
  }
  for (size_t i = words_hash(w);; i = (i + 1) % kRows) {
    const KeyRow &r = kKeyRows[i];
    if (r.row < 0) return nullptr;
    if (r.words.lo == w.lo && r.words.hi == w.hi) return &kKnownKeys[r.row];
  }
}

// The row of a key given as a string.
const KnownKey *known_key(const char *key) {
  size_t n = std::strlen(key);
  if (n >= kKeyRoom) return nullptr;
  char room[2 * kKeyRoom] = {};
  std::memcpy(room, key, n);
  return known_key(room, n);
}

// A stored key's row, none for an unknown key and ARCH.
const KnownKey *stored_key(const char *key) {
  const KnownKey *k = known_key(key);
  return k != nullptr && k->kind != KEY_ARCH ? k : nullptr;
}

size_t row_of(const KnownKey *k) { return static_cast<size_t>(k - kKnownKeys); }

bool file_exists(const char *path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0;
}

bool is_directory(const char *path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

char *copy_text(const char *s) {
  size_t n = std::strlen(s) + 1;
  auto *p = static_cast<char *>(std::malloc(n));
  if (p == nullptr) return static_cast<char *>(safe_calloc(static_cast<uint32_t>(n)));  // reports 296
  std::memcpy(p, s, n);
  return p;
}

// "<name>.ini" with the name in lower case (ASCII: the programs keep the C
// locale).
const char *lower_ini_name(const char *name) {
  std::string s = name;
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  s += ".ini";
  return cache_string(s.c_str());
}

// ---- key tables ---------------------------------------------------------------

// A record made again from its tables applies them key by key in the order
// the tables have always given: by a case-blind hash of the key modulo 13
// (h = h * 16 + lower-case character), keys of one value in the order of
// their first entries.  So a device whose entries are checked again reports
// the same first fault as before.
constexpr uint32_t kReapplyGroups = 13;
constexpr std::array<uint8_t, kKnownCount> make_reapply_groups() {
  std::array<uint8_t, kKnownCount> g{};
  for (size_t r = 0; r < kKnownCount; ++r) {
    uint32_t h = 0;
    for (const char *p = kKnownKeys[r].name; *p; ++p) {
      unsigned c = static_cast<unsigned char>(*p);
      h = h * 16 + (c - 'A' < 26u ? c + ('a' - 'A') : c);
    }
    g[r] = static_cast<uint8_t>(h % kReapplyGroups);
  }
  return g;
}
constexpr std::array<uint8_t, kKnownCount> kReapplyGroup = make_reapply_groups();

}  // namespace

// The keys whose values wait in their lines until a caller asks for them:
// the register and field lines, most of a device file, which only an SFR
// table reads and a trivial job or a device listing never builds.
constexpr bool waits(size_t row) { return row == CK_SFR || row == CK_SFRFLD; }

// An entry of a waiting key: its line's text, split when the key's values
// are first asked for, or a value the entry splitter already gave, or a run
// of such lines that each end in a newline (each line's key is the one
// waiting_key gives).
struct WaitingEntry {
  const char *text;  // the line from its first non-blank character, or the kept value (or none)
  uint32_t length;   // of the line's (or run's) text up to its end; kSplit: `text` is the value
  uint8_t row;       // kRun: a run of lines
  bool fileWide;
  static constexpr uint32_t kSplit = UINT32_MAX;
  static constexpr uint8_t kRun = UINT8_MAX;
};
static_assert(kKnownCount < WaitingEntry::kRun, "a row is never taken for a run");

// One key table: the value list of each key that had an entry, in the order
// of the first entries, and the entries of the waiting keys in file order.
// Only `slot` is cleared when the table is made or emptied.
struct ChipKeys {
  uint8_t slot[kKnownCount] = {};  // 1 + the key's place in `order` and `lists`; 0: no entry
  uint8_t order[kKnownCount];      // rows
  ChipValueList lists[kKnownCount];
  size_t count = 0;
  std::vector<WaitingEntry> waiting;
  static_assert(kKnownCount < 255, "places are kept in bytes");

  const ChipValueList *find(size_t row) const { return slot[row] != 0 ? &lists[slot[row] - 1] : nullptr; }
  ChipValueList *entry(size_t row) {
    if (slot[row] == 0) {
      order[count] = static_cast<uint8_t>(row);
      lists[count] = ChipValueList{nullptr, nullptr, 0};
      slot[row] = static_cast<uint8_t>(++count);
    }
    return &lists[slot[row] - 1];
  }
  void clear() {
    for (size_t i = 0; i < count; ++i) slot[order[i]] = 0;
    count = 0;
    waiting.clear();
  }
};

// What a record's key tables keep: the text of the file it was read from
// (a value is, as a rule, the line's own text, ended in place), the value
// nodes in blocks, and the few texts that had to be copied (a value cut at
// the end of a long line's piece).
struct ChipStore {
  ChipKeys global, section;
  std::unique_ptr<char[]> text;  // the file's, followed by the reader's zero padding
  size_t textSize = 0;
  // The value nodes: a block of kNodeRoom in the store (enough for a
  // device file's entries, its register lines aside; left unfilled like the
  // later blocks), then blocks of the heap.
  static constexpr size_t kNodeRoom = 64;
  ChipValue nodeRoom[kNodeRoom];
  std::vector<std::unique_ptr<ChipValue[]>> nodeBlocks;
  ChipValue *nodes = nodeRoom;
  size_t nodesLeft = kNodeRoom;
  std::vector<std::unique_ptr<char[]>> copies;
  // The device's range records: a block of kRangeBlock in the store (left
  // unfilled: a record is written whole when it is handed out), then blocks
  // of the heap, used in turn from the first and all handed back when the
  // device's fields are cleared.
  static constexpr size_t kRangeBlock = 64;
  MemRange rangeRoom[kRangeBlock];
  std::vector<std::unique_ptr<MemRange[]>> rangeBlocks;
  size_t rangeBlock = 0, rangesUsed = 0;  // block 0 is rangeRoom, block b > 0 rangeBlocks[b - 1]

  __attribute__((always_inline)) void add(ChipKeys &table, size_t row, const char *value) {
    ChipValueList *list = table.entry(row);
    if (value == nullptr) return;
    if (nodesLeft == 0) {
      size_t n = std::max<size_t>(64, textSize / 24);
      // Left unfilled: a node is written whole when it is handed out.
      nodeBlocks.push_back(std::unique_ptr<ChipValue[]>(new ChipValue[n]));
      nodes = nodeBlocks.back().get();
      nodesLeft = n;
    }
    ChipValue *v = nodes++;
    --nodesLeft;
    v->text = value;
    v->next = nullptr;
    if (list->last != nullptr) list->last->next = v;
    else list->first = v;
    list->last = v;
    ++list->count;
  }
  MemRange *newRange() {
    if (rangesUsed == kRangeBlock) {
      if (rangeBlock == rangeBlocks.size())
        rangeBlocks.push_back(std::unique_ptr<MemRange[]>(new MemRange[kRangeBlock]));
      ++rangeBlock;
      rangesUsed = 0;
    }
    MemRange *r = (rangeBlock == 0 ? rangeRoom : rangeBlocks[rangeBlock - 1].get()) + rangesUsed++;
    *r = MemRange{0, 0, nullptr};
    return r;
  }
  bool owns(const void *p) const {
    auto at = reinterpret_cast<uintptr_t>(p);
    auto in = [at](const MemRange *block) {
      auto from = reinterpret_cast<uintptr_t>(block);
      return at >= from && at < from + kRangeBlock * sizeof(MemRange);
    };
    if (in(rangeRoom)) return true;
    for (const auto &b : rangeBlocks)
      if (in(b.get())) return true;
    return false;
  }
  const char *copy(const char *s, size_t n) {
    copies.push_back(std::unique_ptr<char[]>(new char[n + 1]));
    char *p = copies.back().get();
    std::memcpy(p, s, n);
    p[n] = '\0';
    return p;
  }
  // An entry of a waiting key, its line (or a run of lines, whose keys
  // already have their entries) not yet split: the key has an entry from
  // here on, its values come when asked for.
  __attribute__((always_inline)) void wait(ChipKeys &table, size_t row, const char *line, uint32_t length,
                                           bool fileWide, bool run = false) {
    table.entry(row);
    if (table.waiting.empty()) table.waiting.reserve(std::max<size_t>(64, textSize / 16));
    table.waiting.push_back(
        WaitingEntry{line, length, run ? WaitingEntry::kRun : static_cast<uint8_t>(row), fileWide});
  }
  // A split entry's value (or none): a waiting key's waits behind the
  // entries before it, any other key's is added.  Inlined into the
  // reader's loops, which enter most lines of a section.
  __attribute__((always_inline)) void enter(ChipKeys &table, size_t row, const char *value) {
    if (waits(row)) wait(table, row, value, WaitingEntry::kSplit, false);
    else add(table, row, value);
  }
  // The values of a key in a table, none when it had no entry.
  const ChipValueList *find(ChipKeys &table, size_t row) {
    if (waits(row) && !table.waiting.empty()) settle(table);
    return table.find(row);
  }
  // Splits the waiting entries of a table, in file order, into their keys'
  // value lists.
  void settle(ChipKeys &table);
  // The value of a waiting line that ends at `end`, split now.
  const char *splitWaiting(char *line, char *end, bool fileWide);
};

void chip_addRange(ChipInfo *ci, Vector *v, uint32_t lo, uint32_t hi) {
  if (ci->c_store == nullptr) {
    chip_addMemRange(v, lo, hi);
    return;
  }
  MemRange *r = ci->c_store->newRange();
  DB_CHECK(lo <= hi);
  r->lo = lo;
  r->hi = hi;
  vec_add(v, r);
}

void chip_freeRangeVector(const ChipInfo *ci, Vector *v) {
  if (v == nullptr) return;
  const ChipStore *st = ci->c_store;
  for (uint32_t i = 0, n = vec_size(v); i < n; ++i) {
    void *r = vec_elementAt(v, i);
    if (st == nullptr || !st->owns(r)) free(r);
  }
  vec_destroy(v);
}

void chip_releaseRanges(ChipInfo *ci) {
  if (ci->c_store == nullptr) return;
  ci->c_store->rangeBlock = 0;
  ci->c_store->rangesUsed = 0;
}

namespace {

void store_row(ChipInfo *ci, const KnownKey *k, const char *value);

// Stores a numeric or range value into the record (a text value is only
// kept in the tables): the test inline, as most entries are texts.
inline void apply_row(ChipInfo *ci, const KnownKey *k, const char *value) {
  if (value != nullptr && k->kind != KEY_TEXT) store_row(ci, k, value);
}
void warn_unknown(const char *key);

// Applies every kept value of a table again.
void reapply(ChipInfo *ci, const ChipKeys &table) {
  for (uint32_t group = 0; group < kReapplyGroups; ++group)
    for (size_t i = 0; i < table.count; ++i) {
      size_t row = table.order[i];
      if (kReapplyGroup[row] != group) continue;
      for (const ChipValue *v = table.lists[i].first; v != nullptr; v = v->next)
        apply_row(ci, &kKnownKeys[row], v->text);
    }
}

// ---- lines ---------------------------------------------------------------------

// An entry split into key and value.
struct Entry {
  char *key;       // ended in place
  size_t keyLen;
  char *value;     // none when the line has no value; ended in place
  size_t valueLen;
};

// Splits an entry into key and value; false when the line yields no key.
// Before the first section a key ends at '=', ':', blank, tab or line end
// and leading ones are skipped; inside a section a ':' belongs to the key.
// The value is the next run that ends at ':', '=', blank, tab or newline.
// The text is the reader's own, zero-padded (see PaddedStops).  Inlined
// into the reader's loops.
inline __attribute__((always_inline)) bool split_entry(char *s, bool fileWide, Entry *e) {
  if (fileWide) s += kFileKeyEnd.span(s);
  size_t n = fileWide ? kPaddedFileKeyEnd.cspan(s) : kPaddedKeyEnd.cspan(s);
  if (n == 0) return false;
  e->key = s;
  e->keyLen = n;
  char *rest = s + n;
  if (*rest != '\0') *rest++ = '\0';
  rest += kValueEnd.span(rest);
  size_t m = kPaddedValueEnd.cspan(rest);
  if (m == 0) {
    e->value = nullptr;
    e->valueLen = 0;
  } else {
    rest[m] = '\0';
    e->value = rest;
    e->valueLen = m;
  }
  return true;
}

// The name of a section header (the text after '[' up to the next ']' or
// '[', without the line end of a header that lacks its ']'), or none.
const char *section_name(char *s) {
  s += kBrackets.span(s);
  size_t n = kBrackets.cspan(s);
  while (n > 0 && kWhiteSet.in[static_cast<unsigned char>(s[n - 1])]) --n;
  if (n == 0) return nullptr;
  s[n] = '\0';
  return s;
}

// One INI file, read whole into the record's store at the start.  Lines are
// handed out as a line reader with a buffer of kLineBuffer bytes gives
// them: up to and with the newline, a longer line in pieces of
// kLineBuffer - 1 characters.  A line is ended in place by a zero written
// after it, and the byte it covered is put back when the next line is
// taken: the entry splitter ends keys and values in place, so a value of
// the line stays valid text as long as the record (one cut at a piece's end
// is copied).  Sixteen zero bytes follow the text, so a key's words can be
// loaded whole.  On a fatal message whose exit hook does not end the
// program (test and fuzz harnesses throw from it) the destructor still
// frees the record being read.
struct IniReader {
  char *data = nullptr;  // the store's text
  size_t size = 0;  // of the file's text
  size_t pos = 0;
  size_t lineEnd = 0;
  char covered = '\0';  // the byte the line's end zero replaced
  char *line = nullptr;
  ChipInfo *ci = nullptr;
  bool atEnd = false;

  static constexpr size_t kPad = kKeyRoom;
  static_assert(kPad >= 16, "a vector scan reads 16 bytes from its stop");

  ~IniReader() { chipinfo_free(ci); }
  // The place of the first newline of the max bytes at s, or max; a vector
  // scan may read up to 15 bytes past them, inside the padding.
  static size_t newline_in(const char *s, size_t max) {
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (size_t i = 0; i < max; i += 16) {
      __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
      if (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, nl)))) {
        size_t at = i + static_cast<size_t>(__builtin_ctz(bits));
        return at < max ? at : max;
      }
    }
    return max;
#else
    const void *nl = std::memchr(s, '\n', max);
    return nl != nullptr ? static_cast<size_t>(static_cast<const char *>(nl) - s) : max;
#endif
  }
  // The whole file; false when it cannot be opened.  A read error ends the
  // text where it happened, as it ends a line reader's input.
  bool open(const char *path, ChipStore *store) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    size_t room = 4096;
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) room = static_cast<size_t>(st.st_size) + 1;
    // Read into a buffer left unfilled (a text grown by resizing would
    // clear every byte before the read writes it) with room for the
    // padding, which becomes the store's text.
    std::unique_ptr<char[]> buf(new char[room + kPad]);
    size_t cap = room + kPad;
    for (;;) {
      if (cap - size < room) {
        size_t grown = std::max(cap * 2, size + room);
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), buf.get(), size);
        buf = std::move(bigger);
        cap = grown;
      }
      size_t want = cap - size;
      ssize_t n = ::read(fd, buf.get() + size, want);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      size += static_cast<size_t>(n);
      // A regular file gives less than asked only at its end.
      if (regular && static_cast<size_t>(n) < want) break;
      if (size == cap) room = std::max<size_t>(4096, size);
    }
    ::close(fd);
    if (cap - size < kPad) {
      std::unique_ptr<char[]> bigger(new char[size + kPad]);
      std::memcpy(bigger.get(), buf.get(), size);
      buf = std::move(bigger);
    }
    std::memset(buf.get() + size, 0, kPad);
    store->text = std::move(buf);
    store->textSize = size;
    data = store->text.get();
    covered = data[0];
    return true;
  }
  // Reads the next line; false at the end of the file.
  bool next() {
    char *text = data;
    text[lineEnd] = covered;
    if (pos >= size) {
      atEnd = true;
      covered = text[lineEnd];
      return false;
    }
    size_t max = std::min(size - pos, kLineBuffer - 1);
    size_t nl = newline_in(text + pos, max);
    size_t n = nl < max ? nl + 1 : max;
    line = text + pos;
    pos += n;
    lineEnd = pos;
    covered = text[lineEnd];
    text[lineEnd] = '\0';
    ++current_line;
    return true;
  }
  // Goes back to a place a line was taken from.
  void seek(size_t to) {
    data[lineEnd] = covered;
    covered = data[lineEnd];
    pos = to;
    atEnd = false;
  }
  char *text() { return line + kWhiteSet.span(line); }
  // The length of the current line from s (a place in it) to its end.
  uint32_t restOf(const char *s) const { return static_cast<uint32_t>(data + lineEnd - s); }
  // When the current line, the entry of waiting key `row`, ends in a
  // newline: takes the lines after it that are waiting keys' entries in
  // the usual spelling from their first character and end in a newline
  // within one read, as next() and the reading loops would take them one
  // by one, as the current line's continuation (their keys entered in
  // `table`), so that a run of register lines is one newline scan a line
  // and one waiting entry.  True when it took any.
  bool takeRun(ChipKeys &table, size_t row) {
    table.entry(row);
    if (data[lineEnd - 1] != '\n') return false;
    data[lineEnd] = covered;
    size_t from = pos;
    for (int w; pos < size && (w = waiting_key(data + pos)) >= 0;) {
      size_t max = std::min(size - pos, kLineBuffer - 1);
      size_t nl = newline_in(data + pos, max);
      if (nl >= max) break;
      table.entry(static_cast<size_t>(w));
      pos += nl + 1;
      ++current_line;
    }
    lineEnd = pos;
    covered = data[lineEnd];
    data[lineEnd] = '\0';
    return pos != from;
  }
  // A value of the current line as text that stays: copied when it runs up
  // to the end of a piece of a longer line (the zero there is temporary).
  const char *keep(ChipStore *store, const Entry &e) {
    if (e.value == nullptr) return nullptr;
    if (e.value + e.valueLen == data + lineEnd && covered != '\0') return store->copy(e.value, e.valueLen);
    return e.value;
  }
  ChipInfo *release() {
    ChipInfo *r = ci;
    ci = nullptr;
    return r;
  }
};

}  // namespace

// Each line is split as the reader would have split it when it was read: its
// end zero put back for the while, and a value that runs up to the end of a
// piece of a longer line copied (see IniReader::keep).  Nothing but the
// line's own bytes has changed since: the splitter writes only inside the
// line it splits.
const char *ChipStore::splitWaiting(char *line, char *end, bool fileWide) {
  char after = *end;
  *end = '\0';
  Entry e;
  const char *value = nullptr;
  if (split_entry(line, fileWide, &e) && e.value != nullptr)
    value = e.value + e.valueLen == end && after != '\0' ? copy(e.value, e.valueLen) : e.value;
  *end = after;
  return value;
}

void ChipStore::settle(ChipKeys &table) {
  for (const WaitingEntry &w : table.waiting) {
    char *line = const_cast<char *>(w.text);  // the store's own copy of the file
    if (w.length == WaitingEntry::kSplit) {
      add(table, w.row, w.text);
    } else if (w.row != WaitingEntry::kRun) {
      add(table, w.row, splitWaiting(line, line + w.length, w.fileWide));
    } else {
      for (char *end = line + w.length; line < end;) {
        char *next = static_cast<char *>(std::memchr(line, '\n', static_cast<size_t>(end - line))) + 1;
        size_t row = static_cast<size_t>(waiting_key(line));  // before the split ends the key in place
        add(table, row, splitWaiting(line, next, w.fileWide));
        line = next;
      }
    }
  }
  table.waiting.clear();
}

namespace {

// Clears the device fields at a section header.  The reader's own fields
// (name, file, key tables) stay; MAKE, ALIAS and the architecture are reset
// to what the file-wide part gave, so a listing never carries one device's
// maker, alias or architecture into the next.
void start_section(ChipInfo *ci, const ArchInfo *fileArch) {
  chip_clearDevice(ci);
  free(ci->c_alias);
  ci->c_alias = nullptr;
  free(ci->c_make);
  ci->c_make = nullptr;
  ci->c_arch = fileArch;
}

}  // namespace

[[noreturn]] void chip_fatalArgs(uint32_t number, const MsgArg *args, size_t nargs) {
  msg_issue(number, args, nargs);
  msg_exit(1);
}

const char *chipinfo_currentFile() { return current_file; }
uint32_t chipinfo_currentLine() { return current_line; }

// ---- finding a device's file --------------------------------------------------

namespace {

// chip_INI_path, also telling whether the path found is a directory (from
// the same look at it).  The device's own file in "ini" is looked for first
// with its relative name put together here: the name alone is made only
// when that file is missing.
const char *ini_path(const char *name, bool *isDir) {
  *isDir = false;
  if (name == nullptr) return nullptr;
  struct stat st;
  auto found = [&](const char *path) {
    if (path == nullptr || stat(path, &st) != 0) return false;
    *isDir = S_ISDIR(st.st_mode);
    return true;
  };
  {
    // What cache_pathJoin("ini", lower_ini_name(name)) gives.
    const char *n = *name == '/' ? name + 1 : name;
    std::string rel = "ini/";
    rel.reserve(rel.size() + std::strlen(n) + 4);
    for (const char *c = n; *c; c++) rel += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c + ('a' - 'A')) : *c;
    rel += ".ini";
    const char *path = reg_mkpath(REG_DAT, rel.c_str());
    if (found(path)) return path;
  }
  const char *path = reg_mkpath(REG_DAT, lower_ini_name(name));
  if (found(path)) return path;
  const char *rest = strncasecmp(name, "vyk", 3) == 0 ? name + 3 : name;
  path = reg_mkpath(REG_DAT, std::strncmp(rest, "18", 2) == 0 ? "drover-18.ini" : "drover.ini");
  return found(path) ? path : nullptr;
}

}  // namespace

const char *chip_INI_path(const char *name) {
  bool isDir;
  return ini_path(name, &isDir);
}

const char *chip_alias_INI_path(const ChipInfo *ci) {
  TRACE_ENTER("chip_alias_INI_path", "%s", ci && ci->c_name ? ci->c_name : "");
  const char *result = nullptr;
  if (ci == nullptr || ci->c_alias == nullptr) {
    TRACE_EXIT("chip_alias_INI_path", "%s has no alias", ci && ci->c_name ? ci->c_name : "");
    return nullptr;
  }
  result = chip_INI_path(ci->c_alias);
  if (result == nullptr && ci->c_file != nullptr) {
    const char *dir = cache_dirname(ci->c_file);
    const char *path = cache_pathJoin(dir, lower_ini_name(ci->c_alias));
    if (file_exists(path)) result = path;
  }
  if (result == nullptr)
    TRACE_EXIT("chip_alias_INI_path", "cannot find %s", ci->c_alias);
  else
    TRACE_EXIT("chip_alias_INI_path", "%s", result);
  return result;
}

namespace {

// chipinfo_read of a path already interned (the file every message about
// its data names).
ChipInfo *read_file(const char *path, const char *name, void *context, ChipDeviceHook hook);

// chipinfo_find; with `quiet` a device for which no file is found gives none
// instead of message 2043.
ChipInfo *find_device(const char *path, const char *name, void *context, ChipDeviceHook hook, bool quiet) {
  if (name == nullptr) return nullptr;
  // One look at the path answers both whether it exists and whether it is a
  // directory.
  struct stat st;
  bool exists = path != nullptr && stat(path, &st) == 0;
  if (*name != '\0' && !exists) {
    const char *own = chip_INI_path(name);
    path = own != nullptr ? cache_dirname(own) : nullptr;
    exists = path != nullptr && stat(path, &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    if (*name == '\0') {
      std::vector<std::string> files;
      if (DIR *d = opendir(path)) {
        while (struct dirent *e = readdir(d)) {
          const char *n = e->d_name;
          if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
          size_t len = std::strlen(n);
          if (len < 3 || !ascii_sameNoCase(n + len - 3, "ini")) continue;
          // The entry's type when the directory gives it; a link or an
          // unknown type is looked up.
          bool dir = e->d_type == DT_DIR;
          if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) dir = is_directory(cache_pathJoin(path, n));
          if (dir) continue;
          files.emplace_back(n);
        }
        closedir(d);
      }
      std::sort(files.begin(), files.end());
      for (const std::string &f : files) read_file(cache_pathJoin(path, f.c_str()), "", context, hook);
      return nullptr;
    }
    const char *file = cache_pathJoin(path, lower_ini_name(name));
    path = file_exists(file) ? file : chip_INI_path(name);
  }
  if (path == nullptr && quiet) return nullptr;
  return chipinfo_read(path, name, context, hook);
}

}  // namespace

ChipInfo *chipinfo_find(const char *path, const char *name, void *context, ChipDeviceHook hook) {
  return find_device(path, name, context, hook, false);
}

// Asking whether a device exists is no error: a device without any INI
// file is none here, where a read would report message 2043.
ChipInfo *chipinfo_get(const char *path, const char *name) {
  if (path == nullptr && name != nullptr && *name != '\0') {
    bool isDir;
    const char *own = ini_path(name, &isDir);
    if (own != nullptr && !isDir) return read_file(own, name, nullptr, nullptr);
    return find_device(own, name, nullptr, nullptr, true);
  }
  return find_device(path != nullptr ? path : chip_INI_path(name), name, nullptr, nullptr, true);
}

ChipInfo *chipinfo_load(const char *path, const char *name) {
  const char *searched = path;
  ChipInfo *ci;
  bool isDir = false;
  if (path == nullptr) searched = ini_path(name, &isDir);
  // The file found for the device is read at once: it was looked at, and its
  // name is interned already.
  if (path == nullptr && searched != nullptr && !isDir && *name != '\0')
    ci = read_file(searched, name, nullptr, nullptr);
  else
    ci = chipinfo_find(searched, name, nullptr, nullptr);
  if (ci == nullptr) chip_fatal(922, name ? name : "", searched ? searched : "");
  return ci;
}

void chipinfo_forEach(const char *path, void *context, ChipDeviceHook hook) {
  chipinfo_find(path, "", context, hook);
}

// ---- reading a file -----------------------------------------------------------

ChipInfo *chipinfo_read(const char *path, const char *name, void *context, ChipDeviceHook hook) {
  if (name == nullptr) return nullptr;
  return read_file(path != nullptr ? cache_string(path) : nullptr, name, context, hook);
}

namespace {

ChipInfo *read_file(const char *path, const char *name, void *context, ChipDeviceHook hook) {
  current_file = path;
  if (path == nullptr) chip_fatal(2043);
  IniReader in;
  // Default-initialised: a key table clears only its slots (see ChipKeys).
  std::unique_ptr<ChipStore> store(new ChipStore);
  if (!in.open(path, store.get())) chip_fatal(141, "chip info", path);

  in.ci = static_cast<ChipInfo *>(safe_calloc(sizeof(ChipInfo)));
  ChipInfo *ci = in.ci;
  ci->c_file = current_file;
  ci->c_store = store.release();
  ChipStore *st = ci->c_store;
  int fileArchSeen = 0, sectionArchSeen = 0;
  current_line = 0;
  if (!in.next()) {
    current_line = 1;
    chip_fatal(920);
  }

  // The file-wide part.
  for (;;) {
    char *s = in.text();
    if (*s == '[') break;
    if (*s != '\0' && *s != '#') {
      Entry e;
      if (int w = waiting_key(s); w >= 0) {
        bool run = in.takeRun(st->global, static_cast<size_t>(w));
        st->wait(st->global, static_cast<size_t>(w), s, in.restOf(s), true, run);
      } else if (split_entry(s, true, &e)) {
        const KnownKey *k = known_key(e.key, e.keyLen);
        if (k != nullptr && k->kind == KEY_ARCH) {
          chipinfo_setArch(ci, &fileArchSeen, e.value);
        } else if (k == nullptr) {
          warn_unknown(e.key);
        } else {
          apply_row(ci, k, e.value);
          st->enter(st->global, row_of(k), in.keep(st, e));
        }
      }
    }
    if (!in.next()) break;
  }
  const ArchInfo *fileArch = ci->c_arch;

  std::string wanted = name;
  bool haveTail = false;
  std::string tailName;
  size_t tailPos = 0;
  uint32_t tailLine = 0;

  // Whether the section just read left the record as applying the
  // file-wide entries and then the section's entries table by table would
  // (what a listing gives every device): so when the file has no file-wide
  // entries, no entry was applied before the section's ARCH line changed
  // how entries are stored, and FLASH_WRITE (which also sets the erase size
  // when none is set yet) and FLASH_ERASE do not both occur.
  bool sectionExact = true;

  // Reads the section whose header was just read, up to the next header or
  // the end of the file, and completes the record.
  auto readSection = [&](const std::string &sectionName) {
    free(ci->c_name);
    ci->c_name = copy_text(sectionName.c_str());
    bool applied = false, flashWrite = false, flashErase = false;
    sectionExact = st->global.count == 0;
    while (in.next()) {
      char *s = in.text();
      if (*s == '[') break;
      if (*s == '\0' || *s == '#') continue;
      if (int w = waiting_key(s); w >= 0) {
        applied = true;
        bool run = in.takeRun(st->section, static_cast<size_t>(w));
        st->wait(st->section, static_cast<size_t>(w), s, in.restOf(s), false, run);
        continue;
      }
      Entry e;
      if (!split_entry(s, false, &e)) continue;
      const KnownKey *k = known_key(e.key, e.keyLen);
      if (k == nullptr) {
        applied = true;
        warn_unknown(e.key);
        continue;
      }
      size_t row = row_of(k);
      if (k->kind == KEY_ARCH) {
        if (applied) sectionExact = false;
        chipinfo_setArch(ci, &sectionArchSeen, e.value);
      } else if (row == CK_ALIAS) {
        free(ci->c_alias);
        ci->c_alias = e.value != nullptr ? copy_text(e.value) : nullptr;
      } else {
        if (row == CK_MAKE) {
          free(ci->c_make);
          ci->c_make = e.value != nullptr ? copy_text(e.value) : nullptr;
        }
        applied = true;
        if (row == CK_FLASH_WRITE) flashWrite = true;
        if (row == CK_FLASH_ERASE) flashErase = true;
        apply_row(ci, k, e.value);
        st->enter(st->section, row, in.keep(st, e));
      }
    }
    if (flashWrite && flashErase) sectionExact = false;
    if (!fileArchSeen && !sectionArchSeen) chip_fatal(1026, current_file, current_line);
    sectionArchSeen = 0;
    vyk1x_chip_post(ci);
  };

  for (;;) {
    if (in.atEnd) break;
    // At a section header.
    std::string header = in.text();
    const char *secName = section_name(&header[0]);
    if (secName == nullptr) chip_fatal(1024, current_file, current_line);
    std::string sectionName = secName;
    start_section(ci, fileArch);
    bool take = hook != nullptr || wanted.empty() || ascii_sameNoCase(sectionName.c_str(), wanted.c_str());
    if (take) {
      readSection(sectionName);
      if (hook == nullptr) {
        return in.release();
      }
      // Every device of a listing sees the file-wide entries applied: the
      // record is made again from both tables unless reading the section
      // already gave what that makes.
      if (!sectionExact) {
        chip_clearDevice(ci);
        reapply(ci, st->global);
        reapply(ci, st->section);
        vyk1x_chip_post(ci);
      }
      if (hook(context, ci) != 0) return nullptr;
      st->section.clear();
      continue;  // at the line that ended the section
    }
    size_t wl = wanted.size(), sl = sectionName.size();
    if (wl < sl && ascii_sameNoCase(sectionName.c_str() + (sl - wl), wanted.c_str())) {
      if (haveTail) return nullptr;
      haveTail = true;
      tailName = sectionName;
      tailPos = in.pos;
      tailLine = current_line;
    }
    // Skip to the next section header.
    while (in.next())
      if (*in.text() == '[') break;
  }

  if (haveTail) {
    in.seek(tailPos);
    current_line = tailLine;
    wanted = tailName;
    start_section(ci, fileArch);
    readSection(tailName);
    return in.release();
  }
  return nullptr;
}

}  // namespace

void chipinfo_free(ChipInfo *ci) {
  if (ci == nullptr) return;
  chip_clearDevice(ci);
  free(ci->c_name);
  free(ci->c_alias);
  free(ci->c_make);
  delete ci->c_store;
  free(ci);
}

// ---- keys ---------------------------------------------------------------------

const ChipValueList *chip_rowValues(const ChipInfo *ci, int row) {
  if (ci == nullptr || ci->c_store == nullptr || row < 0 || static_cast<size_t>(row) >= kKnownCount) return nullptr;
  size_t r = static_cast<size_t>(row);
  ChipStore *st = ci->c_store;
  if (const ChipValueList *v = st->find(st->section, r)) return v;
  return st->find(st->global, r);
}

const char *chip_rowValue(const ChipInfo *ci, int row) {
  const ChipValueList *v = chip_rowValues(ci, row);
  return v != nullptr && v->first != nullptr ? v->first->text : nullptr;
}

// Only known keys are kept: any other key has no values.
const ChipValueList *chipinfo_getValues(const ChipInfo *ci, const char *key) {
  if (ci == nullptr || key == nullptr) return nullptr;
  const KnownKey *k = stored_key(key);
  return k != nullptr ? chip_rowValues(ci, static_cast<int>(row_of(k))) : nullptr;
}

const ChipValueList *chipinfo_getGlobalValues(const ChipInfo *ci, const char *key) {
  if (ci == nullptr || key == nullptr || ci->c_store == nullptr) return nullptr;
  const KnownKey *k = stored_key(key);
  return k != nullptr ? ci->c_store->find(ci->c_store->global, row_of(k)) : nullptr;
}

const char *chipinfo_getValue(const ChipInfo *ci, const char *key) {
  const ChipValueList *v = chipinfo_getValues(ci, key);
  return v != nullptr && v->first != nullptr ? v->first->text : nullptr;
}

namespace {

// The fault of a count check, if any: `label` names the keys, joined by '/'.
template <class Label>
void check_total(int required, int expected, bool present, uint32_t total, Label label) {
  if (!(required && !present) && (expected == -1 || !present || total == static_cast<uint32_t>(expected))) return;
  std::string text = label();
  const char *l = text.c_str();
  if (required && !present) chip_fatal(1015, l, current_file, current_line);
  if (total == 0) chip_fatal(1016, expected == 1 ? "" : "s", l, current_file, current_line);
  if (expected == 0) chip_fatal(1017, total == 1 ? "" : "s", l, current_file, current_line);
  if (expected == 1 && total == 2) chip_fatal(1019, l, current_file, current_line);
  chip_fatal(1018, l, total == 1 ? "" : "s", total, static_cast<uint32_t>(expected), current_file,
             current_line);
}

}  // namespace

void chipinfo_checkCount(const ChipInfo *ci, int required, int expected, ...) {
  va_list ap, names;
  va_start(ap, expected);
  va_copy(names, ap);
  bool present = false;
  uint32_t total = 0;
  while (const char *key = va_arg(ap, const char *)) {
    if (const ChipValueList *v = chipinfo_getValues(ci, key)) {
      present = true;
      total += v->count;
    }
  }
  va_end(ap);
  struct Guard {
    va_list &names;
    ~Guard() { va_end(names); }
  } guard{names};
  check_total(required, expected, present, total, [&] {
    std::string label;
    while (const char *key = va_arg(names, const char *)) {
      if (!label.empty()) label += "/";
      label += key;
    }
    return label;
  });
}

void chip_checkRow(const ChipInfo *ci, int required, int expected, int row) {
  const ChipValueList *v = chip_rowValues(ci, row);
  check_total(required, expected, v != nullptr, v != nullptr ? v->count : 0,
              [row] { return std::string(kKnownKeys[row].name); });
}

// The checks after every device test some twenty keys each: a key whose
// count is right is known from its two table slots, and only a fault (or a
// waiting key, whose lines would have to be split first) takes
// chip_checkRow's way, which reports it.
void chip_checkRows(const ChipInfo *ci, int required, int expected, std::initializer_list<int> rows) {
  const ChipStore *st = ci != nullptr ? ci->c_store : nullptr;
  for (int row : rows) {
    size_t r = static_cast<size_t>(row);
    if (st != nullptr && r < kKnownCount && !waits(r)) {
      const ChipValueList *v = st->section.find(r);
      if (v == nullptr) v = st->global.find(r);
      if (v == nullptr ? !required : expected == -1 || v->count == static_cast<uint32_t>(expected)) continue;
    }
    chip_checkRow(ci, required, expected, row);
  }
}

int chipinfo_setKey(ChipInfo *ci, const char *key, const char *value) {
  const KnownKey *k = stored_key(key);
  if (k == nullptr) {
    warn_unknown(key);
    return 0;
  }
  apply_row(ci, k, value);
  return 1;
}

namespace {

// An unknown key is reported once for its line (a listing applies the
// file-wide keys again for every device).
void warn_unknown(const char *key) {
  if (warned_keys == nullptr) warned_keys = new std::set<std::pair<std::string, uint32_t>>;
  std::pair<std::string, uint32_t> where(key, current_line);
  if (warned_keys->count(where)) return;
  warned_keys->insert(std::move(where));
  msg_noline(1020, key, current_file ? current_file : "", current_line);
}

// apply_row's numeric and range values.  A numeric value is read as
// chipinfo_scanHex reads it, a range value as chipinfo_scanRange reads it,
// pair after pair, in one walk: delimiters, a token whose leading
// hexadecimal digits are the low bound, delimiters, the high bound's token.
void store_row(ChipInfo *ci, const KnownKey *k, const char *value) {
  if (k->kind == KEY_NUMERIC) {
    uint64_t v;
    const char *p = value + kHexDelims.span(value);
    if (!read_token_hex(p, kHexDelims, &v)) chip_fatal(1021, k->name, current_file, current_line);
    chip_setValue(ci, k->index, v);
    if (chipinfo_valueHook) chipinfo_valueHook(ci, k->index, v);
  } else if (k->kind == KEY_RANGE) {
    const char *p = value;
    for (;;) {
      p += kRangeDelims.span(p);
      if (*p == '\0') break;
      uint64_t lo, hi;
      if (!read_token_hex(p, kRangeDelims, &lo)) chip_fatal(1022, k->name, current_file, current_line);
      p += kRangeDelims.span(p);
      if (!read_token_hex(p, kRangeDelims, &hi) || lo > hi) chip_fatal(1022, k->name, current_file, current_line);
      // Device addresses are 32-bit: a bound beyond that is no address.
      if (hi > 0xFFFFFFFFu) chip_fatal(1022, k->name, current_file, current_line);
      chip_setRange(ci, k->index, lo, hi);
      if (chipinfo_rangeHook) chipinfo_rangeHook(ci, k->index, lo, hi);
    }
  }
}

}  // namespace

void chipinfo_setArch(ChipInfo *ci, int *archSeen, const char *value) {
  if (*archSeen) msg(816, current_file, current_line);
  if (value == nullptr) chip_fatal(1024, current_file, current_line);
  const ArchInfo *row = chip_archTable;
  while (row->name != nullptr && !ascii_sameNoCase(row->name, value)) ++row;
  if (row->name == nullptr) chip_fatal(1025, current_file, current_line);
  ci->c_arch = row;
  *archSeen = 1;
}

const char *chipinfo_archName(uint32_t bits) {
  for (const ArchInfo *row = chip_archTable; row->name != nullptr; ++row)
    if (row->bits == bits) return row->name;
  return nullptr;
}

int chip_isArch(const ChipInfo *ci, uint32_t mask) {
  return ci != nullptr && ci->c_arch != nullptr && (ci->c_arch->bits & mask) != 0;
}

int chip_isTest(const ChipInfo *ci) {
  return ci != nullptr && ci->c_make != nullptr && ascii_sameNoCase(ci->c_make, "test");
}

void chipinfo_error(const ChipInfo *ci, const char *format, ...) {
  char text[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::string t = text;
  if (ci != nullptr && ci->c_name != nullptr) {
    t += " for chip ";
    t += ci->c_name;
  }
  chip_fatal(919, t, current_file ? current_file : "", current_line);
}

// ---- value texts --------------------------------------------------------------

const char *skip_0x(const char *text) {
  if (text != nullptr && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return text + 2;
  return text;
}

namespace {

// Hexadecimal digits at the start of s ("0x" prefix accepted); characters
// after them are ignored.  False when there is no digit.
bool read_hex(const char *s, size_t len, uint64_t *result) {
  size_t i = 0;
  if (len >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hex_value(s[2]) < 16) i = 2;
  uint64_t v = 0;
  size_t start = i;
  for (unsigned d; i < len && (d = hex_value(s[i])) < 16; ++i) v = v > (UINT64_MAX >> 4) ? UINT64_MAX : (v << 4) | d;
  if (i == start) return false;
  *result = v;
  return true;
}

// The token starting at or after *p (delimiters in `delims`); advances *p
// past it.  False when there is none.
bool next_token(const char **p, const CharSet &delims, const char **tok, size_t *len) {
  const char *s = *p + delims.span(*p);
  if (*s == '\0') {
    *p = s;
    return false;
  }
  size_t n = delims.cspan(s);
  *tok = s;
  *len = n;
  *p = s + n;
  return true;
}

}  // namespace

int chipinfo_scanHex(const char *text, uint64_t *result) {
  if (text == nullptr) return 0;
  const char *p = text, *tok;
  size_t len;
  if (!next_token(&p, kHexDelims, &tok, &len)) return 0;
  return read_hex(tok, len, result) ? 1 : 0;
}

int chipinfo_scanRange(const char **cursor, uint64_t *lo, uint64_t *hi) {
  if (*cursor == nullptr) return 1;
  const CharSet &delims = kRangeDelims;
  const char *p = *cursor, *tok;
  size_t len;
  if (!next_token(&p, delims, &tok, &len)) {
    *cursor = nullptr;
    return 1;
  }
  uint64_t a, b;
  if (!read_hex(tok, len, &a)) return 0;
  if (!next_token(&p, delims, &tok, &len) || !read_hex(tok, len, &b) || a > b) return 0;
  *lo = a;
  *hi = b;
  p += delims.span(p);
  *cursor = *p != '\0' ? p : nullptr;
  return 1;
}

int parse_range_edits(const char *text, void *context, RangeEditFunc add, RangeEditFunc remove) {
  if (text == nullptr || *text == '\0') return 0;
  auto number = [](const char **p, uint64_t *v) {
    const char *s = *p;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
    if (!std::isxdigit(static_cast<unsigned char>(*s))) return false;
    uint64_t r = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*s)); ++s) {
      unsigned c = static_cast<unsigned char>(*s);
      unsigned d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      r = r > (UINT64_MAX >> 4) ? UINT64_MAX : (r << 4) | d;
    }
    *v = r;
    *p = s;
    return true;
  };
  char sign = '+';
  const char *p = text;
  for (;;) {
    if (*p == '+' || *p == '-') sign = *p++;
    uint64_t lo, hi;
    if (!number(&p, &lo)) return 0;
    if (*p++ != '-') return 0;
    if (!number(&p, &hi)) return 0;
    if (lo > hi) return 0;
    if (sign == '-') {
      if (remove) remove(context, lo, hi);
    } else if (add) {
      add(context, lo, hi);
    }
    if (*p == '\0') return 1;
    if (*p++ != ',') return 0;
  }
}
