// Address range lists: a set of device addresses as a sorted, singly linked
// list of inclusive ranges.  The device record keeps its memory areas this
// way, the linker classes keep three such lists each, and the driver and the
// code generators build them from option text.
//
// Invariants kept by every operation: lo <= hi in each node, nodes in
// ascending order of lo, no two nodes overlap.  Touching nodes may stay
// apart: node boundaries carry meaning (one node per bank or page), so the
// caller chooses on every insertion whether a touching neighbour is joined.
// Addresses are 32-bit and unsigned; sums and lengths wrap modulo 2^32.
#pragma once

#include <cstdint>

struct RangeNode {
  uint32_t lo;
  uint32_t hi;  // inclusive
  RangeNode *next;
};

// Inserts [lo, hi]; *head may change.  With `join` set, one neighbour that
// only touches the new range is merged with it (the first met in list order).
void add_discrete_range(RangeNode **head, uint32_t lo, uint32_t hi, int join);
// Inserts [lo, hi] cut into pieces that do not cross multiples of
// `boundary`; boundary 0 inserts it whole.  A count of hi - lo + 1 that wraps
// to 0 adds nothing.
void add_range_split(RangeNode **head, uint32_t lo, uint32_t hi, uint32_t boundary, int join);
int in_range_list(const RangeNode *list, uint32_t address);
void free_ranges(RangeNode *list);
RangeNode *copy_ranges(const RangeNode *list);
// New lists: A less B, and A and B.
RangeNode *subtract_ranges(const RangeNode *a, const RangeNode *b);
RangeNode *intersect_ranges(const RangeNode *a, const RangeNode *b);
// Total length of the list (modulo 2^32); frees the list.
uint32_t ranges_size_free(RangeNode *list);
