// Number sets over the pointer set: number n is stored as the member n + 1.
#include "common/numset.h"

#include "common/adtcheck.h"

namespace {

inline void *toMember(uint64_t n) { return reinterpret_cast<void *>(static_cast<uintptr_t>(n + 1)); }
inline uint64_t fromMember(const void *m) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)) - 1; }

}  // namespace

NumSet *numset_new() { return ptrset_new(nullptr); }
void numset_destroy(NumSet *s) { ptrset_destroy(s); }
NumSet *numset_clone(const NumSet *s) { return ptrset_clone(s); }

int numset_canContain(uint64_t n) { return n != UINT64_MAX; }

void numset_add(NumSet *s, uint64_t n) {
  ADT_CHECK(numset_canContain(n), "numset_canContain(n)");
  ptrset_add(s, toMember(n));
}

int numset_contains(const NumSet *s, uint64_t n) {
  if (!numset_canContain(n))
    return 0;
  return ptrset_contains(s, toMember(n));
}

int numset_isEmpty(const NumSet *s) { return ptrset_isEmpty(s); }
void numset_empty(NumSet *s) { ptrset_empty(s); }

void numset_union(NumSet *d, const NumSet *s) { ptrset_union(d, s); }
int numset_queryEqual(const NumSet *a, const NumSet *b) { return ptrset_queryEqual(a, b); }
int numset_queryIntersect(const NumSet *a, const NumSet *b) { return ptrset_queryIntersect(a, b); }
int numset_querySubset(const NumSet *a, const NumSet *b) { return ptrset_querySubset(a, b); }

uint64_t numset_anyMember(const NumSet *s) {
  if (ptrset_isEmpty(s))
    return UINT64_MAX;
  return fromMember(ptrset_anyMember(s));
}

void numset_iterReset(NumSet *s) { ptrset_iterReset(s); }
int numset_iterHasNext(NumSet *s) { return ptrset_iterHasNext(s); }

uint64_t numset_iterNext(NumSet *s) {
  void *m = ptrset_iterNext(s);
  return m ? fromMember(m) : UINT64_MAX;
}

int numset_iterDone(NumSet *s, int more) { return ptrset_iterDone(s, more); }
