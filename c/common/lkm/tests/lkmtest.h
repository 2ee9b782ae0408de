// Shared fixture of the link-results library tests: the message printer
// captured (one "file:line: (number) text" line per message), a fatal
// message turned into an exception, and a scratch directory for files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace lkmtest {

using testmsg::capture;
using testmsg::out;
using testmsg::throwingExit;
using Fatal = testmsg::Exited;

class Test : public ::testing::Test {
protected:
  std::string dir;

  void SetUp() override {
    msg_setOutputHook(capture);
    msg_setExitHook(throwingExit);
    msg_setErrorLimit(1000000);
    msg_useFormats(0);
    msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
    out.clear();
    char tmpl[] = "/tmp/kv8lkmXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { (void)testmsg::removeTree(dir); }
  std::string write(const std::string &name, const std::string &text) {
    std::string path = dir + "/" + name;
    testmsg::writeFile(path, text);
    return path;
  }
  static std::string slurp(const std::string &path) { return testmsg::slurp(path); }
  // The message printed by a fatal end of `f` ("" when it returns).
  template <class F> std::string fatalOf(F f) { return testmsg::fatalOf(f); }
};

}  // namespace lkmtest
