// binder: the linker.
//
//   binder [-options] files.obj files.lib
//
// Reads the options, opens the output, then runs three passes over the
// inputs in command-line order (driver.cpp): pass 0 collects definitions and
// selects library modules, pass 1 sizes the psects and ends in placement,
// pass 2 relocates the code and writes the output object.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>

#include <vector>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/kvinstdir.h"
#include "objfmt/library.h"

using namespace binder;

namespace {

// The message printer's exit hook takes only the status, so the link that
// main runs is reachable from here for it.
Link *g_link = nullptr;

void cleanup(int status) {
  if (g_link) {
    Link &lk = *g_link;
    reports_close(lk, lk.reportsComplete);
    std::fflush(stdout);
    if (lk.outputOpen) {
      lk.outputOpen = false;
      out_finish(lk, false);
    }
  }
  kvdebug_finish();
  std::exit(status);
}

// Whether the name ends in the extension `ext` (from its last dot on), with
// `nocase` in either case of ASCII letters (ext is given in lower case).
bool extIs(const std::string &name, const char *ext, bool nocase) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string_view e(name.c_str() + dot, name.size() - dot);
  if (e.size() != std::strlen(ext)) return false;
  for (size_t i = 0; i < e.size(); i++) {
    char c = e[i];
    if (nocase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

bool isLibraryName(const std::string &n) { return extIs(n, ".lib", true) || extIs(n, ".a", true); }

// Refuses (398) an output that would replace an input or another output:
// the same name, or another name (a link) of the same file.
void checkOutputNames(Link &lk) {
  std::vector<std::string> inputs;
  for (const Input &in : lk.inputs) inputs.push_back(in.name);
  std::vector<std::string> outputs{lk.opt.outName};
  if (lk.opt.mapWanted && !lk.opt.mapName.empty()) outputs.push_back(lk.opt.mapName);
  if (lk.opt.symbolForm) outputs.push_back(lk.opt.symbolName);
  if (!lk.opt.lkmName.empty()) outputs.push_back(lk.opt.lkmName);
  if (!lk.opt.htmlName.empty()) outputs.push_back(lk.opt.htmlName);
  std::vector<std::string> read = inputs;
  if (!lk.opt.avmapName.empty()) read.push_back(lk.opt.avmapName);
  // Every name is looked up once (a link of thousands of objects would
  // otherwise look up the output again for each of them).  Two names are the same file as
  // osdep_sameFile decides: an output not made yet only by its name, one
  // that is not a regular file never.
  struct Found {
    bool exists = false, regular = false;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  auto find = [](const std::string &name) {
    Found f;
    struct stat st;
    if (stat(name.c_str(), &st) == 0) {
      f.exists = true;
      f.regular = S_ISREG(st.st_mode);
      f.dev = st.st_dev;
      f.ino = st.st_ino;
    }
    return f;
  };
  std::vector<Found> outFound, readFound;
  for (const std::string &o : outputs) outFound.push_back(find(o));
  auto same = [](const std::string &a, const Found &fa, const std::string &b, const Found &fb) {
    if (!fa.exists) return a == b;
    return fa.regular && fb.exists && fa.dev == fb.dev && fa.ino == fb.ino;
  };
  bool anyOutput = false;
  for (const Found &f : outFound) anyOutput |= f.exists && f.regular;
  // When an output is there, the inputs are read now, and each compared by
  // the file it opened (no second lookup of its name).
  if (anyOutput) io_readInputs(lk);
  for (size_t r = 0; r < read.size(); r++) {
    const FileId *id = r < lk.inputs.size() && lk.inputs[r].id.exists ? &lk.inputs[r].id : nullptr;
    if (!anyOutput) readFound.push_back(Found{});
    else if (id) readFound.push_back(Found{true, id->regular, static_cast<dev_t>(id->dev), static_cast<ino_t>(id->ino)});
    else readFound.push_back(find(read[r]));
  }
  for (size_t o = 0; o < outputs.size(); o++) {
    for (size_t r = 0; r < read.size(); r++)
      if (same(outputs[o], outFound[o], read[r], readFound[r])) msg_fatal(398);
    for (size_t p = o + 1; p < outputs.size(); p++)
      if (same(outputs[o], outFound[o], outputs[p], outFound[p])) msg_fatal(398);
  }
}

}  // namespace

int main(int argc, char **argv) {
  auto link = std::make_unique<Link>();
  Link &lk = *link;
  g_link = &lk;
  position_attach(&lk);
  msg_setAppName("linker");
  msg_setExitHook(cleanup);
  osdep_catchSignals();
  kvdebug_setProgramLabel("linker");
  osdep_passArgs(&argc, &argv, "binder");
  std::vector<std::string> args(argv + 1, argv + argc);

  msg_setErrorLimit(30);
  msg_setAlertHook(position_hook);

  size_t i = options_parse(lk, args);
  kvdebug_printArgv(argc - 1, argv + 1);
  std::vector<std::string> names(args.begin() + static_cast<long>(i), args.end());
  if (lk.opt.binaryOutput && (lk.opt.keepRelocations || lk.opt.relocatable)) msg_fatal(616);
  if (names.empty()) msg_fatal(397);
  if (lk.opt.outName.empty()) lk.opt.outName = lk.opt.binaryOutput ? "l.bin" : "l.obj";

  lk.inputs.reserve(names.size());
  for (const std::string &n : names) {
    Input in;
    in.name = n;
    in.isLib = isLibraryName(n);
    in.isSyf = !in.isLib && (extIs(n, ".syf", false) || extIs(n, ".SYF", false));
    lk.inputs.push_back(std::move(in));
  }
  checkOutputNames(lk);

  // The map, symbol file, LKM file and HTML report are written by the report
  // writers; the options naming them are accepted here.
  out_open(lk);
  lk.outputOpen = true;
  reports_open(lk, argc, argv);

  sym_expect(lk, names.size());
  sym_init(lk);
  options_placementNames(lk);

  link_passes(lk);
  lk.reportsComplete = true;

  bool failed = msg_hasErrors() != 0 || out_stopped(lk);
  lk.outputOpen = false;
  out_finish(lk, !failed);
  if (!failed) kvdebug_zipAddFile(lk.opt.outName.c_str());
  cleanup(failed || msg_hasErrors() ? 1 : 0);
}
