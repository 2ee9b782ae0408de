// merrow, the debug-format converter: see driver.cpp for the run.
#include <cstdio>
#include <cstdlib>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "merrow/merrow.h"

namespace {

MerrowContext *g_run;  // for the exit hook only

// The exit hook: a fatal message ends the run here.
[[noreturn]] void merrow_cleanup(int status) {
  std::fflush(stdout);
  if (g_run) {
    outfile_abandon(g_run->pending);
    for (const std::string &name : g_run->outputNames) kvdebug_zipAddFile(name.c_str());
  }
  kvdebug_finish();
  std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("merrow");
  msg_setExitHook(merrow_cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("merrow");
  osdep_passArgs(&argc, &argv, "merrow");
  static MerrowContext run;
  g_run = &run;
  const int status = merrow_main(run, argc, argv);
  merrow_cleanup(status);
}
