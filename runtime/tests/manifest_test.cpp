// The helper manifest against the runtime sources: every routine that a
// rewrite can call is defined by exactly one source, and the installation
// ships the sources where the driver looks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path srcDir() { return fs::path(std::getenv("KV8_TEST_SRCDIR")); }
fs::path runtimeSources() { return srcDir() / ".." / "data" / "sources" / "c90"; }

std::vector<std::string> helperNames() {
  std::ifstream in(srcDir() / "helpers.txt");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') names.push_back(line);
  return names;
}

// The C names each runtime source defines at file level: a line that
// starts a function definition (a type, the name, its parameters and the
// body's brace), not a declaration.
std::map<std::string, std::vector<std::string>> definitions() {
  static const std::regex def(R"(^[A-Za-z_][^;()]*[ *](__[A-Za-z0-9_]+)\([^;]*\)\s*\{)");
  std::map<std::string, std::vector<std::string>> where;
  for (const auto &e : fs::recursive_directory_iterator(runtimeSources())) {
    if (e.path().extension() != ".c") continue;
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (std::regex_search(line, m, def)) where[m[1]].push_back(e.path().lexically_relative(runtimeSources()).string());
    }
  }
  return where;
}

TEST(Manifest, EveryHelperIsDefinedByExactlyOneSource) {
  const std::vector<std::string> names = helperNames();
  ASSERT_FALSE(names.empty());
  const auto where = definitions();
  std::set<std::string> seen;
  for (const std::string &asmName : names) {
    // The assembly name has one underscore more than the C name.
    ASSERT_EQ(asmName.rfind("___", 0), 0u) << asmName;
    const std::string cName = asmName.substr(1);
    EXPECT_TRUE(seen.insert(cName).second) << asmName << " is listed twice";
    auto it = where.find(cName);
    if (it == where.end()) {
      ADD_FAILURE() << asmName << " is defined by no runtime source";
      continue;
    }
    EXPECT_EQ(it->second.size(), 1u) << asmName << " is defined more than once";
  }
}

TEST(Manifest, TheInstallationShipsTheSourcesTheDriverCompiles) {
  const fs::path family = fs::path(std::getenv("KV8_INSTALL_BIN")) / "..";
  const fs::path sources = family / "sources" / "c90";
  for (const char *f : {"common/doprnt.c", "common/__rt.h", "common/__lwdiv.c", "vyk/__eeprom.c", "vyk/__eeread.c",
                        "vyk/__eewrite.c", "vyk/compiler_support.c"})
    EXPECT_TRUE(fs::exists(sources / f)) << (sources / f);
}

}  // namespace
