// fettle: the hex-file utility of the toolchain.  main wires the stages in
// order: arguments, the two early scans, the options and inputs, reading the
// inputs, the operations, then the hex output and the log.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "fettle/fettle.h"

namespace {

// The message printer's exit hook takes only the status, so the run that
// main owns is reachable from here for it.
fettle::Run *g_run = nullptr;

// The exit hook: removes unfinished output files, closes the inputs and
// exits with the status.
[[noreturn]] void cleanup(int status) {
  if (g_run) {
    fettle::discard_all_pending(*g_run);
    for (fettle::InputFile &in : g_run->inputs)
      if (in.fp) {
        fclose(in.fp);
        in.fp = nullptr;
        kvdebug_zipAddFile(in.name.c_str());
      }
  }
  fflush(stdout);
  kvdebug_finish();
  exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  using namespace fettle;
  msg_setAppName("fettle");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("fettle");
  auto state = std::make_unique<Run>();
  Run &run = *state;
  g_run = &run;
  if (argc > 0 && argv[0]) {
    const char *slash = strrchr(argv[0], '/');
    run.progName = slash ? slash + 1 : argv[0];
  }
  osdep_passArgs(&argc, &argv, "fettle");

  scan_args(run, argc, argv);
  apply_args(run, argc, argv);
  msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  read_inputs(run);
  // A corrupt input record (its checksum failed) means the image cannot be
  // trusted: nothing is written.
  if (run.badChecksums) cleanup(1);

  PendingFile &logFile = run.logPending;
  if (!run.logFile.empty()) {
    if (!pending_open(run, logFile, run.logFile)) msg_fatal(378, "logfile", run.logFile);
    run.log = "### Fettle logfile and output summary ###\n";
  }
  run_operations(run);
  write_outputs(run, run.logFile.empty() ? nullptr : &logFile);
  cleanup(msg_hasErrors() ? 1 : 0);
}
