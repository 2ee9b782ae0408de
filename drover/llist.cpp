// The driver's doubly linked list (see llist.h).
#include "drover/llist.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/safealloc.h"
#include "common/vector.h"

namespace {

// Nodes come from blocks and go back to a free chain when a list lets them
// go: the driver makes and frees an argument list of some hundred nodes for
// every pass, and a node taken again costs no allocation.
struct NodePool {
  static constexpr size_t kBlock = 256;
  // Growing the vector moves only the block pointers, so nodes already handed out keep their
  // addresses.
  std::vector<std::unique_ptr<ListNode[]>> blocks;
  // Linked through next alone; prev and data of a node here are stale until take() resets them.
  ListNode *freeChain = nullptr;
  // Nodes of the newest block not yet handed out.
  size_t left = 0;

  ListNode *take() {
    ListNode *n;
    if (freeChain != nullptr) {
      n = freeChain;
      freeChain = n->next;
    } else {
      if (left == 0) {
        blocks.push_back(std::unique_ptr<ListNode[]>(new ListNode[kBlock]));
        left = kBlock;
      }
      // Counts up through the block: left 256 gives index 0, left 1 gives index 255 and leaves 0,
      // so the next call without a free node adds a block.
      n = &blocks.back()[kBlock - left--];
    }
    *n = ListNode{nullptr, nullptr, nullptr};
    return n;
  }
  void give(ListNode *n) {
    n->next = freeChain;
    freeChain = n;
  }
};

// Made once and never destroyed: nodes on the free chain stay reachable
// until the program ends (a list freed during exit still has a chain).
NodePool &pool() {
  static NodePool *p = new NodePool;
  return *p;
}

ListNode *newNode(void *data) {
  ListNode *n = pool().take();
  n->data = data;
  return n;
}

void freeNode(ListNode *n) { pool().give(n); }

uint32_t countNodes(const ListNode *n) {
  uint32_t c = 0;
  for (; n; n = n->next) ++c;
  return c;
}

}  // namespace

// Zeroed memory is already a valid empty list. The header comes from the heap, not the pool, so it
// is released with free().
List *list_new() { return static_cast<List *>(safe_calloc(sizeof(List))); }

void list_clear(List *l) {
  if (!l) return;
  for (ListNode *n = l->head; n;) {
    // Read before freeNode, which overwrites next with the free chain.
    ListNode *next = n->next;
    freeNode(n);
    n = next;
  }
  l->head = l->tail = nullptr;
  l->l_size = 0;
}

void list_free(List *l) {
  if (!l) return;
  list_clear(l);
  free(l);
}

// The copy has its own nodes but shares the data pointers; a null list gives an empty copy.
List *list_copy(const List *l) {
  List *c = list_new();
  for (ListNode *n = l ? l->head : nullptr; n; n = n->next) list_push_back(c, n->data);
  return c;
}

ListNode *list_push_front(List *l, void *data) {
  ListNode *n = newNode(data);
  n->next = l->head;
  if (l->head) l->head->prev = n;
  else l->tail = n;
  l->head = n;
  l->l_size++;
  return n;
}

ListNode *list_push_back(List *l, void *data) {
  ListNode *n = newNode(data);
  n->prev = l->tail;
  if (l->tail) l->tail->next = n;
  else l->head = n;
  l->tail = n;
  l->l_size++;
  return n;
}

ListNode *list_insert_before(List *l, ListNode *node, void *data) {
  // A null node means the front; past this test node->prev exists.
  if (!node || node == l->head) return list_push_front(l, data);
  ListNode *n = newNode(data);
  n->prev = node->prev;
  n->next = node;
  node->prev->next = n;
  node->prev = n;
  l->l_size++;
  return n;
}

void list_insert_after(List *l, ListNode *node, void *data) {
  // A null node means the end, the opposite of list_insert_before; past this test node->next
  // exists.
  if (!node || node == l->tail) {
    list_push_back(l, data);
    return;
  }
  ListNode *n = newNode(data);
  n->prev = node;
  n->next = node->next;
  node->next->prev = n;
  node->next = n;
  l->l_size++;
}

// Gives the data back to the caller. The node returns to the pool and may be reused by the next
// insertion, so pointers to it must be dropped.
void *list_remove(List *l, ListNode *node) {
  if (!node) return nullptr;
  if (node->prev) node->prev->next = node->next;
  else l->head = node->next;
  if (node->next) node->next->prev = node->prev;
  else l->tail = node->prev;
  l->l_size--;
  void *data = node->data;
  freeNode(node);
  return data;
}

// Takes over the nodes of second without copying, then frees its header. The caller must not use
// or free second afterwards, but node pointers into it stay valid.
void list_append_list(List *l, List *second) {
  if (!second) return;
  if (second->head) {
    if (l->tail) {
      l->tail->next = second->head;
      second->head->prev = l->tail;
    } else {
      l->head = second->head;
    }
    l->tail = second->tail;
    l->l_size += second->l_size;
  }
  free(second);
}

// Consumes second in the same way, placing its nodes in their order ahead of the head.
void list_prepend_list(List *l, List *second) {
  if (!second) return;
  if (second->head) {
    if (l->head) {
      second->tail->next = l->head;
      l->head->prev = second->tail;
    } else {
      l->tail = second->tail;
    }
    l->head = second->head;
    l->l_size += second->l_size;
  }
  free(second);
}

// Returns the part before node, while l keeps node and the rest: A B C D split at C returns A B
// and leaves C D. A null node or the head returns an empty list and leaves l as it was.
List *list_split_before(List *l, ListNode *node) {
  List *front = list_new();
  if (!node || node == l->head) return front;
  front->head = l->head;
  front->tail = node->prev;
  front->tail->next = nullptr;
  node->prev = nullptr;
  l->head = node;
  // The position of node is unknown, so both halves are counted again.
  front->l_size = countNodes(front->head);
  l->l_size = countNodes(l->head);
  return front;
}

// Here l keeps the part up to and including node, and the rest is returned: A B C D split at B
// leaves A B and returns C D.
List *list_split_after(List *l, ListNode *node) {
  List *back = list_new();
  if (!node || node == l->tail) return back;
  back->head = node->next;
  back->tail = l->tail;
  back->head->prev = nullptr;
  node->next = nullptr;
  l->tail = node;
  back->l_size = countNodes(back->head);
  l->l_size = countNodes(l->head);
  return back;
}

// The list accessors need a real list, while the node getters below accept null and answer null,
// so a walk can step past the end.
uint32_t list_size(const List *l) { return l->l_size; }
int list_is_empty(const List *l) { return l->l_size == 0; }
ListNode *list_head(const List *l) { return l->head; }
ListNode *list_tail(const List *l) { return l->tail; }
ListNode *list_next(const ListNode *n) { return n ? n->next : nullptr; }
ListNode *list_prev(const ListNode *n) { return n ? n->prev : nullptr; }
void *list_data(const ListNode *n) { return n ? n->data : nullptr; }
void list_set_data(ListNode *n, void *data) { n->data = data; }

int list_for_each(const List *l, void *context, ListVisitor visit) {
  return list_walk_from(l, l->head, context, visit);
}

// A nonzero result from the visitor stops the walk and is returned. Since next is read before the
// visit, the visitor may remove the visited node, but not the one after it.
int list_walk_from(const List *, ListNode *from, void *context, ListVisitor visit) {
  for (ListNode *n = from; n;) {
    ListNode *next = n->next;  // the visitor may change the node's data
    if (int r = visit(context, n->data)) return r;
    n = next;
  }
  return 0;
}

int list_walk_back_from(const List *, ListNode *from, void *context, ListVisitor visit) {
  for (ListNode *n = from; n;) {
    ListNode *prev = n->prev;
    if (int r = visit(context, n->data)) return r;
    n = prev;
  }
  return 0;
}

int list_walk(const List *l, ListNode *from, ListNode *to, void *context, ListVisitor visit,
              uint32_t flags) {
  bool back = flags & LIST_WALK_BACKWARD;
  bool nodes = flags & LIST_WALK_NODES;
  // At most one round: a to node that is not in the list ends the walk
  // where it started instead of circling for ever.
  uint32_t steps = l->l_size;
  // With A B C, a forward walk from C to A visits C, then A. A null to node gives one full round.
  for (ListNode *n = from; n && steps > 0; --steps) {
    if (int r = visit(context, nodes ? static_cast<void *>(n) : n->data)) return r;
    if (n == to) return 0;
    // The link is read after the visit, so unlike in list_walk_from the visitor must not remove
    // the node it is given.
    n = back ? (n->prev ? n->prev : l->tail) : (n->next ? n->next : l->head);
  }
  return 0;
}

Vector *list_to_vector(const List *l) {
  Vector *v = vec_newSized(l->l_size ? l->l_size : 1);
  for (ListNode *n = l->head; n; n = n->next) vec_add(v, n->data);
  return v;
}

// Sorts the data pointers and writes them back into the existing nodes. The links do not change,
// so a node pointer held across the call may afterwards lead to other data.
void list_sort(List *l, ListSortCompare compare) {
  if (l->l_size < 2) return;
  Vector *v = list_to_vector(l);
  vec_sort(v, compare);
  // A different count would leave nodes with wrong data or read past the vector, so the program
  // stops.
  if (vec_size(v) != l->l_size) {
    std::fprintf(stderr, "list_sort: %u sorted elements for a list of %u\n", vec_size(v), l->l_size);
    std::abort();
  }
  uint32_t i = 0;
  for (ListNode *n = l->head; n; n = n->next) n->data = vec_elementAt(v, i++);
  vec_destroy(v);
}

// Expects both lists already ordered by compare. The data of second goes into new nodes of l, and
// second itself is unchanged.
void list_merge(List *l, const List *second, ListMergeCompare compare) {
  ListNode *first = l->head;
  ListNode *s = second ? second->head : nullptr;
  while (s && first) {
    // On a tie the element of l stays ahead: 1 3 merged with 2 3 gives 1 2 3 3, the last 3 coming
    // from second.
    if (compare(s, first) >= 0) {
      first = first->next;
    } else {
      list_insert_before(l, first, s->data);
      s = s->next;
    }
  }
  // What remains of second sorts after everything in l, or l was empty.
  for (; s; s = s->next) list_push_back(l, s->data);
}
