// Container tracking: records kept by the container operations and the
// exit-time master-list reports.  Tracking is program-wide and stays on once
// switched on, so the tests of this file run in order and build on each
// other's state.
#include "common/contrack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hash.h"
#include "common/vector.h"

namespace {

// Collects the report lines of all tests here. Each test clears it just before the output it wants
// to check.
std::vector<std::string> lines;
void capture(const char *, int, const char *text) { lines.push_back(text); }

// Formats an address with %p, the way the reports print it, so that whole lines can be compared.
std::string ptr(const void *p) {
  char buf[32];
  snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

// Looks for an exact whole line, not a part of one.
bool has(const std::string &line) {
  for (const std::string &l : lines)
    if (l == line) return true;
  return false;
}

Vector *before;  // made before tracking was switched on

// Death tests run first, so every test switches tracking on through this.
void tracking_on() {
  // Tracking stays on once set, so the switch happens only once per process. The vector for before
  // has to be made ahead of vec_setTracking, or it would get a record and appear in the reports.
  static bool on;
  if (on) return;
  on = true;
  before = vec_new();
  contrack_setTraceWriter(capture);
  hash_setTracking(1);
  skiplist_setTracking(1);
  vec_setTracking(1);
}

// Records carry the file and line of the creating call. kPlace is computed from its own line
// number, so it has to stay directly below this function.
Vector *made_here() { return vec_new(); }  // one creation place for two vectors
const int kPlace = __LINE__ - 1;

TEST(ContainerTracking, VectorRecordsAndSummary) {
  tracking_on();
  lines.clear();
  skiplist_printMasterList();
  EXPECT_EQ(lines, (std::vector<std::string>{"# Skiplist Master List:", "# None."}));

  Vector *grown = made_here(), *kept = made_here();
  // The eleventh element exceeds the initial capacity of 10, and the vector grows to 20. The first
  // value added is a null pointer, which counts as an element like the others.
  for (uintptr_t i = 0; i < 11; i++) vec_add(grown, (void *)i);
  vec_add(kept, nullptr);
  EXPECT_EQ(grown->debug->capacity, 20u);
  EXPECT_EQ(grown->debug->maxCount, 11u);
  // Destroying the vector keeps its record: it leaves the living list but still counts in the
  // summary as dead, 1 vector with capacity 20.
  vec_destroy(grown);

  lines.clear();
  vec_printMasterList();
  char row[256];
  // The three pairs are living 1/10, dead 1/20 and total 2/30, since both vectors share one
  // creation place and are summed in one row.
  snprintf(row, sizeof row, "# %35s:%-5d                        %ju/%ju    %ju/%ju    %ju/%ju",
           __FILE__, kPlace, (uintmax_t)1, (uintmax_t)10, (uintmax_t)1, (uintmax_t)20,
           (uintmax_t)2, (uintmax_t)30);
  std::vector<std::string> want = {
      "# Living Vector Master List:",
      "# ptr    file:line    max_count/capacity    alive",
      "# " + ptr(kept) + "    " + __FILE__ + ":" + std::to_string(kPlace) + "    1/10    Y",
      "# Vector Master List Summary:",
      "#                                                                  Living              Dead                Total",
      "#                                file:line                         vectors/capacity    vectors/capacity    vectors/capacity",
      row,
  };
  snprintf(row, sizeof row, "# %35s:%-5d                        %ju/%ju    %ju/%ju    %ju/%ju",
           "Total Summary", 0, (uintmax_t)1, (uintmax_t)10, (uintmax_t)1, (uintmax_t)20,
           (uintmax_t)2, (uintmax_t)30);
  want.push_back(row);
  // The match is exact, so this test has to run before the hash test. The hash master list is
  // itself a tracked vector and would add a row.
  EXPECT_EQ(lines, want);
  for (const std::string &l : lines) EXPECT_EQ(l.find(ptr(before)), std::string::npos);
  vec_destroy(kept);
}

TEST(ContainerTracking, HashRecordsAndClashTrace) {
  tracking_on();
  lines.clear();
  HashTable *h = hash_new(4, nullptr, nullptr);
  const int place = __LINE__ - 1;
  ASSERT_NE(h->debug, nullptr);
  // Without hash and compare functions the keys are plain pointers, and 1, 5 and 9 share a chain
  // in a table of 4. Inserting 5 passes one entry and 9 passes two, which makes 3 clashes but only
  // 2 trace lines, one per clashing insert.
  hash_insert(h, (void *)1, (void *)10);
  hash_insert(h, (void *)5, (void *)50);  // passes 1
  const int clashLine = __LINE__ - 1;
  hash_insert(h, (void *)9, (void *)90);  // passes 2
  hash_insert(h, (void *)2, (void *)20);
  EXPECT_EQ(h->debug->clashes, 3u);
  EXPECT_EQ(h->debug->maxUtil, 2u);
  EXPECT_EQ(h->debug->inUse, 2u);
  EXPECT_EQ(h->debug->maxCount, 4u);
  ASSERT_EQ(lines.size(), 2u);
  char want[256];
  snprintf(want, sizeof want, "HASH @ %s:%d (2/4) clashed 1 times inserting (%p,%p)",
           __FILE__, place, (void *)5, (void *)50);
  EXPECT_EQ(lines[0], want);
  (void)clashLine;

  // 2 was alone in its bucket, so removing it lowers inUse from 2 to 1.
  hash_remove(h, (void *)2);
  EXPECT_EQ(h->debug->inUse, 1u);
  hash_remove(h, (void *)1);  // chain still holds 5 and 9
  EXPECT_EQ(h->debug->inUse, 1u);

  HashTable *typed = hash_new(3, hash_strHash, hash_strCompare);
  HashTable *clone = hash_clone(h, __FILE__, __LINE__);
  EXPECT_EQ(clone->debug->clashes, 3u);  // starts as a copy of the source's

  lines.clear();
  hash_printMasterList();
  // Two heading lines plus the rows of h and typed. The clone has a record but no row.
  ASSERT_EQ(lines.size(), 4u);  // header lines and the two entered tables
  EXPECT_EQ(lines[0], "# Hash Table Master List:");
  EXPECT_EQ(lines[1], "# ptr    file:line    max_util/capacity    max_usage/capacity    clashes    voidcmp    voidhash    alive");
  // Most clashes first.
  EXPECT_EQ(lines[2], "# " + ptr(h) + "    " + __FILE__ + ":" + std::to_string(place) + "    2/4    4/4    3    Y    Y    Y");
  EXPECT_NE(lines[3].find("    0    n    n    Y"), std::string::npos) << lines[3];

  // The row of a destroyed table stays, and only its last column changes from Y to n.
  hash_destroy(typed);
  lines.clear();
  hash_printMasterList();
  EXPECT_NE(lines[3].find("    n    n    n"), std::string::npos) << lines[3];
  hash_destroy(clone);
  hash_destroy(h);

  // The hash master list was made while vector tracking was on.
  lines.clear();
  vec_printMasterList();
  // The row shows 2/10 because h and typed are the two entries. Destroying them took nothing out
  // of the list.
  EXPECT_TRUE(has("# " + ptr(contrack_masterList(CONTRACK_HASH)) + "    " +
                  contrack_masterList(CONTRACK_HASH)->debug->file + ":" +
                  std::to_string(contrack_masterList(CONTRACK_HASH)->debug->line) + "    2/10    Y"));
}

TEST(ContainerTracking, SkiplistRows) {
  tracking_on();
  int a, b;
  // No skiplist is made: the addresses of a and b merely fill the ptr column, and the counters are
  // set by hand.
  ContainerDebugRecord *ra = contrack_newSkiplistRecord(&a, CDR_VOIDCMP, "s.c", 3);
  ContainerDebugRecord *rb = contrack_newSkiplistRecord(&b, 0, "s.c", 4);
  ra->maxCount = 5, ra->clashes = 1, ra->inserts = 5, ra->maxChain = 2;
  rb->maxCount = 9, rb->clashes = 1, rb->inserts = 9, rb->maxChain = 1;
  // Clearing the alive bit turns the last column to n. Clashes are equal at 1, and b's row comes
  // first although it was recorded second.
  rb->flags &= ~CDR_ALIVE;
  lines.clear();
  skiplist_printMasterList();
  std::vector<std::string> want = {
      "# Skiplist Master List:",
      "# ptr    file:line    max_usage    clashes/inserts    max_chain    voidcmp    voidhash    alive",
      "# " + ptr(&b) + "    s.c:4    9    1/9    1    n    n    n",
      "# " + ptr(&a) + "    s.c:3    5    1/5    2    Y    n    Y",
  };
  EXPECT_EQ(lines, want);
}

// The containers are made inside the child, so the lists of the other tests
// are left alone.
void add_to_dead_vector() {
  tracking_on();
  Vector *v = vec_new();
  // The bit is cleared by hand instead of destroying the vector, so vec_add meets a dead record in
  // memory that is still valid.
  v->debug->flags &= ~CDR_ALIVE;
  vec_add(v, nullptr);
}

void insert_into_dead_table() {
  tracking_on();
  HashTable *h = hash_new(3, nullptr, nullptr);
  h->debug->flags &= ~CDR_ALIVE;
  hash_insert(h, nullptr, nullptr);
}

TEST(ContainerTrackingDeathTest, DeadRecordsAreRefused) {
  // The helpers switch tracking on inside the child process, so the parent's own switch is not
  // affected.
  EXPECT_DEATH(add_to_dead_vector(), "Assertion `is_alive\\(p\\)' failed");
  EXPECT_DEATH(insert_into_dead_table(), "Assertion `is_alive\\(h\\)' failed");
}

}  // namespace
