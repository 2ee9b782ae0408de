// Shared fixture of the class, configuration-data and interrupt-specifier
// tests: every message line is captured, the numbers of the numbered ones
// are collected in order, and a fatal message is turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace msgcapture {

using testmsg::capture;
using testmsg::out;
using testmsg::throwingExit;
using Fatal = testmsg::Exited;

// The message numbers of the captured lines, in order ("(2004) ...").
inline std::vector<int> numbers() { return testmsg::messageNumbers(); }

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
  template <class F> std::string fatalOf(F f) { return testmsg::fatalOf(f); }
  uint32_t position = 1;
};

}  // namespace msgcapture
