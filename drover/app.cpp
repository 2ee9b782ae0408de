// Pass invocation: the pass table, and run_pass, which gives every pass its
// arguments through a command file and runs it from the installation's bin
// directory (see app.h).  The option-capture modes --getoption and
// --setoption, the -V echo, --exefailmsg and the count of failed passes live
// here too.
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/backend.h"
#include "drover/compile.h"
#include "drover/info.h"
#include "drover/options.h"
#include "drover/spine.h"
#include "drover/util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/fileutils.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

// Indexed by the passId of an ArgList, so the order must follow the PASS_ constants. run_pass also
// uses the name as argv[0], in the command file's name and in its messages.
const char *const pass_programs[PASS_COUNT] = {
    "weaver", "macrox", "syntan", "gencode", "mnemo", "binder", "romform",
    "fettle", "merrow", "shelver", "crossmark", "dump", "clang",
};

// One file name for each pass, null where none was given. With --getoption the file is written,
// with --setoption it is read, and there the word "off" in its place skips the pass.
const char *pass_optionFile[PASS_COUNT] = {};

namespace {

PassArg *newArg(uint32_t flags, const char *text) { return arglist_newArg(flags, text); }

bool configurable(const ListNode *n) {
  return (static_cast<const PassArg *>(list_data(n))->flags & PASSARG_CONFIGURABLE) != 0;
}

// --getoption: the configurable arguments of the pass, one per line.
void captureOptions(const ArgList *list, const char *file, const char *program) {
  // The mode truncates a file that already exists, so it holds only the arguments of the latest
  // run of this pass.
  FILE *f = std::fopen(file, "w+");
  if (!f) msg_fatal(899, file, program);
  for (ListNode *n = list_head(list->args); n; n = list_next(n))
    if (configurable(n)) std::fprintf(f, "%s\n", static_cast<PassArg *>(list_data(n))->text);
  std::fclose(f);
}

// --setoption: the configurable arguments of the pass are replaced by the
// lines of the file, in order.
void replaceOptions(ArgList *list, const char *file, const char *program) {
  FILE *f = std::fopen(file, "r");
  if (!f) msg_fatal(899, file, program);
  std::vector<const char *> lines;
  char *buf = nullptr;
  size_t cap = 0;
  ssize_t len;
  // The newline is cut off, and a last line without one is accepted too. getline reuses buf for
  // each line, so the text is interned before it is kept; an empty line becomes an empty argument.
  while ((len = getline(&buf, &cap, f)) >= 0) {
    if (len > 0 && buf[len - 1] == '\n') buf[--len] = 0;
    lines.push_back(cache_string(buf));
  }
  free(buf);
  std::fclose(f);

  size_t next = 0;
  ListNode *lastReplaced = nullptr;
  bool anyConfigurable = false;
  // Configurable arguments take the lines in turn and the others keep their places. With A, B and
  // C configurable, a file of X and Y gives X, Y and drops C; a file of W, X, Y, Z replaces all
  // three and leaves Z for the loop at the end. The successor is fetched first because the node
  // may be removed.
  for (ListNode *n = list_head(list->args); n;) {
    ListNode *following = list_next(n);
    if (configurable(n)) {
      anyConfigurable = true;
      if (next < lines.size()) {
        static_cast<PassArg *>(list_data(n))->text = lines[next++];
        lastReplaced = n;
      } else {
        arglist_freeArg(static_cast<PassArg *>(list_remove(list->args, n)));
      }
    }
    n = following;
  }
  // With no place to fill, the lines go to the front of the list. They are pushed last to first,
  // so they end up in file order.
  if (!anyConfigurable) {
    for (size_t i = lines.size(); i-- > 0;) list_push_front(list->args, newArg(PASSARG_CONFIGURABLE, lines[i]));
    return;
  }
  // Lines can be left over only when every configurable argument was replaced, so lastReplaced is
  // not null whenever the body runs. Moving at to the new node keeps the extra lines in file
  // order.
  for (ListNode *at = lastReplaced; next < lines.size(); ++next) {
    list_insert_after(list->args, at, newArg(PASSARG_CONFIGURABLE, lines[next]));
    at = list_next(at);
  }
}

// Creates the command file without following a link that someone else put
// in the temporary directory under its name; its descriptor, or -1.
int createCommandFile(const char *name) {
  return open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

// The extension comes without its dot: "tmp" asks for a name ending in ".tmp". The caller gets the
// interned copy and must not free it.
const char *new_temp_name(const char *ext) {
  char *name = osdep_tmpSuffixed(cache_concat(".", ext));
  if (!name) msg_fatal(141, "temporary", cache_sprintf("*.%s", ext));
  const char *result = cache_string(name);
  free(name);
  return result;
}

// The program's stem and the temporary's name joined by '_', in the
// temporary's directory (joined as cache_pathJoin joins them); only the
// result is interned.
const char *command_file_name(const char *program) {
  // For the program macrox and a temporary /tmp/ab12.cmd the result is /tmp/macrox_ab12.cmd. The
  // joined name is the one registered as a temporary, since that is the file run_pass creates.
  char *tmp = osdep_tmpSuffixed(".cmd");
  if (!tmp) msg_fatal(141, "temporary", "*.cmd");
  char *stem = osdep_stem(osdep_basename(program));
  const char *slash = std::strrchr(tmp, '/');
  std::string path;
  if (slash && slash != tmp) {
    path.assign(tmp, static_cast<size_t>(slash - tmp));
    if (path.back() != '/') path += '/';
  }
  path += stem;
  path += '_';
  path += osdep_basename(tmp);
  free(stem);
  free(tmp);
  const char *result = cache_view(path.data(), path.size());
  osdep_registerTemp(result);
  return result;
}

// An argument without blank, tab, newline or carriage return keeps its
// text with each double quote escaped; any other is wrapped in double
// quotes.  Backslashes and single quotes are escaped too, so that the
// argument reader gives every argument back exactly as it was written.
namespace {

void append_command_file_line(std::string &out, const char *arg) {
  // Most arguments have none of these characters: one scan finds that and
  // copies them whole.
  size_t plain = std::strcspn(arg, "\"\\' \t\n\r");
  // Nothing to escape or wrap was found before the NUL, so the text goes out unchanged.
  if (arg[plain] == '\0') {
    out.append(arg, plain);
    return;
  }
  // The search can start at plain because the first scan found no blank before it.
  bool wrap = std::strpbrk(arg + plain, " \t\n\r") != nullptr;
  if (wrap) out += '"';
  // Copies the run up to the next quote or backslash, then that character behind a backslash.
  // Blanks are not in this set and pass through inside the wrapping quotes: the argument a b"c
  // becomes "a b\"c", while it's becomes it\'s without wrapping.
  for (const char *p = arg;;) {
    size_t n = std::strcspn(p, "\"\\'");
    out.append(p, n);
    p += n;
    if (*p == '\0') break;
    out += '\\';
    out += *p++;
  }
  if (wrap) out += '"';
}

}  // namespace

const char *command_file_line(const char *arg) {
  std::string out;
  append_command_file_line(out, arg);
  return cache_string(out.c_str());
}

// Takes over the list and frees it on each path that returns, so callers must not touch it
// afterwards. The result is true when the pass exits with status 0, and also when it was only
// captured or switched off.
bool run_pass(ArgList *list) {
  int id = list->passId;
  const char *program = pass_programs[id];
  const char *slot = pass_optionFile[id];

  // No program runs in this mode. Returning true lets the caller go on as after a successful pass,
  // so the later passes can be captured as well.
  if (opts.getoption) {
    if (slot) captureOptions(list, slot, program);
    arglist_free(list);
    return true;
  }
  if (opts.setoption && slot) {
    if (strcasecmp(slot, "off") == 0) {
      arglist_free(list);
      return true;
    }
    replaceOptions(list, slot, program);
  }

  // The options every pass shares.
  if (id != PASS_WEAVER && id != PASS_C99) {
    // The shared options join the list after the capture and replacement above. So --getoption
    // does not record them, and a --setoption file neither sees nor removes them.
    if (opts.errors != 0) arglist_prependf(list, "--emax=%ld", opts.errors);
    if (opts.msgDisable) arglist_prependf(list, "--msgdisable=%s", opts.msgDisable);
    // The catalogue file in use comes first, then the default message file path; when both are
    // null the option is left out.
    const char *edf = msg_catalogueFile();
    if (!edf) edf = msg_file_path();
    if (edf) arglist_prepend(list, cache_concat("--edf=", edf));
    if (drv.warnOption) arglist_prepend(list, drv.warnOption);
  }
  if (id != PASS_C99)
    if (const char *dbg = kvdebug_childOption(DBC_DRIVER, program)) arglist_prepend(list, dbg);

  // The command file.
  const char *cmdFile = command_file_name(program);
  int fd = createCommandFile(cmdFile);
  if (fd < 0) msg_fatal(141, cache_sprintf("%s command", program), cmdFile);
  // The lines are made in one text and written at once through the
  // descriptor (no stream and no stream buffer for one write).
  std::string text;
  // One argument to a line, in list order. The list is complete at this point; anything added
  // later would not reach the pass.
  for (ListNode *n = list_head(list->args); n; n = list_next(n)) {
    append_command_file_line(text, static_cast<PassArg *>(list_data(n))->text);
    text += '\n';
  }
  bool written = osdep_writeAll(fd, text.data(), text.size());
  // close is called first so that the descriptor is released even after a failed write. Its own
  // result counts too, because a write error may be reported only at close.
  if (close(fd) != 0 || !written) msg_fatal(141, cache_sprintf("%s command", program), cmdFile);
  // A pass's path and upper-case name are made at its first run: the bin
  // directory does not change once the options are read.
  static const char *passPath[PASS_COUNT] = {}, *passLabel[PASS_COUNT] = {};
  if (!passLabel[id]) passLabel[id] = cache_toUpper(program);
  kvdebug_zipAdd(cmdFile, passLabel[id]);

  // A null result is not remembered as a path: this run falls back to the bare program name, and
  // the next run of the pass looks it up again.
  if (!passPath[id]) passPath[id] = reg_mkpath(REG_BIN, program);
  const char *path = passPath[id];
  if (!path) path = program;
  const char *atFile = cache_concat("@", cmdFile);
  if (opts.verbose) {
    std::string echo;
    // The echo quotes arguments as the command file does, but parts them with blanks instead of
    // newlines.
    for (ListNode *n = list_head(list->args); n; n = list_next(n)) {
      append_command_file_line(echo, static_cast<PassArg *>(list_data(n))->text);
      echo += ' ';
    }
    msg_print("%s %s", path, cache_sprintf("%s [ %s]", atFile, echo.c_str()));
  }

  // Passes that the user gave -Z or -R options write to the descriptors
  // the driver started with, unless -E names an error file.
  bool restore = !opts.errFile && (vec_size(opts.ppPassOptions) != 0 || vec_size(opts.parserOptions) != 0);
  int curOut = -1, curErr = -1;
  if (restore) {
    // Text still buffered by the driver must leave before the descriptors change, or it would come
    // out at the new destination. The dup copies remember the current destinations for the way
    // back.
    std::fflush(stdout);
    std::fflush(stderr);
    curOut = dup(STDOUT_FILENO);
    curErr = dup(STDERR_FILENO);
    dup2(drv.savedStdout, STDOUT_FILENO);
    dup2(drv.savedStderr, STDERR_FILENO);
  }
  // The child's command line is just its name and @file; all real arguments travel in the command
  // file.
  Vector *argv = vec_new();
  vec_add(argv, program);
  vec_add(argv, atFile);
  int status = kvdebug_runDebugger(path, argv, list->debugger);
  vec_destroy(argv);
  if (restore) {
    // Flushed again so that anything buffered during the run goes to the same place as the pass's
    // own output. Closing the two copies afterwards keeps each run from using up two descriptors.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(curOut, STDOUT_FILENO);
    dup2(curErr, STDERR_FILENO);
    close(curOut);
    close(curErr);
  }

  if (status != 0) {
    if (opts.exefailmsg) msg_print("%s-FAILED[ %s %s]", cache_toUpper(program), program, atFile);
    // A status of -1 is fatal and names the path. Any other nonzero status is counted in
    // drv.failedPasses, and message 908 reports it unless drv.msgFormatFlag is set.
    if (status == -1) msg_fatal(900, path);
    drv.failedPasses++;
    if (!drv.msgFormatFlag) msg(908, status);
  }
  arglist_free(list);
  return status == 0;
}

// ---- pass command lines of a compilation ----------------------------------------------------

namespace {

// Goes by the suffix alone and ignores case, so BOOT.ASM counts as assembler. It selects clang's
// language and macrox's -N value.
bool isAsmName(const char *name) {
  for (const char *ext : {".as", ".asm", ".s", ".sx"})
    if (cache_hasSuffixNoCase(name, ext)) return true;
  return false;
}

// Compares whole strings: a longer option that merely starts with the text does not match.
bool vecHas(const Vector *v, const char *text) {
  for (uint32_t i = 0; i < vec_size(v); ++i)
    if (std::strcmp(static_cast<const char *>(vec_elementAt(v, i)), text) == 0) return true;
  return false;
}


const char *optionValueName(const OptionValue *values, uint64_t value) {
  // The table ends at an entry with null names, and a null table gives null. Names holds
  // alternatives parted by semicolons, of which the first is returned: "one;two" gives "one".
  for (const OptionValue *v = values; v && v->names; ++v)
    if (v->value == value) {
      const char *semi = std::strchr(v->names, ';');
      return semi ? cache_stringN(v->names, static_cast<uint32_t>(semi - v->names)) : v->names;
    }
  return nullptr;
}

const char *valueName(int optionId, uint64_t value) {
  OptionRecord *rec = jropt_findId(option_table, optionId);
  return rec ? optionValueName(rec->values, value) : nullptr;
}

// The macros that describe the compiler, its options and the libraries.
void compilerMacros(ArgList *args) {
  auto def = [&](const char *name, const char *value) { arglist_define(args, name, value); };
  def("_WHOLE_CODE_", nullptr);
  def("__STACK_COMPILED", "1");
  def("__STACK_HYBRID", "2");
  def("__STACK_REENTRANT", "4");
  // The value is the name of another macro, which expands in turn to its number, so a source can
  // test __STACK == __STACK_HYBRID. A stack setting outside the three gives 0.
  def("__STACK", opts.stack == STACK_SOFTWARE ? "__STACK_REENTRANT"
                 : opts.stack == STACK_HYBRID ? "__STACK_HYBRID"
                 : opts.stack == STACK_COMPILED ? "__STACK_COMPILED" : "0");
  def("__ADDRQUAL_IGNORE", "1");
  def("__ADDRQUAL_REQUEST", "2");
  def("__ADDRQUAL_REQUIRE", "4");
  def("__ADDRQUAL_REJECT", "8");
  static const char *const kAddrqual[] = {"__ADDRQUAL_IGNORE", "__ADDRQUAL_REQUEST", "__ADDRQUAL_REQUIRE",
                                          "__ADDRQUAL_REJECT"};
  const char *aq = "__ADDRQUAL_IGNORE";
  // The setting is a single bit: 4 is 1 << 2 and selects __ADDRQUAL_REQUIRE. A value that is not
  // exactly one of the four bits leaves the default, __ADDRQUAL_IGNORE.
  for (int i = 0; i < 4; ++i)
    if (opts.addrqual == (1u << i)) aq = kAddrqual[i];
  def("__ADDRQUAL", aq);
  for (const char *m : {"__KV", "__KV8", "__KV__", "__KV8__"}) def(m, nullptr);
  def("__KV8_VERSION", "2310");
  if (opts.ccmode == CCMODE_IAR) {
    def("__IAR__", nullptr);
    arglist_add(args, "--include=iar.h");
  } else if (opts.ccmode == CCMODE_ZOT) {
    def("__ZOT__", nullptr);
  } else if (opts.ccmode == CCMODE_JRN) {
    def("TANDREL_C", nullptr);
  }
  // These depend on the language standard and not on ccmode, so the IAR mode has them too when the
  // standard is not C99.
  if (opts.std != STD_C99) {
    def("_JRN_VER_MAJOR_", "11");
    def("_JRN_VER_MINOR_", "31");
    def("_JRN_VER_PLVL_", "0");
    def("_JRN_VER_PATCH_", "48");
  }
  if (opts.chip && opts.chip->c_make && std::strcmp(opts.chip->c_make, "TEST") == 0) def("_TEST_CHIP_", nullptr);
  if (opts.strict) def("__STRICT", nullptr);
  if (opts.runtime & RT_FLP) def("_HAS_FUNCTIONLEVELPROF_", nullptr);
  def("__CC_NONE", "0x0");
  def("__CC_RAM", "0x1");
  def("__CODECOV", opts.codecov == 1 ? "__CC_RAM" : "__CC_NONE");
  uint64_t o = opts.opt;
  if (o & OPT_SPEED) def("__OPTIMIZE_SPEED__", nullptr);
  if (o & OPT_SPACE) {
    def("__OPTIMIZE_SIZE__", nullptr);
    def("__OPTIMIZE_SPACE__", nullptr);
  }
  if (o == 0) def("__OPTIMIZE_NONE__", nullptr);
  // Bit 0x10000 is kept out of the published value: flags of 0x30000 appear as 0x20000.
  def("__OPTIM_FLAGS", cache_sprintf("0x%llX", static_cast<unsigned long long>(o & ~0x10000ull)));
  // Several names share a bit, such as __OPTIM_SPEED and __OPTIM_3 at 0x20000, so sources can mask
  // __OPTIM_FLAGS with either spelling.
  static const char *const kOptim[][2] = {
      {"__OPTIM_NONE", "0x0"},       {"__OPTIM_ASM", "0x1"},       {"__OPTIM_ASMFILE", "0x2"},
      {"__OPTIM_SPEED", "0x20000"},  {"__OPTIM_3", "0x20000"},     {"__OPTIM_SPACE", "0x40000"},
      {"__OPTIM_SIZE", "0x40000"},   {"__OPTIM_S", "0x40000"},     {"__OPTIM_DEBUG", "0x80000"},
      {"__OPTIM_G", "0x80000"},      {"__OPTIM_LOCAL", "0x200000"}, {"__OPTIM_1", "0x100"},
      {"__OPTIM_2", "0x200"},
  };
  for (const auto &row : kOptim) def(row[0], row[1]);
  const char *level = "0";
  // The first match wins. Level 1 needs both bits of 0x101, so 0x100 alone does not give it; flags
  // of 0x301 give 1 rather than 2 unless OPT_NOASM is set.
  if (o & OPT_NOASM) level = "0";
  else if ((o & 0x101) == 0x101) level = "1";
  else if (o & 0x200) level = "2";
  else if (o & OPT_SPEED) level = "3";
  else if (o & OPT_SPACE) level = "4";
  def("__OPTIM_LEVEL", level);
  const char *clib = "0";
  // RT_C90LIB gives 1990 even when the standard is C99. RT_CLIB alone follows the standard, and
  // with neither the value stays 0.
  if ((opts.runtime & RT_C90LIB) || ((opts.runtime & RT_CLIB) && opts.std != STD_C99)) clib = "1990";
  else if (opts.runtime & RT_CLIB) clib = "1999";
  def("_CLIB_VERSION", clib);
}

// The preprocessing arguments of macrox or of the C99 front end, up to and
// including the output.  `output` is the C99 front end's "-o" file (none:
// the preprocessed file, or nothing with --pre and no -O).
ArgList *preprocessorArgs(const char *source, const char *base, int depKind, int pass, const char *output) {
  const bool c99 = pass == PASS_C99;
  stage_time("Preprocessor");
  ArgList *args = arglist_new(pass);
  // The -Z options and the header listing.
  for (uint32_t i = 0; i < vec_size(opts.ppPassOptions); ++i) {
    const char *z = static_cast<const char *>(vec_elementAt(opts.ppPassOptions, i));
    // With -dM clang prints macro definitions in place of the preprocessed text, so the option is
    // held back unless preprocessing is all that was asked for.
    if (std::strcmp(z, "-dM") == 0 && !opts.preOnly) continue;
    arglist_add(args, z);
  }
  if (!vecHas(opts.ppPassOptions, "-H") && (opts.info & INFO_HEADERS)) arglist_add(args, "-H");
  // The C99 front end's language options.
  if (c99) {
    if (opts.preOnly && !vecHas(opts.ppPassOptions, "-dM") && (opts.info & (INFO_DEFINES | INFO_DEFVALS)))
      arglist_add(args, "-dM");
    if (opts.runtime & RT_CMACROS) {
      // clang predefines __GNUC__, so it is undefined here. The pair stands before the user's -D
      // and -U options, which clang applies in order, so a user's own setting has the last word.
      arglist_add(args, "-U__GNUC__");
      arglist_add(args, "-D__CLANG__");
    }
    // clang applies a language option only to the inputs that follow it, so this must come before
    // the source is added.
    arglist_add(args, isAsmName(source) ? "--language=assembler-with-cpp" : "--language=c");
    arglist_add(args, "-std=c99");
    arglist_add(args, "-Wconversion");
    if (opts.ccmode == CCMODE_ZOT) arglist_add(args, "-pedantic");
    arglist_addAll(args, opts.parserOptions);
  }
  // The preprocessor options: -D, -I and -U in order, the standard include
  // directories, the driver's predefined macros.
  arglist_addAll(args, opts.cppOptions);
  // The slots follow the user's options in the list; null and empty ones are skipped.
  for (const char *slot : drv.includeSlots)
    if (slot && *slot) arglist_add(args, slot);
  arglist_addAll(args, predefined_macros());
  // Dependencies.
  if (c99) {
    // A list-style request only prints this message; the preprocessor arguments are then built
    // without dependency options.
    if (depKind == DEPRUN_LIST) {
      msg_print("list style depency files are not supported with ZOT C mode");
    } else if (depKind == DEPRUN_GCC) {
      // -MD lists system headers in the dependency file and -MMD leaves them out. As base ends in
      // a dot, base plus "d" gives a name such as main.d when no file was named.
      arglist_add(args, (opts.dep & DEP_SYS) ? "-MD" : "-MMD");
      arglist_add(args, "-MF");
      arglist_add(args, opts.depFile ? opts.depFile : cache_concat(base, "d"));
    }
  } else {
    if (depKind == DEPRUN_LIST) arglist_add(args, "-Llist");
    else if (depKind == DEPRUN_GCC) {
      arglist_add(args, "-Lgcc");
      if (opts.depFile) msg_once(2073);
    }
    if (drv.msgFormatFlag) arglist_add(args, "-E1");
    if (depKind != DEPRUN_NONE && !(opts.dep & DEP_SYS)) arglist_add(args, "--dep_nosys");
  }
  // The compiler's macros.
  if (opts.runtime & RT_CMACROS) compilerMacros(args);
  // Device options.
  if (!c99) {
    // Assembler sources get a fixed 255 in place of the user's identifier length.
    if (isAsmName(source)) arglist_add(args, "-N255");
    else arglist_addf(args, "-N%ld", opts.identLength);
  }
  add_device_macros(args, pass);
  // The source.
  arglist_add(args, source);
  // The output.
  const char *pre = drv.gccStyle ? "i" : "pre";
  // Takes only the last path component of the output name: with out/app and the object directory
  // build it is build/app.pre, or build/app.i in the GCC style. It is used only when preprocessing
  // alone was asked for.
  const char *named = opts.outputGiven && opts.outputBase
                          ? cache_pathJoin(opts.objDir, cache_sprintf("%s.%s", osdep_basename(opts.outputBase), pre))
                          : nullptr;
  if (c99) {
    if (opts.preOnly && !output) {
      if (named) {
        arglist_add(args, "-o");
        arglist_add(args, named);
      }
    } else {
      arglist_add(args, "-o");
      arglist_add(args, output ? output : cache_concat(base, pre));
    }
  } else if (depKind == DEPRUN_GCC) {
    arglist_add(args, cache_concat(base, "d"));
  } else if (depKind == DEPRUN_LIST) {
    arglist_add(args, cache_concat(base, "dep"));
  } else if (opts.preOnly) {
    if (named) arglist_add(args, named);
  } else {
    arglist_add(args, cache_concat(base, pre));
  }
  // C sources see the language support header first.
  if (!fileid_is_asm(source)) arglist_add(args, "--include=language_support.h");
  return args;
}

}  // namespace

const char *cmode_option() {
  static const char *text = nullptr;
  // Built at the first call and then kept, so opts.ccmode must be final by then. A mode without a
  // name in the option table is passed as jrn.
  if (!text) {
    const char *name = valueName(OID_CCMODE, opts.ccmode);
    text = cache_concat("--cmode=", name ? name : "jrn");
  }
  return text;
}

// The result keeps a trailing dot for callers to append a suffix: src/main.c with the object
// directory obj gives "obj/main.", from which run_parser makes obj/main.syntan.
const char *source_base(const char *source) {
  char *stem = osdep_stem(osdep_basename(source));
  const char *name = cache_sprintf("%s.", stem);
  free(stem);
  return opts.objDir ? cache_pathJoin(opts.objDir, name) : name;
}

bool run_preprocessor(const char *source, const char *base, int depKind) {
  ArgList *args = preprocessorArgs(source, base, depKind, PASS_MACROX, nullptr);
  // The C99 path adds its -dM inside preprocessorArgs; for macrox it is added here.
  if (opts.preOnly && (opts.info & (INFO_DEFINES | INFO_DEFVALS))) arglist_add(args, "-dM");
  return run_pass(args);
}

bool run_c99_preprocessor(const char *source, const char *base, int depKind) {
  ArgList *args = preprocessorArgs(source, base, depKind, PASS_C99, nullptr);
  // -E stops clang after preprocessing. The -w below silences its warnings, except where
  // preprocessing or the dependency file is the end of the job.
  arglist_add(args, "-E");
  if (!opts.preOnly && !(opts.dep & DEP_STOP)) arglist_add(args, "-w");
  return run_pass(args);
}

// Adds neither -E nor -w and runs nothing: the caller completes the list and owns it until
// run_pass takes it.
ArgList *c99_preprocessor_args(const char *source, const char *base, int depKind, const char *output) {
  return preprocessorArgs(source, base, depKind, PASS_C99, output);
}

bool run_parser(const char *source, const char *base) {
  (void)source;
  stage_time("Parser");
  ArgList *args = arglist_new(PASS_SYNTAN);
  arglist_add(args, cmode_option());
  // The value 2 takes precedence over leansyntan; the two options are not passed together.
  if (opts.parser == 2) arglist_add(args, "--richsyntan");
  else if (opts.leansyntan) arglist_add(args, "--leansyntan");
  for (const char *a : {"-Tunsupported,s", "-Tdeprecated", "-Taddress,i", "--longlong=0"}) arglist_add(args, a);
  qualifier_options(args, 0);
  arglist_add(args, "-v");
  arglist_addf(args, "-N%ld", opts.identLength);
  if (drv.msgFormatFlag) arglist_add(args, "-E1");
  if (opts.shroud) arglist_add(args, "--shroud");
  else if (opts.asmlist || opts.asmOnly) arglist_add(args, "-S");
  if (opts.strict) arglist_add(args, "-strict");
  if (opts.proto) arglist_add(args, cache_concat("-p", cache_concat(base, "pro")));
  arglist_add(args, "-u");
  arglist_add(args, "-fp");
  // Without configuration data both files are disabled explicitly. With data but no existing map,
  // --cfgmap is simply left out.
  if (const char *cfg = cfgdata_path(nullptr)) {
    arglist_add(args, cache_concat("--cfgdata=", cfg));
    if (const char *map = cfgmap_existing(nullptr)) arglist_add(args, cache_concat("--cfgmap=", map));
  } else {
    arglist_add(args, "--cfgdata=disabled");
    arglist_add(args, "--cfgmap=disabled");
  }
  arglist_addAll(args, opts.parserOptions);
  if (opts.opt & OPT_LOCAL) arglist_add(args, "--mintzl");
  parser_device_args(args);
  // Three plain arguments follow in a fixed order: input, output and a work file. The input suffix
  // must match the one preprocessorArgs chose, or the parser would look for a file that was not
  // written.
  arglist_add(args, cache_concat(base, drv.gccStyle ? "i" : "pre"));
  const char *output = cache_concat(base, "syntan");
  arglist_add(args, output);
  arglist_add(args, new_temp_name("tmp"));
  bool ok = run_pass(args);
  // The output of a failed parse is removed only when compilation was to stop after this pass and
  // deletion is not turned off.
  if (!ok && opts.pass1Only && !opts.nodel) std::remove(output);
  // With --getoption no pass has run, so there is no prototype file to rewrite.
  if (opts.proto && !opts.getoption) rewrite_prototypes(cache_concat(base, "pro"), source);
  return ok;
}

bool run_assembler(const char *source, const char *base, const char *output, int kind) {
  stage_time("Assembler");
  ArgList *args = arglist_new(PASS_MNEMO);
  arglist_add(args, cmode_option());
  if (!(kind & (ASM_COMPILER | ASM_TRANSIENT))) arglist_add(args, "-v");
  if (drv.msgFormatFlag) arglist_add(args, "-E1");
  if (opts.asmOnly) arglist_add(args, "-a");
  scanner_symbol_options(args);
  uint64_t o = opts.opt;
  // Compiler-made and transient sources are optimised for any of the three general flags. Other
  // sources are optimised only with OPT_ASMFILE, so OPT_SPEED alone leaves hand-written assembler
  // as it is.
  bool optimise = (kind & (ASM_COMPILER | ASM_TRANSIENT)) ? (o & (OPT_ASM | OPT_SPEED | OPT_SPACE)) != 0
                                                          : (o & OPT_ASMFILE) != 0;
  // This -o stands alone and asks for optimisation; the later one is followed by the output name.
  // Startup code and code coverage builds do not get it.
  if (!(kind & ASM_STARTUP) && opts.codecov == 0 && optimise) arglist_add(args, "-o");
  config_data_options(args);
  if (opts.maxivyk) arglist_add(args, "--maxivyk");
  if (kind & ASM_USER) arglist_add(args, "-no_trans");
  if (opts.chip && opts.chip->c_file) {
    arglist_add(args, "-C");
    arglist_add(args, opts.chip->c_file);
  }
  arglist_addf(args, "-ver=V%s", drv.version ? drv.version : "");
  // The user's assembler options are kept away from the startup code.
  if (!(kind & ASM_STARTUP)) arglist_addAll(args, opts.asmOptions);
  if (opts.asmlist) arglist_add(args, cache_concat("-l", cache_concat(base, "lst")));
  // Space wins when speed is set as well: debug with both gives --opt=debug,space.
  arglist_addf(args, "--opt=%s%s", (o & OPT_DEBUG) ? "debug," : "",
               (o & OPT_SPACE) ? "space" : (o & OPT_SPEED) ? "speed" : "");
  int plain = !(kind & (ASM_COMPILER | ASM_TRANSIENT));
  assembler_device_args(args, plain, kind & ASM_STARTUP);
  arglist_add(args, "-o");
  arglist_add(args, output);
  arglist_add(args, source);
  bool ok = run_pass(args);
  // Removes what a failed run may have left, so a partial object is not taken for a finished one;
  // assembler-only output and --nodel keep it.
  if (!ok && !opts.asmOnly && !opts.nodel) std::remove(output);
  return ok;
}
