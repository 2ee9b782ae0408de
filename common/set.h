// General sets of pointer-sized values that mix small numbers and pointers.
// Every value a bit set can hold (below the program's bit-set limit) lives
// in the bits half, every other value in the ptrs half, so small members
// cost word operations and the rest skip-list operations.  Each operation is
// the pair of the bit-set and pointer-set operations of the same name.
//
// Iteration visits the small members in ascending order, then the others in
// the pointer set's order; the loop idiom is the vector's, and one done call
// ends both halves' iterations.
#pragma once

#include <cstdint>

#include "common/ptrset.h"

struct BitSet;
struct Vector;

struct Set {
  BitSet *bits;   // created with the set, never null
  PtrSet *ptrs;   // created with the set, carries the compare function
  uint32_t id;
};

Set *set_new(PtrSetCompareFunc compare);
void set_destroy(Set *s);
Set *set_clone(const Set *so);
void set_copy(Set *dest, const Set *src);

void set_add(Set *sp, void *v);
int set_remove(Set *sp, void *v);
int set_contains(const Set *sp, const void *v);

void set_union(Set *sd, const Set *ss);
void set_intersect(Set *sd, const Set *ss);
void set_complement(Set *sd, const Set *ss);
Set *set_unionNew(const Set *a, const Set *b);
Set *set_intersectNew(const Set *a, const Set *b);
Set *set_complementNew(const Set *a, const Set *b);
void set_difference(Set *s1, const Set *s2);

int set_queryComplement(const Set *s1, const Set *s2);
int set_queryEqual(const Set *s1, const Set *s2);
int set_queryIntersect(const Set *sp1, const Set *sp2);
int set_querySubset(const Set *sp1, const Set *sp2);

uint32_t set_hash(const Set *s);
uint32_t set_size(const Set *sp);
int set_isEmpty(const Set *sp);
void set_empty(Set *sp);
Vector *set_vector(const Set *sp);
void *set_anyMember(const Set *sp);
uint32_t set_id(const Set *sp);

void set_iterReset(Set *sp);
void *set_iterFirst(Set *sp);
int set_iterHasNext(Set *sp);
void *set_iterNext(Set *sp);
void *set_iterLook(Set *sp);
int set_iterDone(Set *sp, int more);
