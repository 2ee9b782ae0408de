// Numbered messages: the catalogue (file search, parsing, lookup, overrides,
// disable lists, languages) and the printer (templates, counting, the error
// limit, once-only messages, lines in parts, the fatal path).
//
// Every program reports through this module.  A message number is looked up
// in the catalogue (the first catalogue loaded decides kinds and levels, the
// latest one the texts), the overrides of the top level are applied, and the
// line is laid out either in the fixed layout "file: line: (n) text" or
// through the error, warning and message templates.  Catalogue texts and
// templates are outside input: they are expanded by msg_formatArgs, never
// by printf.
#include "common/alert.h"

#include "common/hash.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kNumberLimit = 10001;     // catalogue numbers lie below this
constexpr size_t kLineMax = 8191;            // message line, before the newline
constexpr size_t kTextMax = 510;             // "(n) " prefix plus text
constexpr size_t kRewriteMax = 511;          // format text after "%m" expansion
constexpr size_t kCatalogueLineMax = 256;    // catalogue lines: 255 characters

const char kNoDescription[] =
    "An error, warning or message was generated, but no description is available";
const char kTooManyErrors[] = "too many errors (%u)";
const char kMalformedLine[] = "Malformed error information on line %u, in file %s\n";
const char kNoMessageFile[] = "Could not open message file %s\n";
const char kNonLineSpecific[] = "Non line specific message";
const char kCatalogueName[] = "%s_msgs.txt";

const char kDefaultError[] = "%f: %l: (%n) %s (error)";
const char kDefaultWarning[] = "%f: %l: (%n) %s (warning)";
const char kDefaultMessage[] = "%f: %l: %s";

// A catalogue in memory is a Vector of MessageRecord pointers indexed by
// message number; a number without an entry has no element.
const MessageRecord *find(const Vector *cat, uint32_t n) {
  return cat && n < vec_size(cat) ? static_cast<const MessageRecord *>(vec_elementAt(cat, n)) : nullptr;
}

const char *intern(const char *s) { return cache_string(s); }

// Key of the once-table: number, line and a private copy of the file name.
struct OnceKey {
  uint32_t number;
  uint32_t line;
  const char *file;
};
uint32_t onceHash(const void *k) {
  const OnceKey *key = static_cast<const OnceKey *>(k);
  return hash_strHash(key->file) ^ (key->line << 16) ^ key->number;
}
int onceCompare(const void *a, const void *b) {
  const OnceKey *x = static_cast<const OnceKey *>(a);
  const OnceKey *y = static_cast<const OnceKey *>(b);
  if (x->number != y->number) return x->number < y->number ? -1 : 1;
  if (x->line != y->line) return x->line < y->line ? -1 : 1;
  return std::strcmp(x->file, y->file);
}

// Override levels are sparse: a pragma may name any number.
using OverrideLevel = std::unordered_map<uint32_t, uint8_t>;

enum class Layout { Error, Message, Warning };

struct State {
  // Catalogue side.
  Vector *primary = nullptr;
  Vector *latest = nullptr;
  // The default catalogue was the built-in text: its entries are found
  // through the build-time index instead of a parsed Vector.
  bool primaryBuiltin = false;
  bool latestBuiltin = false;
  const char *cataloguePath = nullptr;
  // The default catalogue is found and read at its first use; where it lies
  // is settled before the installation's paths change (msg_settleCatalogue).
  bool pendingDefault = false;
  const char *pendingPath = nullptr;
  bool loading = false;
  uint32_t highest = 0;
  bool initialised = false;
  bool initialising = false;
  std::string builtinCopy;  // temporary file holding the built-in catalogue
  std::vector<OverrideLevel> *overrides = nullptr;

  // Printer side.
  bool hasFile = false;
  std::string file;
  const uint32_t *line32 = nullptr;
  const int64_t *line64 = nullptr;
  const uint32_t *baseColumn = nullptr;
  const uint32_t *column = nullptr;
  uint32_t errors = 0;
  uint32_t warnings = 0;
  uint32_t errorLimit = 20;
  int32_t threshold = 0;
  bool failOnWarnings = false;
  bool useFormats = false;
  std::string errorTemplate = "%s";
  std::string warningTemplate = "%s";
  std::string messageTemplate = "%s";
  void (*outputHook)(const char *) = nullptr;
  void (*alertHook)() = nullptr;
  void (*traceHook)(const char *) = nullptr;
  int (*caretHook)() = nullptr;
  void (*exitHook)(int) = nullptr;
  bool noline = false;
  bool partInProgress = false;
  int savedErrno = 0;
  std::string line;
  HashTable *once = nullptr;
  std::string appName;
  bool appNameSet = false;
};

State &st() {
  static State *s = new State;  // never destroyed: messages may come from exit paths
  return *s;
}

// Sets the no-line flag for the lifetime of the guard, also when the exit
// hook leaves by an exception.
struct NolineGuard {
  bool old;
  explicit NolineGuard(bool on) : old(st().noline) {
    if (on) st().noline = true;
  }
  ~NolineGuard() { st().noline = old; }
};

bool fileExists(const char *path) {
  struct stat sb;
  return path && ::stat(path, &sb) == 0;
}

// ---- first-use initialisation -------------------------------------------

const char *envOr(const char *var, const char *fallback) {
  const char *v = std::getenv(var);
  return v ? v : fallback;
}

// Without readFormats the caller sets the three templates itself right
// after (msg_setFormats), so the environment is not read for them twice.
void firstUse(bool readFormats = true) {
  State &s = st();
  if (s.initialised || s.initialising) return;
  s.initialising = true;
  if (readFormats) {
    s.errorTemplate = envOr("JRN_ERR_FORMAT", kDefaultError);
    s.warningTemplate = envOr("JRN_WARN_FORMAT", kDefaultWarning);
    s.messageTemplate = envOr("JRN_MSG_FORMAT", kDefaultMessage);
  }
  // Not even where the catalogue is: most runs issue no message at all, so
  // the catalogue is searched for and read when the first lookup needs it.
  s.pendingDefault = true;
  s.initialising = false;
  s.initialised = true;
}

// Whether the file holds exactly the built-in catalogue's bytes (and the
// build made an index of them).  Read in pieces and compared as it comes:
// a file of another size is not read at all.
bool sameAsBuiltin(const char *path) {
  if (kv8_builtin_index_count == 0 || !path) return false;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat sb;
  bool same = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) &&
              static_cast<uint64_t>(sb.st_size) == kv8_builtin_catalogue_len;
  size_t at = 0;
  char buf[4096];
  while (same) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) same = false;
    if (n <= 0) break;
    size_t got = static_cast<size_t>(n);
    same = got <= kv8_builtin_catalogue_len - at && std::memcmp(buf, kv8_builtin_catalogue + at, got) == 0;
    at += got;
  }
  ::close(fd);
  return same && at == kv8_builtin_catalogue_len;
}

// The built-in entry of a number, its text interned (texts in the built-in
// block end with a newline, not a NUL).
const MessageRecord *findBuiltin(uint32_t n, MessageRecord &out) {
  const BuiltinMessage *first = kv8_builtin_index, *last = kv8_builtin_index + kv8_builtin_index_count;
  const BuiltinMessage *e =
      std::lower_bound(first, last, n, [](const BuiltinMessage &m, uint32_t v) { return m.number < v; });
  if (e == last || e->number != n) return nullptr;
  std::string text(reinterpret_cast<const char *>(kv8_builtin_catalogue) + e->offset, e->length);
  out = MessageRecord{e->kind, e->number, intern(text.c_str()), e->level};
  return &out;
}

// The default catalogue, read now if it is still pending.  Its own messages
// (malformed lines) are laid out without it, as during any first read.  The
// installed catalogue is normally the built-in text: then nothing is parsed.
void needCatalogue() {
  State &s = st();
  firstUse();
  if (s.loading) return;
  msg_settleCatalogue();
  if (!s.pendingPath) return;
  const char *path = s.pendingPath;
  s.loading = true;
  s.pendingPath = nullptr;
  if (!s.primary && !s.primaryBuiltin && sameAsBuiltin(path)) {
    s.primaryBuiltin = s.latestBuiltin = true;
    s.highest = kv8_builtin_index_highest;
    s.cataloguePath = intern(path);
  } else {
    msg_read_catalogue(path);
  }
  s.loading = false;
}

// ---- lookup ---------------------------------------------------------------

MessageRecord lookup(uint32_t number) {
  State &s = st();
  MessageRecord r{MSG_KIND_ERROR, number, kNoDescription, 0};
  needCatalogue();
  MessageRecord pb, lb;
  if (const MessageRecord *p = s.primaryBuiltin ? findBuiltin(number, pb) : find(s.primary, number)) {
    r.kind = p->kind;
    r.text = p->text;
    r.level = p->level;
    if (const MessageRecord *l = s.latestBuiltin ? findBuiltin(number, lb) : find(s.latest, number))
      r.text = l->text;
  }
  if (s.overrides) {
    const OverrideLevel &top = s.overrides->back();
    auto it = top.find(number);
    switch (it == top.end() ? 0 : it->second) {
    case 1:
      if (r.kind == MSG_KIND_WARNING || r.kind == MSG_KIND_MESSAGE) r.kind = MSG_KIND_SUPPRESSED;
      break;
    case 2:
      if (r.kind == MSG_KIND_ERROR) {
        r.kind = MSG_KIND_WARNING;
        r.level = s.threshold;
      }
      break;
    case 3:
      if (r.kind == MSG_KIND_WARNING) r.kind = MSG_KIND_ERROR;
      break;
    case 4:
      if (r.kind != MSG_KIND_FATAL) r.kind = MSG_KIND_SUPPRESSED;
      break;
    default: break;
    }
  }
  return r;
}

bool hidden(const MessageRecord &r) {
  return r.kind == MSG_KIND_SUPPRESSED || (r.kind == MSG_KIND_WARNING && r.level < st().threshold);
}

// ---- laying a line out ------------------------------------------------------

void appendCut(std::string &line, std::string_view text, size_t max = kLineMax) {
  if (line.size() >= max) return;
  line.append(text.substr(0, max - line.size()));
}

std::string errorText(int err) { return err ? std::strerror(err) : ""; }

// "%m" becomes the saved system error (its own '%' doubled so that it stays
// text); every other '%' pair is kept for the expander.
std::string rewriteFormat(const char *format, size_t max) {
  std::string out;
  if (!format) return out;
  std::string err;
  for (const char *p = format; *p && out.size() < max; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '\0') break;
    if (p[1] == 'm') {
      if (err.empty() && st().savedErrno) {
        for (char c : errorText(st().savedErrno)) {
          if (c == '%') err += '%';
          err += c;
        }
      }
      out += err;
    } else {
      out += '%';
      out += p[1];
    }
    ++p;
  }
  if (out.size() > max) out.resize(max);
  return out;
}

uint32_t currentLine32() {
  State &s = st();
  if (s.line32) return *s.line32;
  if (s.line64) return static_cast<uint32_t>(*s.line64);
  return 0;
}

std::string currentLineText() {
  State &s = st();
  if (s.line32) return std::to_string(*s.line32);
  if (s.line64) return std::to_string(*s.line64);
  return "";
}

void finishLine() {
  State &s = st();
  if (s.line.size() >= kLineMax) s.line.resize(kLineMax - 1);
  s.line += '\n';
  if (s.traceHook) s.traceHook(s.line.c_str());
  if (s.outputHook) {
    s.outputHook(s.line.c_str());
  } else {
    std::fwrite(s.line.data(), 1, s.line.size(), stderr);
    std::fflush(stderr);
  }
}

void layOut(uint32_t number, Layout kind, const char *format, const MsgArg *args, size_t nargs) {
  State &s = st();
  std::string text;
  if (!s.useFormats && kind != Layout::Message) text = "(" + std::to_string(number) + ") ";
  std::string body = msg_formatArgs(rewriteFormat(format, kRewriteMax).c_str(), args, nargs);
  appendCut(text, body, kTextMax);

  std::string &line = s.line;
  if (s.useFormats) {
    const std::string &tpl = kind == Layout::Error     ? s.errorTemplate
                             : kind == Layout::Message ? s.messageTemplate
                                                       : s.warningTemplate;
    for (size_t i = 0; i < tpl.size(); ++i) {
      char c = tpl[i];
      if (c != '%') {
        appendCut(line, std::string_view(&c, 1));
        continue;
      }
      if (++i == tpl.size()) break;
      switch (tpl[i]) {
      case 'f':
        if (s.noline) appendCut(line, kNonLineSpecific);
        else if (s.hasFile) appendCut(line, s.file);
        break;
      case 'l':
        if (!s.noline) appendCut(line, currentLineText());
        break;
      case 'c':
        if (s.column)
          appendCut(line, std::to_string(static_cast<uint32_t>(*s.column - (s.baseColumn ? *s.baseColumn : 0))));
        break;
      case 'n': appendCut(line, std::to_string(number)); break;
      case 's': appendCut(line, text); break;
      case 'm': appendCut(line, std::strerror(s.savedErrno)); break;
      case 'a': appendCut(line, msg_appName()); break;
      default: appendCut(line, std::string_view(&tpl[i], 1)); break;
      }
    }
  } else if (int p = kind != Layout::Message && s.caretHook ? s.caretHook() : -1; p >= 0) {
    appendCut(line, "\t");
    size_t width = p > 0 ? static_cast<size_t>(p) - 1 : 0;
    if (text.size() >= width) {
      appendCut(line, std::string(static_cast<size_t>(p), ' ') + "^ ");
      appendCut(line, text);
    } else {
      appendCut(line, std::string(width - text.size(), ' ') + text + " ^");
    }
    if (kind == Layout::Warning) appendCut(line, " (warning)");
  } else {
    if (s.hasFile) {
      appendCut(line, s.noline ? std::string_view(kNonLineSpecific) : std::string_view(s.file));
      appendCut(line, ": ");
    }
    if ((s.line32 || s.line64) && !s.noline) {
      appendCut(line, currentLineText());
      appendCut(line, ": ");
    }
    appendCut(line, text);
    if (kind == Layout::Warning) appendCut(line, " (warning)");
  }
  finishLine();
}

Layout layoutOfKind(uint32_t kind) {
  if (kind == MSG_KIND_FATAL || kind == MSG_KIND_ERROR) return Layout::Error;
  if (kind == MSG_KIND_MESSAGE) return Layout::Message;
  return Layout::Warning;
}

// Counts one error; past the limit the run ends with "too many errors".
void countError() {
  State &s = st();
  uint32_t before = s.errors++;
  if (before >= s.errorLimit) {
    msg_typed(1, "M", kTooManyErrors, s.errors);
    msg_exit(1);
  }
}

int issue(uint32_t number, const MsgArg *args, size_t nargs) {
  State &s = st();
  firstUse();
  MessageRecord r = lookup(number);
  if (hidden(r)) return 0;
  if (s.alertHook) s.alertHook();
  s.line.clear();
  if (r.kind == MSG_KIND_WARNING) ++s.warnings;
  if (r.kind == MSG_KIND_ERROR) countError();
  layOut(number, layoutOfKind(r.kind), r.text, args, nargs);
  if (r.kind == MSG_KIND_FATAL) msg_exit(1);
  return 1;
}

int issueOnce(uint32_t number, const MsgArg *args, size_t nargs, bool noline) {
  State &s = st();
  s.savedErrno = errno;
  if (s.alertHook) s.alertHook();
  firstUse();
  if (!s.once) s.once = hash_new(199, onceHash, onceCompare);
  OnceKey key{number, currentLine32(), s.hasFile ? s.file.c_str() : ""};
  if (hash_haskey(s.once, &key)) return 0;
  if (!hidden(lookup(number))) {
    auto *stored = static_cast<OnceKey *>(safe_calloc(sizeof(OnceKey)));
    *stored = key;
    char *file = static_cast<char *>(safe_calloc(static_cast<uint32_t>(std::strlen(key.file) + 1)));
    std::strcpy(file, key.file);
    stored->file = file;
    hash_insert(s.once, stored, stored);
  }
  NolineGuard g(noline);
  return issue(number, args, nargs);
}

int typed(uint32_t number, const char *kind, const char *format, const MsgArg *args, size_t nargs,
          bool alert) {
  State &s = st();
  char k = kind ? kind[0] : '\0';
  int32_t level = 10;
  if (kind && ((k >= '0' && k <= '9') || (k == '-' && kind[1] >= '0' && kind[1] <= '9'))) {
    long v = std::strtol(kind, nullptr, 10);
    level = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
  if (k == 'E' || k == 'e') countError();
  if (level < s.threshold) return 0;
  s.line.clear();
  if (alert && s.alertHook) s.alertHook();
  Layout lay = (k == 'E' || k == 'e' || k == 'F' || k == 'f') ? Layout::Error
               : (k == 'M' || k == 'm')                       ? Layout::Message
                                                              : Layout::Warning;
  layOut(number, lay, format, args, nargs);
  if (k == 'F' || k == 'f') msg_exit(1);
  return 1;
}

// ---- catalogue file ---------------------------------------------------------

// The running program's own path.
std::string programPath() {
  char *p = osdep_progPath();
  std::string path = p ? p : "";
  std::free(p);
  return path;
}

// The built-in catalogue as a file: the temporary copy made earlier when it
// still exists, else the bytes written again.  A vanished copy is created
// anew only with O_EXCL, and the first copy is a registered temporary file
// (removed at exit), so nothing is ever written through a name that
// something else has taken meanwhile.
const char *builtinCopyPath() {
  State &s = st();
  if (!s.builtinCopy.empty() && fileExists(s.builtinCopy.c_str())) return s.builtinCopy.c_str();
  int fd = -1;
  if (!s.builtinCopy.empty()) fd = ::open(s.builtinCopy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) {
    char *name = osdep_tmpOpen(nullptr, &fd);
    if (!name) return nullptr;
    s.builtinCopy = name;
    std::free(name);
    if (fd < 0) return nullptr;
  }
  bool ok = osdep_writeAll(fd, kv8_builtin_catalogue, kv8_builtin_catalogue_len);
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(s.builtinCopy.c_str());
    return nullptr;
  }
  return s.builtinCopy.c_str();
}


void reportMalformed(uint32_t lineNo, const char *path) {
  msg_typed(3, "M", kMalformedLine, lineNo, path);
}

}  // namespace

// ---- catalogue interface ------------------------------------------------------

const char *msg_file_path() {
  const MsgArg code(msg_languageCode(msg_systemLanguage()));
  std::string name = msg_formatArgs(kCatalogueName, &code, 1);
  // The installation's data directory.
  if (const char *installed = reg_mkpath(REG_DAT, name.c_str()))
    if (fileExists(installed)) return intern(installed);
  // The family directory above the program's own bin directory.
  std::string prog = programPath();
  size_t slash = prog.rfind('/');
  if (slash != std::string::npos) {
    std::string dir = prog.substr(0, slash);
    while (!dir.empty() && (dir.back() == '.' || dir.back() == '/')) dir.pop_back();
    size_t up = dir.rfind('/');
    std::string cand = up == std::string::npos ? "dat/" + name : dir.substr(0, up) + "/dat/" + name;
    if (fileExists(cand.c_str())) return intern(cand.c_str());
  }
  if (fileExists(name.c_str())) return intern(name.c_str());
  const char *copy = builtinCopyPath();
  return intern(copy ? copy : name.c_str());
}

void msg_settleCatalogue() {
  State &s = st();
  if (!s.pendingDefault) return;
  s.pendingDefault = false;
  s.pendingPath = msg_file_path();
}

namespace {

// The storage of a parsed catalogue: its records and texts in two blocks,
// released together by msg_freeCatalogue.
struct CatalogueStore {
  MessageRecord *records;
  char *texts;
};

std::unordered_map<const Vector *, CatalogueStore> &stores() {
  static auto *m = new std::unordered_map<const Vector *, CatalogueStore>;  // never destroyed
  return *m;
}

// The whole file in a malloc'd block with one spare byte after it, or
// false when it cannot be read.  A regular file is read straight into a
// block of its size.
bool readWhole(const char *path, char *&data, size_t &size) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat sb;
  size_t cap = 4096;
  if (::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode)) cap = static_cast<size_t>(sb.st_size) + 1;
  data = static_cast<char *>(std::malloc(cap));
  size = 0;
  while (data) {
    // When the block is full, one byte read aside tells the end of the file
    // from a file that grew (or is not a regular file).
    char probe;
    bool full = size + 1 == cap;
    ssize_t n = full ? ::read(fd, &probe, 1) : ::read(fd, data + size, cap - 1 - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) {
        std::free(data);
        data = nullptr;
      }
      break;
    }
    if (full) {
      char *bigger = static_cast<char *>(std::realloc(data, cap * 2));
      if (!bigger) {
        std::free(data);
        data = nullptr;
        break;
      }
      data = bigger;
      cap *= 2;
      data[size] = probe;
    }
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  return data != nullptr;
}

// The length of the next line as the line reader takes it: up to the
// newline (kept), at most kCatalogueLineMax - 1 characters.
size_t chunkLength(const char *file, size_t size, size_t at) {
  size_t max = std::min(size - at, kCatalogueLineMax - 1);
  const void *nl = std::memchr(file + at, '\n', max);
  return nl ? static_cast<size_t>(static_cast<const char *>(nl) - (file + at)) + 1 : max;
}

// The leading decimal number of a token (0 when it has none), as strtoll
// reads it: short runs of digits directly, the rest by the
// library (signs, overflow, trailing characters).
long long quickNumber(const char *tok) {
  long long v = 0;
  int i = 0;
  for (; i < 9 && tok[i] >= '0' && tok[i] <= '9'; i++) v = v * 10 + (tok[i] - '0');
  if (i > 0 && (tok[i] < '0' || tok[i] > '9')) return v;
  return std::strtoll(tok, nullptr, 10);
}

}  // namespace

Vector *msg_parseCatalogue(const char *path, uint32_t *highest) {
  char *file = nullptr;
  size_t size = 0;
  if (!path || !readWhole(path, file, size)) return nullptr;
  file[size] = '\0';
  // The index is made as large as the number of the last line, the
  // highest in a catalogue kept in order, instead of growing by doubling.
  uint32_t room = 0;
  {
    size_t end = size;
    while (end > 0 && (file[end - 1] == '\n' || file[end - 1] == '\r')) --end;
    size_t start = end;
    while (start > 0 && file[start - 1] != '\n') --start;
    if (start < end && file[start] >= '0' && file[start] <= '9') {
      long long last = quickNumber(file + start);
      if (last > 0 && last < kNumberLimit) room = static_cast<uint32_t>(last) + 1;
    }
  }
  Vector *cat = room ? vec_newSized(room) : vec_new();
  uint32_t last = 0;
  uint32_t lineNo = 0;
  // Every line makes at most one record.  Each line is parsed with a NUL
  // after it and its text stays where it was parsed: in the file's own
  // block when every line ends with its newline (the NUL then stands for
  // the first character of the next line while the line is parsed, and
  // the text ends where the newline was), else in a block of copies.
  size_t lines = size / (kCatalogueLineMax - 1) + 1;
  bool inPlace = true;
  for (size_t at = 0, chunk; at < size; at += chunk) {
    chunk = chunkLength(file, size, at);
    if (file[at + chunk - 1] != '\n' && at + chunk < size) inPlace = false;
    ++lines;
  }
  CatalogueStore store{static_cast<MessageRecord *>(std::malloc(lines * sizeof(MessageRecord))),
                       inPlace ? file : static_cast<char *>(std::malloc(size + lines))};
  if (!store.records || !store.texts) {
    std::free(store.records);
    std::free(store.texts);
    if (!inPlace) std::free(file);
    vec_destroy(cat);
    return nullptr;
  }
  size_t used = 0, textUsed = 0;
  char *held = nullptr;  // in place: the first character of the next line, set to NUL
  char heldChar = 0;
  for (size_t at = 0, chunk; at < size; at += chunk) {
    if (held) *held = heldChar;
    held = nullptr;
    chunk = chunkLength(file, size, at);
    char *buf;
    if (inPlace) {
      buf = file + at;
      held = buf + chunk;
      heldChar = *held;
      *held = '\0';
    } else {
      buf = store.texts + textUsed;
      std::memcpy(buf, file + at, chunk);
      buf[chunk] = '\0';
    }
    ++lineNo;
    if (buf[0] == '#') continue;
    // Number: the first token (tokens are separated by blanks and tabs).
    char *p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') {
      reportMalformed(lineNo, path);
      continue;
    }
    char *numTok = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (*p) *p++ = '\0';
    long long n = quickNumber(numTok);
    uint32_t number = static_cast<uint32_t>(n);
    last = number;
    // Type: the second token.
    while (*p == ' ' || *p == '\t') ++p;
    if (n < 0 || n >= kNumberLimit || *p == '\0') {
      reportMalformed(lineNo, path);
      continue;
    }
    char *typeTok = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    char *text = nullptr;  // everything after the one separator ending the type
    if (*p) {
      *p = '\0';
      text = p + 1;
    }
    MessageRecord *r = &store.records[used];
    r->number = number;
    r->kind = MSG_KIND_UNKNOWN;
    r->level = 0;
    char t = typeTok[0];
    if (t == 'E' || t == 'e') {
      r->kind = MSG_KIND_ERROR;
    } else if (t == 'F' || t == 'f') {
      r->kind = MSG_KIND_FATAL;
    } else if (t == 'M' || t == 'm') {
      r->kind = MSG_KIND_MESSAGE;
    } else if (t == '-' || (t >= '0' && t <= '9')) {
      r->kind = MSG_KIND_WARNING;
      long long v = quickNumber(typeTok);
      r->level = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    } else {
      reportMalformed(lineNo, path);
    }
    if (text) {
      size_t len = std::strlen(text);
      if (len && text[len - 1] == '\n') text[--len] = '\0';
      if (len == 0) text = nullptr;
    }
    if (!text) {
      reportMalformed(lineNo, path);
      *r = MessageRecord{};
      continue;
    }
    r->text = text;  // in the text block, where the line was parsed
    textUsed += chunk + 1;
    ++used;
    vec_setAt(cat, r, number);  // a later line replaces an earlier one
  }
  if (held) *held = heldChar;
  if (!inPlace) std::free(file);
  stores()[cat] = store;
  if (highest) *highest = last;
  return cat;
}

void msg_freeCatalogue(Vector *catalogue) {
  if (!catalogue) return;
  auto it = stores().find(catalogue);
  if (it != stores().end()) {
    std::free(it->second.records);
    std::free(it->second.texts);
    stores().erase(it);
  }
  vec_destroy(catalogue);
}

Vector *msg_read_catalogue(const char *path) {
  State &s = st();
  if ((s.pendingDefault || s.pendingPath) && !s.loading) needCatalogue();  // the default one comes first
  uint32_t highest = 0;
  Vector *v = msg_parseCatalogue(path, &highest);
  if (!v) return nullptr;
  s.highest = highest;
  s.latest = v;
  s.latestBuiltin = false;
  if (!s.primary && !s.primaryBuiltin) s.primary = s.latest;
  s.cataloguePath = intern(path);
  return v;
}

void msg_init() {
  firstUse();
  const char *path = msg_file_path();
  if (!msg_loadFile(path)) {
    msg_print(kNoMessageFile, path ? path : "");
    msg_exit(1);
  }
}

int msg_loadFile(const char *path) {
  needCatalogue();
  if (!path) return 0;
  const char *p = intern(path);
  if (st().cataloguePath && std::strcmp(p, st().cataloguePath) == 0) return 1;
  if (!fileExists(p)) return 0;
  return msg_read_catalogue(p) ? 1 : 0;
}

MessageRecord *msg_lookup(uint32_t number) {
  auto *r = static_cast<MessageRecord *>(safe_calloc(sizeof(MessageRecord)));
  *r = lookup(number);
  return r;
}

int msg_numberKnown(uint32_t number) {
  needCatalogue();
  return number <= st().highest ? 1 : 0;
}

const char *msg_catalogueFile() {
  needCatalogue();
  return st().cataloguePath;
}

void msg_override(uint32_t number, int operation) {
  State &s = st();
  if (!s.overrides) s.overrides = new std::vector<OverrideLevel>(1);
  std::vector<OverrideLevel> &levels = *s.overrides;
  switch (operation) {
  case 0:
  case 1:
  case 2:
  case 3:
  case 4: levels.back()[number] = static_cast<uint8_t>(operation); break;
  case 5: levels.push_back(levels.back()); break;
  case 6:
    if (levels.size() > 1) levels.pop_back();
    break;
  case 7:
    // Needs the catalogue: a disable list given before the first message
    // must still reach every warning and message.
    needCatalogue();
    for (unsigned i = 0; s.primaryBuiltin && i < kv8_builtin_index_count; ++i)
      if (kv8_builtin_index[i].kind == MSG_KIND_WARNING || kv8_builtin_index[i].kind == MSG_KIND_MESSAGE)
        levels.back()[kv8_builtin_index[i].number] = 1;
    for (uint32_t n = 0; s.primary && n < vec_size(s.primary); ++n)
      if (const MessageRecord *r = find(s.primary, n))
        if (r->kind == MSG_KIND_WARNING || r->kind == MSG_KIND_MESSAGE) levels.back()[n] = 1;
    break;
  case 8: levels.back().clear(); break;
  default: break;
  }
}

int msg_getOverride(uint32_t number) {
  State &s = st();
  if (!s.overrides) return 0;
  const OverrideLevel &top = s.overrides->back();
  auto it = top.find(number);
  return it == top.end() ? 0 : it->second;
}

// list:  '0' ...            disable every warning and message
//        item { ',' item }  item: number [":off"]
void msg_disable_list(const char *text) {
  if (!text || !*text) return;
  if (text[0] == '0') {
    msg_override(0, 7);
    return;
  }
  const char *p = text;
  for (;;) {
    char *end = nullptr;
    long long n = std::strtoll(p, &end, 10);
    int code = 1;
    if (strncasecmp(end, ":off", 4) == 0) {
      code = 4;
      end += 4;
    }
    msg_override(static_cast<uint32_t>(n), code);
    if (*end != ',') break;
    p = end + 1;
  }
}

namespace {
struct Language {
  int id;
  const char *names;
  const char *code;
};
const Language kLanguages[] = {
    {7, "German;Deutsch", "de"},
    {9, "English", "en"},
    {12, "French;Francais", "fr"},
    {255, "English", "en"},
};
}  // namespace

int msg_languageId(const char *text) {
  if (!text) return 255;
  for (const Language &l : kLanguages) {
    if (strcasecmp(text, l.code) == 0) return l.id;
    const char *p = l.names;
    while (*p) {
      size_t n = std::strcspn(p, ",;");
      if (n == std::strlen(text) && strncasecmp(p, text, n) == 0) return l.id;
      p += n;
      if (*p) ++p;
    }
  }
  return 255;
}

const char *msg_languageCode(int id) {
  if (id == 7) return "de";
  if (id == 12) return "fr";
  return "en";
}

int msg_systemLanguage() { return 9; }

void msg_setLanguage(int) {}

// ---- printer interface --------------------------------------------------------

int msg_issue(uint32_t number, const MsgArg *args, size_t nargs) {
  st().savedErrno = errno;
  return issue(number, args, nargs);
}

int msg_issueNoline(uint32_t number, const MsgArg *args, size_t nargs) {
  st().savedErrno = errno;
  NolineGuard g(true);
  return issue(number, args, nargs);
}

int msg_issueOnce(uint32_t number, const MsgArg *args, size_t nargs) {
  return issueOnce(number, args, nargs, false);
}

int msg_issueOnceNoline(uint32_t number, const MsgArg *args, size_t nargs) {
  return issueOnce(number, args, nargs, true);
}

int msg_typedArgs(uint32_t number, const char *kind, const char *format, const MsgArg *args, size_t nargs) {
  st().savedErrno = errno;
  return typed(number, kind, format, args, nargs, false);
}

int msg_typedTextArgs(const char *kind, const char *format, const MsgArg *args, size_t nargs) {
  return typed(0, kind, format, args, nargs, true);
}

void msg_printArgs(const char *format, const MsgArg *args, size_t nargs) {
  State &s = st();
  s.savedErrno = errno;
  s.line.clear();
  appendCut(s.line, msg_formatArgs(rewriteFormat(format, SIZE_MAX).c_str(), args, nargs));
  finishLine();
}

void msg_printPartArgs(int final, const char *format, const MsgArg *args, size_t nargs) {
  State &s = st();
  if (!s.partInProgress) s.line = "\t";
  appendCut(s.line, msg_formatArgs(rewriteFormat(format, SIZE_MAX).c_str(), args, nargs));
  s.partInProgress = true;
  if (final == 1) {
    s.partInProgress = false;
    finishLine();
  }
}

namespace {
void setFile(const char *file) {
  State &s = st();
  s.hasFile = file && *file;
  s.file = s.hasFile ? file : "";
}
}  // namespace

void msg_setPosition(const char *file, const uint32_t *line, const uint32_t *baseColumn,
                     const uint32_t *column) {
  State &s = st();
  setFile(file);
  s.line32 = line;
  s.line64 = nullptr;
  s.baseColumn = baseColumn;
  s.column = column;
}

void msg_setPosition(const char *file, const int64_t *line, const uint32_t *baseColumn,
                     const uint32_t *column) {
  State &s = st();
  setFile(file);
  s.line32 = nullptr;
  s.line64 = line;
  s.baseColumn = baseColumn;
  s.column = column;
}

void msg_setFormats(const char *error, const char *warning, const char *message) {
  State &s = st();
  firstUse(false);
  s.errorTemplate = envOr("JRN_ERR_FORMAT", error ? error : kDefaultError);
  s.warningTemplate = envOr("JRN_WARN_FORMAT", warning ? warning : kDefaultWarning);
  s.messageTemplate = envOr("JRN_MSG_FORMAT", message ? message : kDefaultMessage);
}

void msg_useFormats(int flag) { st().useFormats = flag != 0; }

uint32_t msg_setErrorLimit(uint32_t limit) {
  firstUse();
  uint32_t old = st().errorLimit;
  st().errorLimit = limit;
  return old;
}

int32_t msg_setWarningLevel(int32_t level) {
  int32_t old = st().threshold;
  st().threshold = level;
  return old;
}

void msg_setFailOnWarnings(int flag) { st().failOnWarnings = flag != 0; }

int msg_hasErrors() {
  State &s = st();
  return s.errors > 0 || (s.failOnWarnings && s.warnings > 0) ? 1 : 0;
}

uint32_t msg_errorCount() { return st().errors; }
uint32_t msg_warningCount() { return st().warnings; }

void msg_setOutputHook(void (*hook)(const char *line)) { st().outputHook = hook; }
void msg_setAlertHook(void (*hook)()) { st().alertHook = hook; }
void (*msg_getAlertHook())() { return st().alertHook; }
void msg_setTraceHook(void (*hook)(const char *line)) { st().traceHook = hook; }
void msg_setCaretHook(int (*hook)()) { st().caretHook = hook; }

void msg_setAppName(const char *name) {
  st().appName = name ? name : "";
  st().appNameSet = name != nullptr;
}

const char *msg_appName() {
  State &s = st();
  if (!s.appNameSet) {
    std::string prog = programPath();
    size_t slash = prog.rfind('/');
    s.appName = slash == std::string::npos ? prog : prog.substr(slash + 1);
    s.appNameSet = true;
  }
  return s.appName.c_str();
}

void msg_setExitHook(void (*hook)(int status)) { st().exitHook = hook; }

void msg_exit(int status) {
  if (void (*hook)(int) = st().exitHook) hook(status);
  std::exit(status);
}

int msg_passOption(const char *arg) {
  if (cache_startsNoCase(arg, "--edf=", 6)) {
    if (!msg_loadFile(arg + 6)) msg_print("Could not open error description file %s", arg + 6);
    return 1;
  }
  if (cache_startsNoCase(arg, "--emax=", 7)) {
    msg_setErrorLimit(static_cast<uint32_t>(std::strtoul(arg + 7, nullptr, 10)));
    return 1;
  }
  if (cache_startsNoCase(arg, "--msgdisable=", 13)) {
    msg_disable_list(arg + 13);
    return 1;
  }
  return 0;
}
