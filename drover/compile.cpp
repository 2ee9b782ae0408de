// Command lines of the compilation passes that work on the whole program or
// on C99 sources: the C99 front end, both runs of the code generator, the
// qualifier options of the parsers, and the paths of the runtime libraries
// the code generator reads (see app.h).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/lists.h"
#include "c/common/lkm/obj.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/backend.h"
#include "drover/compile.h"
#include "drover/inputs.h"
#include "drover/options.h"
#include "drover/spine.h"
#include "drover/util.h"

namespace {

// Assembles the command lines for the C99 front end, weaver and the code generator, runs them
// through run_pass, and lays out the prototype file as a header. Option helpers append to the
// caller's ArgList and read the shared state in opts, drv and features. The front end leaves
// <base>syntan, which weaver then reads. The code generator serves two runs: feature mode writes a
// feature list, while program mode reads the features fields, so these must be filled before it
// starts. Argument order follows call order, with inputs and libraries last.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// One qualifier the parsers are told about: "-Q<letter><prefix>,<message>,<name>".
struct Qualifier {
  // A name may have several rows; which ones become options depends on the masks and flags below.
  const char *name;
  char letter;
  // ANDed with the architecture bits of the device. Without a device or architecture those bits
  // are 0, so even a kAll row fails the test.
  uint32_t archMask;
  // ANDed with opts.ccmode. A row with 0x41 passes when either of the bits 0x40 and 0x01 is set
  // there.
  uint32_t modeMask;
  const char *prefix;
  // Drops the row when opts.addrqual equals kAddrqualReject.
  bool onlyWithoutReject;
  // Keeps the row in the table but out of the options, whatever the masks say.
  bool never;
  unsigned message;
  bool eepromBits;  // the 'E' row with qualifier bits: devices with EEPROM data
};

// Options are emitted in row order. Rows sharing a name split the cases between them: "reentrant"
// gives "-QR_,0,reentrant" for architecture bits within 0x30 and "-QR_0,1463,reentrant" for bits
// within 0xf. A new split row needs masks that don't overlap its partner's, or both options can
// appear.
const Qualifier kQualifiers[] = {
    {"const", 'D', kAll, kAll, "", false, true, 0, false},
    {"volatile", 'V', kAll, kAll, "", false, true, 0, false},
    {"far", 'F', kAll, kAll, "_", false, false, 0, false},
    {"near", 'N', kAll, kAll, "_", true, false, 0, false},
    {"interrupt", 'I', kAll, kAll, "_", false, false, 0, false},
    {"__irq", 'I', kAll, 0x80, "", false, false, 0, false},
    {"__fiq", 'K', kAll, 0x80, "", false, false, 0, false},
    {"persistent", 'S', kAll, kAll, "_", false, false, 0, false},
    {"__no_init", 'S', kAll, 0x80, "", false, false, 0, false},
    {"inline", 'T', kAll, kAll, "_", false, false, 0, false},
    {"__pack", 'Q', kAll, 0x41, "", false, false, 0, false},
    {"__big_endian", '0', kAll, 0x80, "0", false, false, 1440, false},
    {"nonreentrant", 'J', kAll, kAll, "_", false, false, 0, false},
    {"compiled", 'J', kAll, kAll, "_", false, false, 0, false},
    {"__discrete", 'U', kAll, kAll, "", false, false, 0, false},
    {"eeprom", 'E', kAll, kAll, "_0", false, false, 1479, false},
    {"eeprom", 'E', kAll, kAll, "_", false, false, 0, true},
    {"low_priority", 'L', kAll, kAll, "_", false, false, 0, false},
    {"high_priority", 'H', kAll, kAll, "_", false, false, 0, false},
    {"__mintzl", 'A', kAll, kAll, "x", false, false, 0, false},
    {"__invariant", '0', kAll, kAll, "0", false, false, 1512, false},
    {"__stable", '0', kAll, kAll, "0", false, false, 1512, false},
    {"restrict", '0', kAll, 0x41, "0", false, false, 0, false},
    {"control", 'W', 0x7, kAll, "ir_", false, false, 0, false},
    {"bank0", 'P', kAll, kAll, "_s", true, false, 0, false},
    {"bank1", 'X', kAll, kAll, "_s", true, false, 0, false},
    {"bank2", 'Y', kAll, kAll, "_s", true, false, 0, false},
    {"bank3", 'Z', kAll, kAll, "_s", true, false, 0, false},
    {"fastcall", 'T', 0x7, kAll, "i_", false, false, 0, false},
    {"const", 'C', kAll, kAll, "u", false, false, 0, false},
    {"reentrant", 'R', 0x30, kAll, "_", false, false, 0, false},
    {"reentrant", 'R', 0xf, kAll, "_0", false, false, 1463, false},
    {"__rom", 'B', kAll, 0x41, "u", false, false, 0, false},
    {"__ram", 'M', kAll, 0x41, "u", false, false, 0, false},
};

// Same value that run_code_generator turns into "--addrqual=reject". Here it is compared with the
// raw option, without the fallback to features.addrqual used there.
constexpr uint64_t kAddrqualReject = 8;





// "--cfgdata=<file>" or "--cfgdata=disabled".
void cfgdataOption(ArgList *args) {
  // A null name selects the current device. Null comes back when configuration data is unavailable
  // or no device is set; a data file that should exist but doesn't ends in a fatal message inside
  // cfgdata_path.
  const char *path = cfgdata_path(nullptr);
  arglist_add(args, path ? cache_concat("--cfgdata=", path) : "--cfgdata=disabled");
}

}  // namespace

namespace {
// A text as "%s" shows it (glibc prints a null as "(null)").
const char *shown(const char *s) { return s != nullptr ? s : "(null)"; }
}  // namespace

// The temporary name is made on the first call and kept, so the feature run and the program run
// both pass the same path in --funcdat. A fresh name per call would separate them.
const char *funcdat_file() {
  static const char *name = nullptr;
  if (!name) name = new_temp_name("fdt");
  return name;
}

// Appends the three groups in a fixed order: symbols, function sizes, calls. A null vector from
// the scanner simply contributes no options.
void scanner_symbol_options(ArgList *args) {
  if (Vector *symbols = obj_symbols()) {
    for (uint32_t i = 0; i < vec_size(symbols); ++i) {
      auto *s = static_cast<const ObjSymbol *>(vec_elementAt(symbols, i));
      // Either flag bit, 2 or 4, is enough. With flags 4, "_foo" becomes "-B_foo"; "foo" and
      // "_main" are passed over. The name is dereferenced here, so it must not be null.
      if ((s->flags & 6) && s->name[0] == '_' && std::strcmp(s->name, "_main") != 0)
        arglist_add(args, cache_concat("-B", s->name));
    }
    vec_destroy(symbols);
  }
  if (Vector *sizes = obj_fnsizes())
    for (uint32_t i = 0; i < vec_size(sizes); ++i) {
      auto *f = static_cast<const ObjFnSize *>(vec_elementAt(sizes, i));
      // Name, autos and args joined by colons: "_isr" with 3 and 2 gives "-N_isr:3:2".
      std::string text = "-N";
      text += shown(f->name);
      text += ':';
      text += std::to_string(f->autos);
      text += ':';
      text += std::to_string(f->args);
      arglist_add(args, text.c_str());
    }
  if (Vector *calls = obj_fncalls())
    for (uint32_t i = 0; i < vec_size(calls); ++i) {
      auto *c = static_cast<const ObjFnCall *>(vec_elementAt(calls, i));
      // For the code generator -Q carries a caller and callee pair, as in "-Q_main:_foo". It is
      // unrelated to the -Q of qualifier_options, which goes to the parsers.
      std::string text = "-Q";
      text += shown(c->caller);
      text += ':';
      text += shown(c->callee);
      arglist_add(args, text.c_str());
    }
}

void codegen_memory_space_options(ArgList *args) {
  for (const MemorySpace *s = driver_spaces(); s; s = s->ms_next)
    for (const LinkerClass *c = s->ms_classes; c; c = c->lc_next) {
      // A class without ranges, null or empty, gets no option at all.
      const char *ranges = class_ranges_string(c, "", c->lc_name);
      if (ranges && *ranges) {
        // "-PMS<number>:<name>:<class number, upper-case hexadecimal>@<ranges>"
        char hex[17];
        int n = 0;
        uint64_t v = c->lc_number;
        // Digits are stored lowest first and taken out in reverse below: 0x2F stores 'F', '2' and
        // prints "2F". The do loop makes zero print as "0", and 16 digits are the most a 64-bit
        // value needs, so hex cannot overflow.
        do {
          hex[n++] = "0123456789ABCDEF"[v & 0xF];
          v >>= 4;
        } while (v != 0);
        std::string text = "-PMS";
        text += std::to_string(s->ms_number);
        text += ':';
        text += shown(s->ms_name);
        text += ':';
        while (n > 0) text += hex[--n];
        text += '@';
        text += ranges;
        arglist_add(args, text.c_str());
      }
    }
}

namespace {

// "name(int a, char *b);" becomes "name();": from the line's last ';'
// back to the '(' that matches the ')' before it.
std::string withoutParameters(const std::string &line) {
  // A line lacking a ';', a ')' before it, or a matching '(' is returned unchanged.
  size_t semi = line.rfind(';');
  if (semi == std::string::npos) return line;
  size_t close = line.rfind(')', semi);
  if (close == std::string::npos) return line;
  int depth = 0;
  // Walks back from the closing parenthesis counting depth, so nested ones are skipped: "int f(int
  // (*cb)(int), char *b);" becomes "int f();". Starting at close + 1 with the decrement in the
  // test reaches index 0 without wrapping the unsigned counter.
  for (size_t i = close + 1; i-- > 0;) {
    if (line[i] == ')') ++depth;
    else if (line[i] == '(' && --depth == 0) return line.substr(0, i) + "();\n";
  }
  return line;
}

}  // namespace

// The whole file is read and closed before the result replaces it under the same path, so input
// and output never overlap.
void rewrite_prototypes(const char *path, const char *source) {
  FILE *in = std::fopen(path, "r");
  if (!in) {
    // A file that does not exist is passed over silently, as having no prototypes to lay out.
    if (osdep_exists(path)) msg_print("%s: %s", path, std::strerror(errno));
    return;
  }
  std::vector<std::string> lines;
  char *buf = nullptr;
  size_t cap = 0;
  ssize_t len;
  while ((len = getline(&buf, &cap, in)) >= 0) {
    std::string line(buf, static_cast<size_t>(len));
    // The last line may lack its newline; after sorting it could land in the middle and run into
    // its neighbour. It also means no stored line is empty, which the first-character test below
    // relies on.
    if (line.empty() || line.back() != '\n') line += '\n';
    lines.push_back(line);
  }
  std::free(buf);
  std::fclose(in);
  // Byte order puts lines starting with "extern" ahead of those starting with "static", so one
  // index divides them. The division tests only for a first character 's', and therefore depends
  // on lines beginning with one of these two words.
  std::sort(lines.begin(), lines.end());
  size_t firstStatic = 0;
  while (firstStatic < lines.size() && lines[firstStatic][0] != 's') ++firstStatic;
  // The stem is a heap string owned here; it is copied into name so that it can be freed at once.
  char *stem = osdep_stem(osdep_basename(source));
  const std::string name = stem;
  std::free(stem);
  std::string out = "/* Prototypes from " + name + ".c */\n\n";
  // Writes the half-open range twice, with parameters under #if and without them under #else. An
  // empty range still yields the conditional frame, as happens for the extern part when every line
  // is static.
  auto block = [&](size_t from, size_t to) {
    out += "#if        PROTOTYPES\n";
    for (size_t i = from; i < to; ++i) out += lines[i];
    out += "#else /* PROTOTYPES */\n";
    for (size_t i = from; i < to; ++i) out += withoutParameters(lines[i]);
    out += "#endif /* PROTOTYPES */\n\n";
  };
  out += "/* extern functions - include these in a header file */\n\n";
  block(0, firstStatic);
  if (firstStatic < lines.size()) {
    out += "/* static functions - include these in " + name + ".c only */\n\n";
    block(firstStatic, lines.size());
  }
  // Through a temporary name beside the file, renamed when complete.
  OutputFile f;
  if (!outfile_open(f, path)) {
    msg_print("%s: %s", path, std::strerror(errno));
    return;
  }
  bool written = std::fwrite(out.data(), 1, out.size(), f.fp) == out.size();
  if (!written) {
    // Abandoning the file may change errno, and the message below must report the failed write.
    int saved = errno;
    outfile_abandon(f);
    errno = saved;
  }
  // The short circuit keeps an abandoned file from being committed; a failed commit is reported by
  // the same message.
  if (!written || !outfile_commit(f)) msg_print("%s: %s", path, std::strerror(errno));
}

// Each table row passes through the filters in turn, and the first that fails drops it.
void qualifier_options(ArgList *args, int clangPrefix) {
  const ChipInfo *ci = opts.chip;
  const uint32_t arch = ci && ci->c_arch ? ci->c_arch->bits : 0;
  for (const Qualifier &q : kQualifiers) {
    if (q.never) continue;
    if (q.onlyWithoutReject && opts.addrqual == kAddrqualReject) continue;
    if (!(q.archMask & arch)) continue;
    if (!(q.modeMask & static_cast<uint32_t>(opts.ccmode))) continue;
    // Exactly one of the two 'E' rows survives this test: "-QE_,0,eeprom" with EEPROM data,
    // "-QE_0,1479,eeprom" without it or without a device.
    if (q.letter == 'E' && q.eepromBits != (ci && chip_hasEEPROM(ci) != 0)) continue;
    // -Xclang forwards only the argument that follows it, so it must be repeated for every option.
    if (clangPrefix) arglist_add(args, "-Xclang");
    // "-Q<letter><prefix>,<message>,<name>", joined without the formatter.
    std::string text = "-Q";
    text += q.letter;
    text += shown(q.prefix);
    text += ',';
    text += std::to_string(q.message);
    text += ',';
    text += shown(q.name);
    arglist_add(args, text.c_str());
  }
}

void config_data_options(ArgList *args) { cfgdataOption(args); }

// An absolute mapped name is used as it stands; with no library directory registered, a relative
// one is looked up under ".".
const char *runtime_library_path(const char *name) {
  const char *mapped = runtime_library_name(name);
  const char *base = mapped[0] == '/' ? mapped : cache_pathJoin(reg_instdir(REG_LIB) ? reg_instdir(REG_LIB) : ".", mapped);
  const char *lpp = cache_concat(base, ".lpp");
  const char *a = cache_concat(base, ".a");
  // The preferred extension is .a in gcc style and .lpp otherwise. The other is taken only if the
  // preferred file is missing and the other is present. With neither there, the preferred path
  // stays and is the one named in the message.
  const char *path = drv.gccStyle ? (!file_present(a) && file_present(lpp) ? lpp : a)
                                  : (!file_present(lpp) && file_present(a) ? a : lpp);
  if (!file_present(path)) msg_fatal(141, "library", path);
  return path;
}

bool run_c99_front_end(const char *source, const char *base) {
  ArgList *args = c99_preprocessor_args(source, base, DEPRUN_NONE, cache_concat(base, "syntan"));
  arglist_add(args, "-S");
  if (opts.opt & OPT_LOCAL) {
    arglist_add(args, "-Xclang");
    arglist_add(args, "--mintzl");
  }
  if (opts.shroud) {
    arglist_add(args, "-Xclang");
    arglist_add(args, "--shroud");
  }
  qualifier_options(args, 1);
  c99_device_args(args);
  // Weaver needs both the preprocessed file and syntan, so it runs only after a successful front
  // end. Its failure makes the whole call fail even though syntan has been written.
  bool ok = run_pass(args);
  if (ok && opts.asmlist) {
    ArgList *w = arglist_new(PASS_WEAVER);
    arglist_add(w, cache_concat(base, output_ext("pre", "i")));
    arglist_add(w, cache_concat(base, "syntan"));
    ok = run_pass(w);
  }
  return ok;
}

// Returns the output path, which is featureFile in feature mode and the assembly file in program
// mode, or null when the pass fails.
const char *run_code_generator(int featureMode, const char *featureFile, Vector *inputsList, const char *outBase) {
  stage_time("Code generator");
  ArgList *args = arglist_new(PASS_GENCODE);
  const uint64_t o = opts.opt;
  // Gates most uses of the collected features. With the hybrid stack and no reentrant feature,
  // program mode passes "--stack=compiled" while feature mode passes "--stack=auto".
  const bool programMode = !featureMode;
  // Mode, optimisation, language and library.
  arglist_add(args, cmode_option());
  {
    const char *og = (o & (0x10000 | OPT_SPEED | OPT_SPACE)) ? "-Og9" : "-Og1";
    // Space wins when both goals are set. OPT_SPACE with RT_STACK_CHECK gives "-Og9sk"; with none
    // of these bits the result is "-Og1".
    const char *suffix = (o & OPT_SPACE) ? "s" : (o & OPT_SPEED) ? "f" : "";
    arglist_add(args, cache_sprintf("%s%s%s", og, suffix, (opts.runtime & RT_STACK_CHECK) ? "k" : ""));
  }
  if (opts.codecov == 1) arglist_add(args, "--codecov=ram");
  arglist_add(args, opts.std == STD_C99 ? "--std=c99" : "--std=c90");
  if (const char *lib = reg_get_c_stdlib()) arglist_add(args, cache_concat("--stdlib=", lib));
  if (!(o & (OPT_SPEED | OPT_SPACE))) arglist_add(args, "-q");
  if (drv.msgFormatFlag) arglist_add(args, "-E1");
  // The symbolic-debug file and what the feature list reported.
  if (programMode) {
    arglist_add(args, cache_concat("-D", cache_concat(outBase, "sdb")));
    if (features.duplicates) arglist_add(args, "--duplicates");
    if (features.indirCalls) arglist_add(args, "--indir_calls");
    arglist_addf(args, "--interrupts=%d", features.interrupts);
  } else {
    arglist_add(args, "-w9");
  }
  // The device.
  if (opts.maxivyk) arglist_add(args, "--maxivyk");
  arglist_add(args, undefints_option());
  if (opts.chip && opts.chip->c_file) {
    arglist_add(args, "-C");
    arglist_add(args, opts.chip->c_file);
  }
  if (opts.chip) arglist_add(args, cache_concat("-PVYK", opts.chip->c_name));
  codegen_memory_space_options(args);
  // Configuration data and the processor headers.
  if (const char *cfg = cfgdata_path(nullptr)) {
    arglist_add(args, cache_concat("--cfgdata=", cfg));
    // Matches kCfgPrefix in config.cpp, by which apply_config_symbols picks out symbols; the two
    // must change together.
    arglist_add(args, "--cfgprefix=__CFG_");
  } else {
    arglist_add(args, "--cfgdata=disabled");
  }
  if (const char *inc = reg_instdir(REG_INCLUDE)) arglist_add(args, cache_concat("--cgen_inc=", cache_pathJoin(inc, "proc")));
  // The stack model.
  if (opts.stack == STACK_SOFTWARE)
    arglist_add(args, "--stack=reentrant");
  else if (opts.stack == STACK_HYBRID)
    arglist_add(args, programMode && !features.reentrant ? "--stack=compiled" : "--stack=auto");
  else
    arglist_add(args, programMode && features.reentrant ? "--stack=hybrid" : "--stack=compiled");
  // Minimal whole-program code, device options.
  if (o & OPT_LOCAL)
    arglist_add(args, "--mintzl=all");
  else if (features.mintzl)
    arglist_add(args, "--mintzl");
  codegen_device_args(args);
  // Outputs.
  const char *output;
  if (featureMode) {
    arglist_add(args, "-fp");
    arglist_add(args, "-A");
    arglist_add(args, featureFile);
    output = featureFile;
  } else {
    // The assembly file stays beside the output under RT_KEEP, or when assembly is the final
    // product and OPT_ASM is off. Otherwise it gets a temporary name.
    bool keepAsm = (opts.asmOnly && !(o & OPT_ASM)) || (opts.runtime & RT_KEEP);
    output = keepAsm ? cache_concat(outBase, output_ext("as", "s")) : new_temp_name(output_ext("as", "s"));
    arglist_add(args, cache_concat("-A", output));
  }
  arglist_add(args, cache_concat("--funcdat=", funcdat_file()));
  // Address qualifiers.
  {
    uint64_t aq = opts.addrqual;
    // A setting of 0 or 1 yields to a nonzero value from the features; 2, 4 and 8 stand. So 1 with
    // feature value 4 gives "require", while 8 with 4 stays "reject".
    if ((aq == 0 || aq == 1) && features.addrqual) aq = features.addrqual;
    const char *name = aq == 2 ? "request" : aq == 4 ? "require" : aq == 8 ? "reject" : "ignore";
    arglist_add(args, cache_concat("--addrqual=", name));
  }
  // Runtime options.
  if (opts.runtime & RT_KEEP) arglist_add(args, "--runtime=keep");
  if (opts.runtime & RT_INIT) arglist_add(args, "--runtime=init");
  if (opts.runtime & RT_CLEAR) arglist_add(args, "--runtime=clear");
  if (opts.runtime & RT_FLP) arglist_add(args, "--runtime=flp");
  if (opts.debugflp) arglist_add(args, "--debugflp");
  if (opts.runtime & RT_CONFIG) arglist_add(args, "--runtime=config");
  // The long long type.
  arglist_addf(args, "--ll=%u", features.longlong);
  // Volatile SFRs.
  if (programMode && opts.chip && opts.chip->c_volsfrs) {
    std::string text;
    for (const RangeNode *r = opts.chip->c_volsfrs; r; r = r->next) {
      if (!text.empty()) text += ",";
      // Bounds are hexadecimal with an h suffix, joined by commas: 0xF80 to 0xFFF gives
      // "F80h-FFFh".
      text += cache_sprintf("%Xh-%Xh", r->lo, r->hi);
    }
    arglist_add(args, cache_concat("--volsfrs=", text.c_str()));
  }
  // The interrupt-vector and #pragma config modes.
  arglist_add(args, ivtinit_option());
  arglist_add(args, opts.pragmaconfig == PRAGMACONFIG_DRIVER ? "--pragmaconfig=driver" : "--pragmaconfig=as");
  // From the object scanner.
  scanner_symbol_options(args);
  // The program.
  arglist_addAll(args, inputsList);
  // Libraries.
  if (!opts.pass1Only) {
    // Requested libraries come first, then vyk-intlib, then vyk-stdlib if wanted. A missing one is
    // fatal before the pass starts.
    for (uint32_t i = 0; i < vec_size(opts.libraries); ++i) arglist_add(args, runtime_library_path(text_at(opts.libraries, i)));
    arglist_add(args, runtime_library_path("vyk-intlib"));
    if (opts.runtime & (RT_CLIB | RT_C90LIB)) arglist_add(args, runtime_library_path("vyk-stdlib"));
  }
  // Inputs are recorded before the run and the output after it, whether or not the pass succeeded.
  for (uint32_t i = 0; inputsList && i < vec_size(inputsList); ++i) kvdebug_zipAddFile(text_at(inputsList, i));
  const bool ok = run_pass(args);
  kvdebug_zipAddFile(output);
  return ok ? output : nullptr;
}
