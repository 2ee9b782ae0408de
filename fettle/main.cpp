// fettle: the hex-file utility of the toolchain.  main wires the stages in
// order: arguments, the two early scans, the options and inputs, reading the
// inputs, the operations, then the hex output and the log.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "fettle/fettle.h"

namespace {

// The exit hook: removes unfinished output files, closes the inputs and
// exits with the status.
[[noreturn]] void cleanup(int status) {
  fettle::discard_all_pending();
  if (fettle::g)
    for (fettle::InputFile &in : fettle::g->inputs)
      if (in.fp) {
        fclose(in.fp);
        in.fp = nullptr;
        kvdebug_zipAddFile(in.name.c_str());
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
  kvdebug_setProgramLabel("fettle");
  msg_init();
  static Run run;
  g = &run;
  if (argc > 0 && argv[0]) {
    const char *slash = strrchr(argv[0], '/');
    run.progName = slash ? slash + 1 : argv[0];
  }
  osdep_passArgs(&argc, &argv, "fettle");

  scan_args(argc, argv);
  apply_args(argc, argv);
  msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  read_inputs();
  // A corrupt input record (its checksum failed) means the image cannot be
  // trusted: nothing is written.
  if (run.badChecksums) cleanup(1);

  static PendingFile logFile;
  if (!run.logFile.empty()) {
    if (!pending_open(logFile, run.logFile)) msg_fatal(378, "logfile", run.logFile);
    run.log = "### Fettle logfile and output summary ###\n";
  }
  run_operations();
  write_outputs(run.logFile.empty() ? nullptr : &logFile);
  cleanup(msg_hasErrors() ? 1 : 0);
}
