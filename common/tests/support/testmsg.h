// Scaffolding shared by the GoogleTest programs of the support library and
// the object format: message lines captured into a string, an exit hook that
// throws the status back to the test instead of ending the process, and
// helpers for files and private temporary directories.  Header only, so a
// test takes what it uses; every test program links one copy.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testmsg {

// The message lines printed since the test last emptied it.
inline std::string out;

// Output hook: appends each message line to `out`.
inline void capture(const char *line) { out += line; }

// What the exit hook throws: the status the program would have ended with.
struct Exited {
  int status;
};

// Exit hook: unwinds back to the test with the status.
[[noreturn]] inline void throwingExit(int status) { throw Exited{status}; }

// The whole content of a file ("" when it cannot be read).
inline std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces a file's content with `text`.
inline void writeFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A new private directory /tmp/<stem>XXXXXX; a failure is reported to the
// test and gives "".
inline std::string makeTempDir(const std::string &stem) {
  std::string tmpl = "/tmp/" + stem + "XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << tmpl;
    return "";
  }
  return tmpl;
}

// Removes a directory tree; the status of the removal command.
inline int removeTree(const std::string &dir) { return std::system(("rm -rf '" + dir + "'").c_str()); }

}  // namespace testmsg
