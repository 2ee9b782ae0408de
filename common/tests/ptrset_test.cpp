// Pointer sets and number sets: snapshot iteration, orders, the combining
// operations and queries, and the number mapping.
#include "common/ptrset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/numset.h"
#include "common/tests/support/testvalues.h"
#include "common/vector.h"

namespace {

using namespace testvalues;

// Builds a set in the order the list gives, so a test can add members unsorted and see the set's
// own order come out. With a null compare function the members come out by ascending value. The
// caller destroys the set.
PtrSet *make(std::initializer_list<uintptr_t> members, PtrSetCompareFunc cmp = nullptr) {
  PtrSet *s = ptrset_new(cmp);
  for (uintptr_t m : members)
    ptrset_add(s, P(m));
  return s;
}

// Members in iteration order, through the loop idiom.
std::vector<uintptr_t> iterate(PtrSet *s) {
  // The set itself holds the iteration, so each reset needs a matching done. The done call also
  // runs on the pass where more is 0: it ends the iteration and returns 0, which leaves the loop.
  // On a set without members the body therefore runs once and pushes nothing.
  std::vector<uintptr_t> out;
  ptrset_iterReset(s);
  int more;
  do {
    more = ptrset_iterHasNext(s);
    if (more)
      out.push_back(U(ptrset_iterNext(s)));
  } while (ptrset_iterDone(s, more));
  return out;
}

// Reads the members without opening an iteration, so the result can be checked against iterate()
// as a second route to the same order.
std::vector<uintptr_t> members(const PtrSet *s) { return takeValues(ptrset_vector(s)); }

using V = std::vector<uintptr_t>;

// The arguments point at the elements, which are themselves pointers, hence the extra dereference.
// The values are compared, not subtracted, because a uintptr_t difference need not fit in an int.
// For 30 and 10 the result is -1, so 30 comes first.
int descending(const void *a, const void *b) {
  uintptr_t x = U(*static_cast<void *const *>(a)), y = U(*static_cast<void *const *>(b));
  return x < y ? 1 : x > y ? -1 : 0;
}

TEST(PtrSet, OrderWithAndWithoutCompare) {
  PtrSet *plain = make({30, 10, 20});
  EXPECT_EQ(members(plain), (V{10, 20, 30}));
  EXPECT_EQ(iterate(plain), (V{10, 20, 30}));
  PtrSet *sorted = make({30, 10, 20}, descending);
  EXPECT_EQ(members(sorted), (V{30, 20, 10}));
  EXPECT_EQ(iterate(sorted), (V{30, 20, 10}));
  EXPECT_EQ(ptrset_getCmpFunc(sorted), descending);
  // Equality compares the member vectors position by position, each in its
  // own set's order, so the same members in two orders are not equal.
  EXPECT_EQ(ptrset_queryEqual(plain, sorted), 0);
  // The clone takes over the compare function as well as the members; without it the
  // position-by-position equality below would fail.
  PtrSet *clone = ptrset_clone(sorted);
  EXPECT_EQ(ptrset_getCmpFunc(clone), descending);
  EXPECT_EQ(ptrset_queryEqual(clone, sorted), 1);
  // Members with equal low 32 bits are one member.
  ptrset_add(plain, P((uint64_t(1) << 32) + 10));
  // The value just added has 10 in its low 32 bits, and 10 is already a member, so the size stays
  // 3. The lookup below finds 20 in the same way.
  EXPECT_EQ(ptrset_size(plain), 3u);
  EXPECT_EQ(ptrset_contains(plain, P((uint64_t(7) << 32) + 20)), 1);
  ptrset_destroy(plain);
  ptrset_destroy(sorted);
  ptrset_destroy(clone);
  ptrset_destroy(nullptr);
}

TEST(PtrSet, LoopsWalkASnapshot) {
  PtrSet *s = make({1, 2, 3, 4});
  V seen;
  ptrset_iterReset(s);
  int more;
  do {
    more = ptrset_iterHasNext(s);
    if (more) {
      uintptr_t m = U(ptrset_iterNext(s));
      seen.push_back(m);
      // Both changes happen at the first member, while 3 and the end of the set still lie ahead,
      // so a loop over the live table would show them.
      if (m == 1) {
        ptrset_add(s, P(5));     // added inside the loop: not visited
        ptrset_remove(s, P(3));  // removed inside the loop: still visited
      }
    }
  } while (ptrset_iterDone(s, more));
  EXPECT_EQ(seen, (V{1, 2, 3, 4}));
  EXPECT_EQ(members(s), (V{1, 2, 4, 5}));
  EXPECT_EQ(s->iterator, nullptr);
  ptrset_destroy(s);
}

TEST(PtrSet, NestedLoopsAndEarlyExit) {
  PtrSet *s = make({1, 2, 3});
  V pairs;
  ptrset_iterReset(s);
  int more;
  do {
    more = ptrset_iterHasNext(s);
    if (more) {
      uintptr_t a = U(ptrset_iterNext(s));
      // The inner loop runs on the same set as the outer one. Its done call must close only its
      // own iteration, or the outer loop would lose its place and the pairs starting with 2 and 3
      // would be missing.
      for (uintptr_t b : iterate(s))
        pairs.push_back(a * 10 + b);
    }
  } while (ptrset_iterDone(s, more));
  EXPECT_EQ(pairs, (V{11, 12, 13, 21, 22, 23, 31, 32, 33}));

  // A loop left early ends its iteration with done(0).
  EXPECT_EQ(U(ptrset_iterFirst(s)), 1u);
  // Looking does not advance, so the next call returns the same 2. Member 3 is never visited, and
  // done(0) still closes the iteration.
  EXPECT_EQ(U(ptrset_iterLook(s)), 2u);
  EXPECT_EQ(U(ptrset_iterNext(s)), 2u);
  EXPECT_EQ(ptrset_iterDone(s, 0), 0);
  EXPECT_EQ(s->iterator, nullptr);
  ptrset_destroy(s);

  // A set that never held a member opens no iteration.
  PtrSet *e = ptrset_new(nullptr);
  EXPECT_EQ(ptrset_iterFirst(e), nullptr);
  EXPECT_EQ(ptrset_iterHasNext(e), 0);
  EXPECT_EQ(iterate(e), V{});
  EXPECT_EQ(e->iterator, nullptr);
  ptrset_destroy(e);
}

// Emptying a set inside a loop over it leaves the loop on its snapshot, and a
// loop nested after the emptying opens and ends its own iteration.
TEST(PtrSet, EmptyingInsideALoopKeepsTheLoop) {
  PtrSet *s = make({1, 2, 3});
  V seen, inner;
  ptrset_iterReset(s);
  int more;
  do {
    more = ptrset_iterHasNext(s);
    if (more) {
      seen.push_back(U(ptrset_iterNext(s)));
      ptrset_empty(s);
      for (uintptr_t m : iterate(s))
        inner.push_back(m);
    }
  } while (ptrset_iterDone(s, more));
  EXPECT_EQ(seen, (V{1, 2, 3}));
  EXPECT_EQ(inner, V{});
  EXPECT_TRUE(ptrset_isEmpty(s));
  EXPECT_EQ(s->iterator, nullptr);
  ptrset_destroy(s);
}

TEST(PtrSet, CombiningOperations) {
  // The expected vectors are ascending because the comparison is by position. Complement means the
  // members of a that are not in b, while difference is symmetric: {1, 2} and {2, 3} give {1} for
  // the first and {1, 3} for the second.
  struct Case {
    const char *name;
    V a, b, unionAB, intersectAB, complementAB, differenceAB;
  } cases[] = {
      {"overlap", {1, 2}, {2, 3}, {1, 2, 3}, {2}, {1}, {1, 3}},
      {"disjoint", {1}, {9}, {1, 9}, {}, {1}, {1, 9}},
      {"left empty", {}, {4, 5}, {4, 5}, {}, {}, {4, 5}},
      {"right empty", {4, 5}, {}, {4, 5}, {}, {4, 5}, {4, 5}},
      {"same", {7, 8}, {7, 8}, {7, 8}, {7, 8}, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PtrSet *a = ptrset_new(nullptr), *b = ptrset_new(nullptr);
    for (uintptr_t m : c.a)
      ptrset_add(a, P(m));
    for (uintptr_t m : c.b)
      ptrset_add(b, P(m));
    PtrSet *u = ptrset_unionNew(a, b), *i = ptrset_intersectNew(a, b), *k = ptrset_complementNew(a, b);
    EXPECT_EQ(members(u), c.unionAB);
    EXPECT_EQ(members(i), c.intersectAB);
    EXPECT_EQ(members(k), c.complementAB);
    // The difference is made in place, so it works on a clone and a stays unchanged for the check
    // below.
    PtrSet *d = ptrset_clone(a);
    ptrset_difference(d, b);
    EXPECT_EQ(members(d), c.differenceAB);
    EXPECT_EQ(members(a), c.a);  // the New forms leave their arguments alone
    for (PtrSet *s : {a, b, u, i, k, d})
      ptrset_destroy(s);
  }
}

TEST(PtrSet, OperationsOnItself) {
  PtrSet *s = make({1, 2});
  ptrset_union(s, s);
  ptrset_intersect(s, s);
  EXPECT_EQ(members(s), (V{1, 2}));
  ptrset_copy(s, s);
  EXPECT_EQ(members(s), (V{1, 2}));
  ptrset_difference(s, s);
  EXPECT_TRUE(ptrset_isEmpty(s));
  // The difference has just emptied the set; without a new member the complement check would pass
  // trivially.
  ptrset_add(s, P(3));
  ptrset_complement(s, s);
  EXPECT_TRUE(ptrset_isEmpty(s));
  ptrset_destroy(s);
}

TEST(PtrSet, Queries) {
  PtrSet *a = make({1, 2}), *ab = make({1, 2, 3}), *e = ptrset_new(nullptr), *c = make({9});
  PtrSet *emptied = make({4});
  ptrset_remove(emptied, P(4));  // has a table, but no member
  EXPECT_EQ(ptrset_queryEqual(a, ab), 0);
  EXPECT_EQ(ptrset_queryEqual(ab, a), 0);
  EXPECT_EQ(ptrset_queryEqual(e, emptied), 1);
  EXPECT_EQ(ptrset_queryEqual(a, e), 0);
  // True when the first set has a member that the second lacks: {1, 2} against an empty set gives
  // 1, against its own clone 0.
  EXPECT_EQ(ptrset_queryComplement(a, e), 1);
  PtrSet *clone = ptrset_clone(a);
  EXPECT_EQ(ptrset_queryComplement(a, clone), 0);
  EXPECT_EQ(ptrset_queryComplement(ab, a), 1);
  EXPECT_EQ(ptrset_queryComplement(e, a), 0);
  // The second argument is the one tested as the subset: {1, 2} lies within {1, 2, 3}, so this is
  // 1 and the swapped call is 0.
  EXPECT_EQ(ptrset_querySubset(ab, a), 1);
  EXPECT_EQ(ptrset_querySubset(a, ab), 0);
  EXPECT_EQ(ptrset_querySubset(e, e), 1);
  EXPECT_EQ(ptrset_querySubset(e, a), 0);
  EXPECT_EQ(ptrset_querySubset(a, emptied), 1);
  EXPECT_EQ(ptrset_queryIntersect(a, ab), 1);
  EXPECT_EQ(ptrset_queryIntersect(a, c), 0);
  EXPECT_EQ(ptrset_queryIntersect(e, a), 0);
  // The expected hash is the sum 1 + 2 + 3, and 0 for no members.
  EXPECT_EQ(ptrset_hash(ab), 6u);
  EXPECT_EQ(ptrset_hash(e), 0u);
  EXPECT_EQ(ptrset_size(e), 0u);
  EXPECT_EQ(ptrset_size(ab), 3u);
  EXPECT_EQ(U(ptrset_anyMember(ab)), 1u);
  EXPECT_EQ(ptrset_anyMember(e), nullptr);
  EXPECT_EQ(ptrset_anyMember(nullptr), nullptr);
  EXPECT_TRUE(ptrset_isEmpty(nullptr));
  EXPECT_TRUE(ptrset_isEmpty(emptied));
  // Remove returns whether the member was there, also on a set that never had one.
  EXPECT_EQ(ptrset_remove(e, P(1)), 0);
  EXPECT_EQ(ptrset_remove(a, P(7)), 0);
  EXPECT_EQ(ptrset_remove(a, P(1)), 1);
  EXPECT_NE(ptrset_id(a), ptrset_id(ab));

  // Intersecting with a set that never held a member empties the destination.
  ptrset_intersect(ab, e);
  EXPECT_TRUE(ptrset_isEmpty(ab));
  ptrset_copy(c, e);
  EXPECT_TRUE(ptrset_isEmpty(c));
  for (PtrSet *s : {a, ab, e, c, emptied, clone})
    ptrset_destroy(s);
}

TEST(PtrSetDeathTest, Preconditions) {
  // The threadsafe style runs each death test in a freshly started process rather than only a
  // forked copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ptrset_size(nullptr), "sp != NULL");
  EXPECT_DEATH(ptrset_clone(nullptr), "so != NULL");
  // An open iteration forbids a copy into the set, even a copy onto itself, which is otherwise
  // allowed.
  EXPECT_DEATH(
      {
        PtrSet *d = make({1});
        ptrset_iterReset(d);
        ptrset_copy(d, d);
      },
      "dest->iterator == NULL");
  // Once a set has held a member, asking for the next one needs a reset first. The bars in the
  // pattern are escaped because it is a regular expression.
  EXPECT_DEATH(
      {
        PtrSet *d = make({1});
        ptrset_iterHasNext(d);
      },
      "sp->table == NULL \\|\\| sp->iterator != NULL");
  // The largest 64-bit number cannot be a member, since it is the answer for "no number" from
  // numset_anyMember and numset_iterNext.
  EXPECT_DEATH(numset_add(numset_new(), UINT64_MAX), "numset_canContain\\(n\\)");
}

std::vector<uint64_t> iterateNumbers(NumSet *s) {
  std::vector<uint64_t> out;
  numset_iterReset(s);
  int more;
  do {
    more = numset_iterHasNext(s);
    if (more)
      out.push_back(numset_iterNext(s));
  } while (numset_iterDone(s, more));
  return out;
}

TEST(NumSet, NumbersIncludingZero) {
  NumSet *s = numset_new();
  EXPECT_EQ(numset_anyMember(s), UINT64_MAX);
  EXPECT_TRUE(numset_isEmpty(s));
  // Zero is an ordinary member here and must stay distinct from the no-member result, although a
  // pointer set reports an empty set with a null pointer.
  for (uint64_t n : {0, 5, 3})
    numset_add(s, n);
  EXPECT_EQ(iterateNumbers(s), (std::vector<uint64_t>{0, 3, 5}));
  EXPECT_EQ(numset_anyMember(s), 0u);
  EXPECT_EQ(numset_contains(s, 0), 1);
  EXPECT_EQ(numset_contains(s, 4), 0);
  EXPECT_EQ(numset_contains(s, UINT64_MAX), 0);
  EXPECT_EQ(numset_canContain(UINT64_MAX), 0);
  EXPECT_EQ(numset_canContain(UINT64_MAX - 1), 1);

  // After the last member the next number is -1.
  numset_iterReset(s);
  // Three calls use up 0, 3 and 5, so the fourth runs past the end. This loop never calls done,
  // hence the done(0) afterwards.
  for (int i = 0; i < 3; i++)
    numset_iterNext(s);
  EXPECT_EQ(numset_iterNext(s), static_cast<uint64_t>(-1));
  numset_iterDone(s, 0);

  // Large numbers come back whole.
  uint64_t big = (uint64_t(1) << 40) + 17;
  numset_add(s, big);
  EXPECT_EQ(numset_contains(s, big), 1);
  std::vector<uint64_t> got = iterateNumbers(s);
  // Only the presence of the big number is checked, not its place in the order.
  EXPECT_NE(std::find(got.begin(), got.end(), big), got.end());

  NumSet *t = numset_clone(s);
  EXPECT_EQ(numset_queryEqual(s, t), 1);
  NumSet *small = numset_new();
  numset_add(small, 3);
  EXPECT_EQ(numset_querySubset(s, small), 1);
  EXPECT_EQ(numset_queryIntersect(small, t), 1);
  numset_add(small, 77);
  numset_union(t, small);
  EXPECT_EQ(numset_contains(t, 77), 1);
  numset_empty(t);
  EXPECT_TRUE(numset_isEmpty(t));
  numset_destroy(s);
  numset_destroy(t);
  numset_destroy(small);
}

}  // namespace
