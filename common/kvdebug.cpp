// The --kvdebug= option family and the trace writer (see kvdebug.h).  The
// diagnostic package, the exit step and the debugger launch are in
// kvpackage.cpp; both share the module state declared in kvdebug_state.h.
#include "common/kvdebug.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/contrack.h"
#include "common/hash.h"
#include "common/kvdebug_state.h"
#include "common/stringcache.h"
#include "common/tally_table.h"
#include "common/vector.h"

int gInDebugger = 0;

KvdebugState gKvdebug;

namespace {

typedef std::vector<std::string> ArgList;

struct DebugOption {
  uint32_t flags;
  const char *name;
  void (*parse)(const ArgList *args);  // null: takes no argument
  const char *(*dbo_optGenerator)(int caller, const char *callee, const DebugOption *row);
};

const char *const kLevelWords[] = {"ignore", "fatal", "error", "warning"};

// ---- argument parsers ------------------------------------------------------

void warnExtra(const ArgList *args, const char *option, const std::string &used) {
  if (args->size() >= 2)
    kvdebug_warning("ignoring extraneous arguments with \"%s\" option, using \"%s\"", option, used.c_str());
}

FILE *openTrace(const std::string &path, const char *mode) {
  FILE *fp = fopen(path.c_str(), mode);
  if (fp == nullptr) msg_fatal(141, "debug-out", path);
  return fp;
}

void kvdebug_parseOut(const ArgList *args) {
  if (args == nullptr) {
    kvdebug_warning("option \"out\", must have a filename argument");
    return;
  }
  const std::string &arg = (*args)[0];
  warnExtra(args, "out", arg);
  gKvdebug.outGiven = true;
  bool append = !arg.empty() && arg[0] == '+';
  std::string name = append ? arg.substr(1) : arg;
  if (gKvdebug.filePath)
    kvdebug_warning("debug-out file was set to \"%s\", resetting to \"%s\"", gKvdebug.filePath, arg.c_str());
  gKvdebug.filePath = cache_string(name.c_str());
  FILE *fp = openTrace(name, append ? "a" : "w");
  if (fp == nullptr) return;
  if (gKvdebug.file) fclose(gKvdebug.file);
  gKvdebug.file = fp;
}

bool isRegularFile(const char *path) {
  struct stat st;
  return lstat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

void kvdebug_parseZip(const ArgList *args) {
  std::string name = args ? (*args)[0] : "kv8_package.zip";
  if (gKvdebug.packagePath) {
    kvdebug_warning("Zip file already set to \"%s\", ignoring addtional zip options", gKvdebug.packagePath);
    return;
  }
  if (args) warnExtra(args, "zip", name);
  if (!name.empty() && name[0] == '+') {
    name = name.substr(1);
  } else if (isRegularFile(name.c_str())) {
    // Only a file is removed: a directory of that name is left alone and
    // the package then cannot be written (each add warns).
    kvdebug_warning("Package zip \"%s\" already exists and will be over-written", name.c_str());
    if (remove(name.c_str()) != 0) kvdebug_warning("Unable to remove \"%s\", it will be updated if possible", name.c_str());
  }
  gKvdebug.packagePath = cache_string(name.c_str());
}

std::string lowerCase(std::string s) {
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

void kvdebug_parseAssert(const ArgList *args) {
  if (args == nullptr) {
    kvdebug_warning("option \"assert\", must have an argument");
    return;
  }
  std::string word = lowerCase((*args)[0]);
  warnExtra(args, "assert", word);
  for (uint32_t level = 0; level < 4; level++)
    if (word == kLevelWords[level]) {
      gKvdebug.assertLevel = level;
      return;
    }
  kvdebug_warning("unknown argument (%s) given to assert option", word.c_str());
}

void kvdebug_parseDebug(const ArgList *args) {
  if (args == nullptr) {
    kvdebug_warning("option \"debug\", must have at least one argument");
    return;
  }
  if (gKvdebug.debugSet == nullptr)
    gKvdebug.debugSet = hash_new_func(13, hash_strCaseHash, hash_strCaseCompare, __FILE__, __LINE__);
  for (const std::string &name : *args) {
    const char *key = cache_string(name.c_str());
    hash_insert_func(gKvdebug.debugSet, key, key, __FILE__, __LINE__);  // refused when present
  }
}

void kvdebug_parseNum(const ArgList *args) {
  if (args == nullptr) {
    kvdebug_warning("option \"num\", must have an argument");
    return;
  }
  const std::string &arg = (*args)[0];
  warnExtra(args, "num", arg);
  // Leading blanks and a sign; reading stops at the first non-digit.
  const char *p = arg.c_str();
  while (isspace(static_cast<unsigned char>(*p))) p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  unsigned long long value = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + static_cast<unsigned>(*p - '0');
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  if (negative || value < 1) {
    kvdebug_warning("\"num\" option must be a decimal integer > 0, using \"%u\"", gKvdebug.runNumber);
    return;
  }
  gKvdebug.runNumber = static_cast<uint32_t>(value);
}

// ---- generators for the child option ---------------------------------------

const char *kvdebug_genFlag(int, const char *, const DebugOption *row) {
  return (row->flags & gKvdebug.flags) ? row->name : nullptr;
}

const char *kvdebug_genOut(int, const char *, const DebugOption *row) {
  if (!gKvdebug.outGiven || gKvdebug.filePath == nullptr) return nullptr;
  return cache_sprintf("%s:+%s", row->name, gKvdebug.filePath);
}

const char *kvdebug_genZip(int, const char *, const DebugOption *row) {
  if (gKvdebug.packagePath == nullptr) return nullptr;
  return cache_sprintf("%s:+%s", row->name, gKvdebug.packagePath);
}

const char *kvdebug_genAssert(int, const char *, const DebugOption *) {
  if (gKvdebug.assertLevel == 0 || gKvdebug.assertLevel > 3) return nullptr;
  return cache_sprintf("assert:%s", kLevelWords[gKvdebug.assertLevel]);
}

const char *kvdebug_genDebug(int caller, const char *, const DebugOption *row) {
  if (caller != DBC_KV8 || gKvdebug.debugSet == nullptr) return nullptr;
  std::string text = row->name;
  bool any = false;
  Vector *keys = hash_keys(gKvdebug.debugSet);
  for (uint32_t i = 0; i < vec_size(keys); i++) {
    const char *name = static_cast<const char *>(vec_elementAt(keys, i));
    if (strncasecmp(name, "drover", 6) == 0) continue;
    text += ":";
    text += name;
    any = true;
  }
  vec_destroy(keys);
  return any ? cache_string(text.c_str()) : nullptr;
}

const char *kvdebug_genNum(int, const char *callee, const DebugOption *row) {
  if (gKvdebug.flags == 0) return nullptr;
  if (gKvdebug.startCounter == nullptr)
    gKvdebug.startCounter = tally_new(13, 1, hash_strCaseHash, hash_strCaseCompare);
  // The counter matches keys by identity; the interned name makes every start
  // of one program count under one key.
  uint32_t n = tally_add(gKvdebug.startCounter, cache_string(callee));
  return cache_sprintf("%s:%u", row->name, n);
}

const DebugOption kOptions[] = {
    {KVDEBUG_TRACE, "default", nullptr, kvdebug_genFlag},
    {KVDEBUG_TRACE, "on", nullptr, kvdebug_genFlag},
    {0, "out", kvdebug_parseOut, kvdebug_genOut},
    {KVDEBUG_SDB, "sdb", nullptr, kvdebug_genFlag},
    {KVDEBUG_DWARF, "dwarf", nullptr, kvdebug_genFlag},
    {0, "zip", kvdebug_parseZip, kvdebug_genZip},
    {KVDEBUG_ALERTS, "alerts", nullptr, kvdebug_genFlag},
    {0, "assert", kvdebug_parseAssert, kvdebug_genAssert},
    {0, "debug", kvdebug_parseDebug, kvdebug_genDebug},
    {KVDEBUG_ADT, "adt", nullptr, kvdebug_genFlag},
    {0, "num", kvdebug_parseNum, kvdebug_genNum},
};

std::vector<std::string> splitDropEmpty(const std::string &text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// ---- trace lines -------------------------------------------------------------

const char *lastComponent(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void writePrefix(const char *src, int line) {
  FILE *f = gKvdebug.file;
  std::string place = std::string(lastComponent(src ? src : "")) + ":" + std::to_string(line);
  fprintf(f, "%-*s> ", static_cast<int>(gKvdebug.width > INT_MAX ? INT_MAX : gKvdebug.width), place.c_str());
  for (uint32_t i = 0; i < gKvdebug.indentColumns; i++) fputc(' ', f);
}

std::vector<std::string> lines(const char *text) { return splitDropEmpty(text, '\n'); }

void vtracef(const char *src, int line, const char *format, va_list ap) __attribute__((format(printf, 3, 0)));
void vtracef(const char *src, int line, const char *format, va_list ap) {
  std::vector<std::string> ls = lines(format);
  if (ls.empty()) {
    kvdebug_warning("tracef (at %s:%d) contains no lines", src, line);
    return;
  }
  for (size_t i = 0; i < ls.size(); i++) {
    writePrefix(src, line);
    if (i == 0) {
      // The first line of the program's own format, formatted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      vfprintf(gKvdebug.file, ls[0].c_str(), ap);
#pragma GCC diagnostic pop
    } else {
      fputs(ls[i].c_str(), gKvdebug.file);
    }
    fputc('\n', gKvdebug.file);
  }
}

std::string vformat(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));
std::string vformat(const char *format, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(s.data(), s.size(), format, ap);
  s.resize(static_cast<size_t>(n));
  return s;
}

void printHeaderOnce() {
  if (gKvdebug.headerWritten) return;
  gKvdebug.headerWritten = true;
  std::string label = kvdebug_programLabel();
  for (char &c : label) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  fprintf(gKvdebug.file, "\nAPP: %s\n", label.c_str());
}

}  // namespace

// ---- option handling -------------------------------------------------------

void kvdebug_containerTrace(const char *src, int line, const char *text) {
  if (gKvdebug.flags & KVDEBUG_TRACE) trace(src, line, text);
}

// Every program sets its label at start: kept in a copy of its own, so that
// a run which interns nothing does not make the string cache's table for it.
void kvdebug_setProgramLabel(const char *label) {
  static auto *copy = new std::string;  // never destroyed
  if (!label) {
    gKvdebug.programLabel = nullptr;
    return;
  }
  *copy = label;
  gKvdebug.programLabel = copy->c_str();
}

const char *kvdebug_programLabel() {
  if (gKvdebug.programLabel) return gKvdebug.programLabel;
  const char *app = msg_appName();
  return app && *app ? app : "kv8";
}

void kvdebug_setAppName(const char *name) {
  DB_CHECK(name != NULL);
  if (name) gKvdebug.appName = cache_string(name);
}

const char *kvdebug_appName() { return gKvdebug.appName ? gKvdebug.appName : "kv8"; }
uint32_t kvdebug_flags() { return gKvdebug.flags; }
uint32_t kvdebug_assertLevel() { return gKvdebug.assertLevel; }
const char *kvdebug_traceFilePath() { return gKvdebug.filePath; }
const char *kvdebug_packagePath() { return gKvdebug.packagePath; }
uint32_t kvdebug_runNumber() { return gKvdebug.runNumber; }
bool kvdebug_tracing() { return gKvdebug.file != nullptr; }

void kvdebug_parse(const char *text) {
  DB_CHECK_TEXT(text != nullptr, "optstr != NULL");
  if (text == nullptr) return;
  if (gKvdebug.parsed) {
    kvdebug_warning("Ignoring extra --kvdebug options");
    return;
  }
  gKvdebug.parsed = true;
  const char *eq = strchr(text, '=');
  std::string list = eq ? eq + 1 : text;
  for (const std::string &item : splitDropEmpty(list, ',')) {
    const DebugOption *row = nullptr;
    for (const DebugOption &o : kOptions)
      if (strncasecmp(item.c_str(), o.name, strlen(o.name)) == 0) {
        row = &o;
        break;
      }
    if (row == nullptr) {
      kvdebug_warning("unknown option \"%s\"", item.c_str());
      continue;
    }
    gKvdebug.flags |= row->flags;
    if (row->parse) {
      size_t colon = item.find(':');
      if (colon == std::string::npos) {
        row->parse(nullptr);
      } else {
        ArgList args = splitDropEmpty(item.substr(colon + 1), ':');
        row->parse(args.empty() ? nullptr : &args);
      }
    }
  }
  if (gKvdebug.flags != 0 && gKvdebug.file == nullptr) {
    std::string path = std::string(kvdebug_programLabel()) + "-" + std::to_string(gKvdebug.runNumber) + ".out";
    gKvdebug.filePath = cache_string(path.c_str());
    gKvdebug.file = openTrace(path, "w");
  }
  if (gKvdebug.flags & KVDEBUG_ALERTS) msg_setTraceHook(trace_alert);
  if (gKvdebug.flags != 0) contrack_setTraceWriter(kvdebug_containerTrace);
  if (gKvdebug.flags & KVDEBUG_ADT) {
    hash_setTracking(1);
    skiplist_setTracking(1);
    vec_setTracking(1);
  }
}

const char *kvdebug_childOption(int caller, const char *callee) {
  DB_CHECK(callee != NULL);
  DB_CHECK(caller == DBC_KV8 || caller == DBC_DRIVER);
  if (callee == nullptr) callee = "";
  std::string joined;
  for (const DebugOption &row : kOptions) {
    DB_CHECK_TEXT(row.dbo_optGenerator != nullptr, "op->dbo_optGenerator != NULL");
    const char *text = row.dbo_optGenerator(caller, callee, &row);
    if (text == nullptr) continue;
    if (!joined.empty()) joined += ",";
    joined += text;
  }
  if (joined.empty()) return nullptr;
  return cache_sprintf("--kvdebug=%s", joined.c_str());
}

void kvdebug_warning(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = "KVDEBUG (warning): " + vformat(format, ap);
  va_end(ap);
  msg_print("%s", text);
}

void db_assert(const char *expression, const char *file, int line) {
  uint32_t level = gKvdebug.assertLevel;
  if (level < 1 || level > 3) return;
  msg_noline(1504 - level, expression ? expression : "", file ? file : "", line);
}

// ---- trace output -------------------------------------------------------------

void tracef(const char *src, int line, const char *format, ...) {
  DB_CHECK_TEXT(format != nullptr, "fmt != NULL");
  DB_CHECK(src != NULL);
  if (gKvdebug.file == nullptr || format == nullptr) return;
  va_list ap;
  va_start(ap, format);
  vtracef(src ? src : "", line, format, ap);
  va_end(ap);
  fflush(gKvdebug.file);
}

void trace(const char *src, int line, const char *text) {
  DB_CHECK_TEXT(text != nullptr, "txt != NULL");
  DB_CHECK(src != NULL);
  if (gKvdebug.file == nullptr || text == nullptr) return;
  std::vector<std::string> ls = lines(text);
  if (ls.empty()) kvdebug_warning("trace (at %s:%d) contains no lines", src ? src : "", line);
  for (const std::string &l : ls) {
    writePrefix(src, line);
    fputs(l.c_str(), gKvdebug.file);
    fputc('\n', gKvdebug.file);
  }
  fflush(gKvdebug.file);
}

void trace_enter(const char *src, int line, const char *func, const char *format, ...) {
  DB_CHECK(src != NULL);
  DB_CHECK(func != NULL);
  if (gKvdebug.file == nullptr) return;
  writePrefix(src, line);
  fprintf(gKvdebug.file, "ENTER %s(", func ? func : "");
  if (format) {
    va_list ap;
    va_start(ap, format);
    fputs(vformat(format, ap).c_str(), gKvdebug.file);
    va_end(ap);
  }
  fputs(")\n", gKvdebug.file);
  trace_indent();
  fflush(gKvdebug.file);
}

void trace_exit(const char *src, int line, const char *func, const char *format, ...) {
  DB_CHECK(src != NULL);
  DB_CHECK(func != NULL);
  if (gKvdebug.file == nullptr) return;
  trace_outdent();
  writePrefix(src, line);
  fprintf(gKvdebug.file, "EXIT %s()", func ? func : "");
  if (format) {
    va_list ap;
    va_start(ap, format);
    fprintf(gKvdebug.file, " -> %s", vformat(format, ap).c_str());
    va_end(ap);
  }
  fputc('\n', gKvdebug.file);
  fflush(gKvdebug.file);
}

void trace_hexdump(const char *name, const void *addr, uint32_t count, uint32_t perLine, int withChars,
                   const char *src, int line) {
  DB_CHECK(name != NULL);
  DB_CHECK_TEXT(addr != nullptr || count == 0, "addr != NULL");
  DB_CHECK_TEXT(perLine != 0, "width != 0");
  FILE *f = gKvdebug.file;
  if (f == nullptr) return;
  if (perLine == 0) perLine = 16;
  const uint8_t *bytes = static_cast<const uint8_t *>(addr);
  writePrefix(src, line);
  fprintf(f, "Hexdump: %s (%p)", name ? name : "", addr);
  if (count == 0 || bytes == nullptr) {
    fputs(" zero bytes\n", f);
    fflush(f);
    return;
  }
  bool oneLine = count <= perLine;
  if (oneLine) fputs(" |", f);
  for (uint32_t i = 0; i < count; i++) {
    if (!oneLine && i % perLine == 0) {
      fputc('\n', f);
      writePrefix(src, line);
      fprintf(f, "%p |", static_cast<const void *>(bytes + i));
    }
    fprintf(f, " %02X", bytes[i]);
    bool lineEnd = (i + 1) % perLine == 0 || i + 1 == count;
    if (lineEnd && withChars) {
      uint32_t first = i - i % perLine;
      uint32_t inLine = i + 1 - first;
      for (uint32_t m = inLine; m < perLine; m++) fputs("   ", f);
      fputs(" |", f);
      for (uint32_t k = first; k <= i; k++) fprintf(f, " %c", isprint(bytes[k]) ? bytes[k] : '.');
    }
  }
  fputc('\n', f);
  fflush(f);
}

void trace_alert(const char *messageLine) {
  DB_CHECK_TEXT(messageLine != nullptr, "msg != NULL");
  FILE *f = gKvdebug.file;
  if (f == nullptr || messageLine == nullptr) return;
  size_t n = strlen(messageLine);
  bool newline = n > 0 && messageLine[n - 1] == '\n';
  if (gKvdebug.alertLine != 0) {
    DB_CHECK_TEXT(gKvdebug.alertSrc != nullptr, "gAlertSrc != NULL");
    writePrefix(gKvdebug.alertSrc ? gKvdebug.alertSrc : "", static_cast<int>(gKvdebug.alertLine));
    fputs(messageLine, f);
  } else {
    fprintf(f, "ALERT> %s", messageLine);
  }
  if (!newline) fputc('\n', f);
  fflush(f);
}

int kvdebug_alertArgs(KvdebugMsgFunc issue, const char *src, int line, uint32_t number, const MsgArg *args,
                      size_t nargs) {
  DB_CHECK_TEXT(issue != nullptr, "alert_func != NULL");
  DB_CHECK(src != NULL);
  if (issue == nullptr) return 0;
  gKvdebug.alertSrc = src;
  gKvdebug.alertLine = line > 0 ? static_cast<uint32_t>(line) : 0;
  int r = issue(number, args, nargs);
  gKvdebug.alertLine = 0;
  return r;
}

void kvdebug_printArgs(Vector *args) {
  DB_CHECK(args != NULL);
  FILE *f = gKvdebug.file;
  if (f == nullptr) return;
  printHeaderOnce();
  fputs("ARGS:", f);
  if (vec_size(args) == 0) fputs(" None", f);
  for (uint32_t i = 0; i < vec_size(args); i++) {
    const char *a = static_cast<const char *>(vec_elementAt(args, i));
    fprintf(f, " %s", a ? a : "");
  }
  fputc('\n', f);
  fflush(f);
}

void kvdebug_printArgv(int argc, char *const *argv) {
  DB_CHECK(argv != NULL);
  FILE *f = gKvdebug.file;
  if (f == nullptr) return;
  printHeaderOnce();
  fputs("ARGS:", f);
  int shown = 0;
  for (int i = 0; argv && i < argc && argv[i]; i++, shown++) fprintf(f, " %s", argv[i]);
  if (shown == 0) fputs(" None", f);
  fputc('\n', f);
  fflush(f);
}

void kvdebug_vprintLine(const char *format, va_list ap) {
  DB_CHECK_TEXT(format != nullptr, "fmt != NULL");
  if (gKvdebug.file == nullptr || format == nullptr) return;
  vfprintf(gKvdebug.file, format, ap);
  fputc('\n', gKvdebug.file);
  fflush(gKvdebug.file);
}

void kvdebug_printLine(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  kvdebug_vprintLine(format, ap);
  va_end(ap);
}

void kvdebug_puts(const char *text) {
  DB_CHECK_TEXT(text != nullptr, "str != NULL");
  if (gKvdebug.file == nullptr || text == nullptr) return;
  fputs(text, gKvdebug.file);
  fputc('\n', gKvdebug.file);
  fflush(gKvdebug.file);
}

void kvdebug_vfprintf(FILE *stream, const char *format, va_list ap) {
  DB_CHECK_TEXT(format != nullptr, "fmt != NULL");
  if (stream == nullptr || format == nullptr) return;
  vfprintf(stream, format, ap);
}

void kvdebug_fprintf(FILE *stream, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  kvdebug_vfprintf(stream, format, ap);
  va_end(ap);
}

// ---- indentation -----------------------------------------------------------------

uint32_t trace_indent() {
  if (gKvdebug.indentLevel == UINT32_MAX) kvdebug_warning("max debug-out indent level readched");
  else gKvdebug.indentLevel++;
  uint64_t cols = uint64_t(gKvdebug.indentColumns) + gKvdebug.indentStep;
  gKvdebug.indentColumns = cols > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(cols);
  return gKvdebug.indentColumns;
}

uint32_t trace_outdent() {
  if (gKvdebug.indentLevel == 0) kvdebug_warning("min debug-out indent level reached");
  else gKvdebug.indentLevel--;
  gKvdebug.indentColumns =
      gKvdebug.indentColumns >= gKvdebug.indentStep ? gKvdebug.indentColumns - gKvdebug.indentStep : 0;
  return gKvdebug.indentColumns;
}

namespace {
uint32_t saturatingProduct(uint32_t a, uint32_t b) {
  uint64_t p = uint64_t(a) * b;
  return p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p);
}
}  // namespace

void trace_setIndentLevel(uint32_t n) {
  gKvdebug.indentLevel = n;
  gKvdebug.indentColumns = saturatingProduct(n, gKvdebug.indentStep);
}
uint32_t trace_indentLevel() { return gKvdebug.indentLevel; }
void trace_setIndentStep(uint32_t n) {
  gKvdebug.indentStep = n;
  gKvdebug.indentColumns = saturatingProduct(n, gKvdebug.indentLevel);
}
uint32_t trace_indentStep() { return gKvdebug.indentStep; }
uint32_t trace_indentColumns() { return gKvdebug.indentColumns; }
uint32_t trace_width() { return gKvdebug.width; }
void trace_setWidth(uint32_t n) {
  if (n <= 3) kvdebug_warning("desired trace width (%u) is < default (%u)", n, 20u);
  gKvdebug.width = n;
}
