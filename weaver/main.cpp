// weaver: the interlister.
//
//   weaver [-o<output>] [-v] <file.syntan> <file.pre>   interlist in place
//   weaver [-o<output>] <file.c> <file.lst>             numbered listing
//
// Arguments may come from a command file ("@file").  Exit status 1 after a
// command-line error or a file that cannot be read or written, else 0.
#include <cstdlib>
#include <string>
#include <vector>

#include "c/common/cmdline.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/vector.h"
#include "weaver/weaver.h"

namespace {

[[noreturn]] void cleanup(int status) {
  kvdebug_finish();
  std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("interlister");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("weaver");
  weaver::Weaver w;
  Vector *v = cmdline_argv(argc, argv);
  std::vector<std::string> args;
  for (uint32_t i = 0; i < vec_size(v); ++i) args.emplace_back(static_cast<const char *>(vec_elementAt(v, i)));
  if (const char *name = cmdline_programName()) w.program = name;
  int status = weaver::weaver_parseArgs(w, args);
  if (status < 0) status = weaver::weaver_run(w);
  cleanup(status);
}
