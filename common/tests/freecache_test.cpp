// Free cache: the kept-object limit and zero-filled reuse.
#include "common/freecache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// freecache_add returns the number of free objects after the add, and 0 for an object it did not
// keep. With the default limit the last add in the loop returns 8192, and the one after it returns
// 0 while the count stays at 8192.
TEST(FreeCache, KeepsAtMostItsLimit) {
  FreeCache *fc = freecache_new(16, FREECACHE_DEFAULT_MAX);
  EXPECT_TRUE(freecache_isEmpty(fc));
  uint32_t last = 0;
  for (uint32_t i = 0; i < FREECACHE_DEFAULT_MAX; i++) last = freecache_add(fc, malloc(16));
  EXPECT_EQ(last, 8192u);
  EXPECT_TRUE(freecache_isFull(fc));
  EXPECT_EQ(freecache_add(fc, malloc(16)), 0u);  // released to the system
  EXPECT_EQ(freecache_numFree(fc), 8192u);
  EXPECT_EQ(freecache_maxFree(fc), 8192u);
  EXPECT_EQ(freecache_destroy(fc), 0);
}

TEST(FreeCache, ObjectsComeBackZeroFilled) {
  FreeCache *fc = freecache_new(24, 4);
  char *a = (char *)freecache_get(fc);
  EXPECT_EQ(freecache_numFree(fc), 0u);
  // Sets all 24 bytes to a non-zero value, so the check below passes only if the whole object is
  // cleared between the add and the next get.
  memset(a, 0xAB, 24);
  EXPECT_EQ(freecache_add(fc, a), 1u);
  char *b = (char *)freecache_get(fc);
  EXPECT_EQ(b, a);
  for (int i = 0; i < 24; i++) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(freecache_numFree(fc), 0u);
  // The object was taken out again, so it belongs to the caller and the cache no longer counts it.
  free(b);
  freecache_destroy(fc);

  EXPECT_EQ(freecache_get(nullptr), nullptr);
  // A null cache counts as full and empty at once.
  EXPECT_TRUE(freecache_isFull(nullptr));
  EXPECT_TRUE(freecache_isEmpty(nullptr));
  EXPECT_EQ(freecache_numFree(nullptr), 0u);
}

TEST(FreeCache, PrintListsTheFreeObjects) {
  FreeCache *fc = freecache_new(8, 3);
  void *a = malloc(8), *b = malloc(8);
  freecache_add(fc, a);
  freecache_add(fc, b);
  testing::internal::CaptureStderr();
  freecache_print(fc);
  std::string out = testing::internal::GetCapturedStderr();
  char want[256];
  // The list is last in, first out: b was added after a and is printed before it.
  snprintf(want, sizeof want,
           "Freecache: %p\n\tobj_size: 8\n\tnum_free: 2\n\tmax_free: 3\n\tfree_list:\n\t\t[%p]\n\t\t[%p]\n",
           (void *)fc, b, a);
  EXPECT_EQ(out, want);
  freecache_destroy(fc);
}

TEST(FreeCacheDeathTest, Preconditions) {
  EXPECT_DEATH(freecache_new(0, 1), "`obj_size != 0'");
  EXPECT_DEATH(freecache_new(8, 0), "`max_objs != 0'");
  // Size 4 passes the non-zero check but is smaller than an 8-byte pointer. The patterns are
  // regular expressions, hence the escaped parentheses.
  EXPECT_DEATH(freecache_new(4, 1), "`obj_size >= sizeof \\(void\\*\\)'");
  EXPECT_DEATH(freecache_add(nullptr, nullptr), "freecache_add: Assertion `fc != NULL'");
}

}  // namespace
