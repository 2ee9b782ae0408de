// Vector: growth, element operations and iteration adjusted by changes made
// during loops.
#include "common/vector.h"

#include <gtest/gtest.h>

#include <string>

#include "common/tests/support/testvalues.h"

namespace {

using testvalues::P;

// The elements as a text of numbers ("1 2 0 4"), null slots as 0.
std::string contents(const Vector *v) {
  std::string s;
  // Reads through vec_elementAt up to the count, so stale values in slots past the count do not
  // show up.
  for (uint32_t i = 0; i < vec_size(v); i++) {
    if (i) s += ' ';
    s += std::to_string((uintptr_t)vec_elementAt(v, i));
  }
  return s;
}

// Builds a vector by appending, so its capacity follows the normal growth from vec_new. The caller
// destroys it.
Vector *of(std::initializer_list<uintptr_t> elems) {
  Vector *v = vec_new();
  for (uintptr_t e : elems) vec_add(v, P(e));
  return v;
}

TEST(Vector, GrowthDoublesFromTheInitialCapacity) {
  Vector *v = vec_new();
  // Storage is not allocated before the first add.
  EXPECT_EQ(v->capacity, 0u);
  std::vector<uint32_t> seen;
  // 41 is one more than the third capacity, 40, and so forces the step to 80. `seen` records a
  // capacity only when it differs from the last one.
  for (uintptr_t i = 1; i <= 41; i++) {
    vec_add(v, P(i));
    if (seen.empty() || seen.back() != v->capacity) seen.push_back(v->capacity);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20, 40, 80}));
  vec_destroy(v);

  Vector *s = vec_newSized(3);
  seen.clear();
  // Seven elements pass both 3 and 6, so a given initial size is doubled as well.
  for (uintptr_t i = 1; i <= 7; i++) {
    vec_add(s, P(i));
    if (seen.empty() || seen.back() != s->capacity) seen.push_back(s->capacity);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{3, 6, 12}));
  vec_destroy(s);

  // A zero initial capacity still gets storage on the first growth.
  Vector *z = vec_newSized(0);
  vec_add(z, P(1));
  EXPECT_GE(z->capacity, 1u);
  EXPECT_EQ(contents(z), "1");
  vec_destroy(z);
}

TEST(Vector, SetAtBeyondTheEndFillsWithNull) {
  Vector *v = vec_new();
  // Index 15 needs 16 slots. The first capacity of 10 is too small, so it doubles to 20, and slots
  // 0 to 14 must read as null.
  vec_setAt(v, P(7), 15);
  EXPECT_EQ(v->capacity, 20u);
  EXPECT_EQ(vec_size(v), 16u);
  for (uint32_t i = 0; i < 15; i++) EXPECT_EQ(vec_elementAt(v, i), nullptr);
  EXPECT_EQ(vec_elementAt(v, 15), P(7));
  // Reading past the count gives null even though the capacity covers the slot.
  EXPECT_EQ(vec_elementAt(v, 16), nullptr);
  vec_destroy(v);
}

TEST(Vector, PopLeavesTheSlotRemoveClearsIt) {
  Vector *v = of({1, 2, 3});
  // Pop lowers the count to 2 but leaves 3 in slot 2. Setting index 3 raises the count to 4 and
  // brings the old value back into view. After vec_remove the same step shows null, printed as 0.
  EXPECT_EQ(vec_pop(v), P(3));
  vec_setAt(v, P(4), 3);
  EXPECT_EQ(contents(v), "1 2 3 4");
  vec_destroy(v);

  v = of({1, 2, 3});
  EXPECT_EQ(vec_remove(v, P(3)), 1);
  vec_setAt(v, P(4), 3);
  EXPECT_EQ(contents(v), "1 2 0 4");
  vec_destroy(v);
}

TEST(Vector, SearchesAndSingleElementOperations) {
  Vector *e = vec_new();
  EXPECT_EQ(vec_remove(e, P(1)), 0);
  EXPECT_EQ(vec_removeAt(e, 0), 0);
  EXPECT_EQ(vec_top(e), nullptr);
  EXPECT_EQ(vec_pop(e), nullptr);
  EXPECT_EQ(vec_size(nullptr), 0u);
  vec_destroy(e);
  vec_destroy(nullptr);

  Vector *v = of({5, 6, 5});
  EXPECT_EQ(vec_indexOf(v, P(5)), 0);
  EXPECT_EQ(vec_indexOf(v, P(9)), -1);
  // Returns the index: 6 is already at 1, while 8 is appended at 3.
  EXPECT_EQ(vec_addNotPresent(v, P(6)), 1u);
  EXPECT_EQ(vec_addNotPresent(v, P(8)), 3u);
  EXPECT_EQ(vec_top(v), P(8));
  vec_insert(v, P(1), 99);  // past the end: appended
  vec_insert(v, P(0), 0);
  EXPECT_EQ(contents(v), "0 5 6 5 8 1");
  EXPECT_EQ(vec_remove(v, P(5)), 1);  // the first one only
  EXPECT_EQ(contents(v), "0 6 5 8 1");
  // Index 4 is the last of five elements. Once it is gone the count is 4, so the same call finds
  // nothing to remove.
  EXPECT_EQ(vec_removeAt(v, 4), 1);
  EXPECT_EQ(vec_removeAt(v, 4), 0);
  EXPECT_EQ(contents(v), "0 6 5 8");
  vec_removeAll(v);
  EXPECT_EQ(vec_size(v), 0u);
  // Emptying the vector keeps its storage.
  EXPECT_EQ(v->capacity, 10u);
  vec_destroy(v);
}

TEST(Vector, AddAllAndCopy) {
  Vector *a = of({1, 2});
  Vector *b = of({2, 3});
  EXPECT_EQ(vec_addAllNotPresent(a, b), 2u);
  EXPECT_EQ(contents(a), "1 2 3");
  // Source and target are the same vector. The loop end must be fixed before the first append, or
  // the growing count would keep it running.
  EXPECT_EQ(vec_addAll(a, a), 3u);  // the elements present at the start
  EXPECT_EQ(contents(a), "1 2 3 1 2 3");

  // Opens an iteration on `a`, to show that the copy takes over contents, capacity and serial but
  // not the open iteration.
  vec_iterReset(a);
  Vector *c = vec_copy(a);
  EXPECT_EQ(contents(c), contents(a));
  EXPECT_EQ(c->capacity, a->capacity);
  EXPECT_EQ(c->serial, a->serial);
  EXPECT_EQ(c->iterator, nullptr);
  vec_add(c, P(9));
  EXPECT_EQ(vec_size(a), 6u);
  EXPECT_EQ(vec_copy(nullptr), nullptr);
  vec_destroy(a);  // with its iteration still open
  vec_destroy(b);
  vec_destroy(c);
}

TEST(Vector, Move) {
  // From 3 is past the last index, so {3, 0} changes nothing. For {0, 5} the count stays 3 and the
  // emptied last slot reads as null.
  struct Case {
    uint32_t from, to;
    const char *want;
  } cases[] = {
      {0, 2, "2 3 1"}, {2, 0, "3 1 2"}, {1, 1, "1 2 3"}, {3, 0, "1 2 3"},
      {0, 5, "2 3 0"},  // moved past the count: taken out of the vector
  };
  for (const Case &c : cases) {
    Vector *v = of({1, 2, 3});
    vec_move(v, c.from, c.to);
    EXPECT_EQ(contents(v), c.want) << c.from << "->" << c.to;
    vec_destroy(v);
  }
}

TEST(Vector, Sort) {
  Vector *v = of({3, 1, 2});
  // The compare function gets pointers to the slots, as with qsort, and must dereference them to
  // reach the elements. It compares rather than subtracts because an unsigned difference cannot be
  // negative.
  vec_sort(v, [](const void *a, const void *b) {
    uintptr_t x = *(const uintptr_t *)a, y = *(const uintptr_t *)b;
    return x < y ? -1 : x > y;
  });
  EXPECT_EQ(contents(v), "1 2 3");
  vec_destroy(v);
}

// Visits every element with the system's loop idiom; `body` may change v.
template <class F> std::string loop(Vector *v, F body) {
  std::string seen;
  // The last answer of vec_iterHasNext. vec_iterDone repeats the loop while it is nonzero and
  // closes the iteration when it is 0, so the two must be called in this pairing.
  int more;
  vec_iterReset(v);
  do {
    more = vec_iterHasNext(v);
    if (more) {
      void *e = vec_iterNext(v);
      seen += std::to_string((uintptr_t)e) + " ";
      // Runs while the iteration is open, so changes made here have to adjust its position.
      body(e);
    }
  } while (vec_iterDone(v, more));
  return seen;
}

TEST(VectorIteration, RemovingTheCurrentElementSkipsNothing) {
  Vector *v = of({1, 2, 3, 4, 5});
  // Removing 1 moves 2 into its slot. An unadjusted position would step over 2 and visit 3 next.
  EXPECT_EQ(loop(v, [&](void *e) {
              if ((uintptr_t)e % 2) vec_remove(v, e);
            }),
            "1 2 3 4 5 ");
  EXPECT_EQ(contents(v), "2 4");
  EXPECT_EQ(v->iterator, nullptr);
  vec_destroy(v);
}

TEST(VectorIteration, InsertingBehindThePositionIsNotVisited) {
  Vector *v = of({1, 2, 3, 4});
  int n = 0;
  EXPECT_EQ(loop(v, [&](void *) {
              // Putting 9 in front shifts everything up by one. Without an adjustment, 2 would be
              // visited a second time.
              if (++n == 2) vec_insert(v, P(9), 0);
            }),
            "1 2 3 4 ");
  EXPECT_EQ(contents(v), "9 1 2 3 4");
  vec_destroy(v);
}

TEST(VectorIteration, AppendsDuringALoopAreVisited) {
  Vector *v = of({1, 2});
  EXPECT_EQ(loop(v, [&](void *e) {
              if (e == P(2)) vec_add(v, P(3));
            }),
            "1 2 3 ");
  vec_destroy(v);
}

TEST(VectorIteration, NestedLoopsKeepTheOuterPosition) {
  Vector *v = of({1, 2, 3});
  std::string inner;
  // Each inner loop opens an iteration of its own on the same vector and closes it again, so the
  // outer one carries on where it was.
  EXPECT_EQ(loop(v, [&](void *) { inner += loop(v, [](void *) {}); }), "1 2 3 ");
  EXPECT_EQ(inner, "1 2 3 1 2 3 1 2 3 ");
  EXPECT_EQ(v->iterator, nullptr);

  // A change inside the inner loop adjusts the outer iteration as well.
  std::string outer = loop(v, [&](void *e) {
    // The outer loop has already passed 1 when the inner one removes it from index 0. Both
    // positions must move back by one, or the outer loop would skip 2.
    if (e == P(1)) loop(v, [&](void *f) {
        if (f == P(1)) vec_removeAt(v, 0);
      });
  });
  EXPECT_EQ(outer, "1 2 3 ");
  vec_destroy(v);
}

TEST(VectorIteration, FirstLookAndEarlyExit) {
  Vector *v = of({4, 5});
  EXPECT_EQ(vec_iterFirst(v), P(4));
  // Looking does not advance: the next vec_iterNext returns the same 5.
  EXPECT_EQ(vec_iterLook(v), P(5));
  EXPECT_EQ(vec_iterNext(v), P(5));
  EXPECT_EQ(vec_iterNext(v), nullptr);
  EXPECT_EQ(vec_iterLook(v), nullptr);
  // Passing 0 closes an iteration that was opened by vec_iterFirst rather than by the loop idiom.
  EXPECT_EQ(vec_iterDone(v, 0), 0);
  EXPECT_EQ(v->iterator, nullptr);

  Vector *e = vec_new();
  EXPECT_EQ(vec_iterFirst(e), nullptr);
  EXPECT_NE(e->iterator, nullptr);  // stays open
  vec_iterDone(e, 0);

  EXPECT_EQ(vec_iterFirst(nullptr), nullptr);
  EXPECT_EQ(vec_iterHasNext(nullptr), 0);
  EXPECT_EQ(vec_iterDone(nullptr, 0), 0);
  vec_destroy(v);
  vec_destroy(e);
}

TEST(VectorDeathTest, PreconditionsNameTheExpression) {
  // The statement runs in a child process, so the abort does not end the test program. The pattern
  // fixes the function name and the asserted expression, so rewording an assertion breaks this
  // test.
  EXPECT_DEATH(vec_add(nullptr, nullptr), "vec_add: Assertion `p != NULL' failed");
  Vector *v = vec_new();
  EXPECT_DEATH(vec_addAll(v, nullptr), "`n != NULL'");
  // No iteration has been opened on `v`.
  EXPECT_DEATH(vec_iterNext(v), "vec_iterNext: Assertion `p->iterator != NULL'");
  // A null vector is accepted with 0, as the previous test shows, but not with a nonzero value.
  EXPECT_DEATH(vec_iterDone(nullptr, 1), "`more == 0'");
  vec_destroy(v);
}

}  // namespace
