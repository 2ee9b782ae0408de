// Input classification: each file argument lands in the list of its kind,
// with the intermediate file of a C source and the object of an assembler
// source named in the intermediate directory; a missing object, a linker
// script and an unknown kind are fatal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/vector.h"
#include "drover/inputs.h"
#include "drover/options.h"
#include "drover/spine.h"

namespace {

using Fatal = testmsg::Exited;
using testmsg::throwingExit;

std::vector<std::string> names(const Vector *v) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < vec_size(v); ++i) out.emplace_back(static_cast<const char *>(vec_elementAt(v, i)));
  return out;
}

void writeFile(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

const std::string kSyntan = "Version 1.0 Tandrel Software Intermediate Code\nmore text to pass the length\n";
const std::string kObject("\0\0\6", 3);  // an END record

// A library of the given modules: {name, body}.
std::string library(const std::vector<std::pair<std::string, std::string>> &modules) {
  std::string dir;
  for (const auto &m : modules) {
    uint32_t len = static_cast<uint32_t>(m.second.size());
    std::string e(12, '\0');
    e[4] = static_cast<char>(len & 0xFF);
    e[5] = static_cast<char>(len >> 8);
    dir += e + m.first + '\0';
  }
  std::string out(4, '\0');
  out[0] = static_cast<char>(dir.size() & 0xFF);
  out[1] = static_cast<char>(dir.size() >> 8);
  out[2] = static_cast<char>(modules.size());
  out += dir;
  for (const auto &m : modules) out += m.second;
  return out;
}

class InputsTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    msg_setExitHook(throwingExit);
    char tmpl[] = "/tmp/inputs_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    opts.objDir = "/obj";
    drv.gccStyle = 0;
    inputs = InputLists{};
  }
  void TearDown() override {
    for (Vector *v : {inputs.cSources, inputs.asmSources, inputs.syntanFiles, inputs.objects, inputs.syntanLibs,
                      inputs.hexInputs})
      if (v) vec_destroy(v);
    inputs = InputLists{};
    std::system(("rm -rf " + dir).c_str());
  }
  std::string path(const char *name) { return dir + "/" + name; }
  bool classify(const std::string &p) {
    try {
      classify_input(p.c_str());
    } catch (const Fatal &) {
      return false;
    }
    return true;
  }
};

}  // namespace

TEST_F(InputsTest, SortsByKind) {
  writeFile(path("util.as"), "\tend\n");
  writeFile(path("x.obj"), kObject);
  writeFile(path("lib.lpp"), library({{"m.syntan", kSyntan}}));
  writeFile(path("pre.syntan"), kSyntan);
  writeFile(path("objs.lib"), library({{"a.obj", kObject}}));
  writeFile(path("both.a"), library({{"a.obj", kObject}, {"m.syntan", kSyntan}}));
  writeFile(path("image.hex"), ":00000001FF\n");
  for (const char *f : {"main.c", "util.as", "lib.lpp", "x.obj", "pre.syntan", "objs.lib", "both.a", "image.hex"})
    ASSERT_TRUE(classify(path(f))) << f;
  EXPECT_EQ(names(inputs.cSources), (std::vector<std::string>{path("main.c")}));
  EXPECT_EQ(names(inputs.asmSources), (std::vector<std::string>{path("util.as")}));
  EXPECT_EQ(names(inputs.syntanFiles), (std::vector<std::string>{"/obj/main.syntan", path("pre.syntan")}));
  // The mixed archive's objects reach the linker as well.
  EXPECT_EQ(names(inputs.objects),
            (std::vector<std::string>{"/obj/util.obj", path("x.obj"), path("objs.lib"), path("both.a")}));
  EXPECT_EQ(names(inputs.syntanLibs), (std::vector<std::string>{path("lib.lpp"), path("both.a")}));
  EXPECT_EQ(names(inputs.hexInputs), (std::vector<std::string>{path("image.hex")}));
  EXPECT_EQ(inputs.fileCount, 8u);
}

TEST_F(InputsTest, GccStyleObjectsAndPreprocessedC) {
  drv.gccStyle = 1;
  writeFile(path("u.s"), "\tend\n");
  writeFile(path("p.i"), "int x;\n");
  ASSERT_TRUE(classify(path("u.s")));
  ASSERT_TRUE(classify(path("p.i")));
  EXPECT_EQ(names(inputs.objects), (std::vector<std::string>{"/obj/u.o"}));
  EXPECT_EQ(names(inputs.cSources), (std::vector<std::string>{path("p.i")}));
  EXPECT_EQ(names(inputs.syntanFiles), (std::vector<std::string>{"/obj/p.syntan"}));
}

TEST_F(InputsTest, FatalKinds) {
  writeFile(path("old.lkr"), "CODEPAGE NAME=page START=0x0 END=0x7FF\n");
  writeFile(path("notes.txt"), "hello\n");
  writeFile(path("summary.xml"), "<x/>\n");
  EXPECT_FALSE(classify(path("gone.obj")));   // 141
  EXPECT_FALSE(classify(path("old.lkr")));    // 894
  EXPECT_FALSE(classify(path("notes.txt")));  // 894
  EXPECT_TRUE(classify(path("summary.xml")));
  EXPECT_EQ(std::string(inputs.summaryXml), path("summary.xml"));
  EXPECT_EQ(vec_size(inputs.objects), 0u);
}
