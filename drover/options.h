// The option table of drover: every command-line option, its spelling, the
// order in which the option engine applies it, its argument, its values, its
// help, and the nameless action records that run at fixed points of option
// processing.  The settings the options make are the fields of `opts`; the
// passes read them through their argument lists, the device back end reads
// the device-related ones.
#pragma once

#include <cstdint>
#include <cstdio>

#include "c/common/jropt.h"

struct ChipInfo;
struct Vector;

// Identities of the records.
enum OptionId : int {
  OID_NONE = 0,
  // build control and outputs
  OID_C, OID_S, OID_PRE, OID_PASS1, OID_O, OID_OUTDIR, OID_OBJDIR, OID_OUTPUT, OID_NODEL,
  OID_M, OID_G, OID_ASMLIST, OID_WEAVER, OID_HTML, OID_KV8CC,
  // language, code generation and assembly
  OID_STD, OID_CCMODE, OID_OPT, OID_DOUBLE, OID_FLOAT, OID_CHAR, OID_ADDRQUAL, OID_STACK,
  OID_PARSER, OID_PRAGMACONFIG, OID_CALLGRAPH, OID_CODECOV, OID_LEANSYNTAN, OID_SHROUD,
  OID_PROTO, OID_STRICT, OID_N, OID_P, OID_DEBUGFLP, OID_ISA, OID_PTR, OID_CP, OID_B, OID_EMI,
  OID_FORCEBANK,
  // device and memory
  OID_CHIP, OID_MAXIVYK, OID_DFP, OID_ROM, OID_RAM, OID_CODEOFFSET, OID_ERRATA, OID_RUNTIME,
  OID_UNDEFINTS, OID_DEBUGGER, OID_FILL, OID_SERIAL, OID_CHECKSUM,
  // preprocessor and pass options
  OID_D, OID_U, OID_I, OID_L, OID_A, OID_W, OID_Z, OID_R, OID_T, OID_LKRMAC,
  // dependencies
  OID_DEP, OID_DEPFILE, OID_SCANDEP,
  // messages, listings and reports
  OID_Q, OID_E, OID_ERRFORMAT, OID_WARNFORMAT, OID_MSGFORMAT, OID_MSGDISABLE, OID_WARN,
  OID_ERRORS, OID_LANG, OID_KVDEBUG, OID_V, OID_ECHO, OID_TIME, OID_EXEFAILMSG, OID_SUMMARY,
  OID_MEMORYSUMMARY, OID_SUMMARYDIR, OID_INFO, OID_INFOFILE,
  // actions and capture modes
  OID_HELP, OID_VER, OID_SETUP, OID_CHIPINFO, OID_CHIPINFOHTML, OID_CHIPINFORAW,
  OID_CHIPINFODUMP, OID_MEMMAP, OID_GETOPTION, OID_SETOPTION,
  // nameless actions
  OID_ACT_INIT, OID_ACT_WARNLEVEL, OID_ACT_DEVICE, OID_ACT_ERRORLIMIT,
};

// --output kinds.
enum : uint64_t {
  OUT_INTEL = 0x1, OUT_MOT = 0x8, OUT_BIN = 0x20, OUT_ELF = 0x4000, OUT_QCOF = 0x1000,
  OUT_LIB = 0x200000, OUT_LPP = 0x400000, OUT_A = 0x2000000, OUT_INHX032 = 0x800000,
};
// --std and --ccmode.
enum : uint64_t { STD_C90 = 1, STD_C99 = 2 };
enum : uint64_t { CCMODE_JRN = 1, CCMODE_ZOT = 0x40, CCMODE_IAR = 0x80 };
// --opt.
enum : uint64_t {
  OPT_ASM = 0x1, OPT_ASMFILE = 0x2, OPT_LEVELS = 0x1ff00, OPT_SPEED = 0x20000, OPT_SPACE = 0x40000,
  OPT_DEBUG = 0x80000, OPT_STABLE = 0x100000, OPT_LOCAL = 0x200000, OPT_NOASM = 0x400000,
};
// --double and --float.
enum : uint64_t { FP_24 = 1, FP_32 = 2, FP_DOUBLE = 0x400 };
// --stack.
enum : uint64_t { STACK_COMPILED = 1, STACK_HYBRID = 2, STACK_SOFTWARE = 4 };
// --runtime.
enum : uint64_t {
  RT_INIT = 0x1, RT_CLEAR = 0x2, RT_CLIB = 0x4, RT_KEEP = 0x10, RT_NO_STARTUP = 0x20,
  RT_STACK_CHECK = 0x40, RT_CONFIG = 0x80, RT_FLP = 0x100, RT_CINC = 0x200, RT_C90LIB = 0x400,
  RT_CLINK = 0x800, RT_CMACROS = 0x1000, RT_OSCCAL = 0x10000, RT_RESETBITS = 0x20000,
  RT_DOWNLOAD = 0x40000, RT_STACKWARN = 0x80000, RT_STACKCALL = 0x100000, RT_OSCVAL = 0x200000,
  RT_PLIB = 0x400000, RT_RAMTEST = 0x800000, RT_IVT = 0x1000000,
};
// --dep.
enum : uint64_t { DEP_STOP = 0x1, DEP_LIST = 0x2, DEP_GCC = 0x4, DEP_SYS = 0x8 };
// --summary.
enum : uint64_t {
  SUM_PSECT = 0x1, SUM_MEM = 0x2, SUM_HEX = 0x4, SUM_FILE = 0x8, SUM_CLASS = 0x10, SUM_XML = 0x20,
  SUM_XMLFULL = 0x40, SUM_SHA1 = 0x80, SUM_SHA256 = 0x100,
};
// --debugger and --undefints.
enum : uint64_t {
  DBG_NONE = 1, DBG_QDX2 = 4, DBG_QDX3 = 8, DBG_BRANDLE2 = 0x10, DBG_BRANDLE3 = 0x20,
  DBG_VEMORA = 0x40,
};
enum : uint64_t { UNDEF_IGNORE = 1, UNDEF_RESET = 2, UNDEF_SWBP = 4 };

// Size of the buffers that take a value's sub-argument ("elf:multilocs").
constexpr uint32_t OPT_SUBARG_MAX = 256;

// The --checksum specification.
struct ChecksumSpec {
  int given;
  uint64_t start, end, dest;
  long algorithm;
  long width;  // -2: not given
  uint64_t offset;
  uint64_t polynomial;
  int hasPolynomial;
  uint64_t code;  // trailing code
  int codeDigits;  // 0: none
  long codeRepeat;
  long revword;
  long skipWidth, skipCount;
  uint32_t resultSize;  // bytes reserved
};

struct DriverOptions {
  // build control and outputs
  long compileOnly, asmOnly, preOnly, pass1Only;
  const char *outputBase;  // -O: the output base name, or none
  int outputGiven;
  const char *outputDir;   // absolute
  const char *objDir;      // absolute
  uint64_t output;
  char elfSpec[OPT_SUBARG_MAX];
  long multilocs;
  long nodel;
  int mapGiven;
  const char *mapFile;
  const char *symFile;  // -G, none for "off"
  int symGiven;
  long asmlist, weaverListing;
  int kv8cc;
  // language, code generation and assembly
  uint64_t std, ccmode, opt, dbl, flt, chr, addrqual, stack, parser, pragmaconfig, callgraph,
      codecov, isa, cp, bmodel, emi;
  char stackArg[3][OPT_SUBARG_MAX];  // sub-arguments of compiled, hybrid and software
  long leansyntan, shroud, proto, strict, preprocessAsm, debugflp, ptr, forcebank;
  long identLength;  // -N, 0: not given
  // device and memory
  const char *chipName;
  ChipInfo *chip;
  long maxivyk;
  const char *dfp;  // normalised device-family pack directory
  uint64_t codeoffset;
  int codeoffsetGiven;
  uint64_t errata, runtime, undefints, debugger;
  int undefintsGiven;
  char oscvalArg[OPT_SUBARG_MAX], ivtArg[OPT_SUBARG_MAX];
  const char *fill;
  const char *serial;
  ChecksumSpec checksum;
  // option lists of the passes (interned texts)
  Vector *cppOptions;     // -D, -U, -I: preprocessor options
  Vector *asmOptions;     // -A
  Vector *cvtOptions;     // -W: debug-format converter
  Vector *ppPassOptions;  // -Z
  Vector *parserOptions;  // -R: parser and C99 front end
  Vector *libOptions;     // -T: librarian
  Vector *linkerOptions;  // -L-...: the user's linker options
  Vector *libraries;      // -Lname: libraries for the code generator and the linker
  Vector *lkrMacros;      // --lkrmac
  Vector *inputs;         // the input lists (filled by the classification)
  long keepRelocatableListings;  // a -D__DEBUG... macro
  // dependencies
  uint64_t dep;
  const char *depFile;
  long scandep;
  // messages, listings and reports
  long quiet;
  FILE *errFile;  // -E file
  const char *errFormat, *warnFormat, *msgFormat;
  const char *msgDisable;  // joined with ','
  uint64_t warn;           // the level as a two's complement value
  long errors;
  long verbose;
  long echo, time, exefailmsg;
  uint64_t summary;
  const char *summaryDir;
  uint64_t info;
  const char *infoFile;
  // capture modes
  int getoption, setoption;
  // what a --help or listing action printed (for tests of the table)
  int setupDone;
};

extern DriverOptions opts;
extern OptionRecord option_table[];

// The text of a choice value (as --warn's level).
inline long option_warnLevel() { return static_cast<long>(static_cast<int64_t>(opts.warn)); }

// Start-up: every sub-option and choice record gets its default bits.
void options_initDefaults();
// Device selection (--chip=): loads the device and builds its classes.
void select_device(const char *name);
// `set_output_name` and `set_output_dir` of -O and --outdir.
void set_output_name(const char *path);
void set_output_dir(const char *dir);
// The value of "all" for --opt.
uint64_t options_optAll();
