// gencode: the code generator of the 12/14-bit devices.
//
//   gencode [options] [input [output]]
//   gencode [options] -A<output> input... library...
//
// Arguments come from the command line, from a command file named by a
// single "@file" argument, or from standard input when there is none.  The
// run lives in one CodeGen that main owns; the message printer's exit hook
// abandons the unfinished output.
#include <cstdio>
#include <cstdlib>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"

namespace {

CodeGen *g_run = nullptr;  // for the exit hook only

void cleanup(int status) {
  std::fflush(stdout);
  if (g_run) gencode_abandon(*g_run);
  kvdebug_finish();
  std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  const TargetFacts &facts = target_facts();
  msg_setAppName(facts.appName);
  msg_setExitHook(cleanup);
  kvdebug_setProgramLabel(facts.appName);
  set_kvinstall_paths(nullptr);
  // The run is never destroyed: its model goes with the process, and the
  // exit path does not free every tree, symbol and table one by one (the
  // output is committed or abandoned by the run itself).
  static CodeGen &run = *new CodeGen;
  g_run = &run;
  if (argc == 2 && argv[1][0] == '@') run.opt.commandFile = argv[1] + 1;
  osdep_passArgs(&argc, &argv, facts.programName);
  const int status = gencode_run(run, argc, argv);
  kvdebug_finish();
  g_run = nullptr;
  return status;
}
