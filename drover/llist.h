// The driver's doubly linked list of opaque data pointers.  Argument lists of
// the passes keep their arguments here: arguments are added at both ends,
// inserted after a given argument, removed, and walked in ranges.  A list
// never owns its data; freeing a list frees only its nodes.
#pragma once

#include <cstdint>

struct Vector;

struct ListNode {
  void *data;
  ListNode *prev;  // none at the head
  ListNode *next;  // none at the tail
};

struct List {
  uint32_t l_size;
  ListNode *head;
  ListNode *tail;
};

typedef int (*ListVisitor)(void *context, void *data);
// Receives pointers to two elements of a Vector holding the data.
typedef int (*ListSortCompare)(const void *a, const void *b);
// Receives a node of the second list and a node of the first.
typedef int (*ListMergeCompare)(const ListNode *second, const ListNode *first);

enum : uint32_t {
  LIST_WALK_BACKWARD = 0x1,  // along the previous links
  LIST_WALK_NODES = 0x2,     // the visitor receives nodes, not data
};

List *list_new();
void list_free(List *l);
void list_clear(List *l);
List *list_copy(const List *l);
ListNode *list_push_front(List *l, void *data);
ListNode *list_push_back(List *l, void *data);
ListNode *list_insert_before(List *l, ListNode *node, void *data);
void list_insert_after(List *l, ListNode *node, void *data);
void *list_remove(List *l, ListNode *node);
void list_append_list(List *l, List *second);
void list_prepend_list(List *l, List *second);
List *list_split_before(List *l, ListNode *node);
List *list_split_after(List *l, ListNode *node);
uint32_t list_size(const List *l);
int list_is_empty(const List *l);
ListNode *list_head(const List *l);
ListNode *list_tail(const List *l);
ListNode *list_next(const ListNode *n);
ListNode *list_prev(const ListNode *n);
void *list_data(const ListNode *n);
void list_set_data(ListNode *n, void *data);
int list_for_each(const List *l, void *context, ListVisitor visit);
int list_walk_from(const List *l, ListNode *from, void *context, ListVisitor visit);
int list_walk_back_from(const List *l, ListNode *from, void *context, ListVisitor visit);
// From `from` to `to` inclusive, wrapping round at the ends; a walk without
// a from node visits nothing and gives 0.
int list_walk(const List *l, ListNode *from, ListNode *to, void *context, ListVisitor visit,
              uint32_t flags);
Vector *list_to_vector(const List *l);
void list_sort(List *l, ListSortCompare compare);
void list_merge(List *l, const List *second, ListMergeCompare compare);
