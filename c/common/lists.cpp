// Address range lists (see lists.h).  Lists are short, a handful of nodes
// per memory class, so every operation is a plain walk.
#include "c/common/lists.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "common/adtcheck.h"
#include "common/safealloc.h"

namespace {

// Nodes come from blocks and a node let go goes back to a free chain for
// the next list: range lists are made and dropped by the hundred (every
// free-range query makes one), and a node taken again costs no allocation.
// Nodes are released only here (free_ranges and the merging walks).
struct NodePool {
  static constexpr size_t kBlock = 256;
  std::vector<std::unique_ptr<RangeNode[]>> blocks;
  RangeNode *freeChain = nullptr;
  size_t left = 0;
};

// Made once and never destroyed: nodes on the free chain stay reachable
// until the program ends (a list freed during exit still has a chain).
NodePool &pool() {
  static NodePool *p = new NodePool;
  return *p;
}

RangeNode *new_node(uint32_t lo, uint32_t hi, RangeNode *next) {
  NodePool &p = pool();
  RangeNode *n;
  if (p.freeChain != nullptr) {
    n = p.freeChain;
    p.freeChain = n->next;
  } else {
    if (p.left == 0) {
      p.blocks.push_back(std::unique_ptr<RangeNode[]>(new RangeNode[NodePool::kBlock]));
      p.left = NodePool::kBlock;
    }
    n = &p.blocks.back()[NodePool::kBlock - p.left--];
  }
  n->lo = lo;
  n->hi = hi;
  n->next = next;
  return n;
}

void release_node(RangeNode *n) {
  n->next = pool().freeChain;
  pool().freeChain = n;
}

}  // namespace

// The walk keeps `link`, the pointer that holds the current node C, and
// `prev`, the node visited before C (the node that took the new range once
// it is merged).  The rules are tried in order for each node.
void add_discrete_range(RangeNode **head, uint32_t lo, uint32_t hi, int join) {
  ADT_CHECK(head != nullptr, "head != NULL");
  ADT_CHECK(lo <= hi, "lo <= hi");
  if (*head == nullptr) {
    *head = new_node(lo, hi, nullptr);
    return;
  }
  bool merged = false;
  RangeNode *prev = nullptr;
  RangeNode **link = head;
  RangeNode *c = *head;
  while (c != nullptr) {
    // C covers the new range.
    if (c->lo <= lo && c->hi >= hi) {
      if (!merged) return;
      if (c->hi > hi) {
        c->lo = hi + 1;
      } else {
        *link = c->next;
        release_node(c);
      }
      return;
    }
    // A touching neighbour takes the range.
    if (join && !merged) {
      if (c->lo > lo && c->lo - 1 == hi) {
        c->lo = lo;
        merged = true;
        prev = c;
        link = &c->next;
        c = c->next;
        continue;
      }
      if (c->hi < hi && c->hi != 0xFFFFFFFFu && c->hi + 1 == lo) {
        c->hi = hi;
        merged = true;
        prev = c;
        link = &c->next;
        c = c->next;
        continue;
      }
    }
    // C begins inside the new range and reaches beyond it.
    if (lo < c->lo && c->lo <= hi && hi < c->hi) {
      if (!merged) {
        c->lo = lo;
        merged = true;
        prev = c;
        link = &c->next;
        c = c->next;
        continue;
      }
      ADT_CHECK(prev != nullptr, "prev != NULL");
      prev->hi = c->hi;
      *link = c->next;
      release_node(c);
      return;
    }
    // C begins before the new range and ends inside it.
    if (c->lo < lo && lo <= c->hi && c->hi < hi && !merged) {
      c->hi = hi;
      merged = true;
      prev = c;
      link = &c->next;
      c = c->next;
      continue;
    }
    // C lies wholly after the new range.
    if (c->lo > hi) {
      if (!merged) *link = new_node(lo, hi, c);
      return;
    }
    // C lies wholly before the new range.
    if (c->hi < lo) {
      if (c->next == nullptr) {
        if (!merged) c->next = new_node(lo, hi, nullptr);
        return;
      }
      prev = c;
      link = &c->next;
      c = c->next;
      continue;
    }
    // C lies wholly inside the new range: anything else means the list was
    // broken before the call.
    ADT_CHECK(lo <= c->lo && c->hi <= hi, "range list invariants");
    if (!merged && c->next == nullptr) {
      c->lo = lo;
      c->hi = hi;
      return;
    }
    *link = c->next;
    release_node(c);
    c = *link;
  }
}

void add_range_split(RangeNode **head, uint32_t lo, uint32_t hi, uint32_t boundary, int join) {
  if (boundary == 0) {
    add_discrete_range(head, lo, hi, join);
    return;
  }
  if (static_cast<uint32_t>(hi - lo + 1) == 0) return;
  uint32_t start = lo;
  for (;;) {
    uint64_t blockEnd = (static_cast<uint64_t>(start) / boundary + 1) * boundary - 1;
    uint32_t end = blockEnd > hi ? hi : static_cast<uint32_t>(blockEnd);
    add_discrete_range(head, start, end, join);
    if (end == hi) break;
    start = end + 1;
  }
}

int in_range_list(const RangeNode *list, uint32_t address) {
  for (; list != nullptr; list = list->next)
    if (list->lo <= address && address <= list->hi) return 1;
  return 0;
}

void free_ranges(RangeNode *list) {
  while (list != nullptr) {
    RangeNode *next = list->next;
    release_node(list);
    list = next;
  }
}

RangeNode *copy_ranges(const RangeNode *list) {
  RangeNode *head = nullptr;
  RangeNode **tail = &head;
  for (; list != nullptr; list = list->next) {
    *tail = new_node(list->lo, list->hi, nullptr);
    tail = &(*tail)->next;
  }
  return head;
}

// One merged walk: the runs of each node of A that B leaves uncovered come
// out in ascending order and never overlap, so they are appended directly.
RangeNode *subtract_ranges(const RangeNode *a, const RangeNode *b) {
  if (b == nullptr) return copy_ranges(a);
  RangeNode *head = nullptr;
  RangeNode **tail = &head;
  auto emit = [&](uint32_t lo, uint32_t hi) {
    *tail = new_node(lo, hi, nullptr);
    tail = &(*tail)->next;
  };
  const RangeNode *first = b;  // first node of B that may reach the current node of A
  for (; a != nullptr; a = a->next) {
    while (first != nullptr && first->hi < a->lo) first = first->next;
    uint32_t cur = a->lo;
    bool done = false;
    for (const RangeNode *y = first; y != nullptr && y->lo <= a->hi; y = y->next) {
      if (y->hi < cur) continue;
      if (y->lo > cur) emit(cur, y->lo - 1);
      if (y->hi >= a->hi) {
        done = true;
        break;
      }
      cur = y->hi + 1;
    }
    if (!done) emit(cur, a->hi);
  }
  return head;
}

RangeNode *intersect_ranges(const RangeNode *a, const RangeNode *b) {
  RangeNode *head = nullptr;
  for (const RangeNode *x = a; x != nullptr; x = x->next) {
    for (const RangeNode *y = b; y != nullptr; y = y->next) {
      uint32_t top = y->hi < x->hi ? y->hi : x->hi;
      if (x->lo <= y->lo && y->lo <= x->hi)
        add_discrete_range(&head, y->lo, top, 0);
      else if (y->lo <= x->lo && x->lo <= y->hi)
        add_discrete_range(&head, x->lo, top, 0);
    }
  }
  return head;
}

uint32_t ranges_size_free(RangeNode *list) {
  uint32_t total = 0;
  for (const RangeNode *n = list; n != nullptr; n = n->next) total += n->hi - n->lo + 1;
  free_ranges(list);
  return total;
}
