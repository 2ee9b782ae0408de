// Linker classes, memory spaces and psects, and their option text: free
// ranges, reservation of blocks, psect records and usage, unit conversion,
// the number syntax, class range text both ways (round trips of the
// repeated-bank forms), memory-space text, bound symbols and flag letters;
// malformed range text gives the fatal messages 442 to 449.
#include "c/common/classes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "c/common/tests/msgcapture.h"
#include "common/vector.h"

namespace {

using msgcapture::out;

// Both bounds are inclusive, as in the range nodes it is copied from, so {0x20,0x2F} is sixteen
// addresses. Being a plain value with ==, it lets whole chains be compared as vectors.
struct R {
  uint32_t lo, hi;
  bool operator==(const R &o) const { return lo == o.lo && hi == o.hi; }
};
// Sits in the namespace of R so that the test library finds it when a comparison fails. The hex
// setting stays on the stream, so numbers written after it also come out in hex.
std::ostream &operator<<(std::ostream &os, const R &r) { return os << std::hex << "[" << r.lo << "," << r.hi << "]"; }

// Copies the chain in list order without freeing it, and a null list gives an empty vector. Lists
// handed out by calls such as largest_range or find_class_gap still have to be released by the
// test.
std::vector<R> nodes(const RangeNode *n) {
  std::vector<R> v;
  for (; n; n = n->next) v.push_back({n->lo, n->hi});
  return v;
}

class ClassTest : public msgcapture::MsgTest {
protected:
  // Psects are reached through the classes, so they are freed first, while the spaces and classes
  // still exist. Anything a test leaves linked into these lists must therefore come from the heap.
  void TearDown() override {
    // Psect records live as long as the program; the tests free their own.
    for (MemorySpace *s = spaces; s; s = s->ms_next)
      for (LinkerClass *c = s->ms_classes; c; c = c->lc_next)
        for (ClassPsect *p = c->lc_psects, *next; p; p = next) {
          // Read before the free, because p may not be touched afterwards.
          next = p->cp_next;
          free(p);
        }
    free_memory_spaces(spaces);
    MsgTest::TearDown();
  }
  // The template is zeroed, so fields not set here are 0. Asking for a name that is already
  // present returns the existing space, and the number passed then has no effect.
  MemorySpace *space(const char *name, uint32_t number = 1) {
    MemorySpace tmpl{};
    tmpl.ms_name = name;
    tmpl.ms_title = "Data space";
    tmpl.ms_number = number;
    tmpl.ms_unit = UNIT_BYTES;
    return add_memory_space(&spaces, &tmpl);
  }
  // Repeated calls put their classes into the one "data" space, and a repeated name gives back the
  // same class with the ranges it already holds.
  LinkerClass *cls(const char *name = "RAM", const char *spaceName = "data") {
    return add_class(space(spaceName), name, UNIT_BYTES, 0, 0, 0);
  }
  std::vector<R> kind(const LinkerClass *c, uint32_t k) { return nodes(c->lc_ranges[k]); }
  // Head of the list that the helpers append to. Each test runs in a new fixture object, so it
  // starts out empty.
  MemorySpace *spaces = nullptr;
};

// ---- records --------------------------------------------------------------------

TEST_F(ClassTest, SpacesAndClassesAreFoundNotReplaced) {
  MemorySpace *d = space("data", 1);
  MemorySpace tmpl{};
  tmpl.ms_name = "data";
  // Differs from the 1 given before, so the check below shows that the second add leaves the
  // stored record alone.
  tmpl.ms_number = 7;
  EXPECT_EQ(add_memory_space(&spaces, &tmpl), d);
  EXPECT_EQ(d->ms_number, 1u);
  MemorySpace *e = space("eedata", 3);
  EXPECT_EQ(d->ms_next, e);
  EXPECT_EQ(find_memory_space(spaces, "EEDATA"), e);  // ignoring case
  EXPECT_EQ(find_memory_space(spaces, "none"), nullptr);
  EXPECT_EQ(find_memory_space(spaces, nullptr), nullptr);

  LinkerClass *c = add_class(d, "BANK0", UNIT_BYTES, 0x10, 0, 8);
  // The same name with other values: unit, load offset and number must all stay as the first call
  // set them.
  LinkerClass *again = add_class(d, "BANK0", UNIT_BITS, 0x20, 5, 9);
  EXPECT_EQ(again, c);
  EXPECT_EQ(c->lc_unit, UNIT_BYTES);
  EXPECT_EQ(c->lc_loadOffset, 0x10u);
  EXPECT_EQ(c->lc_number, 8u);
  EXPECT_EQ(c->lc_space, d);
  LinkerClass *b1 = add_class(d, "BANK1", UNIT_BYTES, 0, 0, 0);
  LinkerClass *ee = add_class(e, "EEDATA", UNIT_BYTES, 0, 0, 0);
  EXPECT_EQ(find_class(d, "bank0"), nullptr);  // case-sensitive
  EXPECT_EQ(find_class_any(spaces, "EEDATA"), ee);
  Vector *v = vec_new();
  // Matches by the start of the name: BANK0 and BANK1 are collected in list order, EEDATA is not.
  match_classes_any(spaces, "BANK", v);
  ASSERT_EQ(vec_size(v), 2u);
  EXPECT_EQ(vec_elementAt(v, 0), c);
  EXPECT_EQ(vec_elementAt(v, 1), b1);
  vec_destroy(v);
  // Only takes the record off the list. TearDown can no longer reach it, so the test releases it
  // itself once the list has been checked.
  remove_class(d, c);
  EXPECT_EQ(d->ms_classes, b1);
  free_class_list(c);

  // Replacing a space keeps its place in the list.
  MemorySpace *r = static_cast<MemorySpace *>(calloc(1, sizeof(MemorySpace)));
  r->ms_name = "data2";
  free_space_classes(d);
  // Drops the classes but keeps the space in the list, marked as cleared.
  EXPECT_EQ(d->ms_cleared, 1u);
  replace_memory_space(&spaces, d, r);
  EXPECT_EQ(spaces, r);
  EXPECT_EQ(r->ms_next, e);
  remove_memory_space(&spaces, r);
  EXPECT_EQ(spaces, e);
}

TEST_F(ClassTest, FreeRanges) {
  LinkerClass *c = cls();
  add_class_range(c, RANGE_CLASS, 0x000, 0x7FF, 0);
  // Sizes count inclusive bounds: 0x800 addresses less the 0x100 excluded ones leave 0x700. Top
  // and bottom are unchanged, since the hole lies inside the range.
  add_class_range(c, RANGE_EXCLUDED, 0x100, 0x1FF, 0);
  EXPECT_EQ(class_size(c), 0x700u);
  EXPECT_EQ(class_top_addr(c), 0x7FFu);
  EXPECT_EQ(class_bottom_addr(c), 0x000u);
  EXPECT_EQ(class_top_kind0(c), 0x7FFu);
  EXPECT_TRUE(class_contains_addr(0x150, c));  // kind 0 only
  // The first lies wholly in the free part 0x200-0x7FF. The second has both ends in free memory
  // but spans the excluded 0x100-0x1FF, so testing the ends alone would wrongly accept it.
  RangeNode in{0x200, 0x7FF, nullptr}, across{0x0F0, 0x210, nullptr};
  EXPECT_TRUE(class_contains_range(&in, c));
  EXPECT_FALSE(class_contains_range(&across, c));
  EXPECT_EQ(class_psect_usage(c, nullptr), 0u);
  EXPECT_EQ(space_size(c->lc_space), 0x700u);
  // The last argument selects spaces by number. This one has number 1, so 2 finds nothing, while
  // 0xFFFFFFFF matches whatever the number is.
  EXPECT_TRUE(spaces_contain_addr(0x7FF, spaces, 1));
  EXPECT_FALSE(spaces_contain_addr(0x7FF, spaces, 2));
  EXPECT_TRUE(spaces_contain_addr(0x7FF, spaces, 0xFFFFFFFFu));
  EXPECT_FALSE(spaces_contain_addr(0x800, spaces, 0xFFFFFFFFu));

  // With no ranges, top is 0 and bottom 0xFFFFFFFF, so bottom lies above top. The two searches
  // also differ here: the largest range is the whole 32-bit space, the smallest is null.
  LinkerClass *empty = cls("EMPTY");
  EXPECT_EQ(class_top_addr(empty), 0u);
  EXPECT_EQ(class_bottom_addr(empty), 0xFFFFFFFFu);
  RangeNode *l = largest_range(empty);
  EXPECT_EQ(nodes(l), (std::vector<R>{{0, 0xFFFFFFFF}}));
  free_ranges(l);
  EXPECT_EQ(smallest_range(empty), nullptr);

  // Leaves three free pieces: 0x000-0x0FF and 0x200-0x2FF of 0x100 each, and 0x780-0x7FF of 0x80.
  // Both searches thus take reserved blocks off as well as exclusions.
  add_class_range(c, RANGE_RESERVED, 0x300, 0x77F, 0);
  l = largest_range(c);
  EXPECT_EQ(nodes(l), (std::vector<R>{{0x000, 0x0FF}}));  // the first of equal largest
  free_ranges(l);
  RangeNode *s = smallest_range(c);
  EXPECT_EQ(nodes(s), (std::vector<R>{{0x780, 0x7FF}}));
  free_ranges(s);
}

TEST_F(ClassTest, AddingRanges) {
  LinkerClass *c = cls();
  add_class_range(c, RANGE_CLASS, 0x000, 0x0FF, 0);
  add_class_range(c, RANGE_CLASS, 0x100, 0x1FF, 0);  // joined
  EXPECT_EQ(kind(c, 0), (std::vector<R>{{0, 0x1FF}}));
  // A non-zero last argument cuts the range into nodes of that length and keeps them apart, even
  // from the adjacent 0x000-0x1FF. The repeated-bank text form depends on these separate nodes.
  add_class_range(c, RANGE_CLASS, 0x200, 0x3FF, 0x100);  // one node per block
  EXPECT_EQ(kind(c, 0), (std::vector<R>{{0, 0x1FF}, {0x200, 0x2FF}, {0x300, 0x3FF}}));
  // The length 0xFFFFFFFF - 0 + 1 wraps to 0 in 32 bits, so nothing is added.
  add_class_range(c, RANGE_CLASS, 0, 0xFFFFFFFF, 0x100);  // empty count
  add_class_range(c, RANGE_CLASS, 0x500, 0x4FF, 0);
  // Kept as a node of its own although it touches 0x300-0x3FF, which brings the count to four.
  add_class_range_whole(c, RANGE_CLASS, 0x400, 0x4FF);
  EXPECT_EQ(kind(c, 0).size(), 4u);
  add_class_range(c, 3, 0, 1, 0);  // no such kind: nothing
  // Finds the node by its low address and moves it with its length kept: 0x400-0x4FF becomes
  // 0x800-0x8FF. An address at which no node starts gives null.
  remap_class_range(c, 0x400, 0x800, 0);
  EXPECT_EQ(kind(c, 0).back(), (R{0x800, 0x8FF}));
  EXPECT_EQ(remap_class_range(c, 0x1234, 0, 0), nullptr);

  LinkerClass *r = cls("REP");
  add_class_range(r, RANGE_CLASS, 0, 0x7FF, 0);
  // Steps the low address by 0x200 while it is below the class top 0x7FF: 0x100, 0x300, 0x500 and
  // 0x700 are added, and 0x900 ends the loop.
  repeat_class_range(r, RANGE_EXCLUDED, 0x100, 0x1FF, 0x200);
  EXPECT_EQ(kind(r, 1), (std::vector<R>{{0x100, 0x1FF}, {0x300, 0x3FF}, {0x500, 0x5FF}, {0x700, 0x7FF}}));
  repeat_class_range(r, RANGE_RESERVED, 0x800, 0x8FF, 0x200);  // not below the top
  repeat_class_range(r, RANGE_RESERVED, 0x100, 0x0FF, 0x200);  // empty range
  repeat_class_range(r, RANGE_RESERVED, 0x100, 0x1FF, 0);      // no step
  EXPECT_EQ(kind(r, 2), std::vector<R>{});
}

TEST_F(ClassTest, ReservingBlocks) {
  // Both classes share one space, because a block taken through one class must also be marked in
  // the other.
  MemorySpace *d = space("data");
  LinkerClass *a = add_class(d, "A", UNIT_BYTES, 0, 0, 0);
  LinkerClass *b = add_class(d, "B", UNIT_BYTES, 0, 0, 0);
  add_class_range(a, RANGE_CLASS, 0x000, 0x0FF, 0);
  add_class_range(a, RANGE_CLASS, 0x200, 0x27F, 0);

  // 0x80 would fit at 0x000 too, but 0x200-0x27F has exactly that length and is preferred.
  RangeNode *g = find_class_gap(d, a, 0x80, GAP_FIND);
  EXPECT_EQ(nodes(g), (std::vector<R>{{0x200, 0x27F}}));
  free_ranges(g);
  EXPECT_EQ(kind(a, 2), std::vector<R>{});  // mode 3 records nothing

  g = find_class_gap(d, a, 0x80, GAP_RESERVE);  // the exact fit wins
  EXPECT_EQ(nodes(g), (std::vector<R>{{0x200, 0x27F}}));
  free_ranges(g);
  EXPECT_EQ(kind(a, 2), (std::vector<R>{{0x200, 0x27F}}));
  // B owns no range at all and still receives the reservation.
  EXPECT_EQ(kind(b, 2), (std::vector<R>{{0x200, 0x27F}}));

  // Removes the reserved blocks from the classes of the space, so the next searches start from
  // free ranges again.
  clear_space_kind2(d);
  // Without an exact fit the block is cut from the low end of 0x000-0x0FF, not from the shorter
  // 0x200-0x27F.
  g = find_class_gap(d, a, 0x40, GAP_RESERVE);
  EXPECT_EQ(nodes(g), (std::vector<R>{{0x000, 0x03F}}));
  free_ranges(g);
  // The final 1 takes the block from the top end: 0x040-0x0FF is still free, so 0x40 addresses end
  // at 0x0FF and start at 0x0C0. This mode records the block as an exclusion instead of a
  // reservation.
  g = find_class_gap_ex(d, a, 0x40, GAP_EXCLUDE, 1);
  EXPECT_EQ(nodes(g), (std::vector<R>{{0x0C0, 0x0FF}}));
  free_ranges(g);
  EXPECT_EQ(kind(b, 1), (std::vector<R>{{0x0C0, 0x0FF}}));
  EXPECT_EQ(find_class_gap(d, a, 0x1000, GAP_RESERVE), nullptr);
  EXPECT_EQ(find_class_gap(d, b, 1, GAP_RESERVE), nullptr);  // no free range

  // Reserved blocks become exclusions of every class of the space.
  spread_reserved_ranges(d);
  EXPECT_EQ(kind(a, 2), std::vector<R>{});
  EXPECT_EQ(kind(a, 1), (std::vector<R>{{0x000, 0x03F}, {0x0C0, 0x0FF}}));
  EXPECT_EQ(kind(b, 1), (std::vector<R>{{0x000, 0x03F}, {0x0C0, 0x0FF}}));

  EXPECT_EQ(find_class_gap(d, a, 0x1000, 7), nullptr);  // nothing fits: no message
  // A block of 0x10 does fit, so the unknown mode 7 is reached and ends in the fatal message.
  std::string text = fatalOf([&] { find_class_gap(d, a, 0x10, 7); });
  EXPECT_NE(text.find("(1314) illegal action in memory allocation"), std::string::npos) << text;
}

TEST_F(ClassTest, CopiesAreIndependent) {
  MemorySpace *d = space("data");
  LinkerClass *a = add_class(d, "A", UNIT_BYTES, 0, 0, 0x400000);
  add_class_range(a, RANGE_CLASS, 0, 0xFF, 0);
  add_class_range(a, RANGE_EXCLUDED, 0x10, 0x1F, 0);
  add_class_range(a, RANGE_RESERVED, 0x20, 0x2F, 0);
  add_psect(a, "bssBANK0", UNIT_BYTES, "Bank 0", 0x20, 0x20, 4);
  // Spaces, classes and range nodes are duplicated, but the psect list is shared, as the pointer
  // comparison below shows. Freeing the copy must leave those records alone, since TearDown frees
  // them through the original.
  MemorySpace *copy = copy_memory_spaces(spaces);
  LinkerClass *ca = find_class(copy, "A");
  ASSERT_NE(ca, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->lc_number, 0x400000u);
  EXPECT_EQ(ca->lc_space, copy);
  EXPECT_EQ(ca->lc_psects, a->lc_psects);
  EXPECT_EQ(kind(ca, 0), kind(a, 0));
  EXPECT_EQ(kind(ca, 2), kind(a, 2));
  add_class_range(ca, RANGE_RESERVED, 0x30, 0x3F, 0);
  clear_space_ranges(copy);
  EXPECT_EQ(kind(a, 2), (std::vector<R>{{0x20, 0x2F}}));
  free_memory_spaces(copy);
  // 0x100 less the 0x10 excluded addresses. The reserved 0x20-0x2F is not deducted by class_size.
  EXPECT_EQ(class_size(a), 0xF0u);

  // Restricting to another class.
  LinkerClass *o = add_class(d, "O", UNIT_BYTES, 0, 0, 0);
  add_class_range(o, RANGE_CLASS, 0x80, 0x17F, 0);
  add_class_range(o, RANGE_EXCLUDED, 0x90, 0x9F, 0);
  // Keeps the overlap of 0x00-0xFF and 0x80-0x17F, which is 0x80-0xFF. The old exclusion 0x10-0x1F
  // falls outside and goes, while the other class's 0x90-0x9F is taken over. A class without
  // ranges gives null.
  EXPECT_EQ(restrict_class_ranges(a, o, 1), a);
  EXPECT_EQ(kind(a, 0), (std::vector<R>{{0x80, 0xFF}}));
  EXPECT_EQ(kind(a, 1), (std::vector<R>{{0x90, 0x9F}}));
  EXPECT_EQ(restrict_class_ranges(a, cls("NONE"), 1), nullptr);
}

// ---- psects -----------------------------------------------------------------------

TEST_F(ClassTest, Psects) {
  LinkerClass *c = cls("BANK0");
  add_psect(c, "bssBANK0", UNIT_BYTES, "Bank 0 variables", 0x20, 0x20, 0x10);
  // With no description given, the one of a psect whose name differs just in the trailing number
  // is used.
  add_psect(c, "bssBANK1", UNIT_BYTES, nullptr, 0xA0, 0xA0, 0x10);
  EXPECT_STREQ(find_psect(c, "bssBANK1")->cp_description, "Bank 0 variables");
  add_psect(c, "cstack_1", UNIT_BYTES, nullptr, 0x40, 0x40, 2);  // its own base: none found
  EXPECT_EQ(find_psect(c, "cstack_1")->cp_description, nullptr);
  add_psect(c, "cstack_12", UNIT_BYTES, nullptr, 0x50, 0x50, 2);  // begins with cstack_1
  EXPECT_EQ(psect_base_lookup(c->lc_psects, "cstack_12"), nullptr);
  // The name need not be in the list: bssBANK7 finds the description through bssBANK0, and the
  // very same pointer comes back.
  EXPECT_EQ(psect_base_lookup(c->lc_psects, "bssBANK7"), find_psect(c, "bssBANK0")->cp_description);

  // Again with a size: a second record right after the first; without a
  // size: the record is updated in place.
  add_psect(c, "bssBANK0", UNIT_BITS, nullptr, 0x30, 0x30, 4);
  ClassPsect *first = find_psect(c, "bssBANK0");
  ASSERT_NE(first->cp_next, nullptr);
  EXPECT_STREQ(first->cp_next->cp_name, "bssBANK0");
  EXPECT_EQ(first->cp_next->cp_size, 4u);
  EXPECT_STREQ(first->cp_next->cp_description, "Bank 0 variables");
  // With size 0 only the description changes; unit and link address keep their first values, so
  // 0x99 is ignored.
  add_psect(c, "bssBANK1", UNIT_BITS, "Bank 1", 0x99, 0x99, 0);
  ClassPsect *b1 = find_psect(c, "bssBANK1");
  EXPECT_EQ(b1->cp_unit, UNIT_BYTES);
  EXPECT_STREQ(b1->cp_description, "Bank 1");
  EXPECT_EQ(b1->cp_linkAddr, 0xA0u);
  // Uses the unit of a psect whose name begins the given one, here cstack_1. No such psect gives
  // 0.
  EXPECT_EQ(psect_prefix_unit(c, "cstack_1x"), UNIT_BYTES);
  EXPECT_EQ(psect_prefix_unit(c, "zzz"), 0u);
  EXPECT_EQ(lookup_psect(c, "none"), nullptr);

  // Ascending sizes 2, 2, 4, 0x10, 0x10, with equal sizes left in the order in which they were
  // added.
  sort_psects(c, SORT_SIZE);
  std::vector<std::string> order;
  for (ClassPsect *p = c->lc_psects; p; p = p->cp_next) order.push_back(p->cp_name);
  EXPECT_EQ(order, (std::vector<std::string>{"cstack_1", "cstack_12", "bssBANK0", "bssBANK0", "bssBANK1"}));
  sort_psects(c, SORT_LINK);
  EXPECT_EQ(c->lc_psects->cp_linkAddr, 0x20u);
  EXPECT_EQ(c->lc_psects->cp_next->cp_linkAddr, 0x30u);

  // Lives on the stack, so it has to leave the list before the test ends; TearDown would otherwise
  // pass it to free.
  ClassPsect extra{};
  extra.cp_name = "extra";
  append_psect(c->lc_psects, &extra);
  EXPECT_EQ(lookup_psect(c, "extra"), &extra);
  ClassPsect *p = c->lc_psects;
  while (p->cp_next != &extra) p = p->cp_next;
  p->cp_next = nullptr;
}

TEST_F(ClassTest, PsectUsage) {
  // The null pair ends the table.
  static const char *const units[][2] = {{"unit", "units"}, {"bit", "bits"}, {"byte", "bytes"}, {nullptr, nullptr}};
  LinkerClass *c = cls();
  add_psect(c, "b", UNIT_BYTES, nullptr, 0x105, 0x105, 10);
  add_psect(c, "a", UNIT_BYTES, nullptr, 0x100, 0x100, 10);
  // The two psects cover 0x100-0x109 and 0x105-0x10E. The shared five bytes count once, so the
  // result is 15 and not 20.
  EXPECT_EQ(class_psect_usage(c, units), 15u);
  EXPECT_STREQ(c->lc_psects->cp_name, "a");  // sorted by link address
  // A psect inside the one before counts nothing, never less.
  add_psect(c, "inner", UNIT_BYTES, nullptr, 0x101, 0x101, 2);
  EXPECT_EQ(class_psect_usage(c, units), 15u);
  // The 3 bits are added to the 15 bytes as a plain number, without conversion, giving 18.
  add_psect(c, "bits", UNIT_BITS, nullptr, 0x400, 0x400, 3);
  EXPECT_EQ(class_psect_usage(c, units), 18u);
  // The end pair comes first, so there is no unit to count in and the usage is 0.
  static const char *const none[][2] = {{nullptr, nullptr}};
  EXPECT_EQ(class_psect_usage(c, none), 0u);
}

TEST_F(ClassTest, Units) {
  // Conversion to a larger unit rounds up: 9 bits need 2 bytes, and 17 bits need 2 words of 16. An
  // unknown unit on the source side leaves the number unchanged.
  EXPECT_EQ(convert_units(9, UNIT_BITS, UNIT_BYTES), 2u);
  EXPECT_EQ(convert_units(17, UNIT_BITS, UNIT_WORDS), 2u);
  EXPECT_EQ(convert_units(3, UNIT_BYTES, UNIT_WORDS), 2u);
  EXPECT_EQ(convert_units(3, UNIT_BYTES, UNIT_BITS), 24u);
  EXPECT_EQ(convert_units(5, UNIT_WORDS, UNIT_BITS), 80u);
  EXPECT_EQ(convert_units(5, UNIT_WORDS, UNIT_BYTES), 10u);
  EXPECT_EQ(convert_units(5, UNIT_NONE, UNIT_BYTES), 5u);
  EXPECT_EQ(convert_units(5, 9, UNIT_BYTES), 5u);
  EXPECT_DOUBLE_EQ(percentage(1, 4), 25.0);
  // A zero total gives 0 and is not divided by.
  EXPECT_DOUBLE_EQ(percentage(1, 0), 0.0);
}

// ---- option text -------------------------------------------------------------------

TEST_F(ClassTest, Numbers) {
  // The suffix decides the base: h is hex, q or O octal, d or nothing decimal. After 0x a d is a
  // digit, so "0x1d" is 29 but "1d" is 1. Even then q wins: "0x17q" is octal 15. Too large a value
  // wraps, so "100000000h" gives 0. Reading "10x2" stops at the x, which leaves a repeat count to
  // the caller.
  struct {
    const char *text;
    int bad;
    uint32_t value;
    const char *rest;
  } cases[] = {
      {"0FFh", 0, 255, ""},   {"255", 0, 255, ""},     {"255d", 0, 255, ""},  {"0xFF", 0, 255, ""},
      {"377q", 0, 255, ""},   {"377O", 0, 255, ""},    {"0x1d", 0, 29, ""},   {"1d", 0, 1, ""},
      {"d", 0, 0, ""},        {"0x10h-", 0, 16, "-"},  {"0x17q", 0, 15, ""},  {"00h-0FFh", 0, 0, "-0FFh"},
      {"10x2", 0, 10, "x2"},  {"0FFFFFFFFh", 0, 0xFFFFFFFF, ""},          {"100000000h", 0, 0, ""},
      {"8q", 1, 0, nullptr},  {"12A", 1, 0, nullptr},  {"x1", 1, 0, nullptr}, {"0xg", 1, 0, nullptr},
      {"", 1, 0, nullptr},    {"-1", 1, 0, nullptr},
  };
  for (const auto &c : cases) {
    const char *p = c.text;
    // No case expects 7, so a successful call that stored nothing would be noticed.
    uint32_t v = 7;
    EXPECT_EQ(getnum(&p, &v) != 0, c.bad != 0) << c.text;
    if (c.bad) {
      // A failed read must leave the pointer at the start of the text.
      EXPECT_EQ(p, c.text) << c.text;
    } else {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_STREQ(p, c.rest) << c.text;
    }
  }
}

TEST_F(ClassTest, WritingRanges) {
  LinkerClass *bank = cls("BANK0");
  // The block argument 0x100 keeps the three adjacent banks as separate nodes; joined into one,
  // they could not be written as x3.
  for (uint32_t b = 0; b < 3; ++b) add_class_range(bank, RANGE_CLASS, b * 0x100, b * 0x100 + 0xFF, 0x100);
  EXPECT_STREQ(class_ranges_string(bank, "-A", "BANK0"), "-ABANK0=00h-0FFhx3");
  // A null name writes just the prefix before the equals sign.
  EXPECT_STREQ(class_ranges_string(bank, "--prog", nullptr), "--prog=00h-0FFhx3");

  LinkerClass *ram = cls("RAM");
  add_class_range(ram, RANGE_CLASS, 0x20, 0x6F, 0);
  add_class_range(ram, RANGE_CLASS, 0xA0, 0xEF, 0);
  EXPECT_STREQ(class_ranges_string(ram, nullptr, "RAM"), "RAM=020h-06Fh,0A0h-0EFh");
  // No ranges give an empty string, without even the prefix and name.
  EXPECT_STREQ(class_ranges_string(cls("NONE"), "-A", "NONE"), "");

  // Runs break where the length changes or a gap opens; exclusions are
  // taken off.
  LinkerClass *mix = cls("MIX");
  for (uint32_t lo : {0x000u, 0x080u, 0x100u}) add_class_range(mix, RANGE_CLASS, lo, lo + 0x7F, 0x80);
  add_class_range(mix, RANGE_CLASS, 0x180, 0x1BF, 0x80);
  add_class_range(mix, RANGE_CLASS, 0x400, 0x47F, 0x80);
  add_class_range(mix, RANGE_CLASS, 0x500, 0x57F, 0x80);
  add_class_range(mix, RANGE_EXCLUDED, 0x500, 0x50F, 0);
  add_class_range(mix, RANGE_RESERVED, 0x400, 0x47F, 0);  // not taken off
  EXPECT_STREQ(class_ranges_string(mix, "-A", "MIX"), "-AMIX=00h-07Fhx3,0180h-01BFh,0400h-047Fh,0510h-057Fh");

  // Load addresses follow every item; the overrun form carries a length.
  LinkerClass *code = add_class(space("code", 0), "CODE", UNIT_WORDS, 0x800, 0, 0);
  add_class_range(code, RANGE_CLASS, 0, 0x7FF, 0x800);
  add_class_range(code, RANGE_CLASS, 0x800, 0xFFF, 0x800);
  add_class_range(code, RANGE_CLASS, 0x2000, 0x20FF, 0x800);
  // The load address is the low address plus the class offset: 0 + 0x800 = 0x800 and 0x2000 +
  // 0x800 = 0x2800. A folded run shows that of its first item.
  EXPECT_STREQ(class_ranges_string(code, "-A", "CODE"), "-ACODE=00h-07FFh/0800hx2,02000h-020FFh/02800h");
  // The middle number is low + 0x100 - 1, so the item at 0x800 shows 0x8FF. In this form equal
  // neighbours are no longer folded into x2.
  code->lc_overrun = 0x100;
  EXPECT_STREQ(class_ranges_string(code, "-A", "CODE"),
               "-ACODE=00h-0FFh-07FFh/0800h,0800h-08FFh-0FFFh/01000h,02000h-020FFh-020FFh/02800h");
}

TEST_F(ClassTest, ReadingRanges) {
  LinkerClass *c = cls("BANK0");
  parse_class_ranges(c, "BANK0=0h-0FFhx2");
  EXPECT_EQ(kind(c, 0), (std::vector<R>{{0x000, 0x0FF}, {0x100, 0x1FF}}));
  LinkerClass *z = cls("Z");
  // A count of zero is accepted and adds nothing.
  parse_class_ranges(z, "Z=10h-1Fhx0");
  EXPECT_EQ(kind(z, 0), std::vector<R>{});

  LinkerClass *code = cls("CODE");
  parse_class_ranges(code, "-ACODE=0h-7FFh/800h");
  EXPECT_EQ(code->lc_loadOffset, 0x800u);
  EXPECT_EQ(kind(code, 0), (std::vector<R>{{0, 0x7FF}}));
  LinkerClass *ov = cls("OV");
  // The name before the equals sign is not compared with the class: text for CODE fills OV.
  parse_class_ranges(ov, "CODE=0h-0FFh-1FFh");
  EXPECT_EQ(kind(ov, 0), (std::vector<R>{{0, 0xFF}}));
  EXPECT_EQ(ov->lc_overrun, 0x1FFu);

  // Repeats with "X" and "*", items that overlap what is there, and every
  // number form.
  LinkerClass *m = cls("M");
  // Numbers without a suffix are decimal, so 10-19X3 gives 10-19, 20-29 and 30-39. The nodes end
  // up in address order, not in the order of the text.
  parse_class_ranges(m, "M=0x100-0x17F*2,10-19X3,1000d-1003D,0300h-037Fh");
  EXPECT_EQ(kind(m, 0), (std::vector<R>{{10, 19}, {20, 29}, {30, 39}, {0x100, 0x17F}, {0x180, 0x1FF},
                                        {0x300, 0x37F}, {1000, 1003}}));
}

TEST_F(ClassTest, RoundTrips) {
  // Text to classes to text, for the forms the driver writes.
  for (const char *text : {"-ABANK0=00h-0FFhx3", "-ARAM=020h-06Fh,0A0h-0EFh", "-ACOMMON=070h-07Fh",
                           "-ABANK=020h-06Fhx2,0120h-016Fhx2,01000h-01FFFh",
                           "-ABIG=00h-0FFFFFFFFh", "-ATOP=0FFFFFF00h-0FFFFFFFFh",
                           "-AX=00h-00hx16,010h-01Fhx2"}) {
    // The whole text serves as the class name, which gives each form a fresh class.
    LinkerClass *c = cls(text);
    // The texts for BIG and TOP end at 0xFFFFFFFF, where high + 1 wraps to 0. BIG even has a
    // length that does not fit in 32 bits, yet it must come back as one range.
    parse_class_ranges(c, text);
    // Cuts the name out of the text by skipping the two characters of "-A" and stopping before the
    // equals sign: for "-ABANK0=" that is 7 - 2 = 5 characters.
    EXPECT_STREQ(class_ranges_string(c, "-A", std::string(text).substr(2, std::string(text).find('=') - 2).c_str()),
                 text);
  }
  // Classes to text to classes: the same nodes come back.
  LinkerClass *a = cls("A");
  // Each node is 0xA0 long with a gap of 0x60 after it, so none of the sixteen can be folded into
  // a repeat.
  for (uint32_t b = 0; b < 16; ++b) add_class_range(a, RANGE_CLASS, 0x60 + b * 0x100, 0xFF + b * 0x100, 0x100);
  add_class_range_whole(a, RANGE_CLASS, 0x1000, 0x1007);
  const char *text = class_ranges_string(a, nullptr, "A");
  EXPECT_STREQ(text, "A=060h-0FFh,0160h-01FFh,0260h-02FFh,0360h-03FFh,0460h-04FFh,0560h-05FFh,0660h-06FFh,"
                     "0760h-07FFh,0860h-08FFh,0960h-09FFh,0A60h-0AFFh,0B60h-0BFFh,0C60h-0CFFh,0D60h-0DFFh,"
                     "0E60h-0EFFh,0F60h-0FFFh,01000h-01007h");
  LinkerClass *b = cls("B");
  parse_class_ranges(b, text);
  EXPECT_EQ(kind(b, 0), kind(a, 0));
}

TEST_F(ClassTest, BadRangeTextIsFatal) {
  // The repeat count is bounded in two ways. 99999999 copies of 8 addresses would still fit in 32
  // bits and are refused, and so is a second copy that would start beyond 0xFFFFFFFF. A load
  // address must be the last thing in the text, so the comma after 800h is a syntax error.
  struct {
    const char *text;
    const char *message;
  } cases[] = {
      {"RAM", "(442) missing address in -A spec"},
      {"RAM=", "(442) missing address in -A spec"},
      {"RAM=20h-2Fh,", "(442) missing address in -A spec"},
      {"RAM=zz-2F", "(443) bad low address \"RAM=zz-2F\" in -A spec"},
      {"RAM=20h", "(444) expected \"-\" in -A spec"},
      {"RAM=20h-", "(445) bad high address \"RAM=20h-\" in -A spec"},
      {"RAM=20h-10h", "(445) bad high address \"RAM=20h-10h\" in -A spec"},
      {"RAM=20h-2Fh-", "(446) bad overrun address \"RAM=20h-2Fh-\" in -A spec"},
      {"RAM=20h-2Fhx", "(448) bad repeat count \"RAM=20h-2Fhx\" in -A spec"},
      {"RAM=20h-2Fhx9q", "(448) bad repeat count"},
      {"RAM=0-0x7x99999999", "(448) bad repeat count"},
      {"RAM=0FFFFFF00h-0FFFFFFFFhx2", "(448) bad repeat count"},
      {"RAM=0h-7FFh/", "(442) missing address in -A spec"},
      {"CODE=0h-7FFh/800h,1000h-17FFh", "(449) syntax error in -A spec: ,1000h-17FFh"},
      {"RAM=20h-2Fh 30h-3Fh", "(449) syntax error in -A spec:  30h-3Fh"},
      {"RAM=20h-2Fh;", "(449) syntax error in -A spec: ;"},
  };
  for (const auto &c : cases) {
    // The same class comes back on each pass and may hold ranges from earlier texts, so only the
    // message is compared.
    LinkerClass *k = cls("K");
    std::string text = fatalOf([&] { parse_class_ranges(k, c.text); });
    EXPECT_NE(text.find(c.message), std::string::npos) << c.text << "\n" << text;
  }
}

TEST_F(ClassTest, MemorySpaceText) {
  // The fields are space number, space name, class number, then "@" and the class with its ranges.
  // The class number is read as hex without a suffix: 400000 below means 0x400000. The title is
  // set to the space name.
  LinkerClass *c = parse_memory_space("3:eedata:0@EEDATA=0h-0FFh", &spaces);
  ASSERT_NE(c, nullptr);
  MemorySpace *s = find_memory_space(spaces, "eedata");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ms_number, 3u);
  EXPECT_STREQ(s->ms_title, "eedata");
  EXPECT_EQ(s->ms_unit, UNIT_BYTES);
  EXPECT_EQ(c->lc_space, s);
  EXPECT_STREQ(c->lc_name, "EEDATA");
  EXPECT_EQ(c->lc_unit, UNIT_BYTES);
  EXPECT_EQ(kind(c, 0), (std::vector<R>{{0, 0xFF}}));
  // The same space and class again: found, numbers kept, ranges added.
  LinkerClass *again = parse_memory_space("9:eedata:1F@EEDATA=100h-1FFh", &spaces);
  EXPECT_EQ(again, c);
  EXPECT_EQ(s->ms_number, 3u);
  EXPECT_EQ(c->lc_number, 0u);
  EXPECT_EQ(kind(c, 0), (std::vector<R>{{0, 0xFF}, {0x100, 0x1FF}}));
  LinkerClass *common = parse_memory_space("1:data:8@COMMON=70h-7Fh", &spaces);
  EXPECT_EQ(common->lc_number, 8u);
  LinkerClass *code = parse_memory_space("0:code:400000@CODE=0h-7FFhx4", &spaces);
  EXPECT_EQ(code->lc_number, 0x400000u);
  EXPECT_EQ(kind(code, 0).size(), 4u);

  // Covers a missing space number, a missing "@", an empty or non-hex class number and a class
  // without ranges. Which of the two messages appears is left open.
  for (const char *bad : {"eedata:0@EEDATA=0h-0FFh", "3", "3:eedata", "3:eedata:0EEDATA=0h", "3:eedata:@E=0h-1h",
                          "3:eedata:zz@E=0h-1h", "3:eedata:0@EEDATA"}) {
    std::string text = fatalOf([&] { parse_memory_space(bad, &spaces); });
    EXPECT_TRUE(text.find("(449)") != std::string::npos || text.find("(442)") != std::string::npos)
        << bad << "\n" << text;
  }
}

TEST_F(ClassTest, BoundSymbols) {
  RangeNode b{0xA0, 0xEF, nullptr}, a{0x20, 0x6F, &b};
  char buf[512] = {};
  // Sends out text already buffered before the stream is swapped.
  std::fflush(stdout);
  FILE *saved = stdout;
  // One byte less than the buffer, so the zero in the last place stays and the text is always
  // terminated.
  FILE *mem = fmemopen(buf, sizeof buf - 1, "w");
  stdout = mem;
  emit_range_symbols(&a, "RAM");
  emit_range_symbols(nullptr, "NONE");
  // Closing flushes the text into buf, so it must come before the comparison. stdout is then put
  // back at once, since it still names the closed stream.
  std::fclose(mem);
  stdout = saved;
  // The low symbol is the first address, the high one the address after the last: 0x6F + 1 = 112
  // and 0xEF + 1 = 240. The index counts nodes from 0, and the null list writes nothing.
  EXPECT_STREQ(buf,
               "\tGLOBAL\t__LRAM0\n__LRAM0\tEQU\t32\n\tGLOBAL\t__HRAM0\n__HRAM0\tEQU\t112\n"
               "\tGLOBAL\t__LRAM1\n__LRAM1\tEQU\t160\n\tGLOBAL\t__HRAM1\n__HRAM1\tEQU\t240\n");
}

TEST_F(ClassTest, SpaceFlags) {
  // The letters stand for bits 1, 2, 4 and 8 in the order w, x, s, f. Higher bits are ignored, so
  // 0x13 reads as 3. Parsing takes the letters in any order and skips unknown ones such as z.
  EXPECT_STREQ(space_flags_string(3), "wx");
  EXPECT_STREQ(space_flags_string(0), "");
  EXPECT_STREQ(space_flags_string(15), "wxsf");
  EXPECT_STREQ(space_flags_string(0x13), "wx");
  EXPECT_EQ(parse_space_flags("wxz"), 3u);
  EXPECT_EQ(parse_space_flags("fs"), 12u);
  EXPECT_EQ(parse_space_flags(space_flags_string(13)), 13u);
}

}  // namespace
