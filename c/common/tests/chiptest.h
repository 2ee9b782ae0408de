// Shared fixture of the device-database tests: a scratch installation data
// directory (<tmp>/dat) that the registry points at, INI files written into
// it, and the message printer captured with a fatal message turned into an
// exception.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/registry.h"

namespace chiptest {

using testmsg::capture;
using testmsg::out;
using testmsg::throwingExit;
using Fatal = testmsg::Exited;

// The repository's data directory (this file is c/common/tests/chiptest.h).
inline std::string sourceData() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../../../data";
}

// Frees a record also when a fatal message unwinds past it.
struct Owned {
  ChipInfo *ci;
  ~Owned() { chipinfo_free(ci); }
};

class ChipTest : public ::testing::Test {
protected:
  std::string root;  // the directory standing for the family directory
  std::string dat;   // root + "/dat"

  void SetUp() override {
    msg_setOutputHook(capture);
    msg_setExitHook(throwingExit);
    msg_setErrorLimit(1000000);
    msg_useFormats(0);
    msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
    msg_setWarningLevel(0);
    out.clear();
    char tmpl[] = "/tmp/kv8chipXXXXXX";
    root = mkdtemp(tmpl);
    dat = root + "/dat";
    mkdir(dat.c_str());
    reg_set_path(REG_DAT, root.c_str());
    chipinfo_valueHook = nullptr;
    chipinfo_rangeHook = nullptr;
  }
  void TearDown() override {
    reg_clear_path(REG_DAT);
    (void)testmsg::removeTree(root);
  }
  static void mkdir(const std::string &d) { ::mkdir(d.c_str(), 0777); }
  // Writes a file below the data directory; returns its path.
  std::string write(const std::string &name, const std::string &text) {
    std::string path = dat + "/" + name;
    testmsg::writeFile(path, text);
    return path;
  }
  // Loads the only device of `text` (written to t.ini) under `name`.
  ChipInfo *loadText(const std::string &text, const char *name = "T") {
    std::string path = write("t.ini", text);
    return chipinfo_load(path.c_str(), name);
  }
  // The message printed by a fatal end of `f` ("" when it returns).
  template <class F> std::string fatalOf(F f) { return testmsg::fatalOf(f); }
};

// A valid 14-bit section body to which a case adds or changes lines.
inline const char kMid[] =
    "ARCH=VYK14\n"
    "ROMSIZE=800\nBANKS=2\nBANKSIZE=80\nPAGESIZE=800\nSTACKDEPTH=8\n"
    "PCBITS=D\nBANKSELBITS=1\nRAMBANK=20-7F\n"
    "SFR=STATUS,3,8\nSFRFLD=C,3,0,1\n";

// A valid 18-series section body.
inline const char k18[] =
    "ARCH=VYK18\n"
    "RAMSIZE=1000\nROMSIZE=8000\nCOMMON=0-5F\nSFRCOMMON=F60-FFF\nGPRBANKS=60-FF\n"
    "SFRBANKS=F00-F5F\nCFGMEM=300000-30000D\nPCBITS=14\nBSRBITS=4\n"
    "SFR=STATUS,FD8,8\nSFRFLD=C,FD8,0,1\n";

}  // namespace chiptest

