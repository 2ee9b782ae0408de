// patgen: generates a device line's code-selection tables from its pattern
// description.  A build-time developer tool, run by CMake:
//
//   patgen [--slots=N] [--max-probe=N] [--out-dir=DIR] [--data-dir=DIR]
//          [--depfile=FILE] LINE.pat
//
// The line's data files <line>.regs, <line>.preds and <line>.escapes are
// read from --data-dir (default: the directory of LINE.pat).  Writes
// <line>_patterns.h, <line>_patterns.cpp, <line>_patterns.lst and
// <line>_coverage.txt into --out-dir.  Errors are "file:line: error: text"
// lines on standard error and exit status 1; nothing is written then.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/patgen/patgen.h"

namespace {

bool number(const char *s, uint32_t &out) {
  if (!*s) return false;
  uint64_t v = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*s - '0');
    if (v > 1000000) return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: patgen [--slots=N] [--max-probe=N] [--out-dir=DIR] [--data-dir=DIR] [--depfile=FILE] LINE.pat\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  using namespace patgen;
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const char *a = argv[i];
    auto value = [&](const char *name) -> const char * {
      const size_t n = std::strlen(name);
      return std::strncmp(a, name, n) == 0 ? a + n : nullptr;
    };
    if (const char *v = value("--slots=")) {
      if (!number(v, opt.slots) || opt.slots < 2 || opt.slots > 32767) {
        std::fprintf(stderr, "patgen: bad slot count '%s' (2 to 32767)\n", v);
        return 2;
      }
    } else if (const char *v2 = value("--max-probe=")) {
      if (!number(v2, opt.maxProbe)) {
        std::fprintf(stderr, "patgen: bad probe bound '%s'\n", v2);
        return 2;
      }
    } else if (const char *v3 = value("--out-dir=")) {
      opt.outDir = v3;
    } else if (const char *v4 = value("--data-dir=")) {
      opt.dataDir = v4;
    } else if (const char *v5 = value("--depfile=")) {
      opt.depfile = v5;
    } else if (a[0] == '-' && a[1]) {
      return usage();
    } else if (opt.input.empty()) {
      opt.input = a;
    } else {
      return usage();
    }
  }
  if (opt.input.empty()) return usage();

  Diag diag;
  Description desc;
  parse_description(opt.input, desc, diag);
  if (diag.errors) return 1;
  LineNumbers nums;
  if (!line_numbers(desc.line, nums)) {
    diag.error(desc.lineWhere, "unknown line '" + desc.line + "'");
    return 1;
  }
  std::string dir = opt.dataDir;
  if (dir.empty()) {
    const size_t slash = opt.input.rfind('/');
    dir = slash == std::string::npos ? "." : opt.input.substr(0, slash);
  }
  LineData data;
  read_regs(dir + "/" + desc.line + ".regs", data, diag);
  read_preds(dir + "/" + desc.line + ".preds", data, diag);
  read_escapes(dir + "/" + desc.line + ".escapes", data, diag);
  if (diag.errors) return 1;
  resolve(desc, data, nums, diag);
  if (diag.errors) return 1;
  check_description(desc, data, nums, diag);
  if (diag.errors) return 1;
  Tables tables;
  if (!build_tables(desc, nums, opt, tables, diag)) return 1;
  if (!write_outputs(desc, data, nums, opt, tables)) {
    std::fprintf(stderr, "patgen: cannot write the tables into %s\n", opt.outDir.c_str());
    return 1;
  }
  return 0;
}
