// Bit sets in both widths: membership, set algebra, queries, hashing,
// printing and the nested iteration protocol.
#include "common/bitset.h"

#include <gtest/gtest.h>

#include <string>

#include "common/vector.h"

namespace {

// Starts from a null pointer, so the first bitset_add has to create the set through the double
// pointer. An empty list would return nullptr, which the library treats as the empty set. The
// caller destroys the result.
BitSet *of(std::initializer_list<uint32_t> members) {
  BitSet *s = nullptr;
  for (uint32_t m : members) bitset_add(&s, m);
  return s;
}

// Lists members in ascending order, each followed by a space, so {2, 1} gives "1 2 ". It opens its
// own iteration on the set, so it may be called while another loop over the same set is running.
std::string members(BitSet *s) {
  std::string out;
  int more;
  // iterReset opens an iteration and iterDone closes it once more is 0. Leaving the loop with
  // break would skip that call and leave the iterator on the set.
  bitset_iterReset(s);
  do {
    more = bitset_iterHasNext(s);
    if (more) out += std::to_string(bitset_iterNext(s)) + " ";
  } while (bitset_iterDone(s, more));
  return out;
}

// Each test picks its width; the library default is 64.
class BitSet128 : public testing::Test {
 protected:
  // The member limit is shared by the whole program, so TearDown must put back 64. The plain
  // BitSet64 tests have no fixture and rely on finding that value.
  void SetUp() override { bitset_setMemberLimit(128); }
  void TearDown() override { bitset_setMemberLimit(64); }
};

TEST(BitSet64, RangeIsZeroTo63) {
  EXPECT_EQ(bitset_memberLimit(), 64u);
  EXPECT_TRUE(bitset_canContain(63));
  EXPECT_FALSE(bitset_canContain(64));
  BitSet *s = of({63});
  EXPECT_EQ(bitset_iterFirst(s), 63u);
  // Running past the last member yields the limit itself, 64 here, which can never be a member.
  EXPECT_EQ(bitset_iterNext(s), 64u);
  // iterFirst opened an iteration, and passing 0 closes it.
  bitset_iterDone(s, 0);
  // Removing or testing an out-of-range number just answers 0, while bitset_add asserts on it.
  EXPECT_EQ(bitset_remove(&s, 64), 0);
  EXPECT_EQ(bitset_contains(s, 64), 0);
  bitset_add(&s, 3);
  // The word for {3, 63} is 0x8000000000000008. Its low 32 bits are 8, so member 63 leaves no
  // trace in the hash.
  EXPECT_EQ(bitset_hash(s), 8u);  // the word truncated to 32 bits
  char want[64];
  snprintf(want, sizeof want, "%p: [8000000000000008]", (void *)s);
  EXPECT_STREQ(bitset_print(s), want);
  bitset_destroy(s);
}

TEST_F(BitSet128, RangeIsZeroTo127) {
  BitSet *s = of({127});
  EXPECT_EQ(bitset_iterFirst(s), 127u);
  EXPECT_EQ(bitset_iterNext(s), 128u);
  bitset_iterDone(s, 0);
  EXPECT_EQ(bitset_anyMember(nullptr), 128u);
  bitset_destroy(s);

  BitSet *h0 = of({0}), *h64 = of({64});
  EXPECT_EQ(bitset_hash(h0), 1u);
  // Members 0 and 64 are the lowest bits of different words, yet they hash to 1 and 2, so the
  // word's position counts. The printout puts the low word first.
  EXPECT_EQ(bitset_hash(h64), 2u);
  EXPECT_EQ(bitset_hash(nullptr), 0u);
  char want[64];
  snprintf(want, sizeof want, "%p: [00000000] [00000001]", (void *)h64);
  EXPECT_STREQ(bitset_print(h64), want);
  bitset_destroy(h0);
  bitset_destroy(h64);
}

TEST_F(BitSet128, VectorListsMembersInOrder) {
  // The members are given out of order and sit on both sides of the 32 and 64 boundaries, where a
  // shift or word index that is off by one would show.
  BitSet *s = of({127, 64, 0, 63, 32, 31});
  Vector *v = bitset_vector(s);
  std::string got;
  for (uint32_t i = 0; i < vec_size(v); i++) got += std::to_string((uintptr_t)vec_elementAt(v, i)) + " ";
  EXPECT_EQ(got, "0 31 32 63 64 127 ");
  EXPECT_EQ(bitset_size(s), 6u);
  EXPECT_EQ(members(s), "0 31 32 63 64 127 ");
  vec_destroy(v);
  bitset_destroy(s);
}

TEST(BitSet64, NullIsTheEmptySet) {
  BitSet *s = nullptr;
  EXPECT_STREQ(bitset_print(nullptr), " empty NULL set");
  EXPECT_TRUE(bitset_isEmpty(nullptr));
  EXPECT_EQ(bitset_size(nullptr), 0u);
  EXPECT_EQ(bitset_id(nullptr), 0u);
  EXPECT_EQ(bitset_remove(&s, 3), 0);
  // An empty mask must not create a set, so s is still null afterwards.
  bitset_addMask(&s, 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(bitset_clone(nullptr), nullptr);
  bitset_union(&s, nullptr);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(bitset_iterFirst(nullptr), 64u);
  EXPECT_EQ(bitset_iterHasNext(nullptr), 0);
  bitset_iterReset(nullptr);
  EXPECT_EQ(bitset_iterDone(nullptr, 0), 0);
  bitset_destroy(nullptr);
  BitSet *e = bitset_new();
  EXPECT_TRUE(bitset_queryEqual(e, nullptr));
  // An allocated set without members also clones to null, so callers cannot take a non-null clone
  // for granted.
  EXPECT_EQ(bitset_clone(e), nullptr);
  EXPECT_GT(bitset_id(e), 0u);
  bitset_destroy(e);
}

TEST(BitSet64, Algebra) {
  BitSet *a = of({1, 2}), *b = of({2, 3});
  BitSet *d = bitset_clone(a);
  // The difference is symmetric: {1, 2} and {2, 3} give {1, 3}. The complement further down is
  // one-sided and keeps only 1.
  bitset_difference(&d, b);
  EXPECT_EQ(members(d), "1 3 ");
  BitSet *u = bitset_unionNew(a, b), *i = bitset_intersectNew(a, b),
         *c = bitset_complementNew(a, b);
  EXPECT_EQ(members(u), "1 2 3 ");
  EXPECT_EQ(members(i), "2 ");
  EXPECT_EQ(members(c), "1 ");
  EXPECT_EQ(bitset_unionNew(nullptr, nullptr), nullptr);

  BitSet *m = nullptr;
  bitset_addMask(&m, 0x8000000000000005ull);
  EXPECT_EQ(members(m), "0 2 63 ");
  // Null as the second operand counts as the empty set, so intersecting with it clears m.
  bitset_intersect(&m, nullptr);
  EXPECT_TRUE(bitset_isEmpty(m));
  bitset_copy(&m, a);
  EXPECT_EQ(members(m), "1 2 ");
  EXPECT_EQ(bitset_remove(&m, 1), 1);
  EXPECT_EQ(bitset_remove(&m, 1), 0);
  bitset_empty(&m);
  EXPECT_TRUE(bitset_isEmpty(m));
  BitSet *fresh = nullptr;
  bitset_copy(&fresh, b);
  EXPECT_TRUE(bitset_queryEqual(fresh, b));
  for (BitSet *s : {a, b, d, u, i, c, m, fresh}) bitset_destroy(s);
}

TEST(BitSet64, Queries) {
  BitSet *five = of({5}), *e = nullptr, *a = of({1, 2}), *b = of({2, 3}), *one = of({1});
  // The subset column asks whether t lies within s, not the reverse: {1, 2} with {1} gives 1, and
  // {1} with {1, 2} gives 0. The complement column is 1 when s has a member that t lacks.
  struct {
    BitSet *s, *t;
    int complement, intersect, subset, equal;
  } cases[] = {
      {e, e, 0, 0, 1, 1},       {five, e, 1, 0, 1, 0}, {e, five, 0, 0, 0, 0},
      {a, b, 1, 1, 0, 0},       {a, one, 1, 1, 1, 0},  {one, a, 0, 1, 0, 0},
      {a, a, 0, 1, 1, 1},
  };
  for (auto &c : cases) {
    EXPECT_EQ(bitset_queryComplement(c.s, c.t), c.complement) << bitset_print(c.s) << bitset_print(c.t);
    EXPECT_EQ(bitset_queryIntersect(c.s, c.t), c.intersect) << bitset_print(c.s) << bitset_print(c.t);
    EXPECT_EQ(bitset_querySubset(c.s, c.t), c.subset) << bitset_print(c.s) << bitset_print(c.t);
    EXPECT_EQ(bitset_queryEqual(c.s, c.t), c.equal) << bitset_print(c.s) << bitset_print(c.t);
  }
  EXPECT_EQ(bitset_anyMember(b), 2u);
  for (BitSet *s : {five, a, b, one}) bitset_destroy(s);
}

TEST(BitSet64, IterationSeesLiveWords) {
  BitSet *s = of({1, 5, 9});
  std::string seen, inner;
  int more;
  bitset_iterReset(s);
  do {
    more = bitset_iterHasNext(s);
    if (more) {
      uint32_t m = bitset_iterNext(s);
      seen += std::to_string(m) + " ";
      if (m == 1) {
        bitset_add(&s, 7);     // ahead: visited
        bitset_remove(&s, 9);  // ahead: not visited
        bitset_add(&s, 0);     // behind: not seen
        inner = members(s);    // nested loop runs completely
      }
    }
  } while (bitset_iterDone(s, more));
  EXPECT_EQ(seen, "1 5 7 ");
  EXPECT_EQ(inner, "0 1 5 7 ");
  EXPECT_EQ(s->iterator, nullptr);
  EXPECT_EQ(bitset_iterFirst(s), 0u);
  // Looking does not advance, so both calls return 1, the member after 0.
  EXPECT_EQ(bitset_iterLook(s), 1u);
  EXPECT_EQ(bitset_iterLook(s), 1u);
  bitset_destroy(s);  // ends the open iteration
}

TEST(BitSetDeathTest, Preconditions) {
  BitSet *s = nullptr;
  // The statement runs in a child process, so s is still null here afterwards.
  EXPECT_DEATH(bitset_add(&s, 64), "bitset_add: Assertion `bitset_canContain\\(mp\\)' failed");
  EXPECT_DEATH(bitset_add(nullptr, 1), "`sp != NULL'");
  BitSet *t = of({1});
  EXPECT_DEATH(bitset_union(nullptr, t), "`sd != NULL'");
  EXPECT_DEATH(bitset_difference(nullptr, t), "`s1 != NULL'");
  EXPECT_DEATH(bitset_iterNext(t), "`sp->iterator != NULL'");
  EXPECT_DEATH(bitset_iterDone(t, 0), "`sp->iterator!= NULL'");
  // Overwriting a set is refused while an iteration is open on it, so the iteration is opened
  // first.
  bitset_iterReset(t);
  EXPECT_DEATH(bitset_copy(&t, t), "`\\(\\*dest\\)->iterator == NULL'");
  bitset_destroy(t);
}

}  // namespace
