// The driver's option engine: table-driven option processing.
//
// Every option is an `OptionRecord` of a table that ends with a record of
// priority 0.  jropt_process collects the arguments of four sources (the
// options variable <PREFIX>_OPTIONS, the options file .<PREFIX>_OPTIONS in
// the current directory, the command line or a command file), takes the
// file arguments out, applies the records in priority order, reports what
// no record consumed and hands the file arguments back in their order.
//
// Priorities compare as unsigned 64-bit numbers, highest first: -1, -2, ...
// come before every positive priority, and 999 comes after 10000.
#pragma once

#include <cstddef>
#include <cstdint>

struct OptionRecord;

// Record flags.
enum : uint32_t {
  OPT_ARG = 0x1,       // needs an argument
  OPT_OPTARG = 0x2,    // takes an optional argument
  OPT_ONCE = 0x4,      // may be given once
  OPT_ACTION = 0x100,  // applying it ends option processing
  OPT_DEFUNCT = 0x200,
};

// Kinds: what applying a record does.
enum OptionKind : int {
  OPTK_HANDLER = 0,   // calls the handler with the record and the argument
  OPTK_SUBOPTS = 1,   // sub-option list, bits combined
  OPTK_CHOICE = 2,    // sub-option list, first item only, replaces the value
  OPTK_SUBOPTS2 = 3,  // as OPTK_SUBOPTS
  OPTK_KEYWORD = 4,   // the argument is one spelling of one value
  OPTK_FLAG = 5,      // integer set to 1
  OPTK_COUNTER = 6,   // integer incremented
  OPTK_INTEGER = 7,   // the argument as a decimal integer
  OPTK_HEX = 8,       // hexadecimal value handed to a function
  OPTK_RANGES = 9,    // lo-hi ranges handed to a function one by one
  OPTK_RANGEEDIT = 10,  // +/- range edits with add and remove functions
};

// Value-entry marks.
enum : uint32_t {
  OPTV_DEFAULT = 0x1,  // a default value ('*' in the help)
  OPTV_NOTALL = 0x2,   // left out of "all"
};

struct OptionValue {
  uint64_t value;
  const char *names;        // spellings before the first ':', split at ';'
  const char *description;  // none: hidden from the help
  char *text;               // where a sub-argument after ':' goes, or none
  uint32_t textSize;        // size of that buffer (the sub-argument is cut)
  uint32_t marks;
};

struct OptionHelp {
  const char *title;  // none: the option is not listed by --help
  const char *text;
};

typedef int (*OptionHandler)(OptionRecord *rec, const char *arg);
typedef void (*OptionHexFunc)(OptionRecord *rec, uint64_t value);
typedef void (*OptionRangeFunc)(OptionRecord *rec, uint64_t lo, uint64_t hi);
typedef void (*OptionEditFunc)(void *rec, uint64_t lo, uint64_t hi);

struct OptionRecord {
  int id = 0;
  const char *name = nullptr;  // "E" is written -E..., longer names --name...; none: an action
  int64_t priority = 0;
  uint32_t flags = 0;
  int kind = 0;
  // The setting the kind writes, or the function it calls.
  uint64_t *bits = nullptr;          // kinds 1 to 4
  long *number = nullptr;            // kinds 5 to 7
  OptionHandler handler = nullptr;   // kind 0
  OptionHexFunc hex = nullptr;       // kind 8
  OptionRangeFunc ranges = nullptr;  // kind 9
  OptionEditFunc add = nullptr;      // kind 10
  OptionEditFunc remove = nullptr;   // kind 10
  OptionValue *values = nullptr;     // kinds 1 to 4: ends with an entry without names
  OptionHelp help{nullptr, nullptr};  // title none: not listed by --help
  int useCount = 0;
};

// Called with each file argument, in order.
typedef void (*OptionFileCallback)(const char *file);

// The whole of option processing; 1 when an action option ended it.
int jropt_process(OptionRecord *table, int argc, char **argv, OptionFileCallback files,
                  const char *prefix);
// Applies one record; the record's action flag.
int jropt_apply(OptionRecord *rec, const char *arg);
OptionRecord *jropt_lookup(OptionRecord *table, const char *name);
OptionRecord *jropt_findId(OptionRecord *table, int id);
OptionValue *jropt_findValue(OptionValue *values, uint64_t value);
// Kinds 1 to 3: the target becomes the OR of the values marked default.
void jropt_initDefaults(OptionRecord *rec);
// The target becomes the value; every single-bit entry is marked default
// exactly when its bit is in the value.
void jropt_setDefault(OptionRecord *rec, uint64_t value);
// "--name" or "-N".
const char *jropt_displayName(const OptionRecord *rec);
// The OR of the values marked default, and the value of "all".
uint64_t jropt_defaultBits(const OptionRecord *rec);
uint64_t jropt_allBits(const OptionRecord *rec);
// Number of records before the end record.
size_t jropt_count(const OptionRecord *table);

// The table's after-option hook: runs with the id of every applied record.
void jropt_setAfterOptionHook(void (*hook)(int id));
// Prints the help for "--name=help" (the whole argument is handed over).
void jropt_setHelpHook(void (*hook)(OptionRecord *table, const char *optionText));
