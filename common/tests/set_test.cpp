// General sets: the split between the bits half and the ptrs half, the order
// of iteration, and the paired operations.
#include "common/set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/bitset.h"
#include "common/tests/support/testvalues.h"
#include "common/vector.h"

namespace {

using namespace testvalues;
using V = std::vector<uintptr_t>;

Set *make(std::initializer_list<uintptr_t> members) {
  Set *s = set_new(nullptr);
  for (uintptr_t m : members)
    set_add(s, P(m));
  return s;
}

// Collects members in the order the iterator gives them. The answer of set_iterHasNext goes back
// into set_iterDone, which decides whether the loop goes on, so set_iterDone must run on the last
// pass too.
V iterate(Set *s) {
  V out;
  set_iterReset(s);
  int more;
  do {
    more = set_iterHasNext(s);
    if (more)
      out.push_back(U(set_iterNext(s)));
  } while (set_iterDone(s, more));
  return out;
}

V members(const Set *s) { return takeValues(set_vector(s)); }

// The default bit-set width is that of the one-word programs (members 0-63).
TEST(Set, SplitsMembersAtTheBitSetLimit) {
  // Every count below rests on this width, so another limit stops the test here.
  ASSERT_EQ(bitset_memberLimit(), 64u);
  Set *s = make({200, 5, 63, 64, 127});
  EXPECT_EQ(bitset_size(s->bits), 2u);  // 5 and 63
  EXPECT_EQ(ptrset_size(s->ptrs), 3u);  // 64, 127 and 200
  EXPECT_EQ(iterate(s), (V{5, 63, 64, 127, 200}));
  EXPECT_EQ(members(s), (V{5, 63, 64, 127, 200}));
  EXPECT_EQ(set_size(s), 5u);
  // A value whose low 32 bits are small is not a small member.
  void *big = P((uint64_t(1) << 32) + 5);
  // Cut to 32 bits this value would be 5, which is a member, so a lookup that dropped the high
  // half would answer 1.
  EXPECT_EQ(set_contains(s, big), 0);
  set_add(s, big);
  EXPECT_EQ(ptrset_size(s->ptrs), 4u);
  EXPECT_EQ(set_contains(s, big), 1);
  // The two values share their low 32 bits but lie in different halves, so taking 5 out must leave
  // the big one.
  EXPECT_EQ(set_remove(s, P(5)), 1);
  EXPECT_EQ(set_contains(s, big), 1);
  set_destroy(s);
  set_destroy(nullptr);
}

// The member limit belongs to no single set, so this runs in a child process and reports through
// its exit status. With a limit of 128, 5 and 127 go to the bits half and 200 to the ptrs half.
int gencodeWidth() {
  bitset_setMemberLimit(128);
  Set *s = make({5, 200, 127});
  bool ok = bitset_size(s->bits) == 2 && ptrset_size(s->ptrs) == 1 &&
            iterate(s) == V{5, 127, 200};
  set_destroy(s);
  return ok ? 0 : 1;
}

TEST(SetDeathTest, TwoWordProgramsKeep127InTheBitsHalf) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit(gencodeWidth()), testing::ExitedWithCode(0), "");
}

TEST(Set, AnyMemberPrefersTheBitsHalf) {
  Set *s = make({200});
  EXPECT_EQ(U(set_anyMember(s)), 200u);
  set_add(s, P(7));
  EXPECT_EQ(U(set_anyMember(s)), 7u);
  Set *e = set_new(nullptr);
  EXPECT_EQ(set_anyMember(e), nullptr);
  EXPECT_EQ(set_isEmpty(nullptr), 1);
  EXPECT_EQ(set_isEmpty(e), 1);
  EXPECT_EQ(set_isEmpty(s), 0);
  set_destroy(s);
  set_destroy(e);
}

TEST(Set, PairedOperations) {
  Set *a = make({1, 2, 100, 200}), *b = make({2, 3, 200, 300});
  // These forms build new sets, while set_difference below changes its first argument and
  // therefore works on a clone.
  Set *u = set_unionNew(a, b), *i = set_intersectNew(a, b), *c = set_complementNew(a, b);
  EXPECT_EQ(members(u), (V{1, 2, 3, 100, 200, 300}));
  EXPECT_EQ(members(i), (V{2, 200}));
  EXPECT_EQ(members(c), (V{1, 100}));
  Set *d = set_clone(a);
  // This is the symmetric difference: 2 and 200 are in both and drop out, while 3 and 300 come in
  // from b.
  set_difference(d, b);
  EXPECT_EQ(members(d), (V{1, 3, 100, 300}));
  EXPECT_EQ(members(a), (V{1, 2, 100, 200}));

  // The question is whether the second set lies within the first.
  EXPECT_EQ(set_querySubset(u, a), 1);
  EXPECT_EQ(set_querySubset(a, u), 0);
  // Asks whether the first set has a member the second lacks: 1 and 100 here, none for i against
  // a.
  EXPECT_EQ(set_queryComplement(a, b), 1);
  EXPECT_EQ(set_queryComplement(i, a), 0);
  EXPECT_EQ(set_queryIntersect(c, b), 0);
  EXPECT_EQ(set_queryIntersect(a, b), 1);
  Set *copy = set_new(nullptr);
  set_copy(copy, a);
  EXPECT_EQ(set_queryEqual(copy, a), 1);
  EXPECT_EQ(set_queryEqual(copy, b), 0);
  EXPECT_EQ(set_hash(copy), set_hash(a));
  // One removal for each half: 2 is a bit, 200 a pointer.
  EXPECT_EQ(set_remove(copy, P(2)), 1);
  EXPECT_EQ(set_remove(copy, P(200)), 1);
  EXPECT_EQ(set_remove(copy, P(200)), 0);
  EXPECT_EQ(members(copy), (V{1, 100}));
  set_empty(copy);
  EXPECT_EQ(set_isEmpty(copy), 1);
  EXPECT_NE(set_id(a), set_id(b));
  for (Set *s : {a, b, u, i, c, d, copy})
    set_destroy(s);
}

TEST(Set, LoopsFollowEachHalfsRules) {
  Set *s = make({1, 10, 100});
  V seen;
  set_iterReset(s);
  int more;
  do {
    more = set_iterHasNext(s);
    if (more) {
      uintptr_t m = U(set_iterNext(s));
      seen.push_back(m);
      if (m == 1) {
        set_add(s, P(20));   // small, ahead of the position: visited
        set_add(s, P(500));  // ptrs half walks its snapshot: not visited
      }
    }
  } while (set_iterDone(s, more));
  EXPECT_EQ(seen, (V{1, 10, 20, 100}));
  // set_iterFirst starts a new walk and hands out 1, so the look shows 10.
  EXPECT_EQ(U(set_iterFirst(s)), 1u);
  EXPECT_EQ(U(set_iterLook(s)), 10u);
  // A walk left early is ended with 0, which clears the iterators of both halves.
  set_iterDone(s, 0);
  EXPECT_EQ(s->bits->iterator, nullptr);
  EXPECT_EQ(s->ptrs->iterator, nullptr);
  set_destroy(s);
}

TEST(SetDeathTest, Preconditions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The patterns match the assertion text, so they depend on the parameter names inside the set
  // functions.
  EXPECT_DEATH(set_size(nullptr), "sp != NULL");
  EXPECT_DEATH(set_union(set_new(nullptr), nullptr), "ss != NULL");
  EXPECT_DEATH(set_clone(nullptr), "so != NULL");
}

}  // namespace
