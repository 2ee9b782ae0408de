// vyk-as: the GCC-style assembler driver for VYK devices.  Takes assembly
// sources (and objects and libraries to link), translates its options with
// the compiler driver's rows and runs kv8 with the C run-time start-up, C
// libraries and C macros turned off.  Refuses C sources and intermediate
// code.  Ends with kv8's exit status.
#include <cstring>

#include "c/common/cmdline.h"
#include "common/osdep.h"
#include "common/alert.h"
#include "common/fileutils.h"
#include "common/kvdebug.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"

namespace {

int hVersion(GccDriver &, const OptionEntry &, const std::string &, Args &, const Args &, size_t) {
  msg_print("Vantrel KV8 VYK(R) Assembler V%u.%u", 2u, 31u);
  msg_print("Build date: Oct 12 2020");
  msg_exit(0);
}

// The rows that replace the compiler driver's rows of the same name.
std::vector<OptionEntry> overrides() {
  std::vector<OptionEntry> rows;
  rows.push_back({OPT_COMMON | OPT_AS, "--version", nullptr, "Display version and immediately exit", hVersion});
  rows.push_back({OPT_COMMON | OPT_AS, "-c", nullptr, "Assemble to object file", options_compileHandler});
  OptionEntry list{OPT_COMMON | OPT_AS, "-mprint-devices", nullptr, "List supported devices",
                   options_listingHandler};
  list.vyk = "-mprint-vyk-devices";
  rows.push_back(list);
  return rows;
}

// Unmatched arguments: inputs other than C sources and intermediate code.
int fileHandler(GccDriver &d, const std::string &arg, const Args &args, size_t index) {
  if (!arg.empty() && arg[0] == '-') return 0;
  if (d.deviceClass & DEV_VYK) {
    const char *p = arg.c_str();
    if (!fileid_is_asm(p) && (fileid_is_c(p) || fileid_is_syntan(p))) msg_fatal(894, p);
  }
  return option_noteInput(d, arg, args, index);
}

Args vykas_process(GccDriver &d, Args args) {
  bool version = false, deviceFound = false, callgraph = false;
  for (const std::string &a : args) {
    if (!deviceFound && option_isOneOf(a, {"-mmcu", "-mcpu", "-mprocessor"})) {
      deviceFound = true;
      d.deviceClass = option_DeviceType(a);
    }
    if (a.compare(0, 9, "--version") == 0) {
      d.deviceClass = DEV_VYK1X;
      version = true;
      break;
    }
    if (a.compare(0, 11, "-mcallgraph") == 0) callgraph = true;
  }
  if (d.deviceClass == DEV_WEQ) msg_fatal(2043);
  Args vec;
  if (d.deviceClass & DEV_VYK) {
    vec.push_back(options_kv8Path());
    vec.push_back("--kv8cc");
    if (!version) vec.push_back("-q");
    vec.push_back("--opt=none");
    options_setMessageFormats();
    if (!callgraph) args.push_back("-mcallgraph=std");
  }
  std::vector<OptionEntry> rows = overrides();
  options_initialize(d, OPT_AS, &rows);
  Args translated = options_handler(d, args, nullptr, true, fileHandler);
  vec.insert(vec.end(), translated.begin(), translated.end());
  for (const char *r : {"--runtime=-clear", "--runtime=-init", "--runtime=-clib", "--runtime=+no_startup",
                        "--runtime=-cinc", "--runtime=-clink", "--runtime=-cmacros", "-D__VYKAS",
                        "-D__VYKAS_VERSION=2310", "-L-ver=KV8^VYK(R)^Assembler###V2.31"})
    vec.push_back(r);
  if (d.deviceClass == DEV_UNKNOWN) msg_fatal(deviceFound ? 2043 : 2042);
  if (!d.ts.errFormatGiven) vec.push_back(std::string("--errformat=") + KV8_ERR_FORMAT);
  if (!d.ts.warnFormatGiven) vec.push_back(std::string("--warnformat=") + KV8_WARN_FORMAT);
  if (!d.ts.msgFormatGiven) vec.push_back(std::string("--msgformat=") + KV8_MSG_FORMAT);
  return vec;
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("vyk-as");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  Vector *collected = cmdline_argv(argc, argv);
  Args args;
  for (uint32_t i = 0; i < vec_size(collected); i++)
    args.emplace_back(static_cast<const char *>(vec_elementAt(collected, i)));
  vec_destroy(collected);
  GccDriver d;
  Args child = vykas_process(d, args);
  kvdebug_setAppName("vyk-as");
  int status = vykas_spawn(child, d.ts.verbose);
  cleanup(status < 0 ? 255 : status);
}
