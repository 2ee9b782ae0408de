// Skip list: order, lookups around a key, removal, reproducible levels and
// the tracking statistics.
#include "common/skiplist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/contrack.h"
#include "common/tests/support/testvalues.h"
#include "common/vector.h"

namespace {

using namespace testvalues;

std::vector<uintptr_t> keysOf(const SkipList *h) { return takeValues(skiplist_keys(h)); }

// Every level of the list is in (hash, compare) order and level 0 holds
// exactly `count` nodes.
void expectWellFormed(const SkipList *h) {
  // Each node is linked at level 0, so this walk alone must agree with the stored count. A failed
  // ASSERT below leaves only this helper; the calling test carries on.
  uint32_t n = 0;
  for (SkipListNode *x = h->head->forward[0]; x; x = x->forward[0])
    n++;
  EXPECT_EQ(n, h->count);
  ASSERT_GE(h->head->level, 1u);
  ASSERT_LE(h->head->level, 16u);
  // Only levels in use are checked, each along its own forward links.
  for (uint32_t i = 0; i < h->head->level; i++)
    for (SkipListNode *x = h->head->forward[i]; x && x->forward[i]; x = x->forward[i]) {
      SkipListNode *y = x->forward[i];
      // The compare function decides only between equal hashes. The order is strict, so a key
      // stored twice fails as well.
      ASSERT_TRUE(x->hash < y->hash || (x->hash == y->hash && h->compare(x->key, y->key) < 0));
    }
}

TEST(SkipList, StringHash) {
  // The values follow h = 2 * (h + c): 'a' is 97 and gives 194, then 'b' gives 2 * (194 + 98) =
  // 584.
  EXPECT_EQ(skiplist_strHash("a"), 194u);
  EXPECT_EQ(skiplist_strHash("ab"), 584u);
  EXPECT_EQ(skiplist_strHash(""), 0u);
  // Characters count as signed bytes.
  EXPECT_EQ(skiplist_strHash("\xff"), static_cast<uint32_t>(-2));
}

TEST(SkipList, DefaultOrderAndDuplicates) {
  SkipList *h = skiplist_new(nullptr, nullptr, nullptr);
  EXPECT_EQ(skiplist_insert(h, P(3), P(30)), 1);
  EXPECT_EQ(skiplist_insert(h, P(1), P(10)), 1);
  EXPECT_EQ(skiplist_insert(h, P(2), P(20)), 1);
  // A key already present is refused with 0, and its old value 10 stays, as the lookup below
  // shows.
  EXPECT_EQ(skiplist_insert(h, P(1), P(99)), 0);
  EXPECT_EQ(keysOf(h), (std::vector<uintptr_t>{1, 2, 3}));
  EXPECT_EQ(U(skiplist_lookup(h, P(1))), 10u);  // the refused insert changed nothing
  EXPECT_EQ(skiplist_count(h), 3u);
  EXPECT_EQ(U(skiplist_firstValue(h)), 10u);

  // With the defaults only the low 32 bits tell keys apart.
  EXPECT_EQ(skiplist_insert(h, P((uint64_t(1) << 32) + 3), P(1)), 0);
  // Cut to 32 bits the key is 2, which is in the list. The insertion above was refused in the same
  // way, as 3.
  EXPECT_EQ(skiplist_haskey(h, P((uint64_t(1) << 32) + 2)), 1);

  Vector *vals = skiplist_values(h);
  ASSERT_EQ(vec_size(vals), 3u);
  EXPECT_EQ(U(vec_elementAt(vals, 0)), 10u);
  EXPECT_EQ(U(vec_elementAt(vals, 2)), 30u);
  // The vector is the caller's to destroy, separately from the list.
  vec_destroy(vals);
  skiplist_destroy(h);
  skiplist_destroy(nullptr);
}

TEST(SkipList, LookupsAroundAKey) {
  SkipList *h = skiplist_new(nullptr, nullptr, nullptr);
  for (uintptr_t k : {5, 1, 3})
    skiplist_insert(h, P(k), P(k * 10));
  // A 0 in the table stands for a null result; stored values are ten times the key, so none is 0.
  // Key 3 shows the difference at an exact match: it counts for the lookup at or before, giving
  // 30, but not for the one after, giving 50.
  struct Case {
    uintptr_t key, atOrBefore, after;
  } cases[] = {
      {0, 0, 10}, {1, 10, 30}, {2, 10, 30}, {3, 30, 50},
      {4, 30, 50}, {5, 50, 0}, {6, 50, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(U(skiplist_lookupAtOrBefore(h, P(c.key))), c.atOrBefore) << c.key;
    EXPECT_EQ(U(skiplist_lookupAfter(h, P(c.key))), c.after) << c.key;
  }
  EXPECT_EQ(skiplist_lookup(h, P(4)), nullptr);
  skiplist_destroy(h);
}

TEST(SkipList, RemoveAndRemoveAll) {
  EXPECT_EQ(skiplist_haskey(nullptr, P(1)), 0);
  SkipList *h = skiplist_new(nullptr, nullptr, nullptr);
  EXPECT_EQ(skiplist_remove(h, P(7)), nullptr);
  // Values start at 1001, so a null from skiplist_remove can only mean that the key was absent.
  for (uintptr_t k = 1; k <= 200; k++)
    skiplist_insert(h, P(k), P(k + 1000));
  EXPECT_EQ(U(skiplist_remove(h, P(50))), 1050u);
  EXPECT_EQ(skiplist_remove(h, P(50)), nullptr);
  EXPECT_EQ(skiplist_count(h), 199u);
  expectWellFormed(h);
  uint32_t levelBefore = h->head->level;
  // This pass meets 50 again, which is already gone; removing a missing key changes nothing.
  for (uintptr_t k = 1; k <= 200; k++)
    skiplist_remove(h, P(k));
  EXPECT_EQ(h->head->level, levelBefore);  // removal never lowers the level

  // Unlike single removals, this brings the level back to 1. The insertions that follow show that
  // the emptied list can be used again.
  skiplist_removeAll(h);
  EXPECT_EQ(h->head->level, 1u);
  EXPECT_EQ(skiplist_count(h), 0u);
  EXPECT_EQ(skiplist_firstValue(h), nullptr);
  for (uintptr_t k : {9, 4, 6})
    EXPECT_EQ(skiplist_insert(h, P(k), P(k)), 1);
  EXPECT_EQ(keysOf(h), (std::vector<uintptr_t>{4, 6, 9}));
  expectWellFormed(h);
  skiplist_destroy(h);
}

// Hash by bucket, order by string within a bucket: many equal hashes.
uint32_t lengthHash(const void *k) { return static_cast<uint32_t>(std::string(static_cast<const char *>(k)).size()); }
// Only the sign matters to the list; 0 makes two keys the same, even when they are different
// pointers.
int strCmp(const void *a, const void *b) {
  return std::string(static_cast<const char *>(a)).compare(static_cast<const char *>(b));
}

TEST(SkipList, EqualHashesOrderByCompare) {
  SkipList *h = skiplist_new(lengthHash, strCmp, nullptr);
  const char *words[] = {"pear", "fig", "kiwi", "apple", "date", "ab", "fig"};
  int inserted = 0;
  for (const char *w : words)
    inserted += skiplist_insert(h, const_cast<char *>(w), const_cast<char *>(w));
  // The second "fig" has the same length and text as the first, so six of the seven words go in.
  EXPECT_EQ(inserted, 6);
  std::vector<std::string> got;
  Vector *v = skiplist_keys(h);
  for (uint32_t i = 0; i < vec_size(v); i++)
    got.push_back(static_cast<const char *>(vec_elementAt(v, i)));
  vec_destroy(v);
  // Length comes first, then the alphabet: 2 for "ab", 3 for "fig", 4 for "date", "kiwi" and
  // "pear", 5 for "apple".
  EXPECT_EQ(got, (std::vector<std::string>{"ab", "fig", "date", "kiwi", "pear", "apple"}));
  // "dog" has the hash of "fig" and sorts before it.
  EXPECT_STREQ(static_cast<const char *>(skiplist_lookupAtOrBefore(h, const_cast<char *>("dog"))), "ab");
  EXPECT_STREQ(static_cast<const char *>(skiplist_lookupAfter(h, const_cast<char *>("dog"))), "fig");
  expectWellFormed(h);
  skiplist_destroy(h);
}

// Random operations against std::map, with a coarse hash so that equal-hash
// runs are long and both ordering rules are exercised.
uint32_t coarseHash(const void *k) { return static_cast<uint32_t>(U(k) / 16); }

TEST(SkipList, MatchesOrderedMapUnderRandomOperations) {
  // Dividing by 16 never reverses two keys, so hash order followed by the default compare equals
  // plain numeric order. The std::map comparison depends on that; a hash that scattered the keys
  // would give another order.
  SkipList *h = skiplist_new(coarseHash, nullptr, nullptr);
  std::map<uintptr_t, uintptr_t> ref;
  // The fixed seed gives the same operations in each run, so a failure can be repeated.
  std::mt19937 gen(12345);
  for (int step = 0; step < 20000; step++) {
    // Keys run from 1 to 600, so no value k * 3 is 0 and 0 can stand for a null result. The small
    // range makes duplicates and repeated removals frequent.
    uintptr_t k = gen() % 600 + 1;
    switch (gen() % 4) {
    case 0:
    case 1: {
      // emplace keeps an existing entry, just as the list refuses a duplicate, so both sides hold
      // the same value afterwards.
      bool fresh = ref.emplace(k, k * 3).second;
      ASSERT_EQ(skiplist_insert(h, P(k), P(k * 3)), fresh ? 1 : 0);
      break;
    }
    case 2: {
      auto it = ref.find(k);
      ASSERT_EQ(U(skiplist_remove(h, P(k))), it == ref.end() ? 0 : it->second);
      if (it != ref.end())
        ref.erase(it);
      break;
    }
    default: {
      auto ub = ref.upper_bound(k);
      ASSERT_EQ(U(skiplist_lookupAfter(h, P(k))), ub == ref.end() ? 0 : ub->second);
      // The step back from upper_bound lands on the last key not greater than k, so an exact match
      // is included. At begin() there is no such key and the list must return null.
      auto lb = ref.upper_bound(k);
      uintptr_t before = lb == ref.begin() ? 0 : std::prev(lb)->second;
      ASSERT_EQ(U(skiplist_lookupAtOrBefore(h, P(k))), before);
      break;
    }
    }
  }
  ASSERT_EQ(skiplist_count(h), ref.size());
  std::vector<uintptr_t> want;
  for (auto &kv : ref)
    want.push_back(kv.first);
  EXPECT_EQ(keysOf(h), want);
  expectWellFormed(h);

  // The clone has the same keys and hash function but its own nodes: h is still walked after the
  // clone is destroyed.
  SkipList *c = skiplist_clone(h);
  EXPECT_EQ(keysOf(c), want);
  EXPECT_EQ(c->hash, h->hash);
  skiplist_destroy(c);

  uint64_t sum = 0;
  // The sum travels through the context pointer, so the lambda captures nothing and can serve as a
  // plain function pointer.
  skiplist_forEach(h, &sum, [](void *ctx, void *, void *value) {
    *static_cast<uint64_t *>(ctx) += U(value);
    return 1;
  });
  uint64_t wantSum = 0;
  for (auto &kv : ref)
    wantSum += kv.second;
  EXPECT_EQ(sum, wantSum);
  skiplist_destroy(h);
}

// The levels come from the C library's generator seeded with 0 (one number
// discarded) at the program's first insertion, so they are the same in every
// run.  Checked in a fresh process, where no insertion has drawn yet.
int levelsFollowFixedSeed() {
  // Replays the level draws next to a real list. The status is 0 for agreement, 1 when a node's
  // level differs and 2 when only the list's level does.
  SkipList *h = skiplist_new(nullptr, nullptr, nullptr);
  const int n = 500;
  // 7919 and 500 share no factor, so the keys are 0 to 499 once each in scattered order: 0, 419,
  // 338 and so on. No insertion is refused.
  for (int k = 0; k < n; k++)
    skiplist_insert(h, P((k * 7919) % n), nullptr);
  std::map<uintptr_t, uint32_t> got;
  for (SkipListNode *x = h->head->forward[0]; x; x = x->forward[0])
    got[U(x->key)] = x->level;

  // The generator is shared with the list, so it may be reseeded only after the list has been
  // filled.
  srand(0);
  (void)rand();
  uint32_t listLevel = 1;
  for (int k = 0; k < n; k++) {
    uint32_t level = 1;
    for (;;) {
      // The draw comes before the limits are tested, so a number is used up even when a limit ends
      // the loop. Testing first would shift all later levels.
      int r = rand();
      // A node climbs with a chance of about one in four, to at most 16 and at most one level
      // above the list. With the list at level 1, a first draw of 8 lifts the node to 2; the next
      // draw ends the loop whatever it is, because 2 is above 1.
      if (r % 4 != 0 || level > 15 || level > listLevel)
        break;
      level++;
    }
    // Raised only after the node is finished, so the limit above uses the level from before this
    // insertion.
    if (level > listLevel)
      listLevel = level;
    if (got[(k * 7919) % n] != level) {
      skiplist_destroy(h);
      return 1;
    }
  }
  int status = listLevel == h->head->level ? 0 : 2;
  skiplist_destroy(h);
  return status;
}

TEST(SkipListDeathTest, LevelsFollowFixedSeed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(levelsFollowFixedSeed()), testing::ExitedWithCode(0), "");
}

// Shared by the tests that capture traces, so each clears it before use.
std::vector<std::string> traceLines;
void captureTrace(const char *, int, const char *text) { traceLines.push_back(text); }

uint32_t constantHash(const void *) { return 7; }

TEST(SkipList, TrackingCountsClashesAndChains) {
  traceLines.clear();
  contrack_setTraceWriter(captureTrace);
  // Tracking matters when the list is created: h keeps its debug record and goes on counting after
  // the switch is turned off.
  skiplist_setTracking(1);
  SkipList *h = skiplist_new_func(constantHash, nullptr, nullptr, "pass.c", 42);
  skiplist_setTracking(0);
  ASSERT_NE(h->debug, nullptr);
  // The caller supplied a hash but no compare function, so only the flag for the default compare
  // is set.
  EXPECT_EQ(h->debug->flags & (CDR_VOIDCMP | CDR_VOIDHASH), CDR_VOIDCMP);
  EXPECT_EQ(skiplist_insert_func(h, P(1), P(11), "use.c", 7), 1);  // alone: no clash
  EXPECT_EQ(skiplist_insert_func(h, P(2), P(12), "use.c", 8), 1);
  EXPECT_EQ(skiplist_insert_func(h, P(3), P(13), "use.c", 9), 1);
  EXPECT_EQ(skiplist_insert_func(h, P(2), P(12), "use.c", 10), 0);
  // The refused insertion of 2 adds to neither inserts nor clashes; the two clashes are the
  // insertions of 2 and 3.
  EXPECT_EQ(h->debug->inserts, 3u);
  EXPECT_EQ(h->debug->clashes, 2u);
  EXPECT_EQ(h->debug->maxCount, 3u);
  // The refused insertion of 2 met 1 and 2 at the bottom level, then counts
  // the run 2, 3 from its position, plus one, minus one for the found key.
  EXPECT_EQ(h->debug->maxChain, 4u);
  ASSERT_EQ(traceLines.size(), 2u);
  char want[128];
  // The place named is where the list was created, not the use.c line of the insertion.
  snprintf(want, sizeof want, "SKIPLIST @ pass.c:42 (#1) clashed 1 times inserting (%p,%p)", P(2), P(12));
  EXPECT_EQ(traceLines[0], want);

  traceLines.clear();
  skiplist_print(h);
  ASSERT_GE(traceLines.size(), 6u);
  EXPECT_EQ(traceLines[0], "HEAD(   3)");
  EXPECT_EQ(traceLines[1], "KEY: NULL");
  EXPECT_EQ(traceLines[3], "    hash:   0");

  skiplist_destroy(h);
  // The writer is global, so it is put back before other tests run.
  contrack_setTraceWriter(nullptr);
}

const char *stringText(const void *key) { return static_cast<const char *>(key); }

TEST(SkipList, DumpsWithACallersKeyText) {
  traceLines.clear();
  contrack_setTraceWriter(captureTrace);
  SkipList *h = skiplist_new(skiplist_strHash, strCmp, stringText);
  skiplist_insert(h, const_cast<char *>("a"), nullptr);
  print_node(h->head, stringText);  // the head's null key must not reach stringText
  print_node(h->head->forward[0], stringText);
  std::vector<std::string> want = {
      "KEY: NULL", "    number: " + std::to_string(h->head->number), "    hash:   0",
      "    order:  " + std::to_string(h->head->level)};
  // Levels are listed from the top down. The only node appears at levels below its own height, and
  // the head's links above that are Nil.
  for (uint32_t i = h->head->level; i-- > 0;)
    want.push_back("        " + std::to_string(i) + ") " + (i < h->head->forward[0]->level ? "a" : "Nil"));
  want.push_back("KEY: a");
  want.push_back("    number: " + std::to_string(h->head->forward[0]->number));
  // The hash is printed in hexadecimal: 194 for "a" is C2.
  want.push_back("    hash:   C2");
  // Guards the range built below, which would run past the end if too few lines had been captured.
  // Lines after the expected ones are not compared.
  ASSERT_GE(traceLines.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(traceLines.begin(), traceLines.begin() + want.size()), want);
  skiplist_destroy(h);
  contrack_setTraceWriter(nullptr);
}

TEST(SkipListDeathTest, DestroyingADeadTrackedListStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process, so tracking stays unchanged in the parent. The call
  // that stops is skiplist_insert, which finds a debug record without the alive flag.
  EXPECT_DEATH(
      {
        skiplist_setTracking(1);
        SkipList *h = skiplist_new(nullptr, nullptr, nullptr);
        h->debug->flags &= ~CDR_ALIVE;
        skiplist_insert(h, P(1), P(1));
      },
      "h->debug == NULL \\|\\| isalive\\(h\\)");
}

}  // namespace
