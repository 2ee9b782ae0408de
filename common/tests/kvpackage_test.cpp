// The diagnostic package (entry names, adding to an archive across calls,
// replacing an old package, comments), the exit step that packages the trace,
// and the debugger launch when the debugger is missing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvdebug_state.h"
#include "common/tests/support/kvdebugtest.h"
#include "common/tests/support/testmsg.h"
#include "common/vector.h"

namespace {

using namespace testmsg;

std::string run(const std::string &cmd) {
  std::string text;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  pclose(p);
  return text;
}

// The entry names of an archive, one per line, as `unzip -Z1` lists them.
std::string entries(const std::string &zip) { return run("unzip -Z1 '" + zip + "' 2>&1"); }

const std::string W = "KVDEBUG (warning): ";

class Package : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = makeTempDir("kvpackage_test");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    reset();
    msg_setOutputHook(capture);
    out.clear();
  }
  void TearDown() override {
    reset();
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(removeTree(dir), 0);
  }
  void reset() {
    freshKvdebugState();
    msg_setTraceHook(nullptr);
    kvdebug_setProgramLabel("driver");
    kvdebug_setAppName("kv8-cc");
  }
  void write(const std::string &name, const std::string &text) { std::ofstream(name) << text; }
};

TEST_F(Package, EntryNames) {
  EXPECT_STREQ(kvdebug_zipEntryName("/home/u/x.c"), "SYSTEM_ROOT/home/u/x.c");
  EXPECT_STREQ(kvdebug_zipEntryName("sub\\y.c"), "sub/y.c");
  EXPECT_STREQ(kvdebug_zipEntryName("z.c"), "z.c");
}

TEST_F(Package, FilesAccumulateAcrossAdds) {
  ASSERT_EQ(system("mkdir sub"), 0);
  write("a.c", "int a;\n");
  write("sub/b.as", "nop\n");
  kvdebug_zipAddFile("a.c");  // no package yet: nothing happens
  EXPECT_NE(access("kv8_package.zip", F_OK), 0);
  kvdebug_parse("--kvdebug=zip");
  kvdebug_zipAddFile("a.c");
  kvdebug_zipAdd("sub/b.as", "MNEMO");
  kvdebug_zipAddFile("missing.c");  // skipped without a message
  std::string abs = dir + "/a.c";
  kvdebug_zipAddFile(abs.c_str());
  EXPECT_EQ(out, "");
  EXPECT_EQ(entries("kv8_package.zip"), "a.c\nsub/b.as\nSYSTEM_ROOT" + abs + "\n");
  EXPECT_EQ(run("unzip -p kv8_package.zip sub/b.as"), "nop\n");
  int err = 0;
  zip_t *za = zip_open("kv8_package.zip", ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  zip_int64_t i = zip_name_locate(za, "sub/b.as", 0);
  ASSERT_GE(i, 0);
  EXPECT_STREQ(zip_file_get_comment(za, static_cast<zip_uint64_t>(i), nullptr, 0), "MNEMO");
  zip_discard(za);
  // Another process removed the package: the next add starts a new one.
  unlink("kv8_package.zip");
  kvdebug_zipAddFile("a.c");
  EXPECT_EQ(entries("kv8_package.zip"), "a.c\n");
}

// The archive library is loaded at the first addition; when it cannot be,
// one numbered warning names it and no package is written.
TEST_F(Package, MissingZipLibraryIsReportedOnce) {
  write("a.c", "int a;\n");
  kvdebug_parse("--kvdebug=zip");
  gKvdebug.zipLibrary = "libkv8-no-such-zip.so.9";
  kvdebug_zipAddFile("a.c");
  kvdebug_zipAddFile("a.c");
  gKvdebug.zipLibrary = nullptr;
  EXPECT_NE(out.find("(2260) the zip library \"libkv8-no-such-zip.so.9\" cannot be loaded ("), std::string::npos)
      << out;
  EXPECT_NE(out.find("the diagnostic package \"kv8_package.zip\" is not written"), std::string::npos) << out;
  EXPECT_EQ(out.find("2260", out.find("2260") + 1), std::string::npos) << out;
  EXPECT_NE(access("kv8_package.zip", F_OK), 0);
  // The installed library is loaded again once it is named again.
  out.clear();
  kvdebug_zipAddFile("a.c");
  EXPECT_EQ(out, "");
  EXPECT_EQ(entries("kv8_package.zip"), "a.c\n");
}

TEST_F(Package, AnExistingPackageIsReplacedUnlessAddedTo) {
  write("old.zip", "not a zip");
  kvdebug_parse("--kvdebug=zip:old.zip:extra,zip:other.zip");
  EXPECT_EQ(out, W + "ignoring extraneous arguments with \"zip\" option, using \"old.zip\"\n" + W +
                     "Package zip \"old.zip\" already exists and will be over-written\n" + W +
                     "Zip file already set to \"old.zip\", ignoring addtional zip options\n");
  EXPECT_NE(access("old.zip", F_OK), 0);
  out.clear();
  write("f", "x");
  reset();
  write("keep.zip", "not a zip");
  kvdebug_parse("--kvdebug=zip:+keep.zip");
  EXPECT_EQ(out, "");
  kvdebug_zipAddFile("f");  // the file is not an archive: a warning, and nothing else breaks
  EXPECT_EQ(out, W + "Unable to open package zip file (keep.zip) for reading to append \"f\"\n");
}

TEST_F(Package, ExitStepPackagesTheTraceAtTheTopOfTheRun) {
  kvdebug_setProgramLabel("kv8-cc");
  kvdebug_parse("--kvdebug=on,zip:p.zip,out:t.out");
  TRACEF("traced %d", 1);
  kvdebug_finish();
  EXPECT_EQ(entries("p.zip"), "t.out\n");
  // A pass given the shared trace by its parent leaves it to the top.
  reset();
  kvdebug_parse("--kvdebug=on,zip:+q.zip,out:+t.out");
  kvdebug_finish();
  EXPECT_NE(access("q.zip", F_OK), 0);
  // A pass writing its own default trace packages it itself.
  reset();
  kvdebug_parse("--kvdebug=on,zip:+q.zip,num:2");
  kvdebug_finish();
  EXPECT_EQ(entries("q.zip"), "driver-2.out\n");
  EXPECT_EQ(run("unzip -p q.zip driver-2.out"), "");
}

TEST_F(Package, ExitStepWritesTheContainerListsBeforePackaging) {
  kvdebug_setProgramLabel("kv8-cc");
  kvdebug_parse("--kvdebug=adt,zip:p.zip");
  Vector *v = vec_new();
  vec_add(v, v);
  kvdebug_finish();
  std::string trace = run("unzip -p p.zip kv8-cc-1.out");
  EXPECT_NE(trace.find("# Living Vector Master List:"), std::string::npos) << trace;
  EXPECT_NE(trace.find("# Skiplist Master List:"), std::string::npos) << trace;
  vec_destroy(v);
}

TEST_F(Package, MissingDebuggerWarnsOnceAndRunsDirectly) {
  if (access(kvdebug_debuggerPath, F_OK) == 0) GTEST_SKIP() << "a debugger is installed";
  // Without a debug set and without force, the debugger is never looked for.
  Vector *argv = vec_new();
  vec_add(argv, "/bin/sh");
  vec_add(argv, "-c");
  vec_add(argv, "exit 3");
  EXPECT_EQ(kvdebug_runDebugger("/bin/sh", argv, 0), 3);
  vec_destroy(argv);
  EXPECT_EQ(out, "");
  kvdebug_parse("--kvdebug=debug:gencode");
  argv = vec_new();
  vec_add(argv, "/bin/sh");
  vec_add(argv, "-c");
  vec_add(argv, "exit 4");
  EXPECT_EQ(kvdebug_runDebugger("/bin/sh", argv, 0), 4);  // not in the set, still warns first
  vec_destroy(argv);
  EXPECT_EQ(out, W + "Debugger \"/usr/bin/lldb\" is not available\n");
  out.clear();
  EXPECT_EQ(kvdebug_runDebugger("/bin/true", nullptr, 1), 0);
  EXPECT_EQ(out, "");
}

}  // namespace
