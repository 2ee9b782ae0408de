// Command-file lines: every argument the driver writes is read back by the
// passes' argument reader exactly as it was, blanks, quotes and
// backslashes included.
#include <gtest/gtest.h>

#include <string>

#include "common/args.h"
#include "drover/app.h"

TEST(CommandFileLineTest, ReadsBackExactly) {
  const char *const args[] = {
      "-DMSG=hello world", "-DQ=\"x\"", "-DC='c'", "-DP=a\\b", "trailing\\", "\\\\server\\share",
      "\"quoted blank\" and 'single'", "plain", "", "a\\ b", "it's \"both\" \\ here",
  };
  for (const char *arg : args) {
    // A line of the file, as the reader gets it.
    std::string line = std::string(command_file_line(arg)) + "\n";
    char **argv = osdep_getArgs(line.c_str(), "pass");
    ASSERT_EQ(osdep_argCount(), 2) << "line: " << line;
    EXPECT_EQ(std::string(argv[1]), std::string(arg)) << "line: " << line;
  }
}

TEST(CommandFileLineTest, QuotingOfTheFormat) {
  EXPECT_STREQ(command_file_line("-DMSG=a b"), "\"-DMSG=a b\"");
  EXPECT_STREQ(command_file_line("-DQ=\"x\""), "-DQ=\\\"x\\\"");
  EXPECT_STREQ(command_file_line("main.c"), "main.c");
}
