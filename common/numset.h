// Number sets: a pointer set without comparison whose members are the
// numbers plus one, so that 0 can be a member and no stored member is null.
// Every unsigned 64-bit number except the largest can be a member; numbers
// are told apart by the low 32 bits of the number plus one, so numbers below
// 2^32 - 1 iterate in ascending numeric order.  "No member" is -1 (the
// largest value, which is never a member).
#pragma once

#include <cstdint>

#include "common/ptrset.h"

typedef PtrSet NumSet;

NumSet *numset_new();
void numset_destroy(NumSet *s);
NumSet *numset_clone(const NumSet *s);

int numset_canContain(uint64_t n);
void numset_add(NumSet *s, uint64_t n);
int numset_contains(const NumSet *s, uint64_t n);
int numset_isEmpty(const NumSet *s);
void numset_empty(NumSet *s);

void numset_union(NumSet *d, const NumSet *s);
int numset_queryEqual(const NumSet *a, const NumSet *b);
int numset_queryIntersect(const NumSet *a, const NumSet *b);
int numset_querySubset(const NumSet *a, const NumSet *b);

uint64_t numset_anyMember(const NumSet *s);

void numset_iterReset(NumSet *s);
int numset_iterHasNext(NumSet *s);
uint64_t numset_iterNext(NumSet *s);
int numset_iterDone(NumSet *s, int more);
