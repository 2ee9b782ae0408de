// The integrity group of the self tests: the hash list "manifest" of the
// version directory is there and readable, every file it names is unchanged,
// and the version directory holds nothing unexpected.
#include <dirent.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/kvinstdir.h"
#include "common/manifest.h"
#include "common/osdep.h"
#include "common/vector.h"
#include "kv8-cc/selftests/selftests.h"

namespace {

std::string versionDir() {
  const char *v = kvinstdir(KVINSTDIR_VERSION);
  // A null result becomes an empty string, since a std::string must not be built from a null
  // pointer.
  return v ? v : "";
}
// The same place to which selfinit renames its finished list.
std::string manifestPath() { return versionDir() + "/manifest"; }

// The entries of the hash list with the version directory in front of the
// paths; false when the list cannot be read.
bool readEntries(std::vector<std::pair<std::string, std::string>> *out) {
  Vector *entries = shahash_readList(manifestPath().c_str(), versionDir().c_str());
  if (!entries) return false;
  // Name and digest are copied into strings before the entry is freed; the vector itself is
  // destroyed last, after all its entries.
  for (uint32_t i = 0; i < vec_size(entries); i++) {
    auto *e = static_cast<ManifestEntry *>(vec_elementAt(entries, i));
    out->emplace_back(e->name, e->digest);
    free(e);
  }
  vec_destroy(entries);
  return true;
}

// Checks in three stages, each with its own message: the file exists, it can be opened, its
// contents can be parsed. The first stage that fails ends the test.
void Manifest(TestCase &test) {
  std::string m = manifestPath();
  if (!osdep_exists(m.c_str())) {
    tsuite_addTestFail(&test, "integrity test", "manifest check", "The manifest file could not be found");
    return;
  }
  FILE *f = std::fopen(m.c_str(), "r");
  if (!f) {
    tsuite_addTestFail(&test, "integrity test", "manifest check", "The manifest file could not be opened");
    return;
  }
  // It was opened only to see whether that works; readEntries opens the list by its path.
  std::fclose(f);
  std::vector<std::pair<std::string, std::string>> entries;
  if (!readEntries(&entries))
    tsuite_addTestFail(&test, "integrity test", "manifest check", "The manifest file is corrupted");
}

// Gives one result for the whole installation without naming a file; DetailedIntegrityTest tells
// which one differs.
void QuickIntegrityTest(TestCase &test) {
  if (!shahash_verifyList(versionDir().c_str(), manifestPath().c_str()))
    tsuite_addTestFail(&test, "integrity test", "failed verification",
                       "The integrity test did not successfully validate");
}

// The data of one detailed test, with the version directory already in the path. The test case
// owns it.
struct HashListEntry {
  std::string path;
  std::string digest;
};

void DetailedIntegrityTest(TestCase &test) {
  auto *e = static_cast<const HashListEntry *>(test.data);
  if (!e) {
    tsuite_addTestFail(&test, "integrity test", "failed verification",
                       "The integrity test did not successfully validate");
    return;
  }
  if (!shahash_checkFile(e->digest.c_str(), e->path.c_str()))
    tsuite_addTestFail(&test, "integrity test", "failed verification",
                       "Hash did not match file for file: " + e->path);
}

// The installer words match anywhere and in any case, so "Uninstall-KV8" is expected. The fixed
// names must match exactly: "bin" passes, while "Bin" or "manifest.new" is reported.
bool expectedEntry(const std::string &name) {
  std::string l = name;
  for (char &c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (l.find("uninstall") != std::string::npos || l.find("rollback") != std::string::npos) return true;
  for (const char *n : {"weq", "bin", "dfp", "docs", "etc", "manifest", "vyk", "vyk-as"})
    if (name == n) return true;
  return false;
}

// Looks only at the top level of the version directory and adds a separate failure for each
// unexpected entry.
void ExtraFiles(TestCase &test) {
  DIR *dir = opendir(versionDir().c_str());
  if (!dir) return;
  while (dirent *e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || expectedEntry(name)) continue;
    tsuite_addTestFail(&test, "integrity test", "extraneous files", "found unexpected file \"" + name + "\"");
  }
  closedir(dir);
}

}  // namespace

TestList stIntegrityManifest_tests() {
  return {selftest_framework().tsuite_newtest("integrity", "manifest file exists and can be read", Manifest, nullptr)};
}

TestList stIntegritySHA_tests() {
  return {selftest_framework().tsuite_newtest("integrity", "SHA256 check", QuickIntegrityTest, nullptr)};
}

// Reads the hash list while the tests are being collected, to make one test per file. An
// unreadable list gives no tests here; the manifest test is the one that reports it.
TestList stIntegritySHAdetailed_tests() {
  TestList tests;
  std::vector<std::pair<std::string, std::string>> entries;
  if (!readEntries(&entries)) return tests;
  for (const auto &[path, digest] : entries) {
    auto entry = std::make_shared<HashListEntry>(HashListEntry{path, digest});
    // The test name shows only the file name; the full path appears in the failure message.
    std::string name = "SHA256 check " + std::string(osdep_basename(path.c_str()));
    TestCase *t = selftest_framework().tsuite_newtest("integrity", name.c_str(), DetailedIntegrityTest, entry.get());
    // Keeps the entry alive until the test runs, as test.data is only a raw pointer to it.
    t->owned = entry;
    tests.push_back(t);
  }
  return tests;
}

TestList stIntegrityExtra_tests() {
  return {selftest_framework().tsuite_newtest("integrity", "extraneous installation files", ExtraFiles, nullptr)};
}

// The detailed check is not part of the group: it would hash every listed file a second time after
// the quick check.
TestList stIntegrity_tests() {
  TestList t = stIntegrityManifest_tests();
  for (TestList more : {stIntegritySHA_tests(), stIntegrityExtra_tests()}) t.insert(t.end(), more.begin(), more.end());
  return t;
}
