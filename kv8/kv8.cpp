// kv8: the top wrapper that the GCC-style drivers (and users) call to
// compile for VYK devices.  Starts the classic driver of the device's line:
// drover, or drover18 for an 18-series device (--chip=18..., also inside a
// command file).  Passes its arguments on, turns the C-extension options
// into the driver's compatibility mode, sends its own messages to the error
// file the user named (-E<file>) and reports a driver that failed.  Ends
// with 0 when the driver returned 0, else 1.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/cmdline.h"
#include "common/osdep.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/registry.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"

namespace {

struct ExtensionEntry {
  int number;
  const char *name;
  const char *driverOption;  // none for the native dialect
};
const ExtensionEntry kExtensions[] = {{1, "KV8", nullptr}, {2, "ZOT", "--ccmode=zot"}, {3, "IAR", "--ccmode=iar"}};

// One run of the wrapper.
struct Kv8Run {
  std::string driver = "drover";
  std::string suffix;
  int verbosity = 1;
  bool chipSeen = false;
  bool summaryPending = false;
  std::string commandFile;
  bool haveCommandFile = false;
  // The error file.
  std::string errName;
  bool errAppend = false;
  FILE *errStream = nullptr;
  int savedStderr = -1;
  std::vector<std::string> extensions;
  const ExtensionEntry *chosen = nullptr;
  std::vector<std::string> args;
};

bool startsNoCase(const std::string &s, const char *p) { return strncasecmp(s.c_str(), p, std::strlen(p)) == 0; }
bool equalsNoCase(const std::string &s, const char *p) { return strcasecmp(s.c_str(), p) == 0; }

void redirectErrors(Kv8Run &run, bool on) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (!on) {
    if (run.savedStderr >= 0) dup2(run.savedStderr, 2);
    if (run.errStream) {
      std::fclose(run.errStream);
      run.errStream = nullptr;
    }
    return;
  }
  if (!run.errName.empty() && !run.errStream) {
    if (run.errAppend) run.errStream = std::fopen(run.errName.c_str(), "a+");
    if (!run.errStream) {
      run.errStream = std::fopen(run.errName.c_str(), "w");
      run.errAppend = true;
    }
    if (!run.errStream) msg_fatal(141, "error", run.errName.c_str());
  }
  if (run.savedStderr < 0) run.savedStderr = dup(2);
  dup2(run.errStream ? fileno(run.errStream) : 1, 2);
  static char outBuf[1024], errBuf[1024];
  std::setvbuf(stdout, outBuf, _IOLBF, sizeof outBuf);
  std::setvbuf(stderr, errBuf, _IOLBF, sizeof errBuf);
}

void applyExtension(Kv8Run &run, const std::string &name) {
  const ExtensionEntry *row = nullptr;
  for (const ExtensionEntry &e : kExtensions)
    if (equalsNoCase(name, e.name)) row = &e;
  if (!row) msg_fatal(1443, name.c_str());
  if (!run.chosen) {
    run.chosen = row;
    if (row->driverOption) run.args.push_back(row->driverOption);
  } else if (run.chosen != row) {
    msg_fatal(1444, run.chosen->name, row->name);
  }
}

// -E, -E+ and -E<file>, -E+<file>.
void errorFile(Kv8Run &run, const std::string &arg) {
  std::string rest = arg.substr(2);
  if (rest.empty() || rest == "+") {
    run.errName.clear();
    run.args.push_back("-E");
  } else if (rest[0] == '+') {
    run.errName = rest.substr(1);
    run.errAppend = true;
    run.args.push_back(arg);
  } else {
    run.errName = rest;
    run.args.push_back("-E+" + rest);
  }
}

void scan(Kv8Run &run, const std::vector<std::string> &argv) {
  for (const std::string &a : argv) {
    if (a.compare(0, 10, "--kvdebug=") == 0) continue;
    if (a == "--kv8cc") kvdebug_setAppName("kv8-cc");
    if (startsNoCase(a, "--chip=18")) {
      run.driver = "drover18";
      run.chipSeen = true;
    }
    if (run.summaryPending) {
      run.summaryPending = false;
      if (a.empty() || a[0] != '-') {
        run.args.push_back("--summarydir=" + a);
        continue;
      }
    }
    if (startsNoCase(a, "--bins=debug")) {
      run.suffix = "d";
      continue;
    }
    if (startsNoCase(a, "--bins=release")) {
      run.suffix.clear();
      continue;
    }
    if (startsNoCase(a, "--chip=")) run.chipSeen = true;
    if (equalsNoCase(a, "-v")) run.verbosity++;
    if (equalsNoCase(a, "-q") || equalsNoCase(a, "--ver")) run.verbosity = 0;
    if (equalsNoCase(a, "--memorysummary")) {
      run.args.push_back("--summary=+xml");
      run.summaryPending = true;
      continue;
    }
    if (equalsNoCase(a, "--zot")) {
      run.extensions.push_back("zot");
      continue;
    }
    if (startsNoCase(a, "--ext=")) {
      run.extensions.push_back(a.substr(6));
      continue;
    }
    if (startsNoCase(a, "--std=")) reg_set_c_stdlib(a.substr(6).c_str());
    if (!a.empty() && a[0] == '@') {
      run.commandFile = a.substr(1);
      run.haveCommandFile = true;
    }
    if (startsNoCase(a, "-E")) {
      errorFile(run, a);
      continue;
    }
    run.args.push_back(a);
  }
}

// The device line named inside a command file the collection could not read.
void chipFromCommandFile(Kv8Run &run) {
  FILE *f = std::fopen(run.commandFile.c_str(), "r");
  if (!f) return;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string l = line;
    for (char &c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l.find("--chip=18") != std::string::npos) {
      run.driver = "drover18";
      break;
    }
    if (l.find("--chip=") != std::string::npos) {
      run.driver = "drover";
      break;
    }
  }
  std::fclose(f);
}

bool runDriver(Kv8Run &run, const std::string &name) {
  const char *path = reg_mkpath(REG_BIN, name.c_str());
  std::string p = path ? path : name;
  Args vector{p};
  vector.insert(vector.end(), run.args.begin(), run.args.end());
  redirectErrors(run, false);
  int status = kv8_spawn(vector, run.verbosity != 0 ? 1u : 0u);
  redirectErrors(run, true);
  if (status == -1) msg_fatal(900, p.c_str());
  if (status != 0) {
    msg(908, status);
    return false;
  }
  return true;
}

void finish(int) { kvdebug_finish(); }

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("kv8");
  msg_setExitHook([](int status) {
    finish(status);
    std::fflush(stdout);
    std::exit(status);
  });
  osdep_catchSignals();
  Vector *collected = cmdline_argv(argc, argv);
  std::vector<std::string> args;
  for (uint32_t i = 0; i < vec_size(collected); i++)
    args.emplace_back(static_cast<const char *>(vec_elementAt(collected, i)));
  vec_destroy(collected);
  reg_set_c_stdlib("c90");

  Kv8Run run;
  scan(run, args);
  redirectErrors(run, true);
  for (const std::string &e : run.extensions) applyExtension(run, e);
  if (!run.chipSeen && run.haveCommandFile) chipFromCommandFile(run);
  if (!run.chosen) applyExtension(run, "KV8");
  if (const char *o = kvdebug_childOption(DBC_KV8, "driver")) run.args.insert(run.args.begin(), o);
  bool ok = runDriver(run, run.driver + run.suffix);
  kvdebug_finish();
  std::fflush(stdout);
  std::exit(ok ? 0 : 1);
}
