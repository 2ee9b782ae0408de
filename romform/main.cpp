// romform: turns the absolute object written by the linker into a loadable
// image: Intel HEX by default, or Motorola S-records, TEKHEX, extended
// TEKHEX, a binary image, UBROF, COFF, DOS, CP/M-86 and program images, or
// the segmented executables.
//
//   romform [options] [input [output]]
//
// The output and the symbol file are built in memory and written to a
// temporary file beside their final names; only a run that reported no
// error renames them into place.  Exit status 1 after a fatal message or
// when an error was reported, else 0.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "romform/convert.h"
#include "romform/options.h"
#include "romform/run.h"

namespace {

// The message printer's exit hook takes only the status, so the run that
// main owns is reachable from here for it.
RunState *g_run = nullptr;

void cleanup(int status) {
  std::fflush(stdout);
  if (g_run) {
    outfile_abandon(g_run->outPending);
    outfile_abandon(g_run->symPending);
  }
  kvdebug_finish();
  std::exit(status);
}

// Creates the temporary file beside `name` that becomes it at the end.
void openPending(OutputFile &f, const std::string &name, const char *kind) {
  if (!outfile_open(f, name, OUTFILE_NO_STREAM)) msg_fatal(141, kind, name);
}

// Writes the bytes into the temporary file and closes it.
void fillPending(OutputFile &f, const OutBuf &b) {
  if (!osdep_writeAll(f.fd, b.data.data(), b.data.size())) msg_fatal(413, f.target);
  if (!outfile_close(f)) msg(739);
}

void commitPending(OutputFile &f) {
  if (!f.isPending()) return;
  if (!outfile_commit(f)) msg_fatal(413, f.target);
  kvdebug_zipAddFile(f.target.c_str());
}

std::string readAll(FILE *f) {
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  auto state = std::make_unique<RunState>();
  RunState &run = *state;
  g_run = &run;
  msg_setAppName("romform");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("romform");
  if (argc == 2 && argv[1][0] == '@') romform_setCommandFile(run, argv[1] + 1);
  osdep_passArgs(&argc, &argv, "romform");
  romform_parseArgs(run, std::vector<std::string>(argv + 1, argv + argc));
  msg_setErrorLimit(run.errorLimit);
  msg_setPosition(run.inName.c_str(), static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  romform_checkOptions(run);

  if (run.checksums) {
    FILE *f = stdin;
    if (!run.checksumStdin) {
      f = std::fopen(run.checksumFile.c_str(), "r");
      if (!f) msg_fatal(141, "checksum", run.checksumFile);
    }
    std::string text = readAll(f);
    if (f != stdin) std::fclose(f);
    romform_parseChecksums(run, text);
  }
  if (!run.symFile.empty() && !run.xout) {
    openPending(run.symPending, run.symFile, "symbol");
    run.symOpen = true;
  }

  FILE *in = std::fopen(run.inName.c_str(), "rb");
  if (!in) msg_fatal(141, "input", run.inName);
  openPending(run.outPending, run.outName, "output");

  romform_convert(run, in);
  std::fclose(in);
  kvdebug_zipAddFile(run.inName.c_str());

  fillPending(run.outPending, run.out);
  if (run.symOpen) fillPending(run.symPending, run.sym);
  if (msg_hasErrors()) cleanup(1);
  commitPending(run.outPending);
  commitPending(run.symPending);
  cleanup(0);
}
