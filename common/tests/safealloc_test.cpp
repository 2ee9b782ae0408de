// Checked allocation: zero-filled blocks, concatenation, the formatting cut
// at 4095 characters and the fatal path on exhausted memory.
#include "common/safealloc.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(SafeAlloc, BlocksAreZeroFilled) {
  unsigned char *p = (unsigned char *)safe_calloc(64);
  for (int i = 0; i < 64; i++) EXPECT_EQ(p[i], 0);
  free(p);
  free(safe_calloc(0));  // a usable, freeable block
}

TEST(SafeAlloc, Concatenation) {
  char *a = safe_strcat("ab", "cd");
  EXPECT_STREQ(a, "abcd");
  char *b = safe_strcatFree(a, "");  // frees a
  EXPECT_STREQ(b, "abcd");
  free(b);
  char *c = safe_sprintf("%d-%s", 7, "x");
  EXPECT_STREQ(c, "7-x");
  free(c);
}

TEST(SafeAlloc, FormattingIsCutAt4095Characters) {
  std::string fits(4095, 'f'), over(4096, 'o');
  testing::internal::CaptureStderr();
  char *a = safe_sprintf("%s", fits.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::string(a), fits);
  free(a);

  testing::internal::CaptureStderr();
  char *b = safe_sprintf("%s", over.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "buffer overflow in vsnprintf");
  EXPECT_EQ(std::string(b), over.substr(0, 4095));
  free(b);
}

#if defined(__SANITIZE_ADDRESS__)
#define KV8_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV8_ASAN 1
#endif
#endif

#ifndef KV8_ASAN
// The sanitizer's allocator reports a failed allocation itself, so this runs
// only in the plain build.
void exhaust() {
  struct rlimit lim = {512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &lim);
  void *p = safe_calloc(0xF0000000u);
  fprintf(stderr, "returned %p\n", p);
  exit(0);
}

TEST(SafeAllocDeathTest, ExhaustedMemoryIsFatalMessage296) {
  EXPECT_EXIT(exhaust(), testing::ExitedWithCode(1), "\\(296\\) out of memory");
}
#endif

}  // namespace
