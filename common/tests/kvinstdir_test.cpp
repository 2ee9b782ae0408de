// The installation directory and the registry, derived from explicit
// program paths inside temporary installation trees.
#include "common/kvinstdir.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/registry.h"

namespace {

// Makes a null result comparable and printable, since a std::string must not be built from a null
// pointer.
std::string str(const char *s) { return s ? s : "<none>"; }

// The derived directories and the registry settings are global, so each test starts by clearing
// them and works in a temporary tree of its own.
class InstDir : public ::testing::Test {
protected:
  std::string root;  // plays the installation directory
  void SetUp() override {
    // The returned path belongs to the caller, who frees it after copying.
    char *d = osdep_tmpDir();
    root = d;
    free(d);
    kvinstdir_reset();
    reg_set_c_stdlib(nullptr);
    // Overrides set with reg_set_path last until they are cleared, so one left by an earlier test
    // would change the paths expected here.
    for (int k : {REG_BIN, REG_LIB, REG_INCLUDE, REG_DAT, REG_SOURCES}) reg_clear_path(k);
  }
  void TearDown() override { kvinstdir_reset(); }
  // Creates a directory below root, parents included, and returns its full path.
  std::string mk(const std::string &rel) {
    std::string p = root + "/" + rel;
    EXPECT_EQ(osdep_mkdirs(p.c_str()), 0) << p;
    return p;
  }
};

TEST_F(InstDir, AcceptedLayouts) {
  mk("rel-2.31/vyk/bin");
  mk("rel-2.31/vyk-as/bin");
  mk("rel-2.31/bin");
  mk("rel-2.31/tools/bin");
  std::string ver = root + "/rel-2.31";
  struct Case {
    // Only the directories exist; no program file is created, so the answer comes from the path
    // and not from the program itself.
    std::string prog;
    bool found;
  } cases[] = {
      {ver + "/vyk/bin/drover", true},     {ver + "/vyk-as/bin/vyk-as", true},
      {ver + "/bin/kv8", true},            {ver + "/VYK/BIN/drover", true},
      {ver + "/vyk/bin/./drover", true},   {ver + "/tools/bin/drover", false},
      {ver + "/vyk/drover", false},        {"drover", false},
      {"/bin/drover", false},
  };
  // Accepted are a bin directory in vyk, in vyk-as or directly in the version directory, in either
  // case and with "." steps ignored. tools/bin exists but has the wrong parent, and a bare name
  // has no directory at all.
  for (const Case &c : cases) {
    kvinstdir_reset();
    EXPECT_EQ(set_kvinstall_paths(c.prog.c_str()), c.found ? 1 : 0) << c.prog;
    if (c.found) {
      EXPECT_EQ(str(kvinstdir(KVINSTDIR_VERSION)), ver) << c.prog;
      EXPECT_EQ(str(kvinstdir(KVINSTDIR_INSTALL)), root) << c.prog;
      EXPECT_EQ(str(kvinstdir(KVINSTDIR_BIN)), ver + "/bin");
      EXPECT_EQ(str(kvinstdir(KVINSTDIR_FAMILY)), ver + "/vyk");
      EXPECT_EQ(str(kvinstdir(KVINSTDIR_VYKAS)), ver + "/vyk-as");
      // Kinds outside the known range give null at both ends.
      EXPECT_EQ(str(kvinstdir(10)), "<none>");
      EXPECT_EQ(str(kvinstdir(-1)), "<none>");
    }
  }
}

TEST_F(InstDir, RegistryKinds) {
  mk("v/vyk/bin");
  std::string ver = root + "/v", fam = ver + "/vyk";
  ASSERT_EQ(set_kvinstall_paths((fam + "/bin/drover").c_str()), 1);
  EXPECT_EQ(str(reg_instdir(REG_BASE)), fam);
  EXPECT_EQ(str(reg_instdir(REG_BIN)), fam + "/bin");
  EXPECT_EQ(str(reg_mkpath(REG_DAT, "en_msgs.txt")), fam + "/dat/en_msgs.txt");
  // An absolute name is returned as it is, without the directory in front.
  EXPECT_EQ(str(reg_mkpath(REG_DAT, "/abs/en_msgs.txt")), "/abs/en_msgs.txt");
  EXPECT_EQ(reg_mkpath(REG_DAT, "x"), reg_mkpath(REG_DAT, "x"));  // interned
  EXPECT_EQ(str(reg_instdir(REG_STDLIB_INCLUDE)), fam + "/include");
  EXPECT_EQ(str(reg_instdir(REG_CONST)), fam + "/const");

  // The library name becomes a subdirectory of lib, sources and the standard include directory,
  // while the plain include directory stays as it was.
  reg_set_c_stdlib("c99");
  EXPECT_EQ(str(reg_get_c_stdlib()), "c99");
  EXPECT_EQ(str(reg_instdir(REG_LIB)), fam + "/lib/c99");
  EXPECT_EQ(str(reg_instdir(REG_SOURCES)), fam + "/sources/c99");
  EXPECT_EQ(str(reg_instdir(REG_STDLIB_INCLUDE)), fam + "/include/c99");
  EXPECT_EQ(str(reg_instdir(REG_INCLUDE)), fam + "/include");
  reg_set_c_stdlib(nullptr);
}

TEST_F(InstDir, Overrides) {
  mk("v/vyk/bin");
  std::string over = mk("elsewhere");
  // An ordinary file: it exists, yet it is refused below because an override must be a directory.
  std::string file = root + "/plain";
  FILE *f = fopen(file.c_str(), "w");
  fclose(f);
  ASSERT_EQ(set_kvinstall_paths((root + "/v/vyk/bin/drover").c_str()), 1);
  // An override replaces the base only. The kind's own subdirectory is still added, which gives
  // elsewhere/dat.
  EXPECT_EQ(reg_set_path(REG_DAT, over.c_str()), 1);
  EXPECT_EQ(str(reg_instdir(REG_DAT)), over + "/dat");
  EXPECT_EQ(str(reg_mkpath(REG_DAT, "x.ini")), over + "/dat/x.ini");
  EXPECT_EQ(reg_set_path(REG_DAT, file.c_str()), 0);
  EXPECT_EQ(reg_set_path(REG_DAT, (root + "/missing").c_str()), 0);
  EXPECT_EQ(str(reg_instdir(REG_DAT)), over + "/dat");  // unchanged by refusals
  // The same directory is accepted for other kinds, so it is the kind that is refused here.
  EXPECT_EQ(reg_set_path(REG_HELP, over.c_str()), 0);
  EXPECT_EQ(reg_set_path(REG_INCLUDE, over.c_str()), 1);
  reg_set_c_stdlib("c90");
  // The standard include directory follows the override of REG_INCLUDE and then adds the library
  // name.
  EXPECT_EQ(str(reg_instdir(REG_STDLIB_INCLUDE)), over + "/include/c90");
  reg_set_c_stdlib(nullptr);
  // After clearing, the path is derived from the installation again.
  EXPECT_EQ(reg_clear_path(REG_DAT), 1);
  EXPECT_EQ(str(reg_instdir(REG_DAT)), root + "/v/vyk/dat");
}

TEST_F(InstDir, SetByHand) {
  mk("w/vyk");
  EXPECT_EQ(kvinstdir_set((root + "/w").c_str()), 0);
  EXPECT_EQ(str(kvinstdir(KVINSTDIR_VERSION)), root + "/w");
  EXPECT_EQ(str(kvinstdir(KVINSTDIR_INSTALL)), root);
  EXPECT_EQ(str(reg_instdir(REG_BIN)), root + "/w/vyk/bin");
  // Without a family directory the version directory is the base.
  mk("plain");
  EXPECT_EQ(kvinstdir_set((root + "/plain").c_str()), 0);
  EXPECT_EQ(str(reg_instdir(REG_DAT)), root + "/plain/dat");
  // A directory that does not exist gives 1 but is recorded all the same, as the next line shows.
  EXPECT_EQ(kvinstdir_set((root + "/missing").c_str()), 1);
  EXPECT_EQ(str(kvinstdir(KVINSTDIR_VERSION)), root + "/missing");
}

TEST(Version, ReleaseTextAndBanner) {
  EXPECT_STREQ(version_string(), "2.31");
  // Compares pointers, not text: repeated calls must return the same string.
  EXPECT_EQ(version_string(), version_string());

  char *name = osdep_tmpFile();
  // Text still buffered for the real output has to leave before descriptor 1 is switched, or it
  // would land in the file ahead of the banner.
  fflush(stdout);
  int saved = dup(1);
  FILE *f = fopen(name, "w");
  dup2(fileno(f), 1);
  msg_setAppName("linker");
  version_print();
  // The banner may still be in the stdio buffer; flushing before the descriptor is put back sends
  // it to the file.
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  fclose(f);
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  free(name);
  std::string got = ss.str();
  std::string head =
      "\nProduct:\tKV8\nComponent:\tlinker\nVersion:\t2.31 \nBuild date:\tOct 12 2020\n"
      "Release:\t\nBuild number:\t20201012212115\n";
  // Only the fixed beginning is compared in full; of the rest it is only required that 2020 occurs
  // in it.
  EXPECT_EQ(got.substr(0, head.size()), head);
  EXPECT_NE(got.find("2020", head.size()), std::string::npos);
}

}  // namespace

// ---- a real program inside an installation tree ------------------------------
// This test program copies itself into temporary trees and runs the copy with
// KV8_OSDEP_PROBE set to a result file; the copy then reports what it derived
// from its own path.

namespace {

// The child side of runCopyAt. In an ordinary run the variable is not set and the test is skipped.
TEST(InstalledProbe, Report) {
  const char *out = getenv("KV8_OSDEP_PROBE");
  if (!out) GTEST_SKIP() << "run only as a copy inside an installation tree";
  std::ofstream f(out);
  char *self = osdep_progPath();
  f << "prog " << self << "\n";
  free(self);
  f << "ver " << str(kvinstdir(KVINSTDIR_VERSION)) << "\n";
  f << "dat " << str(reg_mkpath(REG_DAT, "en_msgs.txt")) << "\n";
}

// Copies this program into bin, runs the copy with only the Report test selected, and returns what
// it wrote to the result file.
std::string runCopyAt(const std::string &bin) {
  EXPECT_EQ(osdep_mkdirs(bin.c_str()), 0);
  char *self = osdep_progPath();
  std::string copy = bin + "/probe";
  EXPECT_EQ(copyfile(self, copy.c_str()), 1);
  free(self);
  // The copy has to be executable whatever mode copyfile gave it.
  chmod(copy.c_str(), 0755);
  std::string result = bin + "/result.txt";
  // The child inherits the variable when it is started. It is removed right afterwards, so that it
  // is set only around that start.
  setenv("KV8_OSDEP_PROBE", result.c_str(), 1);
  // Without the filter the copy would run every test, including the one that makes copies.
  std::string filter = "--gtest_filter=InstalledProbe.Report";
  FILE *log = osdep_popen_command(copy.c_str(), filter.c_str(), nullptr);
  unsetenv("KV8_OSDEP_PROBE");
  EXPECT_NE(log, nullptr);
  if (log) {
    // Closing waits for the child to end, so the result file is complete before it is read.
    EXPECT_EQ(osdep_pclose(log), 0);
  }
  std::ifstream in(result);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(InstalledProbe, FindsItsInstallationFromItsOwnPath) {
  char *d = osdep_tmpDir();
  std::string root = d;
  free(d);
  std::string ver = root + "/kv8-2.31";
  EXPECT_EQ(runCopyAt(ver + "/vyk/bin"),
            "prog " + ver + "/vyk/bin/probe\nver " + ver + "\ndat " + ver +
                "/vyk/dat/en_msgs.txt\n");
  // The program sits in vyk-as this time, but the data directory is still the one in vyk, which
  // the first call created in the same version directory.
  EXPECT_EQ(runCopyAt(ver + "/vyk-as/bin"),
            "prog " + ver + "/vyk-as/bin/probe\nver " + ver + "\ndat " + ver +
                "/vyk/dat/en_msgs.txt\n");
  std::string other = root + "/other";
  // tools is not a known parent of bin, so nothing is derived and both directories come back as
  // null.
  EXPECT_EQ(runCopyAt(other + "/tools/bin"),
            "prog " + other + "/tools/bin/probe\nver <none>\ndat <none>\n");
}

}  // namespace

// ---- traces of the derivation ------------------------------------------------------

namespace {

TEST_F(InstDir, DecisionsAreTraced) {
  mk("v/vyk/bin");
  std::string traceDir = mk("trace");
  std::string prog = root + "/v/vyk/bin/drover";
  // Buffered output would otherwise be copied into the child and could appear twice.
  fflush(stdout);
  // The parse, the working directory and the trace file stay confined to a child, so the other
  // tests keep an untouched state.
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(traceDir.c_str()) != 0) _exit(2);
    kvdebug_parse("--kvdebug=on");
    set_kvinstall_paths(prog.c_str());
    // The program lies in lib instead of bin, which produces the error line expected below.
    set_kvinstall_paths((root + "/v/lib/drover").c_str());
    reg_set_path(REG_DAT, (root + "/missing").c_str());
    // _exit does not flush stdio buffers, so the trace has to be finished first.
    kvdebug_finish();
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  std::string text;
  DIR *d = opendir(traceDir.c_str());
  ASSERT_NE(d, nullptr);
  // Reads every file in the directory except dot names, so the test does not depend on what the
  // trace file is called.
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(traceDir + "/" + e->d_name);
    std::stringstream ss;
    ss << in.rdbuf();
    text += ss.str();
  }
  closedir(d);
  for (std::string want : {
           "Application appears to be running from directory: \"" + root + "/v/vyk/bin\"",
           "Identified as running from the 'vyk' directory: \"" + root + "/v/vyk\"",
           "Identified 'vyk' directory: \"" + root + "/v/vyk\"",
           "kvinstall_ver has been set to: \"" + root + "/v\"",
           "kvinstall_dir has been set to: \"" + root + "\"",
           std::string("ERROR - the application is not running from a 'bin' directory"),
           "Path does not exist: \"" + root + "/missing\"",
       })
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

}  // namespace
