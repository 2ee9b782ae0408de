// The counting table: counts, the top list and its order, identity of keys.
#include "common/tally_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/hash.h"
#include "common/vector.h"

namespace {

// Receives the keys themselves, here C strings, and decides the order of entries whose counts are
// equal.
int byText(const void *a, const void *b) { return strcmp(static_cast<const char *>(a), static_cast<const char *>(b)); }

const TallyEntry *topAt(TallyTable *t, uint32_t i) {
  return static_cast<const TallyEntry *>(vec_elementAt(tally_topList(t), i));
}

TEST(Tally, TopListKeepsTheMostCountedBestFirst) {
  TallyTable *t = tally_new(13, 2, hash_strHash, byText);
  EXPECT_EQ(tally_top(t), nullptr);
  const char *a = "a", *b = "b", *c = "c";
  const char *seq[] = {a, a, b, c, c, c};
  uint32_t counts[6];
  // The running counts are a 1, a 2, b 1, c 1, c 2, c 3. The table keeps two top entries, so b
  // with its single count drops out.
  for (int i = 0; i < 6; i++) counts[i] = tally_add(t, seq[i]);
  EXPECT_EQ(counts[1], 2u);
  EXPECT_EQ(counts[5], 3u);
  ASSERT_EQ(vec_size(tally_topList(t)), 2u);
  EXPECT_EQ(tally_entryKey(topAt(t, 0)), c);
  EXPECT_EQ(tally_entryCount(topAt(t, 0)), 3u);
  EXPECT_EQ(tally_entryKey(topAt(t, 1)), a);
  EXPECT_EQ(tally_top(t), c);
  tally_reset(t);
  EXPECT_EQ(tally_top(t), nullptr);
  EXPECT_EQ(tally_add(t, a), 1u);
  tally_destroy(t);
}

TEST(Tally, NewKeyEntersOnlyWhenItPassesTheLast) {
  TallyTable *t = tally_new(13, 2, hash_strHash, byText);
  const char *a = "a", *b = "b", *c = "c";
  for (int i = 0; i < 3; i++) {
    tally_add(t, b);
    tally_add(t, a);
  }
  EXPECT_EQ(tally_entryKey(topAt(t, 0)), a);  // equal counts: compare function
  // Three adds bring c level with a and b at 3, but it sorts after b and stays off the two-entry
  // list. The fourth add makes it 4, so c goes first and b falls off.
  for (int i = 0; i < 3; i++) tally_add(t, c);
  EXPECT_EQ(tally_entryKey(topAt(t, 0)), a);
  EXPECT_EQ(tally_entryKey(topAt(t, 1)), b);
  EXPECT_EQ(tally_add(t, c), 4u);
  EXPECT_EQ(tally_entryKey(topAt(t, 0)), c);
  EXPECT_EQ(tally_entryKey(topAt(t, 1)), a);
  tally_destroy(t);
}

TEST(Tally, KeysMatchByIdentity) {
  TallyTable *t = tally_new(13, 1, hash_strHash, nullptr);
  // Two arrays have equal text, and so equal hashes, but different addresses. Literals would not
  // do, as the compiler may merge equal ones.
  char x[] = "same", y[] = "same";
  EXPECT_EQ(tally_add(t, x), 1u);
  EXPECT_EQ(tally_add(t, y), 1u);
  EXPECT_EQ(tally_add(t, x), 2u);
  tally_destroy(t);
  // Null tables are accepted by all three calls.
  tally_destroy(nullptr);
  tally_reset(nullptr);
  EXPECT_EQ(tally_topList(nullptr), nullptr);
}

}  // namespace
