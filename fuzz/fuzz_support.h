// Scaffolding shared by the fuzz harnesses.  A harness must never end the
// process, so the message printer's exit hook returns control to the
// harness: by throwing `fuzz::Exited` (readers whose callers unwind through
// C++ code) or by a long jump to `fuzz::back` (readers written to be left at
// any point).  Message lines are discarded.  Each harness is its own
// program, so the state here is one per harness.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/alert.h"

namespace fuzz {

// What the throwing exit hook throws.
struct Exited {};

// Exit hook: unwinds back to the harness's catch of `Exited`.
[[noreturn]] inline void throwingExit(int) { throw Exited{}; }

// Output hook: drops every message line.
inline void quiet(const char *) {}

// Where the jumping exit hook returns: set with setjmp(fuzz::back).
inline std::jmp_buf back;

// Exit hook: returns to the last setjmp(fuzz::back) with the value 1.
[[noreturn]] inline void jumpingExit(int) { std::longjmp(back, 1); }

// Quiet output and the throwing exit hook, set on the first call only.
inline void setUpOnce() {
  static const bool ready = [] {
    msg_setExitHook(throwingExit);
    msg_setOutputHook(quiet);
    return true;
  }();
  (void)ready;
}

// The same, with an error limit: errors add up over the whole run, and the
// default limit would end every later input at its first error.
inline void setUpOnce(uint32_t errorLimit) {
  static const bool ready = [errorLimit] {
    msg_setExitHook(throwingExit);
    msg_setOutputHook(quiet);
    msg_setErrorLimit(errorLimit);
    return true;
  }();
  (void)ready;
}

// A private temporary file /tmp/<stem>XXXXXX, made on the first call and
// removed when the process ends; every call gives the same name.
inline const char *scratchFile(const char *stem) {
  static std::string name;
  if (name.empty()) {
    std::string tmpl = std::string("/tmp/") + stem + "XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) std::abort();
    close(fd);
    name = tmpl;
    std::atexit([] { unlink(name.c_str()); });
  }
  return name.c_str();
}

// Replaces the content of the file at `path` with the input; false when the
// file cannot be opened or not all of the input was written.
inline bool writeInput(const char *path, const uint8_t *data, size_t size) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  close(fd);
  return done == size;
}

}  // namespace fuzz
