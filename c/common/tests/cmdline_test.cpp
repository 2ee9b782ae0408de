// Command-line collection: command files expanded in place (nested ones
// too), missing command files kept as arguments, empty arguments dropped,
// backslash escapes resolved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "c/common/cmdline.h"
#include "common/vector.h"

namespace {

std::vector<std::string> collect(std::vector<std::string> args) {
  args.insert(args.begin(), "/some/where/drover");
  std::vector<char *> av;
  for (std::string &a : args) av.push_back(a.data());
  av.push_back(nullptr);
  Vector *v = cmdline_collect(static_cast<int>(args.size()), av.data(), nullptr);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < vec_size(v); ++i) out.emplace_back(static_cast<const char *>(vec_elementAt(v, i)));
  vec_destroy(v);
  return out;
}

void write(const char *path, const char *text) {
  FILE *f = std::fopen(path, "w");
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace

TEST(CmdlineTest, CommandFilesAndEscapes) {
  char dir[] = "/tmp/cmdlineXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string a = std::string(dir) + "/a.txt", b = std::string(dir) + "/b.txt";
  write(a.c_str(), "-C\nmain.c\n");
  write(b.c_str(), ("-Q\n@" + a + "\nname\\ with\\ blanks\nback\\n\n").c_str());

  EXPECT_EQ(collect({"@" + a}), (std::vector<std::string>{"-C", "main.c"}));
  EXPECT_STREQ(cmdline_programName(), "drover");
  EXPECT_EQ(collect({"x", "@" + b, "y"}),
            (std::vector<std::string>{"x", "-Q", "-C", "main.c", "name with blanks", "back\\n", "y"}));
  EXPECT_EQ(collect({"@/no/such/file", "@", ""}), (std::vector<std::string>{"@/no/such/file", "@"}));
  EXPECT_EQ(collect({"a\\ b", "c\\\\d", "e\\\"f", "g\\x"}),
            (std::vector<std::string>{"a b", "c\\d", "e\"f", "g\\x"}));
  EXPECT_EQ(cmdline_kvdebugGiven(), 0);

  // A command file that names itself is expanded once; the inner mention
  // stays an argument.
  std::string self = std::string(dir) + "/self.txt";
  write(self.c_str(), ("-V\n@" + self + "\n").c_str());
  EXPECT_EQ(collect({"@" + self}), (std::vector<std::string>{"-V", "@" + self}));
  std::remove(self.c_str());
  std::remove(a.c_str());
  std::remove(b.c_str());
  rmdir(dir);
}
