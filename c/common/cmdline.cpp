// Command-line collection (see cmdline.h).
#include "c/common/cmdline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/args.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

const char *gProgramName = nullptr;
bool gKvdebugGiven = false;

// A backslash before a blank, a quote of either kind or another backslash
// stands for that character; any other backslash stays.
std::string unescape(const char *s) {
  std::string out;
  for (; *s; ++s) {
    if (*s == '\\' && (s[1] == ' ' || s[1] == '"' || s[1] == '\'' || s[1] == '\\')) ++s;
    out += *s;
  }
  return out;
}

// The command files being expanded, outermost first: a file that names
// itself (directly or through others) stays an argument instead of being
// expanded for ever.
std::vector<std::string> gOpenFiles;

bool beingExpanded(const std::string &real) {
  for (const std::string &f : gOpenFiles)
    if (f == real) return true;
  return false;
}

void collect(Vector *out, const std::vector<std::string> &args, CmdlineVisitor visitor) {
  for (const std::string &a : args) {
    if (visitor) visitor(a.c_str());
    if (a.empty()) continue;
    if (a[0] == '@') {
      const char *file = a.c_str() + 1;
      char *real = *file && osdep_exists(file) && !osdep_isDirectory(file) ? realpath(file, nullptr) : nullptr;
      std::string key = real ? real : "";
      free(real);
      if (!key.empty() && !beingExpanded(key) && freopen(file, "r", stdin)) {
        char **read = osdep_getArgs(nullptr, gProgramName ? gProgramName : "");
        // The reader reuses its array: copy before a nested file is read.
        std::vector<std::string> nested;
        for (int i = 1; read[i]; ++i) nested.emplace_back(read[i]);
        gOpenFiles.push_back(key);
        collect(out, nested, visitor);
        gOpenFiles.pop_back();
        continue;
      }
    }
    if (a.compare(0, 9, "--kvdebug") == 0) {
      kvdebug_parse(a.c_str());
      gKvdebugGiven = true;
    }
    vec_add(out, cache_string(unescape(a.c_str()).c_str()));
  }
}

}  // namespace

Vector *cmdline_collect(int argc, char **argv, CmdlineVisitor visitor) {
  Vector *out = vec_new();
  std::vector<std::string> args;
  if (argc > 0) {
    if (!gProgramName && argv[0]) gProgramName = cache_string(osdep_basename(argv[0]));
    for (int i = 1; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  }
  collect(out, args, visitor);
  return out;
}

Vector *cmdline_argv(int argc, char **argv) {
  Vector *v = cmdline_collect(argc, argv, nullptr);
  if (argc > 1) kvdebug_printArgv(argc - 1, argv + 1);
  return v;
}

Vector *cmdline_argvVisit(int argc, char **argv, CmdlineVisitor visitor) {
  return cmdline_collect(argc, argv, visitor);
}

const char *cmdline_programName() { return gProgramName; }
int cmdline_kvdebugGiven() { return gKvdebugGiven ? 1 : 0; }
