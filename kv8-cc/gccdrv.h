// The option framework shared by the GCC-style drivers kv8-cc, vyk-as and
// kv8-ar: a static option table with a handler per row, an index over the
// rows one driver may see, the matcher, the per-argument loop that collects
// the child's command line, the end-of-line additions, the search for -l
// libraries, the device classifier, the help listing and the child runners
// (a command file for long argument lists; kv8 uses the runner too).
//
// One run of a driver lives in a GccDriver that its main owns: the table
// copy with the driver's overrides, the index, the separator set and the
// translation state that the handlers set and the end-of-line step reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Device classes.  Handlers test the VYK line with the mask 6 and WEQ with 8.
enum : uint32_t {
  DEV_UNKNOWN = 0,
  DEV_VYK1X = 2,  // the 12/14-bit devices
  DEV_VYK18 = 4,  // the 18-series devices
  DEV_VYK = 6,    // a VYK library, object or intermediate-code file (kv8-ar)
  DEV_WEQ = 8,
};

// Row flags.
enum : uint32_t {
  OPT_COMMON = 0x1,
  OPT_OPTIMIZERS = 0x2,
  OPT_PARAMS = 0x4,
  OPT_TARGET = 0x8,
  OPT_WARNINGS = 0x10,
  OPT_UNDOCUMENTED = 0x20,
  OPT_HIDDEN = 0x40,
  OPT_JOINED = 0x100,
  OPT_SEPARATE = 0x200,
  OPT_CC = 0x400,
  OPT_ANYCASE = 0x1000,
  OPT_SUBLIST = 0x2000,
  OPT_SUBTOOL = 0x4000,
  OPT_AS = 0x8000,
};

// The two letters that begin the part names of the WEQ family.
constexpr char WEQ_PART_PREFIX[] = "wq";

using Args = std::vector<std::string>;
struct GccDriver;
struct OptionEntry;

// Translates one argument (args[index]) into `out`; returns how many of the
// following arguments it consumed (0 or 1).  May end the program.
typedef int (*OptionHandler)(GccDriver &d, const OptionEntry &row, const std::string &arg,
                             Args &out, const Args &args, size_t index);

// What a row passes on for the WEQ line when its handler has no rule of its
// own for that line.
enum WeqRule : uint8_t { WEQ_UNCHANGED, WEQ_UNSUPPORTED, WEQ_NOTHING, WEQ_TEXT };

struct OptionEntry {
  uint32_t flags;
  const char *name;
  const char *tag;  // "LKR"/"ASM" on sub-tool rows, "LKR:,"/"ASM:," on list rows
  const char *description;
  OptionHandler handler;
  // What the generic handlers pass on: the VYK text (a prefix, a fixed
  // argument or a format with the sign) and the WEQ rule and text.
  const char *vyk = nullptr;
  WeqRule weq = WEQ_UNCHANGED;
  const char *weqText = nullptr;
};

// Flags and lists the handlers set and the end-of-line step reads.
struct TranslationState {
  unsigned verbose = 0;
  bool compileOnly = false;
  bool cInputSeen = false, asmInputSeen = false, preprocAsmInputSeen = false;
  bool stdGiven = false, c90 = false;
  bool warnGiven = false, noWarnings = false, callgraphGiven = false;
  bool searchGiven = false;  // a -L was given (the search path exists)
  std::vector<std::string> libraries;
  std::vector<std::string> librarySearchPath;
  bool errFormatGiven = false, warnFormatGiven = false, msgFormatGiven = false;
  bool strictPassed = false;
  std::string weqDeviceOption;
  bool deviceOptionGiven = false, constDataGiven = false, dfpGiven = false;
  bool printBuiltins = false;
};

// One key of a driver's option index (see optindex.h): the key text and the
// first row that has it.
struct OptionKey {
  char text[47];
  uint8_t len;
  uint16_t row;
};

// Byte order of a key against a text (negative, zero, positive).
constexpr int option_keyCompare(const OptionKey &k, std::string_view text) {
  size_t n = k.len < text.size() ? k.len : text.size();
  for (size_t i = 0; i < n; i++) {
    unsigned char a = static_cast<unsigned char>(k.text[i]), b = static_cast<unsigned char>(text[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return k.len == text.size() ? 0 : k.len < text.size() ? -1 : 1;
}

// The sorted keys of one table under one mask.
struct OptionIndex {
  const OptionKey *keys = nullptr;
  size_t count = 0;
};

// Called for every argument that matches no row with a handler.
typedef int (*UnmatchedCallback)(GccDriver &d, const std::string &arg, const Args &args, size_t index);

struct GccDriver {
  uint32_t mask = OPT_CC;
  uint32_t deviceClass = DEV_UNKNOWN;
  // The rows: the given table itself, or `ownRows` when overrides replace
  // some of them.  A row that shares no flag with the mask is never matched.
  const OptionEntry *rows = nullptr;
  size_t rowCount = 0;
  std::vector<OptionEntry> ownRows;
  // The sorted keys of the rows the mask shows: made when the program was
  // compiled, or at start (ownKeys) when overrides change which rows have
  // which keys.
  OptionIndex index;
  std::vector<OptionKey> ownKeys;
  std::string separators = "=";
  TranslationState ts;
  // kv8-ar's reduced framework: no warning for unmatched arguments and no
  // end-of-line step.
  bool archiver = false;
  // The self tests of kv8-cc (none in the other drivers): each returns the
  // exit status.
  int (*selftest)(const char *keywords) = nullptr;
  int (*selfinit)(const char *directory) = nullptr;
};

// ---- framework (options_process.cpp) ----------------------------------------
// Takes the table (the compiler driver's when none is given) as d.rows, a
// copy of it with the rows named in `overrides` replaced when there are
// any, and indexes the rows that share a flag with `mask`.  `prebuilt` is
// the index of the `baseCount` rows of `base` under `mask` made when the
// program was compiled (the compiler driver's table has its own); it is
// used unless an override changes a row's keys.  Later calls do nothing.
void options_initialize(GccDriver &d, uint32_t mask, const std::vector<OptionEntry> *overrides,
                        const OptionEntry *base = nullptr, size_t baseCount = 0,
                        const OptionIndex *prebuilt = nullptr);
// The row matching an argument, or null (tag: the sub-tool tag inside a list).
const OptionEntry *option_lookup(const GccDriver &d, const std::string &arg, const char *tag);
// The child's arguments for `args`; parent is the list row in the recursive
// call for a sub-option list; final asks for the end-of-line step.
Args options_handler(GccDriver &d, const Args &args, const OptionEntry *parent, bool final,
                     UnmatchedCallback callback);
uint32_t option_DeviceType(const std::string &text);
bool option_isOneOf(const std::string &arg, std::initializer_list<const char *> names);
uint32_t option_helpClasses(const std::string &text);
// The text from the first '=' on (the '=' included); error 1195 and exit 1
// when nothing follows it or there is none.
std::string skipTo(const std::string &text, char c);
// The help listing of the rows in `classes`, then exit status 0.
[[noreturn]] void option_printHelp(GccDriver &d, uint32_t classes);
// Prints the rows of the listing (help and target help).
void option_printRows(const GccDriver &d, uint32_t classes);
// The exit hook of the drivers (handlers end the program through msg_exit,
// which calls it).
[[noreturn]] void cleanup(int status);

// ---- the compiler driver's table and handlers (options.cpp) -----------------
// The rows of the compiler driver's table, and its index under OPT_CC or
// OPT_AS (an empty index for any other mask).
const OptionEntry *kv8cc_optionRows(size_t *count);
OptionIndex kv8cc_optionIndex(uint32_t mask);
// The unmatched-argument callback of kv8-cc: notes the kinds of inputs.
int option_noteInput(GccDriver &d, const std::string &arg, const Args &args, size_t index);
// The -c handler and the device-listing handler (the row's VYK text, else
// its name, names the listing), for vyk-as's override rows.
int options_compileHandler(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out,
                           const Args &args, size_t index);
int options_listingHandler(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out,
                           const Args &args, size_t index);
// The three message templates the drivers hand to every pass.
extern const char *const KV8_ERR_FORMAT;
extern const char *const KV8_WARN_FORMAT;
extern const char *const KV8_MSG_FORMAT;
// Sets the templates in the message module and the environment.
void options_setMessageFormats();
// The kv8 program of the installation (family bin, else the version bin);
// fatal 2045 when there is none.
std::string options_kv8Path();
// The translated line for kv8-cc.
Args options_process(GccDriver &d, const Args &args);

// ---- children (machdep.cpp) -------------------------------------------------
// Runners: vector[0] is the program's path; the child's exit status, -1 when
// it could not be started or died by a signal.  kv8cc_spawn writes every
// argument to a command file when forced or when the line is too long.
int kv8cc_spawn(const Args &vector, bool forced, unsigned verbose);
int vykas_spawn(const Args &vector, unsigned verbose);
int kv8_spawn(const Args &vector, unsigned verbose);
// Runs the program directly (kv8-ar): no command file, no length test.
int gcc_runDirect(const Args &vector);
