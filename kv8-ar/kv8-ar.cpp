// kv8-ar: the GCC-style archiver driver.  Runs the librarian shelver for VYK
// libraries, objects and intermediate-code files, with the archiver's keys
// translated into the librarian's, or the WEQ line's archiver weq-ar with
// the command line unchanged.  Ends with the child's exit status.
#include <array>
#include <cstdio>
#include <cstring>

#include "c/common/cmdline.h"
#include "common/alert.h"
#include "common/fileutils.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"
#include "kv8-cc/optindex.h"

namespace {

// A key: the librarian's key for VYK files, the key unchanged for WEQ.
int hKey(GccDriver &d, const OptionEntry &row, const std::string &arg, Args &out, const Args &, size_t) {
  // Reads the class that kv8ar_process stores in the driver before the option loop runs. For "-t"
  // a VYK run passes on "s", while a WEQ run passes on "-t" itself.
  out.push_back((d.deviceClass & DEV_VYK) ? std::string(row.vyk) : arg);
  return 0;
}

int hNothing(GccDriver &, const OptionEntry &, const std::string &, Args &, const Args &, size_t) { return 0; }

// Nothing goes into the output, so the child never gets "-v"; main prints the child's line when
// the count is not zero.
int hVerbose(GccDriver &d, const OptionEntry &, const std::string &, Args &, const Args &, size_t) {
  d.ts.verbose++;
  return 0;
}

// The value was already read by kv8ar_process, so it is only dropped here. "--target=X" is one
// argument and gives 0; a bare "--target" gives 1 so that the loop also skips the name after it.
int hTarget(GccDriver &, const OptionEntry &, const std::string &arg, Args &, const Args &, size_t) {
  return arg.find('=') == std::string::npos ? 1 : 0;
}

// The archiver's table: its keys (dashed and plain) with the librarian's key
// each becomes, the verbose option and the target rows.
constexpr OptionEntry row(const char *name, OptionHandler h, const char *key = nullptr) {
  OptionEntry e{OPT_CC, name, nullptr, "Help", h};
  e.vyk = key;
  return e;
}
// The letters cross over: "m" becomes "o" while "p" becomes "m", so a key must be translated
// exactly once. The array size must match the rows, since missing ones would be filled with null
// names.
constexpr std::array<OptionEntry, 16> kTable = {
    row("--kvdebug", hNothing), row("-d", hKey, "d"), row("d", hKey, "d"), row("-m", hKey, "o"),
    row("m", hKey, "o"),        row("-p", hKey, "m"), row("p", hKey, "m"), row("-r", hKey, "r"),
    row("r", hKey, "r"),        row("-t", hKey, "s"), row("t", hKey, "s"), row("-x", hKey, "x"),
    row("x", hKey, "x"),        row("-v", hVerbose),  row("--target", hTarget), row("--target", hTarget)};
// Sorted in two steps because the count must be a constant before it can serve as the template
// argument of trimmed.
constexpr auto kScratch = optindex::sortedKeys(kTable, OPT_CC);
constexpr auto kKeys = optindex::trimmed<kScratch.count>(kScratch);

uint32_t classifyFile(const std::string &arg) {
  const char *p = arg.c_str();
  // A name that does not exist yet, such as an archive about to be created, decides nothing, and
  // the scan goes on to the next argument.
  if (!osdep_exists(p)) return DEV_UNKNOWN;
  FileId fid = fileid(p);
  for (FileId vyk : {0x40ull, 0x10020ull, 0x6010ull, 0x2010ull, 0x4010ull})
    if (fileid_is_kind(fid, vyk)) return DEV_VYK;
  if (fileid_is_kind(fid, 0x8010)) return DEV_WEQ;
  return DEV_UNKNOWN;
}

Args kv8ar_process(GccDriver &d, const Args &args) {
  uint32_t cls = DEV_UNKNOWN;
  bool deviceNext = false;
  for (size_t i = 0; i < args.size() && cls == DEV_UNKNOWN; i++) {
    const std::string &a = args[i];
    // The word after a bare "--target" is tried as a device name first; when it is unknown it
    // falls through and is examined like any other argument.
    if (deviceNext) {
      deviceNext = false;
      cls = option_DeviceType(a);
      if (cls != DEV_UNKNOWN) break;
    }
    if (a.compare(0, 8, "--target") == 0) {
      size_t eq = a.find('=');
      if (eq == std::string::npos) {
        deviceNext = true;
      } else {
        cls = option_DeviceType(a.substr(eq + 1));
        if (cls == DEV_UNKNOWN) msg(1195, "--target");
      }
      continue;
    }
    // Single letters are keys and dashed words are options, so neither is looked up as a file. A
    // word such as "rc" is looked up, and stays unknown unless a file has that name.
    if (a.size() == 1 || (!a.empty() && a[0] == '-')) continue;
    cls = classifyFile(a);
  }
  // Must be settled before options_handler runs, because hKey chooses its output by this class.
  if (cls == DEV_UNKNOWN) cls = DEV_WEQ;
  d.deviceClass = cls;
  d.archiver = true;
  Args vec;
  if (cls & DEV_VYK) {
    const char *bin = reg_instdir(REG_BIN);
    if (!bin && kvdebug_assertLevel() != 0) db_assert("exe != NULL", __FILE__, __LINE__);
    vec.push_back(std::string(bin ? bin : ".") + "/shelver");
  } else {
    const char *weq = kvinstdir(KVINSTDIR_WEQ);
    vec.push_back(std::string(weq ? weq : ".") + "/bin/weq-ar");
  }
  const OptionIndex index{kKeys.data(), kKeys.size()};
  options_initialize(d, OPT_CC, nullptr, kTable.data(), kTable.size(), &index);
  Args translated = options_handler(d, args, nullptr, true, nullptr);
  vec.insert(vec.end(), translated.begin(), translated.end());
  return vec;
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("kv8-ar");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  Vector *collected = cmdline_argv(argc, argv);
  Args args;
  for (uint32_t i = 0; i < vec_size(collected); i++)
    args.emplace_back(static_cast<const char *>(vec_elementAt(collected, i)));
  vec_destroy(collected);
  GccDriver d;
  Args child = kv8ar_process(d, args);
  kvdebug_finish();
  // Only the program path is present, so no argument was passed on. A lone "-v" ends here too,
  // before the verbose listing.
  if (child.size() == 1) {
    const char *prog = cmdline_programName();
    msg_print("%s: fatal error: no input files.", prog ? prog : "kv8-ar");
    cleanup(1);
  }
  if (d.ts.verbose) {
    std::string line;
    for (size_t i = 0; i < child.size(); i++) line += (i ? " " : "") + child[i];
    msg_print("%s", line.c_str());
  }
  int status = gcc_runDirect(child);
  std::fflush(stdout);
  // A negative status means the child did not start or died by a signal; it becomes 255.
  std::exit(status < 0 ? 255 : status);
}
