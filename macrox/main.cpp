// macrox: the C preprocessor.
//
//   macrox [options] [input [output]]
//
// Reads one C source and writes the preprocessed text with line markers, or
// with -L a dependency list, with -dM the macro table.  Exit status 0, or 1
// after an error (or a warning with -W...!).
#include <cstdlib>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "macrox/macrox.h"

namespace {

macrox::Macrox *g_run = nullptr;

[[noreturn]] void cleanup(int status) {
  if (g_run) macrox::macrox_finish(*g_run, status);
  std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("preprocessor");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("macrox");
  // The run is never destroyed: its tables go with the process, and the
  // exit path does not walk the 8,192 macro chains to free them.
  static macrox::Macrox &run = *new macrox::Macrox;
  g_run = &run;
  osdep_passArgs(&argc, &argv, "macrox");
  return macrox::macrox_run(run, argc, argv);
}
