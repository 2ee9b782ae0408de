// Shared fixture of the class, configuration-data and interrupt-specifier
// tests: every message line is captured, the numbers of the numbered ones
// are collected in order, and a fatal message is turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "common/alert.h"

namespace msgcapture {

inline std::string out;
inline void capture(const char *line) { out += line; }

struct Fatal {
  int status;
};
inline void throwingExit(int status) { throw Fatal{status}; }

// The message numbers of the captured lines, in order ("(2004) ...").
inline std::vector<int> numbers() {
  std::vector<int> n;
  std::regex re("^[^:]*:[0-9]*: \\(([0-9]+)\\) ");
  std::string::size_type at = 0;
  while (at < out.size()) {
    std::string::size_type end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::smatch m;
    std::string line = out.substr(at, end - at);
    if (std::regex_search(line, m, re)) n.push_back(std::atoi(m[1].str().c_str()));
    at = end + 1;
  }
  return n;
}

class MsgTest : public ::testing::Test {
protected:
  void SetUp() override {
    msg_setOutputHook(capture);
    msg_setExitHook(throwingExit);
    msg_setErrorLimit(1000000);
    msg_setFormats("%f:%l: (%n) %s (error)", "%f:%l: (%n) %s (warning)", "%f:%l: (%n) %s");
    msg_useFormats(1);
    msg_setWarningLevel(-10);
    position = 1;
    msg_setPosition("t.c", &position, nullptr, nullptr);
    out.clear();
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  // Moves to a new source line, so that once-only messages are issued again.
  void nextLine() { ++position; }
  // The message printed by a fatal end of `f` ("" when it returns).
  template <class F> std::string fatalOf(F f) {
    out.clear();
    try {
      f();
    } catch (const Fatal &) {
      return out;
    }
    return "";
  }
  uint32_t position = 1;
};

}  // namespace msgcapture
