// The child runners of the GCC-style drivers.  Children are started
// directly (no shell); a line longer than the host allows, or every line of
// kv8-cc, is handed over in a command file: the program, then "@<file>",
// the file holding one argument a line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"

namespace {

enum class Quoting { Kv8cc, Plain };

bool hasWhite(const std::string &s) { return s.find_first_of(" \t\n\r") != std::string::npos; }

std::string escapeAll(const std::string &s, const char *set) {
  std::string out;
  for (char c : s) {
    if (std::strchr(set, c)) out += '\\';
    out += c;
  }
  return out;
}

// One line of a command file.
std::string commandLine(const std::string &arg, Quoting q) {
  if (q == Quoting::Kv8cc) {
    // Double quotes are escaped too (the reader would take them for
    // grouping and drop them); a line with white space is then enclosed in
    // double quotes as it stands.
    std::string t = escapeAll(escapeAll(escapeAll(escapeAll(arg, "\\"), "'"), "\""), " ");
    return hasWhite(t) ? "\"" + t + "\"" : t;
  }
  return hasWhite(arg) ? std::string(cache_quote(arg.c_str(), '"')) : escapeAll(arg, "\"");
}

// Runs the vector; a program that cannot be started gets a message.
int run(const Args &vector) {
  const std::string &program = vector[0];
  if (access(program.c_str(), X_OK) != 0) {
    msg(2160, program.c_str());
    return -1;
  }
  Vector *argv = vec_new_func(__FILE__, __LINE__);
  for (const std::string &a : vector) vec_add(argv, cache_string(a.c_str()));
  TRACEF("Executing: %s", program.c_str());
  int status = kvdebug_runDebugger(program.c_str(), argv, 0);
  vec_destroy(argv);
  TRACEF("Execution returned %d", status);
  return status;
}

int spawn(const Args &vector, bool forced, unsigned verbose, Quoting q) {
  if (vector.empty()) return -1;
  const std::string &program = vector[0];
  std::string joined;
  for (size_t i = 1; i < vector.size(); i++) {
    if (i > 1) joined += ' ';
    joined += vector[i];
  }
  if (forced) {
    TRACE("Forced use of command file");
  } else if (program.size() + joined.size() + 1 <= osdep_maxCommandLine()) {
    if (verbose) std::printf("%s %s\n", program.c_str(), joined.c_str());
    return run(vector);
  } else {
    TRACEF("Command line length is too long for OS (%u), using command file",
           static_cast<unsigned>(program.size() + joined.size() + 1));
  }
  char *name = osdep_tmpSuffixed(".cmd");
  FILE *f = name ? std::fopen(name, "w") : nullptr;
  if (!f) {
    free(name);
    return -1;
  }
  for (size_t i = 1; i < vector.size(); i++) {
    std::string line = commandLine(vector[i], q);
    TRACEF("Writing option to command file: %s", line.c_str());
    std::fprintf(f, "%s\n", line.c_str());
  }
  bool ok = std::fclose(f) == 0;
  std::string at = std::string("@") + name;
  free(name);
  if (!ok) return -1;
  if (verbose) std::printf("%s %s [ %s ]\n", program.c_str(), at.c_str(), joined.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  return run({program, at});
}

}  // namespace

int kv8cc_spawn(const Args &vector, bool forced, unsigned verbose) {
  return spawn(vector, forced, verbose, Quoting::Kv8cc);
}
int vykas_spawn(const Args &vector, unsigned verbose) { return spawn(vector, false, verbose, Quoting::Plain); }
int kv8_spawn(const Args &vector, unsigned verbose) { return spawn(vector, false, verbose, Quoting::Plain); }

int gcc_runDirect(const Args &vector) {
  if (vector.empty()) return -1;
  std::fflush(stdout);
  std::fflush(stderr);
  return run(vector);
}
