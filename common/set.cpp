// General sets: small members in a bit set, every other member in a pointer
// set.  Each operation applies the bit-set and the pointer-set operation of
// the same name to the two halves.
#include "common/set.h"

#include "common/adtcheck.h"
#include "common/bitset.h"
#include "common/freecache.h"
#include "common/vector.h"

namespace {

FreeCache *setCache = nullptr;
uint32_t idCounter = 0;

inline uintptr_t U(const void *v) { return reinterpret_cast<uintptr_t>(v); }
inline void *P(uintptr_t v) { return reinterpret_cast<void *>(v); }

// Whether a value belongs to the bits half.  The value is tested before it is
// narrowed, so a pointer whose low bits look small stays in the ptrs half.
inline bool isSmall(const void *v) {
  return U(v) <= UINT32_MAX && bitset_canContain(static_cast<uint32_t>(U(v)));
}

Set *newSet(PtrSetCompareFunc compare) {
  if (setCache == nullptr)
    setCache = freecache_new(sizeof(Set), FREECACHE_DEFAULT_MAX);
  auto *s = static_cast<Set *>(freecache_get(setCache));
  s->bits = bitset_new();
  s->ptrs = ptrset_new(compare);
  s->id = idCounter++;
  return s;
}

}  // namespace

Set *set_new(PtrSetCompareFunc compare) { return newSet(compare); }

void set_destroy(Set *s) {
  if (s == nullptr)
    return;
  bitset_destroy(s->bits);
  ptrset_destroy(s->ptrs);
  freecache_add(setCache, s);
}

Set *set_clone(const Set *so) {
  ADT_CHECK(so != nullptr, "so != NULL");
  Set *c = newSet(ptrset_getCmpFunc(so->ptrs));
  bitset_copy(&c->bits, so->bits);
  ptrset_copy(c->ptrs, so->ptrs);
  return c;
}

void set_copy(Set *dest, const Set *src) {
  ADT_CHECK(dest != nullptr, "dest != NULL");
  ADT_CHECK(src != nullptr, "src != NULL");
  bitset_copy(&dest->bits, src->bits);
  ptrset_copy(dest->ptrs, src->ptrs);
}

void set_add(Set *sp, void *v) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (isSmall(v))
    bitset_add(&sp->bits, static_cast<uint32_t>(U(v)));
  else
    ptrset_add(sp->ptrs, v);
}

int set_remove(Set *sp, void *v) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (isSmall(v))
    return bitset_remove(&sp->bits, static_cast<uint32_t>(U(v)));
  return ptrset_remove(sp->ptrs, v);
}

int set_contains(const Set *sp, const void *v) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (isSmall(v))
    return bitset_contains(sp->bits, static_cast<uint32_t>(U(v)));
  return ptrset_contains(sp->ptrs, v);
}

void set_union(Set *sd, const Set *ss) {
  ADT_CHECK(sd != nullptr, "sd != NULL");
  ADT_CHECK(ss != nullptr, "ss != NULL");
  bitset_union(&sd->bits, ss->bits);
  ptrset_union(sd->ptrs, ss->ptrs);
}

void set_intersect(Set *sd, const Set *ss) {
  ADT_CHECK(sd != nullptr, "sd != NULL");
  ADT_CHECK(ss != nullptr, "ss != NULL");
  bitset_intersect(&sd->bits, ss->bits);
  ptrset_intersect(sd->ptrs, ss->ptrs);
}

void set_complement(Set *sd, const Set *ss) {
  ADT_CHECK(sd != nullptr, "sd != NULL");
  ADT_CHECK(ss != nullptr, "ss != NULL");
  bitset_complement(&sd->bits, ss->bits);
  ptrset_complement(sd->ptrs, ss->ptrs);
}

Set *set_unionNew(const Set *a, const Set *b) {
  Set *r = set_clone(a);
  set_union(r, b);
  return r;
}

Set *set_intersectNew(const Set *a, const Set *b) {
  Set *r = set_clone(a);
  set_intersect(r, b);
  return r;
}

Set *set_complementNew(const Set *a, const Set *b) {
  Set *r = set_clone(a);
  set_complement(r, b);
  return r;
}

void set_difference(Set *s1, const Set *s2) {
  ADT_CHECK(s1 != nullptr, "s1 != NULL");
  ADT_CHECK(s2 != nullptr, "s2 != NULL");
  bitset_difference(&s1->bits, s2->bits);
  ptrset_difference(s1->ptrs, s2->ptrs);
}

int set_queryComplement(const Set *s1, const Set *s2) {
  ADT_CHECK(s1 != nullptr, "s1 != NULL");
  ADT_CHECK(s2 != nullptr, "s2 != NULL");
  return bitset_queryComplement(s1->bits, s2->bits) || ptrset_queryComplement(s1->ptrs, s2->ptrs);
}

int set_queryEqual(const Set *s1, const Set *s2) {
  ADT_CHECK(s1 != nullptr, "s1 != NULL");
  ADT_CHECK(s2 != nullptr, "s2 != NULL");
  return bitset_queryEqual(s1->bits, s2->bits) && ptrset_queryEqual(s1->ptrs, s2->ptrs);
}

int set_queryIntersect(const Set *sp1, const Set *sp2) {
  ADT_CHECK(sp1 != nullptr, "sp1 != NULL");
  ADT_CHECK(sp2 != nullptr, "sp2 != NULL");
  return bitset_queryIntersect(sp1->bits, sp2->bits) || ptrset_queryIntersect(sp1->ptrs, sp2->ptrs);
}

int set_querySubset(const Set *sp1, const Set *sp2) {
  ADT_CHECK(sp1 != nullptr, "sp1 != NULL");
  ADT_CHECK(sp2 != nullptr, "sp2 != NULL");
  return bitset_querySubset(sp1->bits, sp2->bits) && ptrset_querySubset(sp1->ptrs, sp2->ptrs);
}

uint32_t set_hash(const Set *s) {
  ADT_CHECK(s != nullptr, "s != NULL");
  return bitset_hash(s->bits) + ptrset_hash(s->ptrs);
}

uint32_t set_size(const Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return bitset_size(sp->bits) + ptrset_size(sp->ptrs);
}

int set_isEmpty(const Set *sp) {
  if (sp == nullptr)
    return 1;
  return bitset_isEmpty(sp->bits) && ptrset_isEmpty(sp->ptrs);
}

void set_empty(Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  bitset_empty(&sp->bits);
  ptrset_empty(sp->ptrs);
}

Vector *set_vector(const Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  Vector *v = bitset_vector(sp->bits);
  Vector *p = ptrset_vector(sp->ptrs);
  vec_addAll(v, p);
  vec_destroy(p);
  return v;
}

void *set_anyMember(const Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (!bitset_isEmpty(sp->bits))
    return P(bitset_anyMember(sp->bits));
  return ptrset_anyMember(sp->ptrs);
}

uint32_t set_id(const Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return sp->id;
}

void set_iterReset(Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  bitset_iterReset(sp->bits);
  ptrset_iterReset(sp->ptrs);
}

void *set_iterFirst(Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  set_iterReset(sp);
  return set_iterNext(sp);
}

int set_iterHasNext(Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return bitset_iterHasNext(sp->bits) || ptrset_iterHasNext(sp->ptrs);
}

void *set_iterNext(Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (bitset_iterHasNext(sp->bits))
    return P(bitset_iterNext(sp->bits));
  return ptrset_iterNext(sp->ptrs);
}

void *set_iterLook(Set *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (bitset_iterHasNext(sp->bits))
    return P(bitset_iterLook(sp->bits));
  return ptrset_iterLook(sp->ptrs);
}

int set_iterDone(Set *sp, int more) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  bitset_iterDone(sp->bits, more);
  ptrset_iterDone(sp->ptrs, more);
  return more;
}
