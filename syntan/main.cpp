// syntan: the parser of the C build.  Reads one preprocessed C source and
// writes its intermediate code.
//
//   syntan [options] [input [output [string-file]]]
//   syntan @command-file
//
// Exit status 0, or 1 after an error, 4 when interrupted, 255 for an
// unknown option.
#include <cstdlib>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "syntan/context.h"
#include "syntan/driver.h"

namespace {

syn::Syn *g_run = nullptr;  // the run the exit hook cleans up

void cleanup(int status) {
  if (g_run) syn::syntan_cleanup(*g_run, false);
  std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("parser");
  msg_setExitHook(cleanup);
  kvdebug_setProgramLabel("syntan");
  static syn::Syn run;
  syn::syn_init(run);
  g_run = &run;
  const int status = syn::syntan_run(run, argc, argv);
  g_run = nullptr;
  return status;
}
