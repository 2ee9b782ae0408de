// The documentation group of the self tests: a readme file and a user guide
// in the installation's docs directory.
#include <dirent.h>

#include <cctype>
#include <string>

#include "common/kvinstdir.h"
#include "kv8-cc/selftests/selftests.h"

namespace {

enum : unsigned { DOC_README = 1, DOC_USERGUIDE = 2 };
// These need static storage: the tests keep their addresses and DocTest reads the value only when
// it runs.
const unsigned kReadme = DOC_README, kUserGuide = DOC_USERGUIDE;

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks for one kind of document per test, the readme first if both bits were set. A missing docs
// directory counts as a missing document.
void DocTest(TestCase &test) {
  unsigned flags = *static_cast<const unsigned *>(test.data);
  const char *docs = kvinstdir(KVINSTDIR_DOCS);
  if (flags & DOC_README) {
    if (!findFileLike("readme", docs))
      tsuite_addTestFail(&test, "documentation test", "failed README check", "Could not find and README documentation");
  } else if (flags & DOC_USERGUIDE) {
    if (!findFileLike("user_guide", docs))
      tsuite_addTestFail(&test, "documentation test", "failed user guide check",
                         "Could not find and user guide documentation");
  }
}

}  // namespace

// A null or unreadable directory gives 0, just like no match. The pattern may stand anywhere in
// the name: "readme" finds "KV8_README.html".
int findFileLike(const char *pattern, const char *directory) {
  if (!directory) return 0;
  DIR *dir = opendir(directory);
  if (!dir) return 0;
  std::string want = lower(pattern);
  int found = 0;
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (lower(name).find(want) != std::string::npos) {
      found = 1;
      // Leaves the loop rather than the function so that the directory is still closed.
      break;
    }
  }
  closedir(dir);
  return found;
}

TestList stDocsReadme_tests() {
  return {selftest_framework().tsuite_newtest("docs", "check if readme file exists", DocTest, &kReadme)};
}

TestList stDocsUG_tests() {
  return {selftest_framework().tsuite_newtest("docs", "check if user guide exists", DocTest, &kUserGuide)};
}

// Made from the two single getters, so the group follows any change in them.
TestList stDocs_tests() {
  TestList t = stDocsReadme_tests();
  TestList u = stDocsUG_tests();
  t.insert(t.end(), u.begin(), u.end());
  return t;
}
