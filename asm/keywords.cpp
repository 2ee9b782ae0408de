// Keyword tables: layout, the character filter and lookup.
#include "asm/keywords.h"

#include <array>
#include <cstring>
#include <iterator>

#include "asm/records.h"
#include "common/alert.h"

namespace {

// No keyword is this long: a name has at most kKeywordNameSize - 1
// characters, so a candidate is compared within its entry.
constexpr size_t kMaxWord = kKeywordNameSize;

// keyword_lower of every byte, read by the lookup.
constexpr auto kLower = [] {
  std::array<char, 256> t{};
  // A byte above 0x7F is never in A to Z, so it maps to itself whether char is signed or not.
  for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = keyword_lower(static_cast<char>(b));
  return t;
}();

// The lexer asks this table before the main one while nameSpace is not NS_ORDINARY, so a word
// found here hides a main keyword of the same name.
constexpr KeywordEntry kPsectFlags[] = {
    {"abs", TK_PSECTFLAG, 0x80, 0, 0, SHAPE_NONE},     {"global", TK_PSECTFLAG, 0x10, 0, 0, SHAPE_NONE},
    {"local", TK_PSECTFLAG, 0x800, 0, 0, SHAPE_NONE},  {"ovrld", TK_PSECTFLAG, 0x40, 0, 0, SHAPE_NONE},
    {"pure", TK_PSECTFLAG, 0x20, 0, 0, SHAPE_NONE},    {"bit", TK_PSECTFLAG, 0x400, 0, 0, SHAPE_NONE},
    {"inpage", TK_PSECTFLAG, 0x800, 0, 0, SHAPE_NONE}, {"note", TK_PSECTFLAG, 0x1000, 0, 0, SHAPE_NONE},
    {"reloc", TK_PF_RELOC, 0, 0, 0, SHAPE_NONE},       {"size", TK_PF_SIZE, 0, 0, 0, SHAPE_NONE},
    {"class", TK_PF_CLASS, 0, 0, 0, SHAPE_NONE},       {"space", TK_PF_SPACE, 0, 0, 0, SHAPE_NONE},
    {"delta", TK_PF_DELTA, 0, 0, 0, SHAPE_NONE},       {"with", TK_PF_WITH, 0, 0, 0, SHAPE_NONE},
    {"pad", TK_PF_PAD, 0, 0, 0, SHAPE_NONE},           {"merge", TK_PF_MERGE, 0, 0, 0, SHAPE_NONE},
    {"split", TK_PF_SPLIT, 0, 0, 0, SHAPE_NONE},       {"inline", TK_PF_INLINE, 0, 0, 0, SHAPE_NONE},
    {"keep", TK_PF_KEEP, 0, 0, 0, SHAPE_NONE},         {"pa", TK_PF_PA, 0, 0, 0, SHAPE_NONE},
    {"optim", TK_PF_OPTIM, 0, 0, 0, SHAPE_NONE},       {"jump", TK_PF_JUMP, 0, 0, 0, SHAPE_NONE},
    {"peep", TK_PF_PEEP, 0, 0, 0, SHAPE_NONE},         {"remove", TK_PF_REMOVE, 0, 0, 0, SHAPE_NONE},
    {"group", TK_PF_GROUP, 0, 0, 0, SHAPE_NONE},       {"noexec", TK_PF_NOEXEC, 0, 0, 0, SHAPE_NONE},
    {"mintzl", TK_PF_MINTZL, 0, 0, 0, SHAPE_NONE},     {"codecov", TK_PF_CODECOV, 0, 0, 0, SHAPE_NONE},
};

// Opposite words share one token and differ in the number after it: "cond" gives TK_COND with 1,
// "nocond" TK_COND with 0. The lexer hands that number on in tokInt.
constexpr KeywordEntry kOptControls[] = {
    {"cond", TK_COND, 1, 0, 0, SHAPE_NONE},
    {"nocond", TK_COND, 0, 0, 0, SHAPE_NONE},
    {"expand", TK_EXPAND, 1, 0, 0, SHAPE_NONE},
    {"noexpand", TK_EXPAND, 0, 0, 0, SHAPE_NONE},
    {"include", TK_INCLUDE, 1, 0, 0, SHAPE_NONE},
    {"list", TK_LIST, 1, 0, 0, SHAPE_NONE},
    {"nolist", TK_LIST, 0, 0, 0, SHAPE_NONE},
    {"title", TK_TITLE, 1, 0, 0, SHAPE_NONE},
    {"subtitle", TK_SUBTITLE, 1, 0, 0, SHAPE_NONE},
    {"callstack", TK_CALLSTACK, 1, 0, 0, SHAPE_NONE},
    {"stack", TK_CALLSTACK, 0, 0, 0, SHAPE_NONE},
    {"pagelength", TK_PAGELENGTH, 1, 0, 0, SHAPE_NONE},
    {"pagewidth", TK_PAGEWIDTH, 1, 0, 0, SHAPE_NONE},
    {"asmopt_on", TK_ASMOPT_ONOFF, 1, 0, 0, SHAPE_NONE},
    {"asmopt_off", TK_ASMOPT_ONOFF, 0, 0, 0, SHAPE_NONE},
    {"asmopt_push", TK_ASMOPT_PUSHPOP, 1, 0, 0, SHAPE_NONE},
    {"asmopt_pop", TK_ASMOPT_PUSHPOP, 0, 0, 0, SHAPE_NONE},
};

constexpr KeywordEntry kAsmoptArgs[] = {
    {"off", TK_ASMOPT_OFF, 0, 0, 0, SHAPE_NONE},
    {"on", TK_ASMOPT_ON, 1, 0, 0, SHAPE_NONE},
    {"push", TK_ASMOPT_PUSH, 2, 0, 0, SHAPE_NONE},
    {"pop", TK_ASMOPT_POP, 3, 0, 0, SHAPE_NONE},
};

constexpr KeywordEntry kListOptions[] = {
    {"c", TK_LIST_C, 0, 0, 0, SHAPE_NONE},   {"t", TK_LIST_T, 0, 0, 0, SHAPE_NONE},
    {"r", TK_LIST_R, 0, 0, 0, SHAPE_NONE},   {"n", TK_LIST_N, 0, 0, 0, SHAPE_NONE},
    {"x", TK_LIST_X, 0, 0, 0, SHAPE_NONE},   {"p", TK_LIST_P, 0, 0, 0, SHAPE_NONE},
    {"on", TK_LIST_ON, 0, 0, 0, SHAPE_NONE}, {"off", TK_LIST_OFF, 0, 0, 0, SHAPE_NONE},
};

// N is deduced from the array, so the count follows the table when entries are added. The array
// has static storage, so the pointer stays good for the whole run; count is written without a test
// and must not be null.
template <size_t N> const KeywordEntry *give(const KeywordEntry (&a)[N], size_t *count) {
  *count = N;
  return a;
}

}  // namespace

const KeywordEntry *psect_flag_entries(size_t *count) { return give(kPsectFlags, count); }
const KeywordEntry *opt_control_entries(size_t *count) { return give(kOptControls, count); }
const KeywordEntry *asmopt_arg_entries(size_t *count) { return give(kAsmoptArgs, count); }
const KeywordEntry *list_option_entries(size_t *count) { return give(kListOptions, count); }

// One pass over the word lowers each character into a small buffer, asks
// the filter (its first eight characters) and builds the hash; a candidate
// entry is then compared with the lowered word at once.  Lowering and the
// filter are a table read each, by the byte as it stands.
const KeywordEntry *KeywordTable::find(std::string_view word) const {
  const size_t len = word.size();
  // Also bounds the writes to low, and leaves at least one zero byte after the word, which keeps
  // "pa" from matching "pad".
  if (len >= kMaxWord) return nullptr;
  // The word lowered, with zero bytes after it as an entry's name has, so
  // that a candidate's whole name is compared at once.
  char low[kKeywordNameSize] = {};
  uint32_t h = 0;
  // Shared by both loops: the second goes on where the filtered one stopped, or starts at 0 in a
  // table without a filter.
  size_t i = 0;
  if (filter_) {
    const size_t head = len < 8 ? len : 8;
    for (; i < head; ++i) {
      const unsigned char b = static_cast<unsigned char>(word[i]);
      // Passing proves nothing: the filter folds bytes to seven bits, so 0xE1 passes wherever "a"
      // does, and the compare below decides.
      if ((filter_[b] >> i) & 1) return nullptr;
      const char c = kLower[b];
      low[i] = c;
      h = static_cast<uint32_t>((static_cast<signed char>(c) * 512) + static_cast<int32_t>(h >> 2)) & 0xFFFF;
    }
  }
  for (; i < len; ++i) {
    const char c = kLower[static_cast<unsigned char>(word[i])];
    low[i] = c;
    // Must stay the same step as keyword_hash, which placed the entries. For "on": 111 * 512 =
    // 56832, then 110 * 512 + 14208 = 70528, kept to 4992.
    h = static_cast<uint32_t>((static_cast<signed char>(c) * 512) + static_cast<int32_t>(h >> 2)) & 0xFFFF;
  }
  const uint32_t n = nslots_;
  uint32_t slot = len == 0 ? 0 : h % n;
  size_t step = 1;
  // Follows the same path as keyword_layout. In the LIST table "on" has home 4992 % 17 = 11, which
  // holds "c"; slot 12 holds "t"; the next step of 3 finds it in slot 15.
  for (size_t probes = 0; probes < n; ++probes) {
    const uint16_t at = slots_[slot];
    // Entries are never removed, so an empty slot on the path means the word was not laid out.
    if (at == 0) return nullptr;
    const KeywordEntry *e = &entries_[at - 1];
    if (std::memcmp(e->name, low, kKeywordNameSize) == 0) return e;
    slot = static_cast<uint32_t>((slot + step) % n);
    step += 2;
  }
  return nullptr;
}

const KeywordEntry *KeywordTable::byTokenValue(int token, int value) const {
  // A plain scan, as the hash covers names only. Table order matters where values repeat:
  // TK_PSECTFLAG with 0x800 gives "local", not "inpage".
  for (size_t i = 0; i < count_; ++i)
    if (entries_[i].token == token && entries_[i].value == value) return &entries_[i];
  return nullptr;
}

namespace {
// The probe reaches only (p + 1) / 2 different slots of a prime p, so keep each prime above twice
// its entry count. The LIST table is the tightest: 8 entries, 9 reachable slots of 17.
constexpr auto kPsectFlagLayout = keyword_layout<59>(kPsectFlags, false);
constexpr auto kOptControlLayout = keyword_layout<43>(kOptControls, false);
constexpr auto kAsmoptArgLayout = keyword_layout<11>(kAsmoptArgs, false);
constexpr auto kListOptionLayout = keyword_layout<17>(kListOptions, false);
}  // namespace

// Each table keeps pointers to its entries and layout, so both must outlive it, and the layout
// must be made from that same array, since its slots hold indexes into it.
KeywordTables::KeywordTables()
    : main(target_keywordTable()),
      psectFlags(kPsectFlags, std::size(kPsectFlags), kPsectFlagLayout, false),
      optControls(kOptControls, std::size(kOptControls), kOptControlLayout, false),
      asmoptArgs(kAsmoptArgs, std::size(kAsmoptArgs), kAsmoptArgLayout, false),
      listOptions(kListOptions, std::size(kListOptions), kListOptionLayout, false) {}
