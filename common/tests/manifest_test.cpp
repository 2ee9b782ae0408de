// Installation integrity data: the hash list (names formed by the walk,
// verifying, reading) and the manifests (newest decides, malformed ones skipped).
#include "common/manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/shahash.h"
#include "common/tests/support/testmsg.h"
#include "common/vector.h"

namespace {

using namespace testmsg;

// A directory walk has no fixed order, so lists are compared as sorted lines.
std::vector<std::string> sortedLines(const std::string &text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The elements are reached through the vector, so they are freed before it is destroyed.
void freeEntries(Vector *entries) {
  for (uint32_t i = 0; i < vec_size(entries); i++) free(vec_elementAt(entries, i));
  vec_destroy(entries);
}

class Manifest : public ::testing::Test {
 protected:
  std::string dir;
  // The change of directory comes first because the paths that follow, here and in the tests, are
  // relative to it.
  void SetUp() override {
    dir = makeTempDir("manifest_test");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(system("mkdir -p tree/sub lists mf"), 0);
    write("tree/a", "alpha\n");
    write("tree/sub/b", "beta\n");
    write("tree/c", "gamma\n");
  }
  // Leaves the temporary directory before deleting it, so the process is not left in a directory
  // that no longer exists.
  void TearDown() override {
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(removeTree(dir), 0);
  }
  void write(const std::string &name, const std::string &text) { std::ofstream(name) << text; }
  std::string hex(const char *path) { return sha256_file_hex(path); }
  // The stamp becomes the datestamp that ranks manifests against each other; files is pasted in as
  // raw XML, so a test can also pass elements that do not belong there.
  std::string manifest(long stamp, const std::string &files) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n  <content datestamp=\"" +
           std::to_string(stamp) + "\">\n" + files + "  </content>\n</package>\n";
  }
  std::string fileEl(const std::string &name, const std::string &digest) {
    return "<file name=\"" + name + "\"><hash>" + digest + "</hash></file>\n";
  }
};

TEST_F(Manifest, HashListNamesFollowTheWalk) {
  // Walking "." from inside the tree gives names that begin with "./". The list is written to a
  // sibling directory so that the walk does not meet it.
  ASSERT_EQ(chdir("tree"), 0);
  ASSERT_TRUE(shahash_writeList(0, ".", "../lists/h.txt"));
  ASSERT_EQ(chdir(".."), 0);
  std::vector<std::string> expect = {hex("tree/a") + " *./a", hex("tree/c") + " *./c",
                                     hex("tree/sub/b") + " *./sub/b"};
  // Lines begin with the digest, so their sorted order depends on file contents and cannot be
  // written down by name.
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(sortedLines(slurp("lists/h.txt")), expect);
  // With this first argument the names carry backslashes, although the walk itself uses the host's
  // slashes.
  ASSERT_TRUE(shahash_writeList(0x10000, "tree", "lists/w.txt"));
  EXPECT_NE(slurp("lists/w.txt").find(" *tree\\sub\\b\n"), std::string::npos);
  // The missing directory is not created for the list; the call reports failure.
  EXPECT_FALSE(shahash_writeList(0, "tree", "nodir/x.txt"));
}

TEST_F(Manifest, VerifyingAList) {
  ASSERT_TRUE(shahash_writeList(0, "tree", "lists/h.txt"));
  EXPECT_TRUE(shahash_verifyList(nullptr, "lists/h.txt"));
  // Names relative to a base directory; the list path from where we are.
  write("lists/b.txt", hex("tree/a") + "  a\n" + hex("tree/c") + " *c\n");
  // Both separators are accepted, two spaces for a and a space with an asterisk for c.
  EXPECT_TRUE(shahash_verifyList("tree", "lists/b.txt"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir);  // restored
  // Upper-case digits never verify.
  std::string upper = hex("tree/a");
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  write("lists/u.txt", upper + " *tree/a\n");
  EXPECT_FALSE(shahash_verifyList(nullptr, "lists/u.txt"));
  write("lists/e.txt", "");
  // An empty list fails, so a truncated list cannot pass for having nothing to check.
  EXPECT_FALSE(shahash_verifyList(nullptr, "lists/e.txt"));
  write("lists/m.txt", "nodigest\n");
  EXPECT_FALSE(shahash_verifyList(nullptr, "lists/m.txt"));
  EXPECT_FALSE(shahash_verifyList(nullptr, "lists/none.txt"));
  write("lists/g.txt", hex("tree/a") + " *tree/gone\n");
  EXPECT_FALSE(shahash_verifyList(nullptr, "lists/g.txt"));
  // A changed file fails the check.
  write("tree/c", "changed\n");
  // The same list passed at the start of the test, so only the new content of tree/c can make it
  // fail.
  EXPECT_FALSE(shahash_verifyList(nullptr, "lists/h.txt"));
}

TEST_F(Manifest, ReadingAListForOneByOneChecks) {
  write("lists/r.txt", hex("tree/a") + " *a\n" + hex("tree/c") + " *c\n");
  // The second argument is put before the listed names, so "a" comes back as "tree/a".
  Vector *entries = shahash_readList("lists/r.txt", "tree");
  ASSERT_EQ(vec_size(entries), 2u);
  const ManifestEntry *e = static_cast<const ManifestEntry *>(vec_elementAt(entries, 0));
  EXPECT_STREQ(e->name, "tree/a");
  EXPECT_TRUE(shahash_checkFile(e->digest, e->name));
  EXPECT_FALSE(shahash_checkFile(e->digest, "tree/c"));
  EXPECT_FALSE(shahash_checkFile(e->digest, "tree/none"));
  EXPECT_TRUE(shahash_checkEntries(entries));
  // A null vector fails, so the null that shahash_readList gives for a bad list can be handed
  // straight on.
  EXPECT_FALSE(shahash_checkEntries(nullptr));
  freeEntries(entries);
  write("lists/bad.txt", hex("tree/a") + " *a\nbroken\n");
  // One broken line rejects the whole list, including the good line before it.
  EXPECT_EQ(shahash_readList("lists/bad.txt", nullptr), nullptr);
  write("lists/e.txt", "");
  EXPECT_EQ(shahash_readList("lists/e.txt", nullptr), nullptr);
}

TEST_F(Manifest, WrittenManifestChecksAndNewestDecides) {
  shahash_makeManifest("tree", "mf", nullptr);
  EXPECT_TRUE(shahash_checkManifests(nullptr, "mf"));
  std::string a = hex("tree/a");
  // Has the 64 digits of a SHA-256 in hex, so the entry is well formed and fails only when
  // compared.
  std::string wrong(64, '0');
  // An older manifest with a wrong digest loses to the written one; a newer
  // one with a wrong digest wins and the check fails.
  write("mf/zep1.xml", manifest(1, fileEl("tree/a", wrong)));
  EXPECT_TRUE(shahash_checkManifests(nullptr, "mf"));
  // The upper-case file name is picked up too, and its stamp is above the one just written for the
  // tree.
  write("mf/ZEP9999999999.XML", manifest(9999999999, fileEl("tree/a", wrong)));
  EXPECT_FALSE(shahash_checkManifests(nullptr, "mf"));
  write("mf/zep9999999999.xml", manifest(9999999999, fileEl("tree/a", a)));
  // Both files carry the same stamp, so the wrong one has to go before the check or the two would
  // tie.
  unlink("mf/ZEP9999999999.XML");
  EXPECT_TRUE(shahash_checkManifests(nullptr, "mf"));
}

TEST_F(Manifest, MalformedManifestsContributeNothing) {
  EXPECT_FALSE(shahash_checkManifests(nullptr, "mf"));  // none at all
  write("mf/zep1.xml", manifest(1, "<other/>\n"));
  write("mf/zep2.xml", "not xml");
  write("mf/zep3.xml", "<?xml version=\"1.0\"?>\n<package><stray/></package>\n");
  // Manifests that are present but yield no entries pass, unlike an empty directory, which fails
  // above.
  EXPECT_TRUE(shahash_checkManifests(nullptr, "mf"));
  write("mf/zep4.xml", manifest(4, fileEl("a", hex("tree/a"))));
  // The entry is named "a", so it is found only with tree as the base directory.
  EXPECT_TRUE(shahash_checkManifests("tree", "mf"));
  EXPECT_FALSE(shahash_checkManifests(nullptr, "mf"));  // "a" is not here
}

TEST_F(Manifest, WalkDoesNotLoopThroughALinkBackUp) {
  // The link leads from tree/sub back to tree, so following it would go through sub/up/sub/up
  // without end.
  ASSERT_EQ(symlink("..", "tree/sub/up"), 0);
  Vector *files = vec_new();
  process_dir(0, files, "tree", "tree");
  // Just a, c and sub/b count; the link adds no entry of its own.
  EXPECT_EQ(vec_size(files), 3u);
  freeEntries(files);
}

}  // namespace
