// The test-support library (kv8testsupport, linked into every GoogleTest
// program by kv8_gtests): message lines captured into a string, an exit hook
// that throws the status back to the test instead of ending the process, and
// helpers for files and private temporary directories.
#pragma once

#include <string>
#include <vector>

namespace testmsg {

// The message lines printed since the test last emptied it.
extern std::string out;

// Output hook: appends each message line to `out`.
void capture(const char *line);

// What the exit hook throws: the status the program would have ended with.
struct Exited {
  int status;
};

// Exit hook: unwinds back to the test with the status.
[[noreturn]] void throwingExit(int status);

// The messages printed since `f` was called when it ended in a fatal
// message (the exit hook threw); "" when it returned.
template <class F> std::string fatalOf(F f) {
  out.clear();
  try {
    f();
  } catch (const Exited &) {
    return out;
  }
  return "";
}

// Installs capture and throwingExit as the message printer's hooks and
// empties `out`.
void captureMessages();

// The numbers of the captured lines of the form "file:line: (number) ...",
// in order.
std::vector<int> messageNumbers();

// The whole content of a file ("" when it cannot be read).
std::string slurp(const std::string &path);

// Replaces a file's content with `text`.
void writeFile(const std::string &path, const std::string &text);

// A new private directory /tmp/<stem>XXXXXX; a failure is reported to the
// test and gives "".
std::string makeTempDir(const std::string &stem);

// Removes a directory tree; the status of the removal command.
int removeTree(const std::string &dir);

}  // namespace testmsg
