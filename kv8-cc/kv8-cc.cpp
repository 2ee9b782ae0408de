// kv8-cc: the GCC-style compiler driver.  Classifies the device named with
// -mcpu, translates every GCC-style option for the compiler of the device's
// line (kv8 for VYK devices, weq-gcc for WEQ devices) and runs it with all
// arguments in a command file; ends with the child's exit status.  Also
// runs the installation self tests (--selftest, --selfinit).
#include "c/common/cmdline.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"
#include "kv8-cc/selftests/selftests.h"

int main(int argc, char **argv) {
  msg_setAppName("kv8-cc");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  Vector *collected = cmdline_argv(argc, argv);
  Args args;
  for (uint32_t i = 0; i < vec_size(collected); i++)
    args.emplace_back(static_cast<const char *>(vec_elementAt(collected, i)));
  vec_destroy(collected);

  GccDriver d;
  d.selftest = selftest;
  d.selfinit = selfinit;
  Args child = options_process(d, args);
  kvdebug_setAppName("kv8-cc");
  int status = kv8cc_spawn(child, true, d.ts.verbose);
  cleanup(status < 0 ? 255 : status);
}
