// macrox: the C preprocessor.  One `Macrox` context holds the whole run (options,
// input stack, macro table, conditional stack, output and dependency state);
// `main` owns it and every module works on it by reference.
//
// Modules: input stack and character reader (input.cpp), directives and
// conditional groups (directives.cpp), macro table and expansion (macros.cpp),
// `#if` expressions (condexpr.cpp), output loop and line markers (output.cpp),
// include search and dependency lists (depend.cpp), the HTML report
// (report.cpp), message lines with the source caret (msgline.cpp), options and
// the run (options.cpp, run.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/alert.h"
#include "common/zeroed.h"

struct HashTable;

namespace macrox {

// Characters are 32-bit: bytes of files are 0..255, and the values from
// 0x7F00 upwards are markers that only the program's own texts hold.
using Ch = char32_t;
using Str32 = std::u32string;

// A vector whose new elements are left unfilled: the sources' line and text
// buffers are written before they are read (every read stops at the
// source's length), so making a file's 10,240-character line buffer need
// not clear 40 KB and touch its pages.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U> &) noexcept {}
  template <class U>
  void construct(U *p) noexcept {
    ::new (static_cast<void *>(p)) U;
  }
  template <class U, class... A>
  void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
};
using ChBuffer = std::vector<Ch, UnfilledAllocator<Ch>>;

constexpr Ch CH_STRINGIZE = 0x7F1C;  // "#" before a parameter in a macro body
constexpr Ch CH_NOEXPAND = 0x7F1D;   // do-not-expand mark (a letter)
constexpr Ch CH_PASTE = 0x7F1E;      // "##" (a blank)
constexpr Ch CH_SEP = 0x7F1F;        // end of every macro body text
constexpr Ch CH_PARAM = 0x7F7F;      // parameter i is CH_PARAM + i
constexpr Ch CH_NAME_READY = 0xFFFFFFFF;  // expand_name: the name buffer holds a name to write

constexpr int MAX_PARAMS = 31;
inline bool isParamChar(Ch c) { return c >= CH_PARAM && c <= CH_PARAM + 32; }

// Character classes.
enum : uint8_t {
  CC_OTHER = 0, CC_DIGIT = 1, CC_LETTER = 2,
  CC_PLUS = 3, CC_MINUS = 4, CC_STAR = 5, CC_SLASH = 6, CC_PERCENT = 7, CC_AMP = 10, CC_BAR = 11,
  CC_CARET = 12, CC_EQ = 13, CC_LT = 15, CC_GT = 18, CC_QUEST = 21, CC_COLON = 22, CC_NOT = 27,
  CC_LPAREN = 28, CC_RPAREN = 29,
  CC_QUOTE = 65, CC_DOT = 66, CC_BLANK = 67, CC_BACKSLASH = 68, CC_END = 69,
};
extern const uint8_t kCharClass[256];
inline uint8_t charClass(Ch c) {
  if (c < 256) return kCharClass[c];
  if (c == CH_NOEXPAND) return CC_LETTER;
  if (c == CH_PASTE) return CC_BLANK;
  return CC_OTHER;
}
inline bool isNameStart(Ch c) { return charClass(c) == CC_LETTER; }
inline bool isNameChar(Ch c) {
  uint8_t k = charClass(c);
  return k == CC_LETTER || k == CC_DIGIT;
}

// Bytes that the reader does more with than return them: trigraphs,
// comments, line splices, carriage returns, vertical tabs and form feeds,
// and ";" (a comment in one assembler mode).
inline constexpr std::array<bool, 256> kReaderSpecial = [] {
  std::array<bool, 256> v{};
  for (unsigned char c : {'?', '/', '\\', '\r', '\v', '\f', ';'}) v[c] = true;
  return v;
}();

// Compatibility modes (kept by the device database as one bit each).
enum : uint32_t { CM_JRN = 0x1, CM_ULM = 0x2, CM_ULME = 0x4, CM_VNASM = 0x8, CM_VNLINK = 0x10,
                  CM_VNLIB = 0x20, CM_ZOT = 0x40, CM_IAR = 0x80 };

enum DepMode { DEP_NONE, DEP_LIST, DEP_GCC };

struct MacroDef {
  MacroDef *next = nullptr;
  MacroDef *prev = nullptr;
  Str32 body;
  bool hasBody = false;
  uint32_t hash = 0;
  uint64_t fullHash = 0;  // the lookup index's hash of the name
  int32_t params = -1;  // -1 object-like, -2 __LINE__, -3 __FILE__, 0..31 function-like
  int32_t disable = 0;
  uint8_t fromStart = 0;  // __DATE__ 1, __TIME__ 2: the body is made when first read (macro_body)
  std::string defFile;  // empty: predefined or from the command line
  int64_t defLine = 0;
  Str32 name;
};

// A byte reader of one file: fills a line buffer at a time.
struct FileReader {
  FILE *fp = nullptr;
  std::unique_ptr<char[]> buf;
  size_t len = 0, pos = 0;
  bool eof = false;
};

enum SrcKind : uint8_t { SRC_FILE, SRC_MACRO, SRC_ARG, SRC_TEXT };

struct InputSource {
  SrcKind kind = SRC_TEXT;
  ChBuffer text;  // a file's current line, or the whole text
  size_t pos = 0;
  size_t len = 0;
  int64_t savedLine = 0;  // the line to restore when this source ends
  FileReader file;
  std::string name;      // file path or macro name
  std::string lineName;  // the #line name of a file source
  bool hasLineName = false;
  MacroDef *macro = nullptr;
  std::vector<Str32> args;  // argument texts of the macro call
  bool ended = false;
  MacroDef *reenabled = nullptr;  // argument text: the macro whose disable count was lowered
  bool linePrinted = false;       // message display: the current line was shown
  Ch unget[16];
  int nunget = 0;
};

// Type-size table row for sizeof in #if.
struct SizeRow {
  uint32_t code;
  uint32_t size;
  uint32_t ptrSize;
};

struct CondLevel {
  uint8_t flags = 0;  // 1 enclosing active, 2 #else seen, 4 an alternative taken
  int64_t line = 0;
};

// The buffered output: characters are put at a cursor (a character costs a
// compare and a store); the buffer doubles when full.
class OutBuffer {
 public:
  void push_back(char c) {
    if (cur_ == end_) grow(1);
    *cur_++ = c;
  }
  void append(const char *s, size_t n) {
    if (n == 0) return;
    if (static_cast<size_t>(end_ - cur_) < n) grow(n);
    std::memcpy(cur_, s, n);
    cur_ += n;
  }
  void append(size_t n, char c) {
    if (n == 0) return;
    if (static_cast<size_t>(end_ - cur_) < n) grow(n);
    std::memset(cur_, c, n);
    cur_ += n;
  }
  size_t size() const { return static_cast<size_t>(cur_ - buf_.get()); }
  bool empty() const { return cur_ == buf_.get(); }
  void clear() { cur_ = buf_.get(); }
  const char *data() const { return buf_.get(); }

 private:
  void grow(size_t n);
  std::unique_ptr<char[]> buf_;
  char *cur_ = nullptr;
  char *end_ = nullptr;
};

struct Macrox {
  // ---- options and modes
  bool keepComments = false;    // -C
  bool useTemplates = false;    // -E<digit> other than 0
  bool mainNameGiven = false;   // -F
  std::string mainName;
  bool listIncludes = false;    // -H
  DepMode depMode = DEP_NONE;   // -L
  uint32_t sigLen = 31;         // -N
  bool printSearch = false;     // -V
  bool dumpMacros = false;      // -dM
  bool depNoSys = false;        // --dep_nosys
  std::string preInclude;       // --include=
  bool html = false;            // --udf=
  bool asmComments = false;     // mode vnasm exactly
  bool failOnWarnings = false;
  uint32_t errorLimit = 10;
  bool errorLimitGiven = false;
  std::vector<std::string> includeDirs;
  std::vector<std::string> positional;
  std::vector<std::pair<char, std::string>> defines;  // -D and -U in command-line order
  std::string htmlFile;
  FILE *msgFile = nullptr;  // -E<file>

  // ---- input stack and reader state
  std::vector<InputSource *> stack;
  std::vector<InputSource *> freeSources;
  InputSource *cur = nullptr;
  int64_t line = 0;
  bool raw = false;
  bool inDirective = false;
  size_t preIncludePos = 0;
  Str32 nameBuf;  // the last name read (at most sigLen characters)
  uint32_t includeDepth = 0;

  // ---- macros
  // 8192 chains (the order of the dump and the report), each with its first
  // and last record side by side: a run touches the page of a chain once.
  struct Chain {
    MacroDef *head;
    MacroDef *tail;
  };
  ZeroedVector<Chain> macroTable;
  // The same records by name, for lookups: the chains of the table are long
  // where many names have the same character sum.
  struct IndexSlot {
    uint64_t hash;
    MacroDef *def;  // none: free; kTombstone: removed
  };
  ZeroedVector<IndexSlot> macroIndex;  // open addressing, a power of two
  size_t macroIndexUsed = 0;          // live and removed slots
  std::vector<MacroDef *> retired;
  // The records by hash and name: a chain holds the names of one hash in
  // ascending order, so the place of a new name is found here.
  // Ordered by (hash, name) read through the records themselves, so that a
  // definition copies no key.
  struct OrderLess {
    using is_transparent = void;
    struct Key {
      uint32_t hash;
      const Str32 *name;
    };
    static Key key(const MacroDef *d) { return Key{d->hash, &d->name}; }
    static Key key(const Key &k) { return k; }
    template <class A, class B>
    bool operator()(const A &a, const B &b) const {
      const Key x = key(a), y = key(b);
      return x.hash != y.hash ? x.hash < y.hash : *x.name < *y.name;
    }
  };
  std::set<MacroDef *, OrderLess> macroOrder;
  uint32_t expansionDepth = 0;
  MacroDef *firstExpansion = nullptr;
  // The time of the start, for __DATE__ and __TIME__; its local-time text
  // (as ctime gives it) is made at the first use.
  int64_t startTime = 0;
  std::string startText;

  // ---- conditional groups
  CondLevel cond[32];
  int condTop = 0;
  bool active = true;
  bool inAsm = false;
  bool copyRest = false;  // #pragma: the rest of the line is copied as text

  // ---- output
  OutBuffer out;  // buffered output
  FILE *outFp = nullptr;
  std::string outPath;
  bool markerNeeded = false;
  uint64_t pending = 0;       // newlines of the current run of empty or skipped lines
  bool lineStart = false;     // the output loop has not begun the current line's text
  bool blankPending = false;  // a blank is due before the next token of the line
  std::string lastMarkerName;
  bool discardOutput = false;  // -dM: the text goes nowhere
  bool depHeadWritten = false;

  // A bound on the work of one run (expansions, inclusions, output), for
  // the fuzz harness; 0: none.  Past it the run ends with status 1.
  uint64_t workBudget = 0;
  uint64_t work = 0;

  // ---- #if sizeof table
  SizeRow sizes[8] = {{0x1, 1, 8}, {0x10, 2, 8}, {0x2, 4, 8}, {0x400, 6, 8},
                      {0x20, 8, 8}, {0x4, 4, 8}, {0x8, 8, 8}, {0x200, 0, 8}};

  // ---- includes and dependencies
  HashTable *includeTable = nullptr;
  HashTable *listedTable = nullptr;
  std::string depTarget;
  uint32_t depCount = 0;
  std::string instDir;

  // ---- message position
  std::string posName;
  int64_t posLine = 0;
  std::string lastHeader;
  bool inputStarted = false;
  bool noPosition = false;

  Macrox();
  ~Macrox();
  Macrox(const Macrox &) = delete;
  Macrox &operator=(const Macrox &) = delete;
};

// Limits.
constexpr size_t FILE_LINE_CAP = 10240;
constexpr size_t WORK_AREA = 65536;
constexpr size_t WORK_BUFFER = 32768;
constexpr size_t EXPANSION_CAP = 10238;
constexpr uint32_t MAX_INCLUDE_DIRS = 255;
constexpr uint32_t MAX_INCLUDE_DEPTH = 200;
constexpr uint32_t MAX_EXPANSION_DEPTH = 1000;

inline void charge_work(Macrox &m, uint64_t n) {
  m.work += n;
  if (m.workBudget && m.work > m.workBudget) msg_exit(1);
}

// ---- input.cpp
// The next character of the input (see input.cpp); a byte of a file's line
// that needs no look by the reader is returned inline.
Ch get_char_slow(Macrox &m);
inline Ch get_char(Macrox &m) {
  InputSource *s = m.cur;
  if (s && s->kind == SRC_FILE && !s->nunget && s->pos < s->len && m.preIncludePos >= m.preInclude.size()) {
    const Ch c = s->text[s->pos];
    if (c != '\n' && !kReaderSpecial[c]) {
      ++s->pos;
      return c;
    }
  }
  return get_char_slow(m);
}
void push_back_char(Macrox &m, Ch c);
InputSource *push_text(Macrox &m, const Ch *s, size_t n, SrcKind kind);
void push_file(Macrox &m, FILE *fp, const std::string &name);
Ch skip_blanks(Macrox &m);
// Passes over the blanks and tabs that follow in a file's line buffer (what
// reading them one by one would return unchanged); the call is made only
// when a blank follows.
void skip_blank_run_from(Macrox &m);
inline void skip_blank_run(Macrox &m) {
  const InputSource *s = m.cur;
  if (s && s->pos < s->len && (s->text[s->pos] == ' ' || s->text[s->pos] == '\t')) skip_blank_run_from(m);
}
void skip_line(Macrox &m);
void scan_name(Macrox &m, Ch first);
typedef void (*CharSink)(Macrox &m, Ch c, void *ctx);
void copy_literal(Macrox &m, Ch quote, CharSink sink, void *ctx);
void copy_number(Macrox &m, Ch first, CharSink sink, void *ctx);
std::string wide_to_narrow(const Ch *s, size_t n);
inline std::string wide_to_narrow(const Str32 &s) { return wide_to_narrow(s.data(), s.size()); }
Str32 narrow_to_wide(const std::string &s);
bool cur_is_file(const Macrox &m);
// The innermost file source (its #line name when set), or none.
const InputSource *innermost_file(const Macrox &m);
const std::string &file_display_name(const InputSource &s);
void release_sources(Macrox &m);

// ---- macros.cpp
void macros_init(Macrox &m);
void predefine_macros(Macrox &m);
MacroDef *lookup_macro(Macrox &m, const Str32 &name);
// The body of a macro that has one: __DATE__ and __TIME__ get theirs here.
const Str32 &macro_body(Macrox &m, MacroDef &d);
MacroDef *find_macro(Macrox &m, Ch first);
MacroDef *define_macro(Macrox &m, const Str32 &name, bool remove, bool *existed = nullptr);
void define_from_option(Macrox &m, const std::string &text);
void parse_define(Macrox &m);
void parse_undef(Macrox &m);
Ch expand_name(Macrox &m, Ch first);
bool expand_macro(Macrox &m, MacroDef *d);
void push_argument(Macrox &m, uint32_t i);
void source_ended(Macrox &m, InputSource *s);
bool paste_class(Ch c);
bool paste_tokens(Macrox &m, const Str32 &left);
void dump_macros(Macrox &m, FILE *fp);

// ---- condexpr.cpp
bool eval_condition(Macrox &m);
void set_sizes(Macrox &m, const std::string &opt, bool pointers);

// ---- directives.cpp
uint64_t do_directive(Macrox &m, uint64_t pending);

// ---- output.cpp
void out_char(Macrox &m, char c);
void out_text(Macrox &m, const char *s, size_t n);
inline void out_str(Macrox &m, const std::string &s) { out_text(m, s.data(), s.size()); }
void out_flush(Macrox &m);
void write_marker(Macrox &m);
void flush_pending(Macrox &m, uint64_t &pending);
void output_loop(Macrox &m);

// ---- depend.cpp
void include_table_init(Macrox &m);
bool include_search(Macrox &m, const std::string &name, bool quoted);
void print_search_list(Macrox &m);
void write_dependencies(Macrox &m);

// ---- report.cpp
void report_open(Macrox &m, int argc, char **argv);
void report_start_table(Macrox &m);
void report_macro_row(Macrox &m, MacroDef &d);
void report_close(Macrox &m);

// ---- msgline.cpp
void msgline_install(Macrox &m);
void msgline_release(Macrox &m);  // the hooks no longer see this run
void report_position(Macrox &m);
void set_position(Macrox &m, const std::string &name, int64_t line);
// -E<file>: every message line is appended to the file (none: standard error).
void msgline_useFile(FILE *fp);

// Every message of the preprocessor goes through here, so that its source
// position is the current one.
template <class... A> int pmsg(Macrox &m, uint32_t number, const A &...a) {
  report_position(m);
  return msg(number, a...);
}
template <class... A> [[noreturn]] void pfatal(Macrox &m, uint32_t number, const A &...a) {
  report_position(m);
  msg_fatal(number, a...);
}

// ---- options.cpp / run.cpp
void parse_options(Macrox &m, const std::vector<std::string> &args);
// The whole run after the arguments were collected; returns the exit status.
[[noreturn]] int macrox_run(Macrox &m, int argc, char **argv);
void macrox_finish(Macrox &m, int status);  // the exit hook: dependencies, output file, trace

}  // namespace macrox
