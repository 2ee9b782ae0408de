// Address range lists: insertion with and without joining touching
// neighbours, cutting at boundaries, subtraction, intersection and sizes.
#include "c/common/lists.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using Pairs = std::initializer_list<std::pair<uint32_t, uint32_t>>;

// Each pair goes in with join 0, so touching pairs stay separate nodes: {0-FF, 100-1FF} gives two
// nodes, not 0-1FF. An empty list gives null. The caller frees the result.
RangeNode *make(Pairs p) {
  RangeNode *head = nullptr;
  for (auto [lo, hi] : p) add_discrete_range(&head, lo, hi, 0);
  return head;
}

// Bounds print as unpadded upper-case hex and a null list gives "". The longest piece, "
// FFFFFFFF-FFFFFFFF", is 18 characters, so buf holds it with its terminator.
std::string text(const RangeNode *n) {
  std::string s;
  char buf[32];
  for (; n; n = n->next) {
    std::snprintf(buf, sizeof buf, "%s%X-%X", s.empty() ? "" : " ", n->lo, n->hi);
    s += buf;
  }
  return s;
}

struct InsertCase {
  Pairs start;
  uint32_t lo, hi;
  int join;
  const char *result;
};

// Overlap merges even with join 0: 5-19 over 0-9 and 14-1D gives 0-1D. Join only matters for
// neighbours that touch without overlapping. With join 1 and a touching left neighbour, the new
// range goes to the left one, so adding 100-17F to 0-FF and 100-1FF moves that part over and
// leaves 180-1FF.
TEST(Lists, Insertion) {
  const InsertCase cases[] = {
      {{}, 5, 9, 0, "5-9"},
      {{{0x00, 0x09}, {0x20, 0x29}}, 0x0A, 0x1F, 0, "0-9 A-1F 20-29"},
      {{{0x00, 0x09}, {0x20, 0x29}}, 0x0A, 0x1F, 1, "0-1F 20-29"},  // only the left neighbour joins
      {{{0x20, 0x29}}, 0x0A, 0x1F, 1, "A-29"},
      {{{0x00, 0x09}, {0x14, 0x1D}}, 0x05, 0x19, 0, "0-1D"},
      {{{0x00, 0xFF}, {0x100, 0x1FF}}, 0x100, 0x17F, 1, "0-17F 180-1FF"},
      {{{0x00, 0xFF}, {0x100, 0x1FF}}, 0x100, 0x1FF, 1, "0-1FF"},
      {{{0x00, 0xFF}}, 0x100, 0x1FF, 0, "0-FF 100-1FF"},
      {{{0x10, 0x20}}, 0x12, 0x18, 1, "10-20"},                      // already covered
      {{{0x10, 0x20}, {0x30, 0x40}}, 0x00, 0x50, 0, "0-50"},          // swallows both
      {{{0x10, 0x20}, {0x30, 0x40}, {0x60, 0x70}}, 0x18, 0x35, 0, "10-40 60-70"},
      {{{0x10, 0x20}}, 0x00, 0x05, 0, "0-5 10-20"},
      {{{0xFFFFFF00, 0xFFFFFFFF}}, 0, 0x10, 1, "0-10 FFFFFF00-FFFFFFFF"},
  };
  for (const InsertCase &c : cases) {
    RangeNode *l = make(c.start);
    add_discrete_range(&l, c.lo, c.hi, c.join);
    EXPECT_EQ(text(l), c.result) << std::hex << c.lo << "-" << c.hi << " join " << c.join;
    free_ranges(l);
  }
}

TEST(Lists, SplitAtBoundaries) {
  RangeNode *l = nullptr;
  add_range_split(&l, 0x0F0, 0x2FF, 0x100, 0);
  EXPECT_EQ(text(l), "F0-FF 100-1FF 200-2FF");
  // With join 1 the new piece merges into 200-2FF, while the older touching nodes 100-1FF and
  // 200-2FF stay apart.
  add_range_split(&l, 0x300, 0x3FF, 0x100, 1);
  EXPECT_EQ(text(l), "F0-FF 100-1FF 200-3FF");
  free_ranges(l);
  // free_ranges gets the pointer by value, so l must be cleared before it can serve as an empty
  // list again.
  l = nullptr;
  add_range_split(&l, 0, 0xFFFFFFFF, 0x100, 0);  // the count wraps to 0: nothing
  EXPECT_EQ(l, nullptr);
  add_range_split(&l, 0, 0xFFFFFFFF, 0, 0);  // boundary 0: whole
  EXPECT_EQ(text(l), "0-FFFFFFFF");
  // This call also frees the list, so no free_ranges follows.
  EXPECT_EQ(ranges_size_free(l), 0u);  // the whole space wraps to 0
  l = nullptr;
  // The next boundary after this range would be 0x100000000, which does not fit in 32 bits; one
  // piece must come out.
  add_range_split(&l, 0xFFFFFF80, 0xFFFFFFFF, 0x100, 0);
  EXPECT_EQ(text(l), "FFFFFF80-FFFFFFFF");
  free_ranges(l);
}

TEST(Lists, SubtractIntersectCopyAndSize) {
  struct Case {
    Pairs a, b;
    const char *less, *both;
  };
  const Case cases[] = {
      {{{0x00, 0x63}}, {{0x0A, 0x13}}, "0-9 14-63", "A-13"},
      {{{0x00, 0xFF}, {0x100, 0x1FF}}, {{0x80, 0x17F}}, "0-7F 180-1FF", "80-FF 100-17F"},
      {{{0x01, 0x06}}, {{0x03, 0x05}, {0x06, 0x06}}, "1-2", "3-5 6-6"},
      {{{0x0A, 0x0A}}, {{0x07, 0x0A}}, "", "A-A"},
      {{{0x10, 0x1F}}, {}, "10-1F", ""},
      {{}, {{0x10, 0x1F}}, "", ""},
      {{{0x10, 0x1F}, {0x30, 0x3F}}, {{0x00, 0x0F}, {0x20, 0x2F}, {0x40, 0x4F}}, "10-1F 30-3F", ""},
      {{{0x00, 0xFFFFFFFF}}, {{0xFFFFFFF0, 0xFFFFFFFF}}, "0-FFFFFFEF", "FFFFFFF0-FFFFFFFF"},
  };
  for (const Case &c : cases) {
    RangeNode *a = make(c.a), *b = make(c.b);
    // Both calls must leave a and b intact, since they are printed, copied and freed afterwards.
    RangeNode *less = subtract_ranges(a, b), *both = intersect_ranges(a, b);
    EXPECT_EQ(text(less), c.less) << text(a) << " less " << text(b);
    EXPECT_EQ(text(both), c.both) << text(a) << " and " << text(b);
    free_ranges(less);
    free_ranges(both);
    RangeNode *copy = copy_ranges(a);
    EXPECT_EQ(text(copy), text(a));
    // An empty list may copy to null, so equal pointers count as a failure only when a is not
    // null.
    EXPECT_NE(copy == a && a != nullptr, true);
    free_ranges(copy);
    free_ranges(a);
    free_ranges(b);
  }
  RangeNode *l = make({{0x10, 0x1F}, {0x30, 0x30}});
  EXPECT_EQ(in_range_list(l, 0x1F), 1);
  EXPECT_EQ(in_range_list(l, 0x20), 0);
  EXPECT_EQ(in_range_list(nullptr, 0), 0);
  // Bounds are inclusive: 10-1F has 0x10 addresses and 30-30 has one, together 0x11.
  EXPECT_EQ(ranges_size_free(l), 0x11u);
  EXPECT_EQ(ranges_size_free(nullptr), 0u);
}

}  // namespace
