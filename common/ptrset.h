// Pointer sets and number sets.
//
// `PtrSet` holds pointer-sized values in a skip list (default hash and
// compare: ascending by the low 32 bits of the member, and two values with
// equal low 32 bits are one member).  A set may carry a comparison in the
// form `vec_sort` takes; iterations and member vectors are then sorted by it.
//
// Iteration works on a snapshot: opening an iteration copies the members into
// a vector and the loop walks that copy, so adding or removing members inside
// a loop over the same set does not change what the loop visits.  Loops use
// the idiom of the vector:
//
//   ptrset_iterReset(s);
//   int more;
//   do {
//     more = ptrset_iterHasNext(s);
//     if (more) { void *m = ptrset_iterNext(s); ... }
//   } while (ptrset_iterDone(s, more));
//
// and a loop left early calls ptrset_iterDone(s, 0).
//
// `NumSet` (common/numset.h) is a PtrSet that stores number n as n + 1.
#pragma once

#include <cstdint>

struct Vector;
struct SkipList;

typedef int (*PtrSetCompareFunc)(const void *a, const void *b);

struct PtrSetIterator {
  Vector *snapshot;        // members when the iteration opened, sorted
  PtrSetIterator *next;    // the iteration below this one
};

struct PtrSet {
  SkipList *table;           // none until the first member is added
  PtrSetIterator *iterator;  // innermost open iteration
  uint32_t id;
  PtrSetCompareFunc compare;  // orders iterations and ptrset_vector, or none
};

PtrSet *ptrset_new(PtrSetCompareFunc compare);
void ptrset_destroy(PtrSet *sp);
PtrSet *ptrset_clone(const PtrSet *so);
void ptrset_copy(PtrSet *dest, const PtrSet *src);

void ptrset_add(PtrSet *sp, void *v);
int ptrset_remove(PtrSet *sp, const void *v);
int ptrset_contains(const PtrSet *sp, const void *v);

void ptrset_union(PtrSet *sd, const PtrSet *ss);
void ptrset_intersect(PtrSet *sd, const PtrSet *ss);
void ptrset_complement(PtrSet *sd, const PtrSet *ss);
void ptrset_difference(PtrSet *sp, const PtrSet *ss);
PtrSet *ptrset_unionNew(const PtrSet *a, const PtrSet *b);
PtrSet *ptrset_intersectNew(const PtrSet *a, const PtrSet *b);
PtrSet *ptrset_complementNew(const PtrSet *a, const PtrSet *b);

int ptrset_queryComplement(const PtrSet *s1, const PtrSet *s2);
int ptrset_queryIntersect(const PtrSet *sp1, const PtrSet *sp2);
int ptrset_querySubset(const PtrSet *sp1, const PtrSet *sp2);
int ptrset_queryEqual(const PtrSet *s1, const PtrSet *s2);

uint32_t ptrset_hash(const PtrSet *sp);
uint32_t ptrset_size(const PtrSet *sp);
int ptrset_isEmpty(const PtrSet *sp);
void ptrset_empty(PtrSet *sp);
Vector *ptrset_vector(const PtrSet *sp);
void *ptrset_anyMember(const PtrSet *sp);
PtrSetCompareFunc ptrset_getCmpFunc(const PtrSet *sp);
uint32_t ptrset_id(const PtrSet *sp);

void ptrset_iterReset(PtrSet *sp);
void *ptrset_iterFirst(PtrSet *sp);
int ptrset_iterHasNext(PtrSet *sp);
void *ptrset_iterNext(PtrSet *sp);
void *ptrset_iterLook(PtrSet *sp);
int ptrset_iterDone(PtrSet *sp, int more);
