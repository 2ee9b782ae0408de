// Vector: growable array of pointer-sized values with nested iterations
// (see vector.h).
#include "common/vector.h"

#include <cstdlib>
#include <cstring>

#include "common/adtcheck.h"
#include "common/alert.h"
#include "common/contrack.h"
#include "common/freecache.h"
#include "common/osdep.h"
#include "common/safealloc.h"

namespace {

constexpr uint32_t kDefaultInitial = 10;

FreeCache *free_iterators;  // program-wide; created by the first vector
uint32_t next_serial;

// Does nothing for a vector without a tracking record, so the check costs one pointer test when
// tracking is off.
void check_alive(const Vector *p) {
  if (p->debug) ADT_CHECK(contrack_isAlive(p->debug), "is_alive(p)");
}

// Callers run this after changing the count, so that maxCount holds the high-water mark; removals
// never lower it.
void note_count(Vector *p) {
  if (p->debug) {
    check_alive(p);
    if (p->count > p->debug->maxCount) p->debug->maxCount = p->count;
  }
}

// Storage for n slots.  Allocation sizes are 32-bit counts, so storage that
// cannot be expressed in one is exhausted memory like any other.
void *alloc_slots(uint64_t n) {
  uint64_t bytes = n * sizeof(void *);
  // With 8-byte pointers the largest request that passes is 536870911 slots; one more needs 2^32
  // bytes.
  if (bytes > UINT32_MAX) {
    msg_fatal(296);
    msg_exit(1);
  }
  return safe_calloc((uint32_t)bytes);
}

// Makes room so that the count and the requested index r both fit: the new
// capacity is the smallest base x 2^k above both, where the base is the
// current capacity or, before the first growth, the initial capacity.
void ensure_capacity(Vector *p, uint32_t r) {
  // Widened to 64 bits before adding 1, so an index near UINT32_MAX cannot wrap to a small need.
  // Passing r = 0 asks for room for one more element.
  uint64_t need = (uint64_t)(r > p->count ? r : p->count) + 1;
  if (need <= p->capacity) return;
  // With capacity 10, count 10 and r = 25, need is 26 and the capacity goes 10, 20, 40. An initial
  // capacity of 0 falls back to 10, since doubling 0 would never end.
  uint64_t cap = p->capacity ? p->capacity
                 : p->initialCapacity ? p->initialCapacity
                                      : kDefaultInitial;
  while (cap < need) cap *= 2;
  void **data = (void **)alloc_slots(cap);
  if (p->data) {
    memcpy(data, p->data, (size_t)p->count * sizeof(void *));
    free(p->data);
  }
  p->data = data;
  // The narrowing loses nothing: alloc_slots accepts only slot counts whose byte size fits in 32
  // bits.
  p->capacity = (uint32_t)cap;
  if (p->debug) {
    check_alive(p);
    p->debug->capacity = p->capacity;
  }
}

Vector *make_vector(uint32_t initial, const char *file, int line) {
  if (!free_iterators)
    free_iterators = freecache_new(sizeof(VectorIterator), FREECACHE_DEFAULT_MAX);
  Vector *p = (Vector *)safe_calloc(sizeof(Vector));
  // Only the base is noted here; the slots themselves are allocated by the first ensure_capacity
  // call, so a vector that stays empty has no storage.
  p->initialCapacity = initial;
  p->serial = next_serial++;
  if (vec_isTracking()) p->debug = contrack_newVectorRecord(p, file, line);
  return p;
}

// The new iteration goes on top of the stack and hides the outer one until pop_iterator restores
// it.
void push_iterator(Vector *p) {
  VectorIterator *it = (VectorIterator *)freecache_get(free_iterators);
  it->next = p->iterator;
  p->iterator = it;
}

void pop_iterator(Vector *p) {
  VectorIterator *it = p->iterator;
  p->iterator = it->next;
  freecache_add(free_iterators, it);
}

// Needs i < count, or the length of the move would wrap.
void remove_index(Vector *p, uint32_t i) {
  memmove(p->data + i, p->data + i + 1, (size_t)(p->count - i - 1) * sizeof(void *));
  p->count--;
  p->data[p->count] = nullptr;
  // If elements 0 to 2 were visited, the index is 3; removing element 2 makes it 2, so the element
  // that slid down is still visited. With i equal to the index nothing changes, as the successor
  // now sits in that slot.
  for (VectorIterator *it = p->iterator; it; it = it->next)
    if (it->index > i) it->index--;
}

}  // namespace


Vector *vec_new_func(const char *file, int line) {
  return make_vector(kDefaultInitial, file, line);
}

Vector *vec_newSized_func(uint32_t initialCapacity, const char *file, int line) {
  return make_vector(initialCapacity, file, line);
}

Vector *vec_copy_func(const Vector *src, const char *file, int line) {
  if (!src) return nullptr;
  if (!free_iterators)
    free_iterators = freecache_new(sizeof(VectorIterator), FREECACHE_DEFAULT_MAX);
  Vector *p = (Vector *)safe_calloc(sizeof(Vector));
  // Elements are copied as bare pointers, so both vectors refer to the same objects. Open
  // iterations stay with the source.
  p->count = src->count;
  p->capacity = src->capacity;
  p->initialCapacity = src->initialCapacity;
  p->serial = src->serial;
  if (src->capacity) {
    p->data = (void **)alloc_slots(src->capacity);
    if (src->count) memcpy(p->data, src->data, (size_t)src->count * sizeof(void *));
  }
  if (src->debug) {
    p->debug = contrack_copyRecord(src->debug, p, file, line, CONTRACK_VECTOR, 1);
    p->debug->flags |= CDR_ALIVE;
    p->debug->capacity = src->capacity;
    p->debug->maxCount = src->count;
  }
  return p;
}

void vec_destroy(Vector *p) {
  if (!p) return;
  if (p->debug) {
    check_alive(p);
    contrack_bury(&p->debug);
  }
  while (p->iterator) pop_iterator(p);
  free(p->data);
  free(p);
}

uint32_t vec_size(const Vector *p) { return p ? p->count : 0; }

void vec_add(Vector *p, const void *e) {
  ADT_CHECK(p != nullptr, "p != NULL");
  ensure_capacity(p, 0);
  p->data[p->count++] = const_cast<void *>(e);
  note_count(p);
}

uint32_t vec_addAll(Vector *p, const Vector *n) {
  ADT_CHECK(p != nullptr, "p != NULL");
  ADT_CHECK(n != nullptr, "n != NULL");
  // Only the elements present at the start are appended, so that a vector
  // appended to itself doubles instead of chasing its own end.
  uint32_t count = n->count;
  // n->data is read afresh on each pass, because when n is p an earlier vec_add may have replaced
  // the storage.
  for (uint32_t i = 0; i < count; i++) vec_add(p, n->data[i]);
  return count;
}

// Returns the element's index whether it was found or appended. The search is linear, so filling a
// large vector this way takes quadratic time.
uint32_t vec_addNotPresent(Vector *p, const void *e) {
  ADT_CHECK(p != nullptr, "p != NULL");
  for (uint32_t i = 0; i < p->count; i++)
    if (p->data[i] == e) return i;
  vec_add(p, e);
  return p->count - 1;
}

uint32_t vec_addAllNotPresent(Vector *p, const Vector *n) {
  ADT_CHECK(p != nullptr, "p != NULL");
  ADT_CHECK(n != nullptr, "n != NULL");
  uint32_t count = n->count;
  for (uint32_t i = 0; i < count; i++) vec_addNotPresent(p, n->data[i]);
  // This is the number of elements offered, not added: offering {a, b} to a vector holding a
  // returns 2 although the count grows by 1.
  return count;
}

void vec_insert(Vector *p, const void *e, uint32_t index) {
  ADT_CHECK(p != nullptr, "p != NULL");
  // An index past the end becomes an append.
  if (index > p->count) index = p->count;
  ensure_capacity(p, p->count);
  memmove(p->data + index + 1, p->data + index,
          (size_t)(p->count - index) * sizeof(void *));
  p->data[index] = const_cast<void *>(e);
  p->count++;
  // An iteration about to visit the insertion point is moved past the new element, so a loop that
  // inserts at its own position does not meet what it inserted.
  for (VectorIterator *it = p->iterator; it; it = it->next)
    if (it->index >= index) it->index++;
  note_count(p);
}

void vec_setAt(Vector *p, const void *e, uint32_t index) {
  ADT_CHECK(p != nullptr, "p != NULL");
  // The top index is refused because index + 1 would wrap the count to 0.
  ADT_CHECK(index < UINT32_MAX, "index < UINT32_MAX");
  ensure_capacity(p, index);
  p->data[index] = const_cast<void *>(e);
  // Writing past the end extends the vector: with count 3, setting index 7 makes the count 8.
  if (index >= p->count) p->count = index + 1;
  note_count(p);
}

void vec_move(Vector *p, uint32_t from, uint32_t to) {
  ADT_CHECK(p != nullptr, "p != NULL");
  if (from >= p->count) return;
  ADT_CHECK(to < UINT32_MAX, "to < UINT32_MAX");
  ensure_capacity(p, to);
  // The element is saved first, since the shift overwrites its slot. Moving 0 to 2 turns a b c d
  // into b c a d; moving 3 to 1 gives a d b c.
  void *e = p->data[from];
  if (from < to)
    memmove(p->data + from, p->data + from + 1, (size_t)(to - from) * sizeof(void *));
  else if (from > to)
    memmove(p->data + to + 1, p->data + to, (size_t)(from - to) * sizeof(void *));
  p->data[to] = e;
}

void *vec_elementAt(const Vector *p, uint32_t index) {
  ADT_CHECK(p != nullptr, "p != NULL");
  if (index >= p->count) return nullptr;
  ADT_CHECK(p->data != nullptr, "p->data != NULL");
  return p->data[index];
}

// The 64-bit result can hold every 32-bit index as well as -1.
int64_t vec_indexOf(const Vector *p, const void *e) {
  ADT_CHECK(p != nullptr, "p != NULL");
  for (uint32_t i = 0; i < p->count; i++)
    if (p->data[i] == e) return i;
  return -1;
}

void *vec_top(const Vector *p) {
  ADT_CHECK(p != nullptr, "p != NULL");
  if (!p->count) return nullptr;
  ADT_CHECK(p->data != nullptr, "p->data != NULL");
  return p->data[p->count - 1];
}

void *vec_pop(Vector *p) {
  ADT_CHECK(p != nullptr, "p != NULL");
  if (!p->count) return nullptr;
  ADT_CHECK(p->data != nullptr, "p->data != NULL");
  return p->data[--p->count];
}

// Removes the first match only; later duplicates stay.
int vec_remove(Vector *p, const void *e) {
  ADT_CHECK(p != nullptr, "p != NULL");
  for (uint32_t i = 0; i < p->count; i++)
    if (p->data[i] == e) {
      remove_index(p, i);
      return 1;
    }
  return 0;
}

int vec_removeAt(Vector *p, uint32_t index) {
  ADT_CHECK(p != nullptr, "p != NULL");
  if (index >= p->count) return 0;
  ADT_CHECK(p->data != nullptr, "p->data != NULL");
  remove_index(p, index);
  return 1;
}

void vec_removeAll(Vector *p) {
  ADT_CHECK(p != nullptr, "p != NULL");
  // The storage and its capacity are kept, so refilling up to that size allocates nothing.
  p->count = 0;
}

void vec_sort(Vector *p, VectorCompare compare) {
  ADT_CHECK(p != nullptr, "p != NULL");
  if (p->count < 2) return;
  // The comparison function receives the addresses of two slots, so it must dereference once to
  // reach the elements.
  osdep_qsort(p->data, p->count, sizeof(void *), compare);
}

void vec_iterReset(Vector *p) {
  if (p) push_iterator(p);
}

// Opens an iteration even when the vector is empty, so it must still be closed with vec_iterDone.
// A null result may also be a stored null element; vec_iterHasNext tells the two apart.
void *vec_iterFirst(Vector *p) {
  if (!p) return nullptr;
  push_iterator(p);
  return vec_iterNext(p);
}

int vec_iterHasNext(Vector *p) {
  if (!p) return 0;
  ADT_CHECK(p->iterator != nullptr, "p->iterator != NULL");
  return p->iterator->index < p->count;
}

void *vec_iterNext(Vector *p) {
  if (!p) return nullptr;
  ADT_CHECK(p->iterator != nullptr, "p->iterator != NULL");
  if (p->iterator->index >= p->count) return nullptr;
  return p->data[p->iterator->index++];
}

void *vec_iterLook(Vector *p) {
  if (!p) return nullptr;
  ADT_CHECK(p->iterator != nullptr, "p->iterator != NULL");
  if (p->iterator->index >= p->count) return nullptr;
  return p->data[p->iterator->index];
}

// Passes more through so that the call can be the loop condition, and closes the iteration when it
// is 0. For a null vector vec_iterHasNext gave 0, so the usual loop ends after one pass.
int vec_iterDone(Vector *p, int more) {
  if (!p) {
    ADT_CHECK(more == 0, "more == 0");
    return more;
  }
  ADT_CHECK(p->iterator != nullptr, "p->iterator != NULL");
  if (!more) pop_iterator(p);
  return more;
}
