// The pass table of the driver: the programs of a build, indexed by pass id.
// The id is stored in every argument list and selects the program that
// run_pass starts; --getoption and --setoption name a pass by a part of its
// program name.
#pragma once

#include <cstdint>

enum PassId : int {
  PASS_WEAVER = 0,
  PASS_MACROX = 1,
  PASS_SYNTAN = 2,
  PASS_GENCODE = 3,
  PASS_MNEMO = 4,
  PASS_BINDER = 5,
  PASS_ROMFORM = 6,
  PASS_FETTLE = 7,
  PASS_MERROW = 8,
  PASS_SHELVER = 9,
  PASS_CROSSMARK = 10,  // named in the table, never started
  PASS_DUMP = 11,
  PASS_C99 = 12,        // the C99 front end (not delivered)
  PASS_COUNT = 13,
};

extern const char *const pass_programs[PASS_COUNT];
// The option-file slot of each pass: the file of --getoption or --setoption.
extern const char *pass_optionFile[PASS_COUNT];

struct ArgList;
struct Vector;

// Runs the pass of the list's pass id with the list's arguments through a
// command file; true when a capture mode skipped the pass or the pass
// returned 0.  The list is freed in every case.  A pass that cannot be
// started ends the driver (message 900); one that fails counts in the
// failed-pass count and raises message 908.
bool run_pass(ArgList *list);

// Temporary names of the driver, registered for removal at exit (kept with
// --nodel): a new temporary file name with the extension `ext`, and the
// name of a pass's command file beside the temporaries.
const char *new_temp_name(const char *ext);
const char *command_file_name(const char *program);

// One argument as a line of a command file, quoted for the argument reader.
const char *command_file_line(const char *arg);

// ---- pass command lines of a compilation ---------------------------------------
// "--cmode=" and the first name of the --ccmode value.
const char *cmode_option();
// A per-source base: the source's base name and a dot, in the intermediate
// directory; an extension is appended to it directly.
const char *source_base(const char *source);
// Dependency kinds of a preprocessing run.
enum : int { DEPRUN_NONE = 0, DEPRUN_LIST = 1, DEPRUN_GCC = 2 };
// macrox on one source: the preprocessed file (or a dependency file).
bool run_preprocessor(const char *source, const char *base, int depKind);
// The C99 front end in preprocessing mode ("-E").
bool run_c99_preprocessor(const char *source, const char *base, int depKind);
// syntan: the preprocessed file of `base` into <base>syntan.
bool run_parser(const char *source, const char *base);
// Kinds of an assembly.
enum : int { ASM_STARTUP = 1, ASM_COMPILER = 2, ASM_RUNTIME = 4, ASM_USER = 8, ASM_TRANSIENT = 0x10 };
// mnemo on one source into `output`.
bool run_assembler(const char *source, const char *base, const char *output, int kind);

// The C99 front end's argument list for one source up to its output
// option: its preprocessing arguments with "-o" and `output`.
ArgList *c99_preprocessor_args(const char *source, const char *base, int depKind, const char *output);
