// The child runners of the GCC-style drivers.  Children are started
// directly (no shell); a line longer than the host allows, or every line of
// kv8-cc, is handed over in a command file: the program, then "@<file>",
// the file holding one argument a line.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "kv8-cc/gccdrv.h"

namespace {

enum class Quoting { Kv8cc, Plain };

bool hasWhite(std::string_view s) { return s.find_first_of(" \t\n\r") != std::string_view::npos; }

// The characters kv8-cc's command file escapes with a backslash
// (backslashes, apostrophes, double quotes, which the reader would take for
// grouping and drop, and blanks) and the white space that makes it enclose
// a line in double quotes.
enum : uint8_t { kEscaped = 1, kWhite = 2 };
constexpr std::array<uint8_t, 256> kLineClass = [] {
  std::array<uint8_t, 256> t{};
  t['\\'] = t['\''] = t['"'] = kEscaped;
  t[' '] = kEscaped | kWhite;
  t['\t'] = t['\n'] = t['\r'] = kWhite;
  return t;
}();

// One line of a command file, appended to `out`.
void commandLine(const std::string &arg, Quoting q, std::string &out) {
  if (q == Quoting::Kv8cc) {
    // The escapes are made first; a line with white space is then enclosed
    // in double quotes as it stands.  Runs between escapes are copied whole.
    uint8_t seen = 0;
    for (char c : arg) seen |= kLineClass[static_cast<unsigned char>(c)];
    if (seen & kWhite) out += '"';
    size_t from = 0;
    if (seen & kEscaped)
      for (size_t i = 0; i < arg.size(); i++)
        if (kLineClass[static_cast<unsigned char>(arg[i])] & kEscaped) {
          out.append(arg, from, i - from);
          out += '\\';
          from = i;
        }
    out.append(arg, from, std::string::npos);
    if (seen & kWhite) out += '"';
    return;
  }
  if (hasWhite(arg)) {
    out += cache_quote(arg.c_str(), '"');
    return;
  }
  for (char c : arg) {
    if (c == '"') out += '\\';
    out += c;
  }
}

// Runs the vector; a program that cannot be started gets a message.
int run(const Args &vector) {
  const std::string &program = vector[0];
  if (access(program.c_str(), X_OK) != 0) {
    msg(2160, program.c_str());
    return -1;
  }
  // The texts live in `vector` until the child has ended.
  Vector *argv = vec_new_func(__FILE__, __LINE__);
  for (const std::string &a : vector) vec_add(argv, a.c_str());
  TRACEF("Executing: %s", program.c_str());
  int status = kvdebug_runDebugger(program.c_str(), argv, 0);
  vec_destroy(argv);
  TRACEF("Execution returned %d", status);
  return status;
}

int spawn(const Args &vector, bool forced, unsigned verbose, Quoting q) {
  if (vector.empty()) return -1;
  const std::string &program = vector[0];
  // The arguments joined by single blanks, for the listing of -v.
  auto joined = [&vector] {
    std::string j;
    for (size_t i = 1; i < vector.size(); i++) {
      if (i > 1) j += ' ';
      j += vector[i];
    }
    return j;
  };
  size_t length = program.size() + 1 + (vector.size() > 2 ? vector.size() - 2 : 0);
  for (size_t i = 1; i < vector.size(); i++) length += vector[i].size();
  if (forced) {
    TRACE("Forced use of command file");
  } else if (length <= OSDEP_SHORTEST_CMDLINE || length <= osdep_maxCommandLine()) {  // a short line asks no host
    if (verbose) std::printf("%s %s\n", program.c_str(), joined().c_str());
    return run(vector);
  } else {
    TRACEF("Command line length is too long for OS (%u), using command file", static_cast<unsigned>(length));
  }
  // The temporary is made empty and exclusive and written through the
  // descriptor that made it, the lines in one write: no second open (and
  // never a truncation: on some file systems truncating a file, even an
  // empty one, makes its closing write the data out at once) and no
  // stream buffer.
  int fd = -1;
  char *name = osdep_tmpOpen(".cmd", &fd);
  if (!name || fd < 0) {
    if (fd >= 0) close(fd);
    free(name);
    return -1;
  }
  std::string text;
  for (size_t i = 1; i < vector.size(); i++) {
    size_t start = text.size();
    commandLine(vector[i], q, text);
    TRACEF("Writing option to command file: %s", text.c_str() + start);
    text += '\n';
  }
  bool ok = osdep_writeAll(fd, text.data(), text.size());
  ok = close(fd) == 0 && ok;
  std::string at = std::string("@") + name;
  free(name);
  if (!ok) return -1;
  if (verbose) std::printf("%s %s [ %s ]\n", program.c_str(), at.c_str(), joined().c_str());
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
