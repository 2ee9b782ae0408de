// The catalogue built into every program is the shipped file, byte for byte,
// and a program without an installed catalogue loads it.
#include "common/alert.h"

#include <gtest/gtest.h>

#include "common/tests/support/testmsg.h"
#include "common/vector.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace testmsg;

TEST(BuiltinCatalogue, EqualsTheShippedFile) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  ASSERT_NE(src, nullptr);
  std::string shipped = slurp(std::string(src) + "/../data/dat/en_msgs.txt");
  ASSERT_FALSE(shipped.empty());
  ASSERT_EQ(kv8_builtin_catalogue_len, shipped.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(kv8_builtin_catalogue), kv8_builtin_catalogue_len),
            shipped);
}

TEST(BuiltinCatalogue, UsedWhenNoFileIsInstalled) {
  // The test program lies outside an installation and runs where no
  // en_msgs.txt is: the search ends at the extracted built-in copy.
  std::string path = msg_file_path();
  EXPECT_EQ(path.rfind("/tmp/kv", 0), 0u) << path;
  EXPECT_EQ(slurp(path),
            std::string(reinterpret_cast<const char *>(kv8_builtin_catalogue), kv8_builtin_catalogue_len));
  EXPECT_EQ(msg_file_path(), path) << "the copy is made once";
  std::remove(path.c_str());
  std::string again = msg_file_path();
  EXPECT_EQ(slurp(again).size(), kv8_builtin_catalogue_len);
  msg_init();
  EXPECT_STREQ(msg_catalogueFile(), again.c_str());
  MessageRecord *r = msg_lookup(917);
  EXPECT_EQ(r->kind, MSG_KIND_ERROR);
  EXPECT_STREQ(r->text, "argument too long");
  free(r);
}

// Every entry of the shipped file is well formed and in ascending order, the
// header is the 16 documented comment lines, and the file reads without a
// single malformed-line report.
TEST(BuiltinCatalogue, ShippedFileIsWellFormed) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  ASSERT_NE(src, nullptr);
  std::string path = std::string(src) + "/../data/dat/en_msgs.txt";
  std::istringstream lines(slurp(path));
  std::string line;
  int number = 0, header = 0, entries = 0;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i <= 16) {
      EXPECT_EQ(line.rfind('#', 0), 0u) << "header line " << i;
      ++header;
      continue;
    }
    ASSERT_NE(line.rfind('#', 0), 0u) << "line " << i;
    size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    ASSERT_NE(t2, std::string::npos) << "line " << i << ": " << line;
    int n = std::stoi(line.substr(0, t1));
    EXPECT_GT(n, number) << "line " << i << " is out of order";
    EXPECT_LT(n, 10001);
    std::string type = line.substr(t1 + 1, t2 - t1 - 1);
    EXPECT_TRUE(type == "E" || type == "F" || type == "M" ||
                (type.find_first_not_of("-0123456789") == std::string::npos && std::stoi(type) >= -9 &&
                 std::stoi(type) <= 9))
        << "line " << i << ": type " << type;
    EXPECT_GT(line.size(), t2 + 1) << "line " << i << " has no text";
    EXPECT_LT(line.size(), 255u) << "line " << i << " is longer than the reader takes";
    number = n;
    ++entries;
  }
  EXPECT_EQ(header, 16);
  msg_setOutputHook(capture);
  uint32_t highest = 0;
  Vector *cat = msg_parseCatalogue(path.c_str(), &highest);
  msg_setOutputHook(nullptr);
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(out, "");
  EXPECT_EQ(highest, static_cast<uint32_t>(number));
  uint32_t stored = 0;
  for (uint32_t i = 0; i < vec_size(cat); ++i) stored += vec_elementAt(cat, i) != nullptr;
  EXPECT_EQ(stored, static_cast<uint32_t>(entries));
  msg_freeCatalogue(cat);
}

// The build-time index of the built-in text gives every number the record
// the parser makes of that text (kind, level, text), and no other number.
TEST(BuiltinCatalogue, IndexAgreesWithTheParser) {
  std::string path = testing::TempDir() + "/index_msgs.txt";
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(kv8_builtin_catalogue), kv8_builtin_catalogue_len);
  }
  uint32_t highest = 0;
  Vector *cat = msg_parseCatalogue(path.c_str(), &highest);
  ASSERT_NE(cat, nullptr);
  ASSERT_GT(kv8_builtin_index_count, 0u) << "the shipped catalogue must be indexed";
  EXPECT_EQ(kv8_builtin_index_highest, highest);
  unsigned row = 0;
  for (uint32_t n = 0; n < 10001; ++n) {
    const auto *r = n < vec_size(cat) ? static_cast<const MessageRecord *>(vec_elementAt(cat, n)) : nullptr;
    bool indexed = row < kv8_builtin_index_count && kv8_builtin_index[row].number == n;
    ASSERT_EQ(indexed, r != nullptr) << "number " << n;
    if (!r) continue;
    const BuiltinMessage &e = kv8_builtin_index[row++];
    EXPECT_EQ(e.kind, r->kind) << n;
    EXPECT_EQ(e.level, r->level) << n;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(kv8_builtin_catalogue) + e.offset, e.length), r->text)
        << n;
  }
  EXPECT_EQ(row, kv8_builtin_index_count);
  msg_freeCatalogue(cat);
  std::remove(path.c_str());
}

}  // namespace
