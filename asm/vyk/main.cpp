// mnemo: the macro assembler for the 12-bit and 14-bit instruction-word
// devices.
//
//   mnemo [options] sources...      (or "mnemo @commandfile")
//
// Reads every source, with its includes and macros, into psects of
// instruction nodes and builds the configuration words.  Exit status 1
// after a fatal message or when an error was reported, else 0.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "asm/context.h"
#include "asm/driver.h"
#include "common/alert.h"
#include "common/args.h"
#include "common/html.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"

namespace {

bool g_html = false;

void cleanup(int status) {
  std::fflush(stdout);
  if (g_html) {
    g_html = false;
    HTML_close();
  }
  kvdebug_finish();
  std::exit(status);
}

}  // namespace

int main(int argc, char **argv) {
  // Names, comments and texts of a large source are interned: a table of
  // this size keeps the chains short.  It must be set before the first
  // string is interned.
  cache_setBuckets(196613);
  msg_setAppName("assembler");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("mnemo");
  osdep_passArgs(&argc, &argv, "MNEMO");
  AsmContext ctx;
  asm_parseOptions(ctx, std::vector<std::string>(argv + 1, argv + argc));
  if (kvdebug_tracing()) kvdebug_printArgv(argc, argv);
  if (!ctx.opt.udfFile.empty()) {
    const char *path = ctx.opt.udfFile.c_str();
    if (HTML_open(path, "Assembler information for ", path, "udf_styles.css")) {
      g_html = true;
      HTML_useTOC(3);
      HTML_anchor("AS");
      HTML_commandLine(argv, argc, "Assembler");
    }
  }
  int status = asm_run(ctx);
  cleanup(status);
}
