// Numbered messages: the message catalogue (lookup, overrides, disable lists)
// and the message printer (layout through templates, counting, error limit,
// the fatal path through the program's exit hook).
//
// Message texts and format templates come from outside the program (the
// catalogue file, environment variables), so they are never handed to the C
// library's printf family.  Arguments travel as typed `MsgArg` values and
// msg_formatArgs expands the conversions itself; a conversion that has no
// argument, or an argument of the wrong kind, prints a harmless substitute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// One argument of a message text.
struct MsgArg {
  enum Kind : uint8_t { None, Int, UInt, Dbl, Str, Ptr } kind = None;
  union {
    long long i;
    unsigned long long u;
    double d;
    const char *s;
    const void *p;
  };
  MsgArg() : i(0) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  MsgArg(T v) : kind(Int), i(v) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
  MsgArg(T v) : kind(UInt), u(v) {}
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  MsgArg(T v) : kind(Int), i(static_cast<long long>(v)) {}
  MsgArg(double v) : kind(Dbl), d(v) {}
  MsgArg(const char *v) : kind(Str), s(v) {}
  MsgArg(char *v) : kind(Str), s(v) {}
  MsgArg(const std::string &v) : kind(Str), s(v.c_str()) {}
  MsgArg(const void *v) : kind(Ptr), p(v) {}
};

// Expands a printf-style format (flags, width, precision and length modifiers
// accepted; conversions d i u x X o c s p e E f g G %) with typed arguments.
// Never reads past `nargs` arguments.
std::string msg_formatArgs(const char *format, const MsgArg *args, size_t nargs);

// Kinds of a MessageRecord.
enum : uint32_t {
  MSG_KIND_UNKNOWN = 0,
  MSG_KIND_FATAL = 1,
  MSG_KIND_MESSAGE = 2,
  MSG_KIND_ERROR = 3,
  MSG_KIND_WARNING = 4,
  MSG_KIND_SUPPRESSED = 5,
};

// One catalogue entry, and the result of a lookup.
struct MessageRecord {
  uint32_t kind;
  uint32_t number;
  const char *text;  // interned
  int32_t level;
};

// ---- catalogue ---------------------------------------------------------
void msg_init();
int msg_loadFile(const char *path);
struct Vector;
Vector *msg_read_catalogue(const char *path);
// The parser behind msg_read_catalogue without installing the result: the
// catalogue (none when the file cannot be opened) and its highest number.
// msg_freeCatalogue releases a catalogue that was never installed.
Vector *msg_parseCatalogue(const char *path, uint32_t *highest);
void msg_freeCatalogue(Vector *catalogue);
const char *msg_file_path();
// Finds where the default catalogue lies now when the message system was set
// up and that is still pending (the catalogue itself is read at the first
// lookup).  Called before the installation's paths change, so that the
// catalogue is the one that lay there when the message system was set up.
void msg_settleCatalogue();
MessageRecord *msg_lookup(uint32_t number);  // caller frees (free())
int msg_numberKnown(uint32_t number);
const char *msg_catalogueFile();
void msg_override(uint32_t number, int operation);
int msg_getOverride(uint32_t number);
void msg_disable_list(const char *text);
int msg_languageId(const char *text);
const char *msg_languageCode(int id);
int msg_systemLanguage();
void msg_setLanguage(int id);

// The catalogue built into every program (generated from dat/en_msgs.txt).
extern const unsigned char kv8_builtin_catalogue[];
extern const unsigned kv8_builtin_catalogue_len;
// Its entries in ascending number order, made when the programs are built;
// empty (count 0) when the built-in text has a line the reader would report
// or a number repeated, and the file is then always parsed.
struct BuiltinMessage {
  uint32_t number;
  uint32_t kind;
  int32_t level;
  uint32_t offset;  // of the text in kv8_builtin_catalogue
  uint32_t length;  // of the text, without the newline
};
extern const BuiltinMessage kv8_builtin_index[];
extern const unsigned kv8_builtin_index_count;
extern const unsigned kv8_builtin_index_highest;  // number of the last entry

// ---- printer -----------------------------------------------------------
int msg_issue(uint32_t number, const MsgArg *args, size_t nargs);
int msg_issueNoline(uint32_t number, const MsgArg *args, size_t nargs);
int msg_issueOnce(uint32_t number, const MsgArg *args, size_t nargs);
int msg_issueOnceNoline(uint32_t number, const MsgArg *args, size_t nargs);
int msg_typedArgs(uint32_t number, const char *kind, const char *format,
                  const MsgArg *args, size_t nargs);
int msg_typedTextArgs(const char *kind, const char *format, const MsgArg *args,
                      size_t nargs);
void msg_printArgs(const char *format, const MsgArg *args, size_t nargs);
void msg_printPartArgs(int final, const char *format, const MsgArg *args,
                       size_t nargs);

// Convenience forms: msg(141, "input", path) and so on.
template <class... A> int msg(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return msg_issue(number, args, sizeof...(A));
}
// A message after which the program cannot go on: issued as msg() issues it,
// and if the catalogue's kind lets it return (a non-fatal number, a disabled
// message), the program ends through its exit hook all the same.  Use it
// wherever the next line relies on the program having stopped.
[[noreturn]] void msg_exit(int status);
template <class... A> [[noreturn]] void msg_fatal(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  msg_issue(number, args, sizeof...(A));
  msg_exit(1);
}
template <class... A> int msg_noline(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return msg_issueNoline(number, args, sizeof...(A));
}
template <class... A> int msg_once(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return msg_issueOnce(number, args, sizeof...(A));
}
template <class... A> int msg_once_noline(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return msg_issueOnceNoline(number, args, sizeof...(A));
}
template <class... A>
int msg_typed(uint32_t number, const char *kind, const char *format, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return msg_typedArgs(number, kind, format, args, sizeof...(A));
}
template <class... A> int msg_typedText(const char *kind, const char *format, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return msg_typedTextArgs(kind, format, args, sizeof...(A));
}
template <class... A> void msg_print(const char *format, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  msg_printArgs(format, args, sizeof...(A));
}
template <class... A> void msg_printPart(int final, const char *format, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  msg_printPartArgs(final, format, args, sizeof...(A));
}

// The message options every pass takes from the driver: "--edf=<catalogue>"
// (loads that catalogue; says so when it cannot be opened), "--emax=<count>"
// (the error limit) and "--msgdisable=<numbers>" (a disable list), matched
// without regard to case.  Returns 1 when `arg` was one of them and has been
// applied, 0 when it is some other argument.
int msg_passOption(const char *arg);

void msg_setPosition(const char *file, const uint32_t *line,
                     const uint32_t *baseColumn, const uint32_t *column);
// The assemblers count lines in a signed 64-bit value; "%l" prints it whole
// and the once-only key takes its low 32 bits.
void msg_setPosition(const char *file, const int64_t *line,
                     const uint32_t *baseColumn, const uint32_t *column);
// Without a line.
inline void msg_setPosition(const char *file, std::nullptr_t, const uint32_t *baseColumn = nullptr,
                            const uint32_t *column = nullptr) {
  msg_setPosition(file, static_cast<const uint32_t *>(nullptr), baseColumn, column);
}
void msg_setFormats(const char *error, const char *warning, const char *message);
void msg_useFormats(int flag);
uint32_t msg_setErrorLimit(uint32_t limit);
int32_t msg_setWarningLevel(int32_t level);
void msg_setFailOnWarnings(int flag);
int msg_hasErrors();
uint32_t msg_errorCount();
uint32_t msg_warningCount();
void msg_setOutputHook(void (*hook)(const char *line));
void msg_setAlertHook(void (*hook)());
// Receives a copy of every finished line while the "alerts" trace of
// --kvdebug= is on (the debug module sets and clears it).
void msg_setTraceHook(void (*hook)(const char *line));
// The parser's and the preprocessor's layout: with the template layout off,
// for any kind but a message, the printer asks this hook where the current
// character lies.  The hook shows the source line through the program's own
// listing step and returns p, the screen position of the character before
// the current one (tabs advance to the next multiple of 8), when the current
// character lies after the line start and not beyond the end of the line;
// otherwise it shows nothing and returns a negative value.  With p the line
// becomes a tab, then p blanks, "^", a blank and the text (a text of at least
// p - 1 characters) or the text right-aligned in p - 1 columns, a blank and
// "^"; " (warning)" follows for a warning.
void msg_setCaretHook(int (*hook)());
void (*msg_getAlertHook())();

// The application name printed for "%a" (and in the version banner), set
// once by each program's main: "driver", "linker", "librarian", ...
void msg_setAppName(const char *name);
const char *msg_appName();

// The program's exit hook (its `cleanup`): called with the status after a
// fatal message, after the error limit, and when no catalogue can be loaded.
// It must not return; if it does, the program exits with that status.
void msg_setExitHook(void (*hook)(int status));
[[noreturn]] void msg_exit(int status);
