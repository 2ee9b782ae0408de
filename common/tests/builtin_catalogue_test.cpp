// The catalogue built into every program is the shipped file, byte for byte,
// and a program without an installed catalogue loads it.
#include "common/alert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(BuiltinCatalogue, EqualsTheShippedFile) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  ASSERT_NE(src, nullptr);
  std::string shipped = readFile(std::string(src) + "/../data/dat/en_msgs.txt");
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
  EXPECT_EQ(readFile(path),
            std::string(reinterpret_cast<const char *>(kv8_builtin_catalogue), kv8_builtin_catalogue_len));
  EXPECT_EQ(msg_file_path(), path) << "the copy is made once";
  std::remove(path.c_str());
  std::string again = msg_file_path();
  EXPECT_EQ(readFile(again).size(), kv8_builtin_catalogue_len);
  msg_init();
  EXPECT_STREQ(msg_catalogueFile(), again.c_str());
  MessageRecord *r = msg_lookup(917);
  EXPECT_EQ(r->kind, MSG_KIND_ERROR);
  EXPECT_STREQ(r->text, "argument too long");
  free(r);
}

}  // namespace
