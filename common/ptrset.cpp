// Pointer sets over the skip list.  Members are stored with key and value
// equal to the member, so the table order is ascending by the member's low
// 32 bits.  Combining operations walk the members of one set and test or
// change the other through its table: one logarithmic step per member.
#include "common/ptrset.h"

#include "common/adtcheck.h"
#include "common/freecache.h"
#include "common/skiplist.h"
#include "common/vector.h"

namespace {


FreeCache *setCache = nullptr;
FreeCache *iteratorCache = nullptr;
uint32_t idCounter = 0;

SkipList *newTable() { return skiplist_new_func(nullptr, nullptr, nullptr, __FILE__, __LINE__); }

// The first node of a set's table, or none.
inline SkipListNode *firstNode(const PtrSet *s) {
  return s->table ? s->table->head->forward[0] : nullptr;
}

// Drops every member.  While an iteration is open the table stays (empty),
// so the open loops keep walking their snapshots and a nested loop over the
// same set still opens (and ends) an iteration of its own.
void dropMembers(PtrSet *s) {
  if (s->table == nullptr)
    return;
  if (s->iterator) {
    skiplist_removeAll(s->table);
  } else {
    skiplist_destroy(s->table);
    s->table = nullptr;
  }
}

void removeMember(PtrSet *s, const void *v) {
  if (s->table && skiplist_haskey(s->table, v))
    skiplist_remove(s->table, v);
}

}  // namespace

PtrSet *ptrset_new(PtrSetCompareFunc compare) {
  if (setCache == nullptr)
    setCache = freecache_new(sizeof(PtrSet), FREECACHE_DEFAULT_MAX);
  auto *s = static_cast<PtrSet *>(freecache_get(setCache));
  s->id = idCounter++;
  s->compare = compare;
  return s;
}

void ptrset_destroy(PtrSet *sp) {
  if (sp == nullptr)
    return;
  while (sp->iterator)
    ptrset_iterDone(sp, 0);
  skiplist_destroy(sp->table);
  sp->table = nullptr;
  freecache_add(setCache, sp);
}

PtrSet *ptrset_clone(const PtrSet *so) {
  ADT_CHECK(so != nullptr, "so != NULL");
  PtrSet *c = ptrset_new(so->compare);
  if (so->table)
    c->table = skiplist_clone(so->table);
  return c;
}

void ptrset_copy(PtrSet *dest, const PtrSet *src) {
  ADT_CHECK(src != nullptr, "src != NULL");
  ADT_CHECK(dest != nullptr, "dest != NULL");
  ADT_CHECK(dest->iterator == nullptr, "dest->iterator == NULL");
  if (dest == src)
    return;
  skiplist_destroy(dest->table);
  dest->table = src->table ? skiplist_clone(src->table) : nullptr;
}

void ptrset_add(PtrSet *sp, void *v) {
  if (sp->table == nullptr)
    sp->table = newTable();
  skiplist_insert_func(sp->table, v, v, __FILE__, __LINE__);
}

int ptrset_remove(PtrSet *sp, const void *v) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (sp->table == nullptr || !skiplist_haskey(sp->table, v))
    return 0;
  skiplist_remove(sp->table, v);
  return 1;
}

int ptrset_contains(const PtrSet *sp, const void *v) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return skiplist_haskey(sp->table, v);
}

void ptrset_union(PtrSet *sd, const PtrSet *ss) {
  ADT_CHECK(ss != nullptr, "ss != NULL");
  ADT_CHECK(sd != nullptr, "sd != NULL");
  if (sd == ss)
    return;
  for (SkipListNode *n = firstNode(ss); n; n = n->forward[0])
    ptrset_add(sd, n->key);
}

void ptrset_intersect(PtrSet *sd, const PtrSet *ss) {
  ADT_CHECK(ss != nullptr, "ss != NULL");
  ADT_CHECK(sd != nullptr, "sd != NULL");
  if (sd == ss)
    return;
  if (ss->table == nullptr) {
    dropMembers(sd);
    return;
  }
  for (SkipListNode *n = firstNode(sd); n;) {
    SkipListNode *next = n->forward[0];  // n may be released below
    if (!skiplist_haskey(ss->table, n->key))
      skiplist_remove(sd->table, n->key);
    n = next;
  }
}

void ptrset_complement(PtrSet *sd, const PtrSet *ss) {
  if (sd == ss) {
    dropMembers(sd);
    return;
  }
  if (sd->table == nullptr)
    return;
  for (SkipListNode *n = firstNode(ss); n; n = n->forward[0])
    removeMember(sd, n->key);
}

void ptrset_difference(PtrSet *sp, const PtrSet *ss) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (sp == ss) {
    dropMembers(sp);
    return;
  }
  for (SkipListNode *n = firstNode(ss); n; n = n->forward[0]) {
    if (skiplist_haskey(sp->table, n->key))
      skiplist_remove(sp->table, n->key);
    else
      ptrset_add(sp, n->key);
  }
}

PtrSet *ptrset_unionNew(const PtrSet *a, const PtrSet *b) {
  PtrSet *r = ptrset_clone(a);
  ptrset_union(r, b);
  return r;
}

PtrSet *ptrset_intersectNew(const PtrSet *a, const PtrSet *b) {
  PtrSet *r = ptrset_clone(a);
  ptrset_intersect(r, b);
  return r;
}

PtrSet *ptrset_complementNew(const PtrSet *a, const PtrSet *b) {
  PtrSet *r = ptrset_clone(a);
  ptrset_complement(r, b);
  return r;
}

int ptrset_queryComplement(const PtrSet *s1, const PtrSet *s2) {
  ADT_CHECK(s1 != nullptr, "s1 != NULL");
  ADT_CHECK(s2 != nullptr, "s2 != NULL");
  for (SkipListNode *n = firstNode(s1); n; n = n->forward[0])
    if (!skiplist_haskey(s2->table, n->key))
      return 1;
  return 0;
}

int ptrset_queryIntersect(const PtrSet *sp1, const PtrSet *sp2) {
  ADT_CHECK(sp1 != nullptr, "sp1 != NULL");
  ADT_CHECK(sp2 != nullptr, "sp2 != NULL");
  // Walk the smaller set, test the larger.
  const PtrSet *walk = sp1, *test = sp2;
  if (ptrset_size(walk) > ptrset_size(test)) {
    walk = sp2;
    test = sp1;
  }
  if (test->table == nullptr)
    return 0;
  for (SkipListNode *n = firstNode(walk); n; n = n->forward[0])
    if (skiplist_haskey(test->table, n->key))
      return 1;
  return 0;
}

int ptrset_querySubset(const PtrSet *sp1, const PtrSet *sp2) {
  ADT_CHECK(sp1 != nullptr, "sp1 != NULL");
  ADT_CHECK(sp2 != nullptr, "sp2 != NULL");
  for (SkipListNode *n = firstNode(sp2); n; n = n->forward[0])
    if (!skiplist_haskey(sp1->table, n->key))
      return 0;
  return 1;
}

int ptrset_queryEqual(const PtrSet *s1, const PtrSet *s2) {
  ADT_CHECK(s1 != nullptr, "s1 != NULL");
  ADT_CHECK(s2 != nullptr, "s2 != NULL");
  int e1 = ptrset_isEmpty(s1), e2 = ptrset_isEmpty(s2);
  if (e1 || e2)
    return e1 && e2;
  if (s1->table->count != s2->table->count)
    return 0;
  // Position by position, each set in its own order.
  Vector *v1 = ptrset_vector(s1);
  Vector *v2 = ptrset_vector(s2);
  int equal = 1;
  for (uint32_t i = 0, n = vec_size(v1); i < n && equal; i++)
    equal = vec_elementAt(v1, i) == vec_elementAt(v2, i);
  vec_destroy(v1);
  vec_destroy(v2);
  return equal;
}

uint32_t ptrset_hash(const PtrSet *sp) {
  uint32_t h = 0;
  for (SkipListNode *n = firstNode(sp); n; n = n->forward[0])
    h += static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n->key));
  return h;
}

uint32_t ptrset_size(const PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return sp->table ? sp->table->count : 0;
}

int ptrset_isEmpty(const PtrSet *sp) {
  return sp == nullptr || sp->table == nullptr || sp->table->count == 0;
}

void ptrset_empty(PtrSet *sp) { dropMembers(sp); }

Vector *ptrset_vector(const PtrSet *sp) {
  Vector *v = sp->table ? skiplist_values(sp->table) : vec_new_func(__FILE__, __LINE__);
  if (sp->compare)
    vec_sort(v, sp->compare);
  return v;
}

void *ptrset_anyMember(const PtrSet *sp) {
  if (sp == nullptr || sp->table == nullptr)
    return nullptr;
  return skiplist_firstValue(sp->table);
}

PtrSetCompareFunc ptrset_getCmpFunc(const PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return sp->compare;
}

uint32_t ptrset_id(const PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  return sp->id;
}

void ptrset_iterReset(PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (sp->table == nullptr)
    return;
  if (iteratorCache == nullptr)
    iteratorCache = freecache_new(sizeof(PtrSetIterator), FREECACHE_DEFAULT_MAX);
  auto *it = static_cast<PtrSetIterator *>(freecache_get(iteratorCache));
  it->snapshot = ptrset_vector(sp);
  vec_iterReset(it->snapshot);
  it->next = sp->iterator;
  sp->iterator = it;
}

void *ptrset_iterFirst(PtrSet *sp) {
  ptrset_iterReset(sp);
  if (sp->table == nullptr)
    return nullptr;
  return vec_iterNext(sp->iterator->snapshot);
}

int ptrset_iterHasNext(PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (sp->table == nullptr)
    return 0;
  ADT_CHECK(sp->table == nullptr || sp->iterator != nullptr, "sp->table == NULL || sp->iterator != NULL");
  return vec_iterHasNext(sp->iterator->snapshot);
}

void *ptrset_iterNext(PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (sp->iterator == nullptr)
    return nullptr;
  return vec_iterNext(sp->iterator->snapshot);
}

void *ptrset_iterLook(PtrSet *sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (sp->iterator == nullptr)
    return nullptr;
  return vec_iterLook(sp->iterator->snapshot);
}

int ptrset_iterDone(PtrSet *sp, int more) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (more == 0 && sp->iterator) {
    PtrSetIterator *it = sp->iterator;
    sp->iterator = it->next;
    vec_destroy(it->snapshot);
    freecache_add(iteratorCache, it);
  }
  return more;
}
