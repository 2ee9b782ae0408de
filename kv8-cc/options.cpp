// The compiler driver's option table: every GCC-style option with what it
// becomes for kv8 (VYK devices) and for weq-gcc (WEQ devices), the
// unmatched-argument callback and the choice of the child (options_process).
// vyk-as indexes the same rows with its own mask.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/alert.h"
#include "common/fileutils.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/safealloc.h"
#include "kv8-cc/devices.h"
#include "kv8-cc/gccdrv.h"
#include "kv8-cc/optindex.h"

#define KV8_ERR_TEXT "%f:%l:%c: error: (%n) %s"
#define KV8_WARN_TEXT "%f:%l:%c: warning: (%n) %s"
#define KV8_MSG_TEXT "%f:%l:%c: advisory: (%n) %s"
const char *const KV8_ERR_FORMAT = KV8_ERR_TEXT;
const char *const KV8_WARN_FORMAT = KV8_WARN_TEXT;
const char *const KV8_MSG_FORMAT = KV8_MSG_TEXT;

extern char **environ;

namespace {

bool isWeq(const GccDriver &d) { return (d.deviceClass & DEV_WEQ) != 0; }

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool startsWith(const std::string &s, const char *p) { return s.compare(0, std::strlen(p), p) == 0; }

// Pushes the '|'-separated texts of a row.
void pushTexts(Args &out, const char *texts) {
  std::string t = texts;
  size_t from = 0;
  for (;;) {
    size_t bar = t.find('|', from);
    out.push_back(t.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
}

void notSupported(const std::string &arg) { msg(1428, arg.c_str()); }

// What a row passes on for the WEQ line.
void weqApply(const OptionEntry &row, const std::string &arg, Args &out) {
  switch (row.weq) {
    case WEQ_UNCHANGED: out.push_back(arg); break;
    case WEQ_UNSUPPORTED: notSupported(arg); break;
    case WEQ_NOTHING: break;
    case WEQ_TEXT: pushTexts(out, row.weqText); break;
  }
}

// The following argument, consumed; fatal 2041 when there is none.
const std::string &nextArg(const std::string &arg, const Args &args, size_t i) {
  if (i + 1 >= args.size()) msg_fatal(2041, arg.c_str());
  return args[i + 1];
}

char sign(const char *name) { return (startsWith(name, "-mno") || startsWith(name, "-fno")) ? '-' : '+'; }

std::string withSign(const char *format, char s) {
  std::string f = format;
  size_t at = f.find("%c");
  if (at != std::string::npos) f.replace(at, 2, 1, s);
  return f;
}

// ---- generic handlers --------------------------------------------------------

// VYK: the row's texts (the argument itself when the row has none); WEQ: its rule.
int hPass(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d))
    weqApply(row, arg, out);
  else if (!row.vyk)
    out.push_back(arg);
  else if (*row.vyk)
    pushTexts(out, row.vyk);
  return 0;
}

int hUnsupported(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &,
                 size_t) {
  if (isWeq(d))
    weqApply(row, arg, out);
  else
    notSupported(arg);
  return 0;
}

// VYK: the row's text followed by the value.
int hValue(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d))
    weqApply(row, arg, out);
  else
    out.push_back(row.vyk + skipTo(arg, '='));
  return 0;
}

// VYK: the row's format with the sign.
int hSign(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d))
    weqApply(row, arg, out);
  else
    out.push_back(withSign(row.vyk, sign(row.name)));
  return 0;
}

// VYK: "--runtime=<sign><item>", with ":<text>" when the option has a value.
int hSignValue(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &,
               size_t) {
  if (isWeq(d)) {
    weqApply(row, arg, out);
    return 0;
  }
  std::string t = std::string("--runtime=") + sign(row.name) + row.vyk;
  size_t eq = arg.find('=');
  if (eq != std::string::npos) t += ":" + arg.substr(eq + 1);
  out.push_back(t);
  return 0;
}

// ---- particular options --------------------------------------------------------

int hKvdebug(GccDriver &d, const OptionEntry &, const std::string &, Args &out, const Args &, size_t) {
  if (!isWeq(d))
    if (const char *o = kvdebug_childOption(DBC_KV8, "driver")) out.push_back(o);
  return 0;
}

int hSelftest(GccDriver &d, const OptionEntry &, const std::string &arg, Args &, const Args &, size_t) {
  if (!d.selftest) return 0;
  size_t eq = arg.find('=');
  std::string list = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
  msg_exit(d.selftest(eq == std::string::npos ? nullptr : list.c_str()));
}

int hSelfinit(GccDriver &d, const OptionEntry &, const std::string &arg, Args &, const Args &, size_t) {
  if (!d.selfinit) return 0;
  size_t eq = arg.find('=');
  std::string dir = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
  msg_exit(d.selfinit(eq == std::string::npos ? nullptr : dir.c_str()));
}

}  // namespace

int options_compileHandler(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d))
    out.push_back(arg);
  else
    d.ts.compileOnly = true;
  return 0;
}

namespace {

int hVerbose(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  d.ts.verbose++;
  out.push_back(arg);
  return 0;
}

int hOutput(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
            size_t i) {
  bool separate = arg == "-o";
  if (isWeq(d)) {
    if (separate) out.push_back("-o" + nextArg(arg, args, i));
    else out.push_back(arg);
    return separate ? 1 : 0;
  }
  std::string file = separate ? nextArg(arg, args, i) : arg.substr(2);
  size_t slash = file.rfind('/');
  if (slash != std::string::npos) {
    std::string dir = slash == 0 ? std::string("/") : file.substr(0, slash);
    out.push_back("-o" + file.substr(slash + 1));
    out.push_back("--objdir=" + dir);
    out.push_back("--outdir=" + dir);
  } else {
    out.push_back("-o" + file);
  }
  return separate ? 1 : 0;
}

// -D, -U, -I: the separate form joined to its value.
int hJoin(GccDriver &, const OptionEntry &row, const std::string &arg, Args &out, const Args &args,
          size_t i) {
  if (arg == row.name) {
    out.push_back(arg + nextArg(arg, args, i));
    return 1;
  }
  out.push_back(arg);
  return 0;
}

int hLibrary(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &args,
             size_t i) {
  bool separate = arg == "-l";
  if (isWeq(d)) return hJoin(d, row, arg, out, args, i);
  d.ts.libraries.push_back(separate ? nextArg(arg, args, i) : arg.substr(2));
  return separate ? 1 : 0;
}

int hLibDir(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &args,
            size_t i) {
  bool separate = arg == "-L";
  if (isWeq(d)) return hJoin(d, row, arg, out, args, i);
  if (!d.ts.searchGiven) {
    d.ts.searchGiven = true;
    d.ts.librarySearchPath.push_back("");
  }
  d.ts.librarySearchPath.push_back(separate ? nextArg(arg, args, i) : arg.substr(2));
  return separate ? 1 : 0;
}

// -Wl and -Wa: called with a piece that no sub-tool row took, or with the
// whole option when the list produced nothing.
int hSubList(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  std::string prefix = std::string(row.name) + ",";
  bool whole = startsWith(arg, prefix.c_str());
  if (isWeq(d)) {
    if (whole) out.push_back(arg);
    return 0;
  }
  if (!whole) {
    out.push_back(row.vyk + arg);
    return 0;
  }
  std::string rest = arg.substr(prefix.size());
  size_t from = 0;
  while (from <= rest.size()) {
    size_t comma = rest.find(',', from);
    std::string piece = rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!piece.empty()) out.push_back(row.vyk + piece);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return 0;
}

void memorySummary(Args &out, const std::string *file) {
  out.push_back("--summary=+xml");
  if (file) out.push_back("--summarydir=" + *file);
}

int hXlinker(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
             size_t i) {
  const std::string &next = nextArg(arg, args, i);
  if (isWeq(d)) {
    out.push_back(arg);
    out.push_back(next);
  } else if (startsWith(next, "-Map")) {
    out.push_back("-M" + (next.size() > 5 ? next.substr(5) : std::string()));
  } else if (startsWith(next, "--memorysummary")) {
    std::string file = next.size() > 16 ? next.substr(16) : std::string();
    memorySummary(out, &file);
  } else {
    out.push_back("-L" + next);
  }
  return 1;
}

int hMemorySummary(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
                   size_t i) {
  size_t eq = arg.find('=');
  std::string file;
  int consumed = 0;
  bool have = false;
  if (eq != std::string::npos) {
    file = arg.substr(eq + 1);
    have = true;
  } else {
    const std::string &next = nextArg(arg, args, i);
    if (next.empty() || next[0] != '-') {
      file = next;
      have = true;
      consumed = 1;
    }
  }
  if (isWeq(d))
    out.push_back("-Wl,--memorysummary," + (have ? file : std::string("memoryfile.xml")));
  else
    memorySummary(out, have ? &file : nullptr);
  return consumed;
}

int hDataInit(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    out.push_back("-Wl," + arg);
    return 0;
  }
  char s = startsWith(row.name, "--no") ? '-' : '+';
  out.push_back(std::string("--runtime=") + s + "clear");
  out.push_back(std::string("--runtime=") + s + "init");
  return 0;
}

int hMap(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args, size_t i) {
  std::string file;
  int consumed = 0;
  if (arg.find('=') != std::string::npos) {
    file = skipTo(arg, '=').substr(1);
  } else {
    // An option after -Map is no map file name: it stays for its own row.
    const std::string &next = nextArg(arg, args, i);
    if (next.empty() || next[0] != '-') {
      file = next;
      consumed = 1;
    }
  }
  out.push_back((isWeq(d) ? "-Wl,-Map=" : "-M") + file);
  return consumed;
}

int hXassembler(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
                size_t i) {
  const std::string &next = nextArg(arg, args, i);
  if (isWeq(d)) {
    out.push_back(arg);
    out.push_back(next);
  } else if (startsWith(next, "-a")) {
    out.push_back("--asmlist");
  } else {
    out.push_back("-A" + next);
  }
  return 1;
}

int hXparser(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
             size_t i) {
  if (isWeq(d)) {
    notSupported(arg);
    return 0;
  }
  out.push_back("-R" + nextArg(arg, args, i));
  return 1;
}

int hXkv8(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args, size_t i) {
  if (isWeq(d)) {
    notSupported(arg);
    return 0;
  }
  const std::string &next = nextArg(arg, args, i);
  if (startsWith(next, "--errformat")) d.ts.errFormatGiven = true;
  if (startsWith(next, "--warnformat")) d.ts.warnFormatGiven = true;
  if (startsWith(next, "--msgformat")) d.ts.msgFormatGiven = true;
  out.push_back(next);
  return 1;
}

// -x: the language is the text after "-x", or the next argument when the
// option stands alone.
int hLanguage(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
              size_t i) {
  bool separate = arg == "-x";
  std::string lang = separate ? nextArg(arg, args, i) : arg.substr(2);
  if (isWeq(d)) {
    out.push_back("-x");
    out.push_back(lang);
  } else if (lang == "assembler-with-macrox") {
    out.push_back("-P");
  } else if (lang != "assembler" && lang != "c") {
    notSupported("-x");
  }
  return separate ? 1 : 0;
}

int hWp(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    out.push_back(arg);
    return 0;
  }
  size_t comma = arg.find(',');
  if (comma == std::string::npos) return 0;
  std::string rest = arg.substr(comma + 1);
  size_t from = 0;
  for (;;) {
    size_t c = rest.find(',', from);
    std::string piece = rest.substr(from, c == std::string::npos ? std::string::npos : c - from);
    if (!piece.empty()) out.push_back("-Z" + piece);
    if (c == std::string::npos) break;
    from = c + 1;
  }
  return 0;
}

int hXpreprocessor(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
                   size_t i) {
  const std::string &next = nextArg(arg, args, i);
  if (isWeq(d)) {
    out.push_back(arg);
    out.push_back(next);
  } else {
    out.push_back("-Z" + next);
  }
  return 1;
}

int hHelp(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    out.push_back(arg);
    return 0;
  }
  uint32_t classes = 0x1f;
  if (arg.find('=') != std::string::npos) classes = option_helpClasses(skipTo(arg, '=').substr(1));
  option_printHelp(d, classes);
}

int hBuiltins(GccDriver &d, const OptionEntry &, const std::string &, Args &out, const Args &, size_t) {
  if (isWeq(d))
    d.ts.printBuiltins = true;
  else
    out.push_back("--info=builtins");
  return 0;
}

int hCpu(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  std::string dev = lower(skipTo(arg, '=').substr(1));
  if (isWeq(d)) {
    out.push_back("-mmcu=" + dev);
    d.ts.weqDeviceOption = "-mdevice=" + dev;
    return 0;
  }
  if (startsWith(dev, "vyk")) dev = dev.substr(3);
  out.push_back("--chip=" + dev);
  return 0;
}

int hDfp(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    d.ts.dfpGiven = true;
    out.push_back(arg);
  } else {
    out.push_back("--dfp" + skipTo(arg, '='));
  }
  return 0;
}

int hDepFile(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &args,
             size_t i) {
  const std::string &next = nextArg(arg, args, i);
  if (isWeq(d)) {
    out.push_back(arg);
    out.push_back(next);
  } else {
    out.push_back("--dep=+gcc");
    out.push_back("--depfile=" + next);
  }
  return 1;
}

void extension(GccDriver &d, const std::string &option, const std::string &value, Args &out) {
  if (strcasecmp(value.c_str(), "kv8") == 0) return;
  if (strcasecmp(value.c_str(), "iar") == 0) {
    msg(2048, value.c_str());
    return;
  }
  bool zot = strcasecmp(value.c_str(), "zot") == 0;
  if (!zot) msg(2044, option.c_str());
  if (isWeq(d))
    out.push_back(option);
  else
    out.push_back("--ext=" + value);
}

int hExt(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  extension(d, arg, skipTo(arg, '=').substr(1), out);
  return 0;
}

int hZot(GccDriver &d, const OptionEntry &, const std::string &, Args &out, const Args &, size_t) {
  msg(2050);
  extension(d, "-mext=zot", "zot", out);
  return 0;
}

int hWarn(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    notSupported(arg);
    return 0;
  }
  out.push_back("--warn" + skipTo(arg, '='));
  d.ts.warnGiven = true;
  return 0;
}

int hNoWarnings(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    out.push_back(arg);
    return 0;
  }
  out.push_back("--msgdisable=0");
  d.ts.noWarnings = true;
  return 0;
}

int hAnsi(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  d.ts.stdGiven = true;
  if (isWeq(d)) {
    out.push_back(arg);
    return 0;
  }
  d.ts.c90 = true;
  out.push_back("--std=c90");
  return 0;
}

int hStd(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  std::string value = lower(skipTo(arg, '=').substr(1));
  d.ts.stdGiven = true;
  if (isWeq(d)) {
    out.push_back(arg);
    return 0;
  }
  if (value == "c99" || value == "c9x" || value == "iso9899:1999" || value == "iso9899:199x") {
    out.push_back("--std=c99");
  } else if (value == "c90" || value == "c89" || value == "iso9899:1990" || value == "iso9899:199409") {
    out.push_back("--std=c90");
    d.ts.c90 = true;
  } else {
    msg(2054, skipTo(arg, '=').substr(1).c_str());
    out.push_back("--std=c99");
  }
  return 0;
}

int hPedantic(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    out.push_back(arg);
  } else if (!d.ts.strictPassed) {
    d.ts.strictPassed = true;
    out.push_back("--strict");
  }
  return 0;
}

// -mreserve=ram@start:end or -mreserve=rom@start:end.
int hReserve(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    notSupported(arg);
    return 0;
  }
  size_t at = arg.find('@');
  size_t eq = arg.find('=');
  if (at == std::string::npos || at + 1 >= arg.size() || eq == std::string::npos || eq + 1 >= arg.size()) {
    msg(1195, arg.c_str());
    msg_exit(1);
  }
  size_t colon = arg.find(':', at);
  std::string what = arg.substr(eq + 1);
  bool ram = startsWith(what, "ram@"), rom = startsWith(what, "rom@");
  if (colon == std::string::npos || (!ram && !rom)) {
    msg(1195, arg.c_str());
    return 0;
  }
  std::string start = arg.substr(at + 1, colon - at - 1);
  std::string end = arg.substr(arg.rfind(':') + 1);
  out.push_back(std::string(ram ? "--ram=-" : "--rom=-") + start + "-" + end);
  return 0;
}

int hDevice(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    d.ts.deviceOptionGiven = true;
    out.push_back(arg);
  }
  return 0;
}

int hConstData(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    d.ts.constDataGiven = true;
    out.push_back(arg);
  } else if (startsWith(row.name, "-mno-")) {
    notSupported(arg);
  }
  return 0;
}

int hIsa(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (d.deviceClass == DEV_VYK18)
    out.push_back("--isa" + skipTo(arg, '='));
  else
    notSupported(arg);
  return 0;
}

int hCallgraph(GccDriver &d, const OptionEntry &, const std::string &arg, Args &out, const Args &, size_t) {
  if (isWeq(d)) {
    notSupported(arg);
    return 0;
  }
  out.push_back("--callgraph" + skipTo(arg, '='));
  d.ts.callgraphGiven = true;
  return 0;
}

}  // namespace

int options_listingHandler(GccDriver &d, const OptionEntry &row, const std::string &, Args &, const Args &, size_t) {
  devices_listing(d, row.vyk ? row.vyk : row.name);
}

namespace {

// ---- the table -------------------------------------------------------------------

constexpr uint32_t SUBTOOL = OPT_SUBTOOL;

struct RowSpec {
  const char *name;
  const char *tag;
  uint32_t flags;
  const char *description;
  OptionHandler handler;
  const char *vyk;
  WeqRule weq;
  const char *weqText;
};

constexpr RowSpec kRows[] = {
    {"--kvdebug", nullptr, 0, "turns on kv debug features", hKvdebug, nullptr, WEQ_NOTHING, nullptr},
    {"--selfinit", nullptr, 0, "Write the installation integrity hashes", hSelfinit, nullptr, WEQ_NOTHING, nullptr},
    {"--selftest", nullptr, 0, "Run the installation self tests", hSelftest, nullptr, WEQ_NOTHING, nullptr},
    {"--pragmaconfig", nullptr, 0, "Print the configuration pragmas of the device", hPass, nullptr, WEQ_NOTHING, nullptr},
    {"-c", nullptr, 0, "Compile to object file", options_compileHandler, nullptr, WEQ_UNCHANGED, nullptr},
    {"-C", nullptr, 0, "Keep comments in preprocessed output", hUnsupported, nullptr, WEQ_UNCHANGED, nullptr},
    {"-S", nullptr, 0, "Compile to assembly file", hPass, nullptr, WEQ_UNCHANGED, nullptr},
    {"-v", nullptr, 0, "Verbose output", hVerbose, nullptr, WEQ_UNCHANGED, nullptr},
    {"-E", nullptr, 0, "Preprocess only", hPass, "--pre", WEQ_UNCHANGED, nullptr},
    {"-o", nullptr, 0, "Set output file name", hOutput, nullptr, WEQ_UNCHANGED, nullptr},
    {"-D", nullptr, 0, "Define a macro", hJoin, nullptr, WEQ_UNCHANGED, nullptr},
    {"-U", nullptr, 0, "Undefine a macro", hJoin, nullptr, WEQ_UNCHANGED, nullptr},
    {"-I", nullptr, 0, "Add a directory to the include search path", hJoin, nullptr, WEQ_UNCHANGED, nullptr},
    {"-l", nullptr, 0, "Link with a library", hLibrary, nullptr, WEQ_UNCHANGED, nullptr},
    {"-L", nullptr, 0, "Add a directory to the library search path", hLibDir, nullptr, WEQ_UNCHANGED, nullptr},
    {"-H", nullptr, 0, "Print the names of included files", hPass, "-Z-H", WEQ_UNCHANGED, nullptr},
    {"-dM", nullptr, 0, "Print the defined macros", hPass, "--info=defvals", WEQ_UNCHANGED, nullptr},
    {"-Wl", "LKR:,", OPT_SUBLIST, "Pass comma-separated options to the linker", hSubList, "-L", WEQ_UNCHANGED, nullptr},
    {"--memorysummary", "LKR", SUBTOOL, "Write a memory summary", hMemorySummary, nullptr, WEQ_UNCHANGED, nullptr},
    {"--data-init", "LKR", SUBTOOL, "Clear and initialise data at start-up", hDataInit, nullptr, WEQ_UNCHANGED, nullptr},
    {"--no-data-init", "LKR", SUBTOOL, "Do not clear or initialise data at start-up", hDataInit, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Map", "LKR", SUBTOOL, "Write a map file", hMap, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Xlinker", nullptr, 0, "Pass an option to the linker", hXlinker, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Wa", "ASM:,", OPT_SUBLIST, "Pass comma-separated options to the assembler", hSubList, "-A", WEQ_UNCHANGED, nullptr},
    {"-a", "ASM", SUBTOOL, "Write an assembler listing", hPass, "--asmlist", WEQ_NOTHING, nullptr},
    {"-Xparser", nullptr, 0, "Pass an option to the parser", hXparser, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Xkv8", nullptr, 0, "Pass option directly to the kv8 super-driver", hXkv8, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Xsyntan", nullptr, 0, "Pass an option to the parser", hXparser, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Xclang", nullptr, 0, "Pass an option to the parser", hXparser, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Xassembler", nullptr, 0, "Pass an option to the assembler", hXassembler, nullptr, WEQ_UNCHANGED, nullptr},
    {"-x", nullptr, 0, "Set the language of the following inputs", hLanguage, nullptr, WEQ_UNCHANGED, nullptr},
    {"-xassembler-with-macrox", nullptr, 0, "Preprocess the assembly inputs", hPass, "-P", WEQ_UNCHANGED, nullptr},
    {"-Wp", nullptr, 0, "Pass comma-separated options to the preprocessor", hWp, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Xpreprocessor", nullptr, 0, "Pass an option to the preprocessor", hXpreprocessor, nullptr, WEQ_UNCHANGED, nullptr},
    {"-###", nullptr, 0, "Print the commands but do not run them", hPass, "--noexec", WEQ_UNCHANGED, nullptr},
    {"--help", nullptr, 0, "Display this information", hHelp, nullptr, WEQ_UNCHANGED, nullptr},
    {"--target-help", nullptr, 0, "Display target specific options", options_listingHandler, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mprint-devices", nullptr, 0, "List supported devices", options_listingHandler, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mprint-vyk-devices", nullptr, 0, "List supported VYK devices", options_listingHandler, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mprint-builtins", nullptr, 0, "List the built-in functions", hBuiltins, nullptr, WEQ_UNCHANGED, nullptr},
    {"--version", nullptr, 0, "Display version information", hPass, "--ver", WEQ_UNCHANGED, nullptr},
    {"-mcpu", nullptr, 0, "Select the target device", hCpu, nullptr, WEQ_UNCHANGED, nullptr},
    {"-maddrqual", nullptr, 0, "Set the address qualifier handling", hValue, "--addrqual", WEQ_UNSUPPORTED, nullptr},
    {"-M", nullptr, 0, "Write dependencies and stop", hPass, "--dep=+gcc,+stop", WEQ_UNCHANGED, nullptr},
    {"-MD", nullptr, 0, "Write dependencies while compiling", hPass, "--dep=+gcc,+sys,-stop", WEQ_UNCHANGED, nullptr},
    {"-MF", nullptr, 0, "Name the dependency file", hDepFile, nullptr, WEQ_UNCHANGED, nullptr},
    {"-MM", nullptr, 0, "Write dependencies without system headers and stop", hPass, "--dep=+gcc,+stop,-sys", WEQ_UNCHANGED, nullptr},
    {"-MMD", nullptr, 0, "Write dependencies without system headers while compiling", hPass, "--dep=+gcc,-sys,-stop", WEQ_UNCHANGED, nullptr},
    {"-memi", nullptr, 0, "Select the external memory interface mode", hValue, "--emi", WEQ_UNSUPPORTED, nullptr},
    {"-merrata", nullptr, 0, "Select the errata workarounds", hValue, "--errata", WEQ_TEXT, "-mskip-bug"},
    {"-fmax-errors", nullptr, 0, "Set the error limit", hValue, "--errors", WEQ_UNCHANGED, nullptr},
    {"-mzot", nullptr, 0, "Accept the ZOT C extensions (deprecated)", hZot, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mext", nullptr, 0, "Select the C language extensions", hExt, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mwarn", nullptr, 0, "Set the warning level", hWarn, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mmaxichip", nullptr, 0, "Build for hyperthetical maximized-resource device", hPass, "--maxivyk", WEQ_UNSUPPORTED, nullptr},
    {"-mmaxivyk", nullptr, 0, "Build for hyperthetical maximized-resource device", hPass, "--maxivyk", WEQ_UNSUPPORTED, nullptr},
    {"-mc90lib", nullptr, 0, "Link with the C90 libraries", hPass, "--runtime=+c90lib", WEQ_UNSUPPORTED, nullptr},
    {"-nostdlib", nullptr, 0, "Do not link the standard libraries or start-up code", hPass, "--runtime=-clib|--runtime=+no_startup", WEQ_UNCHANGED, nullptr},
    {"-nostdlib", "LKR", SUBTOOL, "Do not link the standard libraries or start-up code", hPass, "--runtime=-clib|--runtime=+no_startup", WEQ_UNCHANGED, nullptr},
    {"-nostdinc", nullptr, 0, "Do not search the standard include directories", hPass, "--runtime=-cinc", WEQ_UNCHANGED, nullptr},
    {"-nodefaultlibs", nullptr, 0, "Do not link the standard libraries", hPass, "--runtime=-clib", WEQ_UNCHANGED, nullptr},
    {"-nodefaultlibs", "LKR", SUBTOOL, "Do not link the standard libraries", hPass, "--runtime=-clib", WEQ_UNCHANGED, nullptr},
    {"-nostartfiles", nullptr, 0, "Do not link the start-up code", hPass, "--runtime=+no_startup", WEQ_UNCHANGED, nullptr},
    {"-nostartfiles", "LKR", SUBTOOL, "Do not link the start-up code", hPass, "--runtime=+no_startup", WEQ_UNCHANGED, nullptr},
    {"-w", nullptr, 0, "Suppress all warnings", hNoWarnings, nullptr, WEQ_UNCHANGED, nullptr},
    {"-save-temps", nullptr, 0, "Keep intermediate files", hPass, "--nodel", WEQ_UNCHANGED, nullptr},
    {"-Og", nullptr, 0, "Optimise for debugging", hPass, "--opt=+debug", WEQ_UNCHANGED, nullptr},
    {"-Os", nullptr, 0, "Optimise for size", hPass, "--opt=+s", WEQ_UNCHANGED, nullptr},
    {"-O0", nullptr, 0, "Do not optimise", hPass, "", WEQ_UNCHANGED, nullptr},
    {"-O1", nullptr, 0, "Optimise, level 1", hPass, "--opt=+1", WEQ_UNCHANGED, nullptr},
    {"-O2", nullptr, 0, "Optimise, level 2", hPass, "--opt=+2", WEQ_UNCHANGED, nullptr},
    {"-O3", nullptr, 0, "Optimise, level 3", hPass, "--opt=+3", WEQ_UNCHANGED, nullptr},
    {"-flocal", nullptr, 0, "Optimise locally", hPass, "--opt=+local", WEQ_UNCHANGED, nullptr},
    {"-fasmfile", nullptr, 0, "Optimise assembly sources", hPass, "--opt=+asmfile", WEQ_UNCHANGED, nullptr},
    {"-mundefints", nullptr, 0, "Set the handling of unused interrupts", hValue, "--undefints", WEQ_UNSUPPORTED, nullptr},
    {"-ansi", nullptr, 0, "Compile ISO C90", hAnsi, nullptr, WEQ_UNCHANGED, nullptr},
    {"-std", nullptr, 0, "Select the C language standard", hStd, nullptr, WEQ_UNCHANGED, nullptr},
    {"-Wpedantic", nullptr, 0, "Strict ISO C conformance", hPedantic, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mstack", nullptr, 0, "Select the stack model", hValue, "--stack", WEQ_UNSUPPORTED, nullptr},
    {"-msummary", nullptr, 0, "Select the summary output", hValue, "--summary", WEQ_UNSUPPORTED, nullptr},
    {"-mshroud", nullptr, 0, "Shroud (obfuscate) generated intermediate files", hPass, "--shroud", WEQ_UNSUPPORTED, nullptr},
    {"-finstrument-functions", nullptr, 0, "Instrument function entries and exits", hSign, "--runtime=%cflp", WEQ_UNCHANGED, nullptr},
    {"-fno-instrument-functions", nullptr, 0, "Do not instrument functions", hSign, "--runtime=%cflp", WEQ_UNCHANGED, nullptr},
    {"-mplib", nullptr, 0, "Link in Peripheral Libraries (18xxxx devices only)", hSign, "--runtime=%cplib", WEQ_UNSUPPORTED, nullptr},
    {"-mno-plib", nullptr, 0, "Do not link the peripheral libraries", hSign, "--runtime=%cplib", WEQ_UNSUPPORTED, nullptr},
    {"-mivt", nullptr, 0, "Use an interrupt vector table", hSignValue, "ivt", WEQ_UNCHANGED, nullptr},
    {"-mno-ivt", nullptr, 0, "Do not use an interrupt vector table", hSignValue, "ivt", WEQ_UNCHANGED, nullptr},
    {"-muse-ivt", nullptr, 0, "Use an interrupt vector table", hSignValue, "ivt", WEQ_UNCHANGED, nullptr},
    {"-mno-use-ivt", nullptr, 0, "Do not use an interrupt vector table", hSignValue, "ivt", WEQ_UNCHANGED, nullptr},
    {"-mdownload-hex", nullptr, 0, "Condition the hex file for a bootloader", hSign, "--runtime=%cdownload", WEQ_UNCHANGED, nullptr},
    {"-mno-download-hex", nullptr, 0, "Do not condition the hex file", hSign, "--runtime=%cdownload", WEQ_UNCHANGED, nullptr},
    {"-mdownload", nullptr, 0, "Condition the hex file for a bootloader", hSign, "--runtime=%cdownload", WEQ_UNCHANGED, nullptr},
    {"-mno-download", nullptr, 0, "Do not condition the hex file", hSign, "--runtime=%cdownload", WEQ_UNCHANGED, nullptr},
    {"-mstackcall", nullptr, 0, "Allow calls deeper than the hardware stack", hSign, "--runtime=%cstackcall", WEQ_UNCHANGED, nullptr},
    {"-mno-stackcall", nullptr, 0, "Keep calls within the hardware stack", hSign, "--runtime=%cstackcall", WEQ_UNCHANGED, nullptr},
    {"-mresetbits", nullptr, 0, "Save the reset status bits", hSign, "--runtime=%cresetbits", WEQ_UNSUPPORTED, nullptr},
    {"-mno-resetbits", nullptr, 0, "Do not save the reset status bits", hSign, "--runtime=%cresetbits", WEQ_UNSUPPORTED, nullptr},
    {"-msave-resetbits", nullptr, 0, "Save the reset status bits", hSign, "--runtime=%cresetbits", WEQ_UNSUPPORTED, nullptr},
    {"-mno-save-resetbits", nullptr, 0, "Do not save the reset status bits", hSign, "--runtime=%cresetbits", WEQ_UNSUPPORTED, nullptr},
    {"-mconfig", nullptr, 0, "Program the default configuration bits", hSign, "--runtime=%cconfig", WEQ_UNCHANGED, nullptr},
    {"-mno-config", nullptr, 0, "Do not program the default configuration bits", hSign, "--runtime=%cconfig", WEQ_UNCHANGED, nullptr},
    {"-mdefault-config-bits", nullptr, 0, "Program the default configuration bits", hSign, "--runtime=%cconfig", WEQ_UNCHANGED, nullptr},
    {"-mno-default-config-bits", nullptr, 0, "Do not program the default configuration bits", hSign, "--runtime=%cconfig", WEQ_UNCHANGED, nullptr},
    {"-mosccal", nullptr, 0, "Calibrate the oscillator at start-up", hSign, "--runtime=%cosccal", WEQ_UNCHANGED, nullptr},
    {"-mno-osccal", nullptr, 0, "Do not calibrate the oscillator", hSign, "--runtime=%cosccal", WEQ_UNCHANGED, nullptr},
    {"-moscval", nullptr, 0, "Set the oscillator calibration value", hSignValue, "oscval", WEQ_UNCHANGED, nullptr},
    {"-mno-oscval", nullptr, 0, "Do not set the oscillator calibration value", hSignValue, "oscval", WEQ_UNCHANGED, nullptr},
    {"-mno-keep-startup", nullptr, 0, "Remove the generated start-up module", hSign, "--runtime=%ckeep", WEQ_UNSUPPORTED, nullptr},
    {"-mkeep-startup", nullptr, 0, "Keep the generated start-up module", hSign, "--runtime=%ckeep", WEQ_UNSUPPORTED, nullptr},
    {"-gdwarf-3", nullptr, 0, "Write ELF/DWARF debug output", hPass, "--output=+elf:multilocs", WEQ_UNCHANGED, nullptr},
    {"-gcoff", nullptr, 0, "Write COFF debug output", hPass, "--output=+qcoff", WEQ_UNCHANGED, nullptr},
    {"-ginhx32", nullptr, 0, "Write an Intel HEX-32 file", hPass, "--output=+inhx32", WEQ_UNSUPPORTED, nullptr},
    {"-ginhx032", nullptr, 0, "Write an Intel HEX-32 file with extended addresses", hPass, "--output=+inhx032", WEQ_UNSUPPORTED, nullptr},
    {"-funsigned-char", nullptr, 0, "Make plain char unsigned", hPass, "--char=unsigned", WEQ_UNCHANGED, nullptr},
    {"-fno-unsigned-char", nullptr, 0, "Make plain char signed", hPass, "--char=signed", WEQ_UNCHANGED, nullptr},
    {"-fno-signed-char", nullptr, 0, "Make plain char unsigned", hPass, "--char=unsigned", WEQ_UNCHANGED, nullptr},
    {"-fsigned-char", nullptr, 0, "Make plain char signed", hPass, "--char=signed", WEQ_UNCHANGED, nullptr},
    {"-mchecksum", nullptr, 0, "Compute a checksum of the program", hValue, "--checksum", WEQ_UNSUPPORTED, nullptr},
    {"-mcodeoffset", nullptr, 0, "Offset the program code", hValue, "--codeoffset", WEQ_UNCHANGED, nullptr},
    {"-fcp", nullptr, 0, "Select the size of code pointers", hValue, "--cp", WEQ_UNSUPPORTED, nullptr},
    {"-mdebugger", nullptr, 0, "Reserve resources for a debugger", hValue, "--debugger", WEQ_UNSUPPORTED, nullptr},
    {"-fshort-double", nullptr, 0, "Use 24-bit doubles", hPass, "--double=24", WEQ_UNSUPPORTED, nullptr},
    {"-fno-short-double", nullptr, 0, "Use 32-bit doubles", hPass, "--double=32", WEQ_UNSUPPORTED, nullptr},
    {"-fshort-float", nullptr, 0, "Use 24-bit floats", hPass, "--float=24", WEQ_UNSUPPORTED, nullptr},
    {"-fno-short-float", nullptr, 0, "Use 32-bit floats", hPass, "--float=32", WEQ_UNSUPPORTED, nullptr},
    {"--fill", nullptr, 0, "Fill unused program memory", hPass, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mserial", nullptr, 0, "Store a serial number", hValue, "--serial", WEQ_UNSUPPORTED, nullptr},
    {"-mreserve", nullptr, 0, "Reserve a memory range", hReserve, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mrom", nullptr, 0, "Adjust the program memory ranges", hValue, "--rom", WEQ_UNSUPPORTED, nullptr},
    {"-mram", nullptr, 0, "Adjust the data memory ranges", hValue, "--ram", WEQ_UNSUPPORTED, nullptr},
    {"-mdfp", nullptr, 0, "Use the device family pack at the path", hDfp, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mdevice", nullptr, 0, "Select the device of the WEQ compiler", hDevice, nullptr, WEQ_UNCHANGED, nullptr},
    {"--memorysummary", nullptr, 0, "Write a memory summary", hMemorySummary, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mconst-data-in-progmem", nullptr, 0, "Keep constant data in progra memory, do not copy to RAM", hConstData, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mno-const-data-in-progmem", nullptr, 0, "Copy constant data to RAM", hConstData, nullptr, WEQ_UNCHANGED, nullptr},
    {"-mcodecov", nullptr, 0, "Instrument the program for code coverage", hValue, "--codecov", WEQ_UNCHANGED, nullptr},
    {"-misa", nullptr, 0, "Select the instruction set", hIsa, nullptr, WEQ_UNSUPPORTED, nullptr},
    {"-mcallgraph", nullptr, 0, "Style of call graph listing in map file", hCallgraph, nullptr, WEQ_UNSUPPORTED, nullptr},
    {"-mclink", nullptr, 0, "Link the C libraries", hSign, "--runtime=%cclink", WEQ_UNSUPPORTED, nullptr},
    {"-mno-clink", nullptr, 0, "Do not link the C libraries", hSign, "--runtime=%cclink", WEQ_UNSUPPORTED, nullptr},
    {"-mcmacros", nullptr, 0, "Define the C macros", hSign, "--runtime=%ccmacros", WEQ_UNSUPPORTED, nullptr},
    {"-mno-cmacros", nullptr, 0, "Do not define the C macros", hSign, "--runtime=%ccmacros", WEQ_UNSUPPORTED, nullptr},
};

// The help classes of the rows, by name ("(LKR)" and "(ASM)" name sub-tool rows).
constexpr std::string_view kOptimizers[] = {"-Og", "-Os", "-O0", "-O1", "-O2", "-O3", "-flocal", "-fasmfile"};
constexpr std::string_view kTarget[] = {
    "-maddrqual", "-memi", "-merrata", "-mext", "-mwarn", "-mmaxichip", "-mmaxivyk", "-mc90lib", "-flocal",
    "-fasmfile", "-mundefints", "-mstack", "-msummary", "-mshroud", "-finstrument-functions",
    "-fno-instrument-functions", "-mplib", "-mno-plib", "-mivt", "-mno-ivt", "-muse-ivt", "-mno-use-ivt",
    "-mdownload-hex", "-mno-download-hex", "-mdownload", "-mno-download", "-mstackcall", "-mno-stackcall",
    "-mresetbits", "-mno-resetbits", "-msave-resetbits", "-mno-save-resetbits", "-mconfig", "-mno-config",
    "-mdefault-config-bits", "-mno-default-config-bits", "-mosccal", "-mno-osccal", "-moscval", "-mno-oscval",
    "-mno-keep-startup", "-mkeep-startup", "-funsigned-char", "-fno-unsigned-char", "-fno-signed-char",
    "-fsigned-char", "-mchecksum", "-mcodeoffset", "-fcp", "-mdebugger", "-fshort-double", "-fno-short-double",
    "-fshort-float", "-fno-short-float", "--fill", "-mserial", "-mreserve", "-mrom", "-mram", "-mdfp",
    "-mconst-data-in-progmem", "-mno-const-data-in-progmem", "-mcodecov", "-misa", "-mcallgraph", "-mclink",
    "-mno-clink", "-mcmacros", "-mno-cmacros"};
constexpr std::string_view kWarnings[] = {"-w", "-Wpedantic"};
constexpr std::string_view kJoined[] = {
    "--kvdebug", "--selfinit", "--selftest", "--pragmaconfig", "-Map (LKR)", "--help", "-mcpu", "-maddrqual",
    "-memi", "-merrata", "-fmax-errors", "-mext", "-mwarn", "-save-temps", "-mundefints", "-std", "-mstack",
    "-msummary", "-mivt", "-mno-ivt", "-muse-ivt", "-mno-use-ivt", "-mchecksum", "-mcodeoffset", "-fcp",
    "-mdebugger", "--fill", "-mserial", "-mreserve", "-mrom", "-mram", "-mdfp", "-mdevice", "-mcodecov", "-misa",
    "-mcallgraph", "-mclink", "-mno-clink", "-mcmacros", "-mno-cmacros"};
constexpr std::string_view kSeparate[] = {"-o",     "-D",      "-U",       "-I",          "-l",
                                 "-Xlinker", "-Xparser", "-Xkv8",  "-Xsyntan",    "-Xclang",
                                 "-Xassembler", "-Xpreprocessor", "-MF"};
constexpr std::string_view kHidden[] = {"--kvdebug", "--selfinit", "--selftest", "--pragmaconfig",
                               "-Xkv8", "-mprint-vyk-devices", "-mdevice"};
constexpr std::string_view kNotCc[] = {"-misa", "-mcallgraph"};
// The rows of the assembler driver.
constexpr std::string_view kAs[] = {
    "--kvdebug", "-c", "-v", "-E", "-o", "-D", "-U", "-I", "-l", "-L", "-H", "-dM", "-Wl",
    "--memorysummary (LKR)", "-Map (LKR)", "-Xlinker", "-Wa", "-a (ASM)", "-Xkv8", "-Xassembler", "-x",
    "-xassembler-with-macrox", "-Wp", "-Xpreprocessor", "-###", "--help", "-mprint-devices",
    "-mprint-vyk-devices", "--version", "-mcpu", "-fmax-errors", "-mwarn", "-mmaxichip", "-mmaxivyk", "-w",
    "-save-temps", "-msummary", "-mdownload-hex", "-mno-download-hex", "-mdownload", "-mno-download",
    "-gdwarf-3", "-ginhx32", "-ginhx032", "-mchecksum", "--fill", "-mserial", "-mreserve", "-mrom", "-mram",
    "-mdfp", "-mdevice", "-misa", "-mcallgraph"};

// A row's key: its name, and " (TAG)" after it on sub-tool rows.
struct RowKey {
  std::string_view name, tag;
  bool subtool;
  constexpr bool is(std::string_view n) const {
    if (!subtool) return n == name;
    return n.size() == name.size() + tag.size() + 3 && n.substr(0, name.size()) == name &&
           n.substr(name.size(), 2) == " (" && n.substr(name.size() + 2, tag.size()) == tag && n.back() == ')';
  }
};

template <size_t N> constexpr bool listed(const std::string_view (&list)[N], const RowKey &k) {
  for (std::string_view n : list)
    if (k.is(n)) return true;
  return false;
}

// The rows with their help classes and drivers, worked out when the program
// is compiled: matching every row against the class lists at start cost each
// run of the drivers over a million instructions.
constexpr std::array<OptionEntry, std::size(kRows)> buildTable() {
  std::array<OptionEntry, std::size(kRows)> table{};
  for (size_t i = 0; i < std::size(kRows); i++) {
    const RowSpec &s = kRows[i];
    const RowKey k{s.name, s.tag ? std::string_view(s.tag) : std::string_view(), (s.flags & OPT_SUBTOOL) != 0};
    OptionEntry e{s.flags, s.name, s.tag, s.description, s.handler, s.vyk, s.weq, s.weqText};
    if (!k.is("-flocal") && !k.is("-fasmfile")) e.flags |= OPT_COMMON;
    if (listed(kOptimizers, k)) e.flags |= OPT_OPTIMIZERS;
    if (listed(kTarget, k)) e.flags |= OPT_TARGET;
    if (listed(kWarnings, k)) e.flags |= OPT_WARNINGS;
    if (listed(kJoined, k)) e.flags |= OPT_JOINED;
    if (listed(kSeparate, k)) e.flags |= OPT_SEPARATE;
    if (listed(kHidden, k)) e.flags |= OPT_HIDDEN;
    if (k.is("-v")) e.flags |= OPT_ANYCASE;
    if (!listed(kNotCc, k)) e.flags |= OPT_CC;
    if (listed(kAs, k)) e.flags |= OPT_AS;
    table[i] = e;
  }
  return table;
}

constexpr std::array<OptionEntry, std::size(kRows)> kTable = buildTable();

// The key indexes of the two drivers that use this table.
constexpr auto kCcScratch = optindex::sortedKeys(kTable, OPT_CC);
constexpr auto kCcKeys = optindex::trimmed<kCcScratch.count>(kCcScratch);
constexpr auto kAsScratch = optindex::sortedKeys(kTable, OPT_AS);
constexpr auto kAsKeys = optindex::trimmed<kAsScratch.count>(kAsScratch);

}  // namespace

const OptionEntry *kv8cc_optionRows(size_t *count) {
  *count = kTable.size();
  return kTable.data();
}

OptionIndex kv8cc_optionIndex(uint32_t mask) {
  if (mask == OPT_CC) return OptionIndex{kCcKeys.data(), kCcKeys.size()};
  if (mask == OPT_AS) return OptionIndex{kAsKeys.data(), kAsKeys.size()};
  return OptionIndex{};
}

int option_noteInput(GccDriver &d, const std::string &arg, const Args &, size_t) {
  if (!(d.deviceClass & DEV_VYK) || arg.empty() || arg[0] == '-') return 0;
  FileId fid = fileid(arg.c_str());
  if (fileid_is_c_fid(fid)) d.ts.cInputSeen = true;
  if (fileid_is_asm_fid(fid)) {
    d.ts.asmInputSeen = true;
    if ((fid & FID_ASM_MASK) == 0x400000020dull) d.ts.preprocAsmInputSeen = true;
  }
  return 0;
}

// The catalogue itself is read at the first message, as in every program.
void options_setMessageFormats() {
  msg_setFormats(KV8_ERR_FORMAT, KV8_WARN_FORMAT, KV8_MSG_FORMAT);
  msg_useFormats(1);
  // The children's formats: the environment takes these entries as they
  // stand (they live as long as the process), so no copy is made of each.
  // They go in as putenv would put them (an entry of the same name is
  // replaced where it stands, a new one follows the others, in this
  // order), but into one new array: three putenv calls scan the whole
  // environment three times and grow it three times.  The array is never
  // freed; it is the environment until the process ends.
  static char errEntry[] = "JRN_ERR_FORMAT=" KV8_ERR_TEXT;
  static char warnEntry[] = "JRN_WARN_FORMAT=" KV8_WARN_TEXT;
  static char msgEntry[] = "JRN_MSG_FORMAT=" KV8_MSG_TEXT;
  char *const entries[] = {errEntry, warnEntry, msgEntry};
  constexpr size_t kEntries = sizeof entries / sizeof entries[0];
  size_t count = 0;
  while (environ && environ[count]) count++;
  auto **env = static_cast<char **>(safe_calloc(static_cast<uint32_t>((count + kEntries + 1) * sizeof(char *))));
  if (count) std::memcpy(env, environ, count * sizeof(char *));
  // Whether `entry` names the variable of `ours` (its text up to the '=').
  auto sameName = [](const char *entry, const char *ours) {
    for (; *ours != '='; entry++, ours++)
      if (*entry != *ours) return false;
    return *entry == '=';
  };
  bool placed[kEntries] = {};
  for (size_t i = 0; i < count; i++) {
    if (env[i][0] != 'J') continue;
    for (size_t k = 0; k < kEntries; k++) {
      if (!placed[k] && sameName(env[i], entries[k])) {
        env[i] = entries[k];
        placed[k] = true;
        break;
      }
    }
  }
  for (size_t k = 0; k < kEntries; k++)
    if (!placed[k]) env[count++] = entries[k];
  env[count] = nullptr;
  environ = env;
}

// The version bin is looked up only when the family bin has no kv8.
std::string options_kv8Path() {
  for (int i = 0; i < 2; i++) {
    const char *dir = i == 0 ? reg_instdir(REG_BIN) : kvinstdir(KVINSTDIR_BIN);
    if (!dir) continue;
    std::string p = std::string(dir) + "/kv8";
    if (osdep_exists(p.c_str())) return p;
  }
  msg_fatal(2045, "kv8");
}

namespace {

const char *const kWeqBuiltins[] = {
    "__builtin_weq_nop",   "__builtin_weq_sei",         "__builtin_weq_cli",          "__builtin_weq_sleep",
    "__builtin_weq_wdr",   "__builtin_weq_swap",        "__builtin_weq_fmul",         "__builtin_weq_fmuls",
    "__builtin_weq_fmulsu", "__builtin_weq_delay_cycles", "__builtin_weq_flash_segment", "__builtin_weq_insert_bits",
    "__builtin_weq_nops",  "__builtin_software_breakpoint"};

// Names compared with their leading underscores skipped; equal ones by the
// whole name.
bool builtinLess(const std::string &a, const std::string &b) {
  size_t i = a.find_first_not_of('_'), j = b.find_first_not_of('_');
  int c = a.compare(i == std::string::npos ? a.size() : i, std::string::npos, b,
                    j == std::string::npos ? b.size() : j, std::string::npos);
  if (c != 0) return c < 0;
  return a < b;
}

}  // namespace

Args options_process(GccDriver &d, const Args &args) {
  bool version = false, deviceFound = false;
  for (const std::string &a : args) {
    if (a.compare(0, 9, "--version") == 0) {
      d.deviceClass = DEV_VYK1X;
      version = true;
      break;
    }
    if (!deviceFound && option_isOneOf(a, {"-mmcu", "-mcpu", "-mprocessor"})) {
      deviceFound = true;
      d.deviceClass = option_DeviceType(a);
    }
  }
  Args vec;
  if (d.deviceClass == DEV_WEQ) {
    std::string path;
    for (int kind : {KVINSTDIR_WEQ, KVINSTDIR_BIN}) {
      const char *dir = kvinstdir(kind);
      if (!dir) continue;
      std::string p = std::string(dir) + (kind == KVINSTDIR_WEQ ? "/bin/weq-gcc" : "/weq-gcc");
      if (osdep_exists(p.c_str())) {
        path = p;
        break;
      }
    }
    if (path.empty()) msg_fatal(2045, "weq-gcc");
    vec.push_back(path);
  } else if (d.deviceClass & DEV_VYK) {
    vec.push_back(options_kv8Path());
    vec.push_back("--kv8cc");
    if (!version) vec.push_back("-q");
    vec.push_back("--opt=none");
    options_setMessageFormats();
  }
  options_initialize(d, OPT_CC, nullptr);
  Args translated = options_handler(d, args, nullptr, true, option_noteInput);
  vec.insert(vec.end(), translated.begin(), translated.end());
  if (d.deviceClass == DEV_UNKNOWN) msg_fatal(deviceFound ? 2043 : 2042);
  if (d.deviceClass & DEV_VYK) {
    if (!d.ts.errFormatGiven) vec.push_back(std::string("--errformat=") + KV8_ERR_FORMAT);
    if (!d.ts.warnFormatGiven) vec.push_back(std::string("--warnformat=") + KV8_WARN_FORMAT);
    if (!d.ts.msgFormatGiven) vec.push_back(std::string("--msgformat=") + KV8_MSG_FORMAT);
  } else {
    for (const char *m : {"-D__KV", "-D__KV8", "-D__KV__", "-D__KV8__"}) vec.push_back(m);
    vec.push_back("-D__KV8_VERSION=2310");
    if (d.ts.printBuiltins) {
      std::vector<std::string> names(std::begin(kWeqBuiltins), std::end(kWeqBuiltins));
      std::sort(names.begin(), names.end(), builtinLess);
      for (const std::string &n : names) std::printf("%s\n", n.c_str());
    }
  }
  return vec;
}
