// The USB descriptor compiler: descriptions in tests/usb/ are compiled to C
// and compared with the golden file beside them ("NAME.usb" -> "NAME.c",
// messages in "NAME.msgs"); the generated C passes the host C compiler's
// syntax check against a stand-in runtime header.
#include "drover/usbconfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/alert.h"

namespace {

std::vector<std::string> lines;
void capture(const char *line) { lines.push_back(line); }

std::string fixtureDir() {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  return std::string(src ? src : ".") + "/tests/usb";
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class UsbConfig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    msg_setOutputHook(capture);
    msg_setErrorLimit(UINT32_MAX);
  }
  void SetUp() override {
    lines.clear();
    char tmpl[] = "/tmp/kv8usbXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    work = tmpl;
    ASSERT_EQ(chdir(fixtureDir().c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + work + "'").c_str()); }
  std::string messages() const {
    std::string all;
    for (const std::string &l : lines) all += l;
    return all;
  }
  std::string work;
};

// Writes or compares a golden file.
void golden(const std::string &name, const std::string &got) {
  if (std::getenv("KV8_UPDATE_GOLDEN")) std::ofstream(name, std::ios::binary) << got;
  EXPECT_EQ(got, readFile(name)) << name;
}

TEST_F(UsbConfig, GoldenDescriptions) {
  bool haveCompiler = std::system("gcc --version >/dev/null 2>&1") == 0;
  for (const char *name : {"small", "full", "errors"}) {
    SCOPED_TRACE(name);
    lines.clear();
    std::string out = work + "/" + name + ".c";
    EXPECT_EQ(compile_usb((std::string(name) + ".usb").c_str(), out.c_str()), 1);
    std::string c = readFile(out);
    golden(std::string(name) + ".c", c);
    golden(std::string(name) + ".msgs", messages());
    // No temporary file is left beside the output.
    EXPECT_EQ(std::system(("test -z \"$(ls '" + work + "' | grep -v '\\.c$')\"").c_str()), 0);
    if (haveCompiler && std::string(name) != "errors") {
      std::string cmd = "gcc -std=c99 -pedantic-errors -Wall -Werror -Wno-unused-variable -fsyntax-only -I. '" +
                        out + "'";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
  }
}

// The layout rules of the small description, independently of the golden
// text: one configuration of one interface with two endpoints is 32 bytes
// at offset 18, and the table holds the string descriptors after it.
TEST_F(UsbConfig, SizesAndOffsets) {
  std::string out = work + "/small.c";
  ASSERT_EQ(compile_usb("small.usb", out.c_str()), 1);
  std::string c = readFile(out);
  EXPECT_NE(c.find("0x20, 0x00,\t// total size of conf/interface/endpoint descriptors = 32\n"), std::string::npos);
  EXPECT_NE(c.find("\tsmall_data+18,\n"), std::string::npos);
  // 18 + 32 + 4 + "Counter" (16) + "Default" (16) + "Data" (10)
  EXPECT_NE(c.find("// sizeof table above should be 96\n"), std::string::npos);
  EXPECT_NE(c.find("\t4,\t\t\t// Custom serial\n"), std::string::npos);
  EXPECT_NE(c.find("\tsmall_data+86,\n\t0,\n};\n"), std::string::npos);
  EXPECT_NE(c.find("\t0x00, 0x02,\t\t// USB version\n"), std::string::npos);
}

TEST_F(UsbConfig, UnopenableFiles) {
  EXPECT_EQ(compile_usb("missing.usb", (work + "/x.c").c_str()), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(140) can't open USB file \"missing.usb\": "), std::string::npos) << lines[0];
  lines.clear();
  std::string out = work + "/no/such/dir/x.c";
  EXPECT_EQ(compile_usb("small.usb", out.c_str()), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(140) can't open USB output file \"" + out + "\": "), std::string::npos) << lines[0];
}

}  // namespace
