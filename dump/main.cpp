// dump: prints object files (and relocatable listings) record by record.
//
//   dump [-V] [-Ofile] [--ver] [--kvdebug=...] [files]
//
// Options apply to every file wherever they stand; with no file "l.obj" is
// read.  Record numbers, byte orders and the object version carry over from
// file to file.  Every error is fatal: the lines printed so far stay, and
// the program ends with status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/args.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "dump/records.h"

namespace {

// The -O output: written to a temporary file beside it and renamed when
// every input was printed.
std::string g_outName;
OutputFile g_outFile;
FILE *g_out = nullptr;

void cleanup(int status) {
  std::fflush(stdout);
  kvdebug_finish();
  // An output still open was not completed (an error, or --ver): it goes.
  outfile_abandon(g_outFile);
  g_out = nullptr;
  std::exit(status);
}

void openOutput(const std::string &name) {
  outfile_abandon(g_outFile);
  g_out = nullptr;
  g_outName = name;
  if (!outfile_open(g_outFile, name)) msg_fatal(378, "output", name);
  g_out = g_outFile.fp;
}

void finishOutput() {
  if (!g_out) return;
  g_out = nullptr;
  if (!outfile_commit(g_outFile)) msg_fatal(378, "output", g_outName);
  kvdebug_zipAddFile(g_outName.c_str());
}

// Prints one input file; an empty name reads standard input.
void dumpFile(DumpState &st, const std::string &name) {
  FILE *in = stdin;
  if (!name.empty()) {
    in = std::fopen(name.c_str(), "rb");
    if (!in) msg_fatal(141, "input", name);
  }
  ObjStreamReader reader(in, OBJ_BUFFER_SIZE);
  ObjRecord rec;
  for (;;) {
    ObjRead r = reader.next(rec);
    if (r == ObjRead::Eof || r == ObjRead::ShortHeader) break;
    st.recordNumber++;
    if (r == ObjRead::BadType) msg_fatal(380, static_cast<int>(rec.type));
    if (r == ObjRead::TooLong) msg_fatal(381, obj_recordName(rec.type), static_cast<int>(rec.length));
    if (r == ObjRead::ShortBody)
      msg_fatal(382, static_cast<int>(rec.type), static_cast<int>(rec.length));
    dump_record(st, rec);
    if (rec.type == REC_END) break;
  }
  if (in != stdin) {
    std::fclose(in);
    kvdebug_zipAddFile(name.c_str());
  }
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("dump");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("dump");
  osdep_passArgs(&argc, &argv, "dump");
  std::vector<std::string> args(argv + 1, argv + argc);

  DumpState st;
  std::vector<std::string> files;
  for (const std::string &a : args) {
    if (a.empty() || a[0] != '-') {
      files.push_back(a);
    } else if (a[1] == 'V' || a[1] == 'v') {
      st.verbose = true;
    } else if (a[1] == 'O' || a[1] == 'o') {
      if (a.size() > 2) openOutput(a.substr(2));
    } else if (strcasecmp(a.c_str(), "--ver") == 0) {
      version_print();
      cleanup(0);
    } else if (strncasecmp(a.c_str(), "--kvdebug=", 10) == 0) {
      kvdebug_parse(a.c_str());
    } else if (a[1] == '-') {
      st.verbose = true;
    }
  }
  kvdebug_printArgv(argc - 1, argv + 1);
  if (files.empty()) files.push_back("l.obj");
  // The output replaces its file only at the end, but an input read under
  // the same name would then be lost.
  if (g_out)
    for (const std::string &f : files)
      if (!f.empty() && osdep_sameFile(f.c_str(), g_outName.c_str())) msg_fatal(398);
  if (g_out) st.out = g_out;

  for (const std::string &f : files) dumpFile(st, f);
  if (!osdep_flushStdout()) msg_fatal(2080);
  finishOutput();
  cleanup(0);
}
