// The driver's doubly linked list: ends, removal, splits, walks, sorting and
// merging.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/vector.h"
#include "drover/llist.h"

namespace {

void *num(intptr_t n) { return reinterpret_cast<void *>(n); }
intptr_t val(void *p) { return reinterpret_cast<intptr_t>(p); }

std::vector<intptr_t> contents(const List *l) {
  std::vector<intptr_t> out;
  for (ListNode *n = list_head(l); n; n = list_next(n)) out.push_back(val(list_data(n)));
  // The backward links agree with the forward ones.
  std::vector<intptr_t> back;
  for (ListNode *n = list_tail(l); n; n = list_prev(n)) back.insert(back.begin(), val(list_data(n)));
  EXPECT_EQ(out, back);
  EXPECT_EQ(out.size(), list_size(l));
  return out;
}

List *make(std::initializer_list<intptr_t> v) {
  List *l = list_new();
  for (intptr_t x : v) list_push_back(l, num(x));
  return l;
}

int collect(void *ctx, void *data) {
  static_cast<std::vector<intptr_t> *>(ctx)->push_back(val(data));
  return 0;
}

int stopAt3(void *, void *data) { return val(data) == 3 ? 7 : 0; }

int cmpSlots(const void *a, const void *b) {
  intptr_t x = val(*static_cast<void *const *>(a)), y = val(*static_cast<void *const *>(b));
  return x < y ? -1 : x > y;
}

// Numbers tagged in their low decimal digit: the ordering ignores the tag,
// so equal keys can be told apart.
int cmpNodes(const ListNode *second, const ListNode *first) {
  intptr_t x = val(second->data) / 10, y = val(first->data) / 10;
  return x < y ? -1 : x > y;
}

}  // namespace

TEST(ListTest, EndsAndRemoval) {
  List *l = list_new();
  ListNode *n = list_push_front(l, num(1));
  EXPECT_EQ(list_head(l), n);
  EXPECT_EQ(list_tail(l), n);
  EXPECT_EQ(list_size(l), 1u);
  EXPECT_EQ(val(list_remove(l, n)), 1);
  EXPECT_TRUE(list_is_empty(l));
  EXPECT_EQ(list_head(l), nullptr);
  EXPECT_EQ(list_tail(l), nullptr);

  list_push_back(l, num(2));
  list_push_front(l, num(1));
  list_insert_after(l, list_tail(l), num(4));
  list_insert_before(l, list_tail(l), num(3));
  list_insert_before(l, list_head(l), num(0));
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{0, 1, 2, 3, 4}));
  list_remove(l, list_next(list_head(l)));
  list_remove(l, list_tail(l));
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{0, 2, 3}));
  List *c = list_copy(l);
  list_clear(l);
  EXPECT_TRUE(list_is_empty(l));
  EXPECT_EQ(contents(c), (std::vector<intptr_t>{0, 2, 3}));
  list_free(l);
  list_free(c);
}

TEST(ListTest, AppendPrependAndSplit) {
  List *a = make({1, 2});
  list_append_list(a, make({3, 4}));
  list_prepend_list(a, make({0}));
  list_append_list(a, list_new());
  EXPECT_EQ(contents(a), (std::vector<intptr_t>{0, 1, 2, 3, 4}));

  List *front = list_split_before(a, list_head(a));
  EXPECT_TRUE(list_is_empty(front));
  EXPECT_EQ(contents(a), (std::vector<intptr_t>{0, 1, 2, 3, 4}));
  list_free(front);

  ListNode *two = list_next(list_next(list_head(a)));
  front = list_split_before(a, two);
  EXPECT_EQ(contents(front), (std::vector<intptr_t>{0, 1}));
  EXPECT_EQ(contents(a), (std::vector<intptr_t>{2, 3, 4}));
  List *back = list_split_after(a, list_head(a));
  EXPECT_EQ(contents(a), (std::vector<intptr_t>{2}));
  EXPECT_EQ(contents(back), (std::vector<intptr_t>{3, 4}));
  List *none = list_split_after(back, list_tail(back));
  EXPECT_TRUE(list_is_empty(none));
  list_free(none);
  list_free(front);
  list_free(back);
  list_free(a);
}

TEST(ListTest, WalksWrapRound) {
  List *l = make({1, 2, 3, 4});
  std::vector<intptr_t> seen;
  EXPECT_EQ(list_walk(l, list_tail(l), list_head(l), &seen, collect, 0), 0);
  EXPECT_EQ(seen, (std::vector<intptr_t>{4, 1}));
  seen.clear();
  list_walk(l, list_head(l), list_tail(l), &seen, collect, LIST_WALK_BACKWARD);
  EXPECT_EQ(seen, (std::vector<intptr_t>{1, 4}));
  seen.clear();
  list_walk(l, list_head(l), list_tail(l), &seen, collect, 0);
  EXPECT_EQ(seen, (std::vector<intptr_t>{1, 2, 3, 4}));
  // The visitor's result stops a walk; with the nodes flag it sees nodes.
  EXPECT_EQ(list_for_each(l, nullptr, stopAt3), 7);
  EXPECT_EQ(list_walk(l, list_head(l), list_tail(l), nullptr, stopAt3, 0), 7);
  seen.clear();
  list_walk(l, list_head(l), list_head(l), &seen, collect, LIST_WALK_NODES);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(reinterpret_cast<ListNode *>(seen[0]), list_head(l));
  seen.clear();
  list_walk_back_from(l, list_tail(l), &seen, collect);
  EXPECT_EQ(seen, (std::vector<intptr_t>{4, 3, 2, 1}));
  EXPECT_EQ(list_walk(l, nullptr, list_head(l), &seen, collect, 0), 0);
  list_free(l);
}

TEST(ListTest, SortKeepsNodesAndMergeIsStable) {
  List *l = make({3, 1, 2});
  ListNode *head = list_head(l);
  list_sort(l, cmpSlots);
  EXPECT_EQ(contents(l), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(list_head(l), head);
  Vector *v = list_to_vector(l);
  EXPECT_EQ(vec_size(v), 3u);
  vec_destroy(v);
  list_free(l);

  // 1, 3 merged with 2, 3: the first list's 3 (tag 1) stays before the
  // second list's (tag 2), and the second list is unchanged.
  List *first = make({10, 31});
  List *second = make({20, 32});
  list_merge(first, second, cmpNodes);
  EXPECT_EQ(contents(first), (std::vector<intptr_t>{10, 20, 31, 32}));
  EXPECT_EQ(contents(second), (std::vector<intptr_t>{20, 32}));
  List *rest = make({5, 40, 50});
  list_merge(first, rest, cmpNodes);
  EXPECT_EQ(contents(first), (std::vector<intptr_t>{5, 10, 20, 31, 32, 40, 50}));
  list_free(first);
  list_free(second);
  list_free(rest);
}
