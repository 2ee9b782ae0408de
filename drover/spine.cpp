// The spine of drover (see spine.h): `drover_main` runs the start-up, the
// option engine, the checks, the classification of the inputs and the build
// in their fixed order and leaves through `cleanup`.
#include "drover/app.h"
#include "drover/backend.h"
#include "drover/build.h"
#include "drover/help.h"
#include "drover/info.h"
#include "drover/inputs.h"
#include "drover/link.h"
#include "drover/options.h"
#include "drover/spine.h"

#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/chipinfo.h"
#include "c/common/cmdline.h"
#include "c/common/jropt.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"

// Turns the raw command line into the settings in `drv` and `opts`, runs the build on them and
// maps the outcome to an exit status. File arguments come back from the option engine through a
// callback and are classified only once the option values have been normalised. Messages pass
// through one output hook whose stream can be switched. `cleanup` is also installed as the message
// printer's exit hook, so it has to cope with being entered before the build has started. Stage
// timing keeps one list of named stages, of which at most one is running.
DriverState drv;

namespace {

constexpr const char *kDefaultWarnFormat = "%f: %l: (%n) %s (warning)";
constexpr const char *kDefaultErrorFormat = "%f: %l: (%n) %s (error)";
constexpr const char *kDefaultMessageFormat = "%f: %l: (%n) %s (advisory)";

// These pointers are kept as given, so the strings must outlive their use; text from the
// environment goes through cache_string first. The copies here let a caller replace one template
// and hand the other two back.
const char *gErrorFormat = kDefaultErrorFormat;
const char *gWarnFormat = kDefaultWarnFormat;
const char *gMessageFormat = kDefaultMessageFormat;

// Where the message printer's lines go.
FILE *gMessageStream = stderr;

void messageOutput(const char *line) {
  std::fputs(line, gMessageStream);
  // Flushing after each line keeps messages in order with text that other streams or child
  // processes write to the same place.
  std::fflush(gMessageStream);
}

// One named stage with its wall-clock time in milliseconds, summed over all the times it was
// entered.
struct Stage {
  const char *name;
  long long millis;
};
std::vector<Stage> gStages;
// An index into gStages, -1 when no stage runs. It stays valid when push_back moves the elements,
// which a pointer would not.
int gRunningStage = -1;
long long gStageStart = 0;
bool gBannerDone = false;

long long nowMillis() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// Callback for jropt_process; the order of the calls becomes the order in which the files are
// classified.
void collectFile(const char *file) { vec_add(drv.fileArgs, cache_string(file)); }

void printStageTimes() {
  // Closes the stage still running, so that its last stretch is part of the figures.
  stage_time(nullptr);
  int width = 5;  // "TOTAL"
  for (const Stage &s : gStages) width = std::max(width, static_cast<int>(std::strlen(s.name)));
  msg_print("Compilation stage times:");
  for (const Stage &s : gStages) msg_print("%-*s%9.2f", width, s.name, s.millis / 1000.0);
  // Counted from the start of the process and not from the stages, so the total also covers option
  // handling and may exceed the sum of the lines above it.
  long long total = nowMillis() - (static_cast<long long>(drv.startSec) * 1000 + drv.startUsec / 1000);
  msg_print("%-*s%9.2f secs", width, "TOTAL", total / 1000.0);
}

// Float and double sizes.
void checkFloatSizes() {
  bool c99 = opts.std == STD_C99;
  // This can run before FP_DOUBLE is resolved, because a float that follows a 24-bit double is
  // caught by the test of the double.
  if (c99 && !(opts.runtime & RT_C90LIB) && (opts.flt == FP_24 || opts.dbl == FP_24)) msg_fatal(2047);
  // From here on the float has a concrete size, which the comparisons below rely on.
  if (opts.flt == FP_DOUBLE) opts.flt = opts.dbl;
  // A double must not be narrower than the float, so it is raised to 32 bits with a message.
  // Coming before the CCMODE_ZOT test, this also spares the raised double message 2034.
  if (opts.flt == FP_32 && opts.dbl == FP_24) {
    msg(1371, 32);
    opts.dbl = FP_32;
  }
  if (opts.ccmode == CCMODE_ZOT) {
    if (opts.flt == FP_24) msg(2034, "float");
    if (opts.dbl == FP_24) msg(2034, "double");
  }
}

}  // namespace

uint64_t normalise_opt(uint64_t o) {
  // Speed and space exclude each other. Space wins only when every bit of options_optAll() is
  // present; with any of them missing, speed stays and space is dropped.
  if ((o & OPT_SPEED) && (o & OPT_SPACE)) {
    uint64_t all = options_optAll();
    if ((o & all) == all) o &= ~OPT_SPEED;
    else o &= ~OPT_SPACE;
  }
  // The whole word is compared, so this applies only when the assembler bit stands alone; beside
  // any other bit it is left as it is.
  if (o == OPT_ASM) o = 0x10001;
  // A request without any level bit gets a default, so 0 becomes 0x400100 before the assembler bit
  // is settled below.
  if (!(o & OPT_LEVELS)) o |= 0x400100;
  // An explicit OPT_NOASM wins over OPT_ASM; without it the assembler bit is switched on even if
  // nobody asked for it.
  if (o & OPT_NOASM) o &= ~OPT_ASM;
  else o |= OPT_ASM;
  if (o & OPT_STABLE) {
    o &= ~OPT_STABLE;
    msg(1511);
  }
  return o;
}

namespace {

// Slots 0 and 1 belong to the device-family pack, 2 to the C library, 3 and 4 to the compiler's
// own headers, with each "proc" directory ahead of its parent. A slot whose directory is not found
// stays null.
void includeSlots() {
  bool c99 = opts.std == STD_C99;
  const char *prefix = c99 ? "-isystem" : "-I";
  // The flag matters only beside C99. The library has already been chosen by reg_set_c_stdlib when
  // this runs, so clearing it here does not change that choice.
  if (!c99) opts.runtime &= ~RT_C90LIB;
  for (const char *&s : drv.includeSlots) s = nullptr;
  if (opts.runtime & RT_CINC) {
    if (const char *lib = reg_instdir(REG_STDLIB_INCLUDE)) drv.includeSlots[2] = cache_concat(prefix, lib);
  }
  // This has to be read before the pack is handled below, because reg_set_path redirects
  // REG_INCLUDE and the compiler's own directory could no longer be asked for here.
  if (const char *include = reg_instdir(REG_INCLUDE)) {
    drv.includeSlots[4] = cache_concat(prefix, include);
    drv.includeSlots[3] = cache_concat(prefix, cache_pathJoin(include, "proc"));
  }
  // A device-family pack brings its own headers, searched first.
  if (opts.dfp) {
    if (!reg_set_path(REG_INCLUDE, cache_pathJoin(opts.dfp, "vyk"))) msg_fatal(1180, opts.dfp);
    if (const char *include = reg_instdir(REG_INCLUDE)) {
      drv.includeSlots[1] = cache_concat(prefix, include);
      drv.includeSlots[0] = cache_concat(prefix, cache_pathJoin(include, "proc"));
    }
  }
  // Both strings carry the same prefix, so comparing them compares the directories. A library
  // directory equal to the general one is not named twice.
  if (drv.includeSlots[2] && drv.includeSlots[4] &&
      std::strcmp(drv.includeSlots[2], drv.includeSlots[4]) == 0)
    drv.includeSlots[2] = cache_string("");
}

void errataMessages() {
  if (opts.quiet || !opts.chip) return;
  // The list in the device record comes first and the "ERRATA" value is the fallback; an absent or
  // empty list means there is nothing to report.
  const char *list = opts.chip->c_errata ? opts.chip->c_errata : chipinfo_getValue(opts.chip, "ERRATA");
  if (!list || !*list) return;
  OptionRecord *errata = jropt_findId(option_table, OID_ERRATA);
  bool first = true;
  for (const OptionValue *v = errata->values; v && v->names; ++v) {
    // Only work-arounds whose bit is set are named, and the heading 1233 is held back until the
    // first of them, so a device with none in force prints nothing.
    if (!(opts.errata & v->value)) continue;
    if (first) msg_once(1233, opts.chipName);
    first = false;
    msg(1234, v->description ? v->description : v->names);
  }
}

// The built-in functions are known before any option is applied, so that
// --info=builtins lists them also when it ends the run at the device check.
void recordBuiltins() {
  static const char *const builtins[] = {
      "_nop", "_delay", "_delaywdt", "_delay3", "__va_start", "__va_arg", "__builtin_enum_label",
      "__builtin_ittype", "__builtin_unique_id", "__builtin_memcpy", "__builtin_software_breakpoint",
  };
  for (const char *b : builtins) info_add_builtin(b);
}

void recordCompilerMacros() {
  if (opts.runtime & RT_CMACROS) {
    static const char *const macros[] = {
        "_WHOLE_CODE_", "__KV", "__KV8", "__KV__", "__KV8__", "TANDREL_C", "_HAS_INT24",
    };
    for (const char *m : macros) info_add_macro(m, nullptr);
  }
}

}  // namespace

// ---- state and hooks used across the driver ----------------------------------------------

void spine_messagesToStdout(int flag) { gMessageStream = flag ? stdout : stderr; }

void spine_setFormats(const char *error, const char *warning, const char *message) {
  gErrorFormat = error;
  gWarnFormat = warning;
  gMessageFormat = message;
  msg_setFormats(error, warning, message);
}

const char *spine_errorFormat() { return gErrorFormat; }
const char *spine_warningFormat() { return gWarnFormat; }
const char *spine_messageFormat() { return gMessageFormat; }

// The two sources are independent: a pass can fail without a message being reported, and an error
// can be reported without a failed pass. Any number of failures gives 1.
int build_failed() { return drv.failedPasses != 0 || msg_hasErrors() ? 1 : 0; }

// Charges the time since the last start to the running stage and then starts the named one; null
// only stops. A name seen before resumes its entry, so runs of 200 ms and 300 ms show as one line
// of 500 ms.
void stage_time(const char *name) {
  long long now = nowMillis();
  if (gRunningStage >= 0) gStages[static_cast<size_t>(gRunningStage)].millis += now - gStageStart;
  gRunningStage = -1;
  if (!name) return;
  for (size_t i = 0; i < gStages.size(); ++i)
    if (std::strcmp(gStages[i].name, name) == 0) gRunningStage = static_cast<int>(i);
  if (gRunningStage < 0) {
    gStages.push_back({cache_string(name), 0});
    gRunningStage = static_cast<int>(gStages.size() - 1);
  }
  // The same clock reading ends the old stage and starts the new one, so no time is lost between
  // them.
  gStageStart = now;
}

void print_banner() {
  if (gBannerDone) return;
  // Set before anything is printed, so a second call returns at once and the redirection at the
  // end is not repeated either.
  gBannerDone = true;
  std::fflush(stderr);
  spine_messagesToStdout(1);
  // Quiet mode drops only the text; the redirection of standard error below still takes place.
  if (!opts.quiet) {
    msg_print("Quorvane Vantrel KV8 C Compiler V%s", drv.version ? drv.version : version_string());
    msg_print("Build date: Oct 12 2020");
    if (const char *path = reg_mkpath(REG_DAT, "parts.version")) {
      if (FILE *f = std::fopen(path, "r")) {
        std::string text;
        int c;
        // Reads just the first line: a newline is a control character and ends the loop, and the
        // length is capped at 4096 characters.
        while ((c = std::fgetc(f)) != EOF && !std::iscntrl(c) && text.size() < 4096)
          text += static_cast<char>(c);
        std::fclose(f);
        msg_print("Part Support Version: %s", text);
      }
    }
  }
  std::fflush(stdout);
  spine_messagesToStdout(0);
  // From here on descriptor 2 leads to the error file, or to standard output if there is none, and
  // so does everything written to stderr. The flush above gets the banner out first. The original
  // descriptor remains in drv.savedStderr.
  dup2(opts.errFile ? fileno(opts.errFile) : STDOUT_FILENO, STDERR_FILENO);
}

void cleanup(int status) {
  // A zero status is only provisional and gives way to the recorded failures, so callers may pass
  // 0 without checking. A non-zero status is kept.
  if (status == 0) status = build_failed();
  std::fflush(stdout);
  std::fflush(stderr);
  if (!opts.nodel) {
    // Verbose, each temporary that is still there is named as it goes.
    if (opts.verbose)
      osdep_visitTemps([](const char *name, void *) {
        if (osdep_exists(name)) msg_print("rm %s", name);
      }, nullptr);
    // Comes after the verbose listing, which asks whether each file still exists.
    osdep_removeTempFiles();
  }
  kvdebug_finish();
  std::exit(status);
}

int drover_main(int argc, char **argv) {
  // Saved descriptors, program path, start time.
  drv.savedStdout = dup(STDOUT_FILENO);
  drv.savedStderr = dup(STDERR_FILENO);
  drv.progPath = argc > 0 ? cache_string(argv[0]) : nullptr;
  {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    drv.startSec = tv.tv_sec;
    drv.startUsec = tv.tv_usec;
  }
  struct sigaction old {};
  // With a null new action sigaction only reports the current one, so the handling of SIGINT is
  // not changed here.
  drv.sigintIgnored = sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
  msg_setAppName("driver");
  kvdebug_setProgramLabel("driver");
  // The hooks go in before the options and environment are read, so an exit raised by the message
  // printer during start-up already passes through cleanup.
  msg_setExitHook(cleanup);
  msg_setOutputHook(messageOutput);
  set_kvinstall_paths(nullptr);

  // Message formats.
  const char *warnEnv = std::getenv("JRN_WARN_FORMAT");
  const char *errEnv = std::getenv("JRN_ERR_FORMAT");
  const char *msgEnv = std::getenv("JRN_MSG_FORMAT");
  // One variable is enough to set the flag; the templates without a variable keep their defaults.
  if (warnEnv || errEnv || msgEnv) drv.msgFormatFlag = 1;
  spine_setFormats(errEnv ? cache_string(errEnv) : kDefaultErrorFormat,
                   warnEnv ? cache_string(warnEnv) : kDefaultWarnFormat,
                   msgEnv ? cache_string(msgEnv) : kDefaultMessageFormat);
  if (drv.msgFormatFlag) msg_useFormats(1);

  // The arguments.
  Vector *args = cmdline_argv(argc, argv);
  startup_setDriverArgs(args);
  // The arguments are scanned ahead of the option engine because the default for OID_STD has to be
  // in place before it runs. Only the exact spelling "--std=c99" counts.
  bool presetC99 = false;
  for (uint32_t i = 0; i < vec_size(args); ++i)
    if (std::strcmp(static_cast<const char *>(vec_elementAt(args, i)), "--std=c99") == 0) presetC99 = true;

  // Defaults.
  drv.version = version_string();
  drv.fileArgs = vec_new();
  options_initDefaults();
  jropt_setHelpHook(print_option_help);
  jropt_setDefault(jropt_findId(option_table, OID_OUTPUT), OUT_INTEL);
  jropt_setDefault(jropt_findId(option_table, OID_DEP), DEP_GCC);
  if (presetC99) jropt_setDefault(jropt_findId(option_table, OID_STD), STD_C99);
  set_driver_defaults();
  recordBuiltins();

  // Messages to standard error, at most 20 errors.
  spine_messagesToStdout(0);
  msg_setErrorLimit(20);

  // No argument at all.
  if (vec_size(args) == 0) {
    print_banner();
    // On a terminal the run ends here. Otherwise the hint is printed and the run goes on to the
    // option engine and the later checks.
    if (isatty(STDIN_FILENO)) {
      msg(880, "KV8");
      cleanup(0);
    }
    std::printf("Enter KV8 --HELP for help\n");
    std::fflush(stdout);
  }

  // The option engine over every source.
  std::vector<char *> av;
  av.push_back(argc > 0 ? argv[0] : const_cast<char *>("drover"));
  for (uint32_t i = 0; i < vec_size(args); ++i)
    av.push_back(const_cast<char *>(static_cast<const char *>(vec_elementAt(args, i))));
  // The engine gets an argv in the usual shape, with the program name first and a null at the end;
  // the count passed below leaves the null out.
  av.push_back(nullptr);
  // A non-zero action means there is nothing to build: it skips the memory checks, the complaint
  // about missing input and the build itself.
  int action = jropt_process(option_table, static_cast<int>(av.size() - 1), av.data(), collectFile, "KV8");
  // Without --info no listing is printed: the macros the driver defines
  // from here on need not be recorded for it.
  if (!opts.info) info_closeListing();

  // The C library.
  check_c99_support();
  // Must come before includeSlots, which asks for the include directory of the library chosen
  // here.
  reg_set_c_stdlib(opts.std == STD_C90 || (opts.runtime & RT_C90LIB) ? "c90" : "c99");

  // Include slots.
  includeSlots();

  // GCC style.
  drv.gccStyle = opts.kv8cc || (opts.output & OUT_A);

  // --echo.
  if (opts.echo) {
    std::fprintf(stderr, "Command line:\n");
    for (uint32_t i = 0; i < vec_size(args); ++i)
      std::fprintf(stderr, "%s\n", static_cast<const char *>(vec_elementAt(args, i)));
    std::fflush(stderr);
  }

  // Temporaries kept.
  if (opts.nodel) osdep_keepTempFiles(1);

  // Float and double sizes; optimisation bits.
  checkFloatSizes();
  opts.opt = normalise_opt(opts.opt);

  // Output and intermediate directories.
  if (!opts.outputDir) {
    if (!osdep_isDirectory(".")) msg_fatal(1180, ".");
    opts.outputDir = cache_absolutePath(".");
  }
  // Relies on outputDir having been filled in just above, so objDir is set whichever of the two
  // the user gave.
  if (!opts.objDir) opts.objDir = opts.outputDir;

  // -getoption and -setoption exclude each other; the warning level for the passes.
  if (opts.getoption && opts.setoption) msg_fatal(895);
  if (opts.warn != 0) drv.warnOption = cache_sprintf("-W%ld", option_warnLevel());

  // Classification of the file arguments.
  for (uint32_t i = 0; i < vec_size(drv.fileArgs); ++i)
    classify_input(static_cast<const char *>(vec_elementAt(drv.fileArgs, i)));

  // Dependency bits.
  if (opts.scandep) opts.dep = DEP_STOP | DEP_LIST | DEP_GCC | DEP_SYS;
  else if (!(opts.dep & (DEP_LIST | DEP_GCC))) opts.dep &= ~(DEP_STOP | DEP_SYS);

  // The device back end completes its settings.
  finish_device_setup();
  check_interrupt_options();

  // Memory to build into.
  if (!action && !opts.asmOnly && !opts.compileOnly && !(opts.dep & DEP_STOP)) {
    // Runs that stop at assembly, at object files or at dependency output do not link, so they get
    // by without these ranges.
    if (!space_ranges(SPACE_DATA)) msg_fatal(896);
    if (!space_ranges(SPACE_CODE)) msg_fatal(897);
  }

  // Errata work-arounds in force.
  errataMessages();

  // Compiler macros for --info (the built-in functions are in already).
  recordCompilerMacros();

  // Nothing to build.
  if (!action && vec_size(drv.fileArgs) == 0 && !opts.setoption) {
    // With --info and no input file, the listing is the whole job and the run ends successfully
    // unless an error was reported.
    if (opts.info) {
      print_compiler_info();
      cleanup(0);
    }
    msg_fatal(939);
  }

  // One -O name cannot name the outputs of several sources.
  drv.outputNamesSources = !(opts.compileOnly && vec_size(drv.fileArgs) > 1);

  // The build.
  int status = 0;
  if (!action) {
    // Stages timed before the build drop out of the listing, though their time still counts in
    // TOTAL.
    gStages.clear();
    // With --info the listing stayed open until now, so that the macros recorded above are still
    // in it.
    info_closeListing();
    run_build();
    // The times have to be printed here, since cleanup ends the process.
    if (opts.time) printStageTimes();
    status = build_failed();
  }
  cleanup(status);
}
