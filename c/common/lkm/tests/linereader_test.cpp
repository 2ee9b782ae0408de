// The whole-line reader (lines of any length, the unfinished last line kept
// or dropped as the caller asks) and the loop guard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "c/common/lkm/linereader.h"

namespace {

// The rewind is needed because the position stands at the end after the write; tmpfile removes the
// file once the caller closes it.
FILE *streamOf(const std::string &text) {
  FILE *f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  rewind(f);
  return f;
}

std::string take(char *line) {
  std::string s = line ? line : "<none>";
  free(line);
  return s;
}

TEST(WholeLine, LengthsAroundTheFirstBuffer) {
  // A line of n characters takes n + 2 bytes with its newline and NUL: 148 exactly fills the first
  // buffer of 150, and 149 is the shortest that must enlarge it.
  for (size_t n : {148u, 149u, 150u, 1000u}) {
    std::string line(n, 'x');
    FILE *f = streamOf(line + "\nnext\n");
    size_t len = 0, cap = 0;
    char *got = read_whole_line(f, &len, &cap);
    EXPECT_EQ(len, n + 1) << n;
    EXPECT_GT(cap, len) << n;
    if (n + 2 <= 150) {
      EXPECT_EQ(cap, 150u) << n;  // no enlargement needed
    }
    EXPECT_EQ(take(got), line + "\n");
    EXPECT_EQ(take(read_whole_line_simple(f)), "next\n");
    EXPECT_EQ(read_whole_line_simple(f), nullptr);
    fclose(f);
  }
}

TEST(WholeLine, UnterminatedLastLineIsReturnedOrDropped) {
  FILE *f = streamOf("one\nlast");
  size_t len = 0;
  EXPECT_EQ(take(read_whole_line_length(f, &len)), "one\n");
  EXPECT_EQ(take(read_whole_line_length(f, &len)), "last");
  EXPECT_EQ(len, 4u);
  // At the end the length is set back to 0, not left at the 4 of the line before.
  EXPECT_EQ(read_whole_line_length(f, &len), nullptr);
  EXPECT_EQ(len, 0u);
  fclose(f);

  // The LKM reader's form drops the unfinished line.
  f = streamOf("one\nlast");
  EXPECT_EQ(take(read_complete_line(f)), "one\n");
  EXPECT_EQ(read_complete_line(f), nullptr);
  fclose(f);
}

TEST(LoopGuard, TenTicksThenStop) {
  LoopGuard *g = loopguard_new(10);
  // The guard allows exactly its limit: ticks 1 to 10 succeed and the 11th fails, yet it is
  // counted too, hence 11 below.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(loopguard_tick(g)) << i;
  EXPECT_FALSE(loopguard_tick(g));
  EXPECT_FALSE(loopguard_ok(g));
  EXPECT_EQ(loopguard_count(g), 11u);
  loopguard_init(g);
  EXPECT_TRUE(loopguard_ok(g));
  EXPECT_EQ(loopguard_count(g), 0u);
  loopguard_free(g);
  EXPECT_FALSE(loopguard_tick(nullptr));
  EXPECT_FALSE(loopguard_ok(nullptr));
}

}  // namespace
