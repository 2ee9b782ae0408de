// The test-support library (see testmsg.h).
#include "common/tests/support/testmsg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/alert.h"

namespace testmsg {

// Gathers message text from all calls to capture until captureMessages clears it.
std::string out;

void capture(const char *line) { out += line; }

// Throwing keeps control from returning to the code that asked to exit.
void throwingExit(int status) { throw Exited{status}; }

void captureMessages() {
  msg_setOutputHook(capture);
  msg_setExitHook(throwingExit);
  out.clear();
}

std::vector<int> messageNumbers() {
  std::vector<int> n;
  // Takes the number from lines such as "x.c:12: (345) text", giving 345; other lines are skipped.
  std::regex re("^[^:]*:[0-9]*: \\(([0-9]+)\\) ");
  std::string::size_type at = 0;
  while (at < out.size()) {
    std::string::size_type end = out.find('\n', at);
    // A last line without a newline still counts, and at then passes the size and ends the loop.
    if (end == std::string::npos) end = out.size();
    std::smatch m;
    std::string line = out.substr(at, end - at);
    if (std::regex_search(line, m, re)) n.push_back(std::atoi(m[1].str().c_str()));
    at = end + 1;
  }
  return n;
}

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string makeTempDir(const std::string &stem) {
  std::string tmpl = "/tmp/" + stem + "XXXXXX";
  // mkdtemp replaces the X characters inside tmpl itself, so tmpl then holds the real path.
  if (mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << tmpl;
    return "";
  }
  return tmpl;
}

int removeTree(const std::string &dir) { return std::system(("rm -rf '" + dir + "'").c_str()); }

}  // namespace testmsg
