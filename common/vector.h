// Vector: the growable array of pointer-sized values used throughout the
// toolchain.  Elements are opaque (pointers or small integers), compared by
// identity and never freed by the vector.
//
// Iteration is a property of the vector: each vector keeps a stack of open
// iterations, so loops over one vector may nest, and insertions and removals
// made during a loop adjust every open iteration.  The idiom:
//
//   int more;
//   vec_iterReset(v);
//   do {
//     more = vec_iterHasNext(v);
//     if (more) { void *e = vec_iterNext(v); ... }
//   } while (vec_iterDone(v, more));
//
// A loop left early must call vec_iterDone(v, 0) to close its iteration.
//
// Every creation names its place (the caller's file and line, passed by the
// vec_new()/vec_newSized()/vec_copy() macros); with container tracking on the
// place goes into the vector's tracking record (contrack.h).
#pragma once

#include <cstdint>

struct ContainerDebugRecord;

struct VectorIterator {
  uint32_t index;        // next element to visit
  VectorIterator *next;  // the iteration below this one
};

struct Vector {
  uint32_t count;
  uint32_t capacity;         // slots in data; 0 until the first growth
  uint32_t initialCapacity;  // base of the first growth
  VectorIterator *iterator;  // innermost open iteration
  void **data;
  uint32_t serial;           // creation number; a copy keeps its source's
  ContainerDebugRecord *debug;
};

typedef int (*VectorCompare)(const void *slotA, const void *slotB);

Vector *vec_new_func(const char *file, int line);
Vector *vec_newSized_func(uint32_t initialCapacity, const char *file, int line);
Vector *vec_copy_func(const Vector *v, const char *file, int line);
#define vec_new() vec_new_func(__FILE__, __LINE__)
#define vec_newSized(n) vec_newSized_func((n), __FILE__, __LINE__)
#define vec_copy(v) vec_copy_func((v), __FILE__, __LINE__)

void vec_destroy(Vector *v);
uint32_t vec_size(const Vector *v);

void vec_add(Vector *v, const void *e);
uint32_t vec_addAll(Vector *v, const Vector *n);
uint32_t vec_addNotPresent(Vector *v, const void *e);
uint32_t vec_addAllNotPresent(Vector *v, const Vector *n);
void vec_insert(Vector *v, const void *e, uint32_t index);
void vec_setAt(Vector *v, const void *e, uint32_t index);
void vec_move(Vector *v, uint32_t from, uint32_t to);

void *vec_elementAt(const Vector *v, uint32_t index);
int64_t vec_indexOf(const Vector *v, const void *e);  // -1 when absent
void *vec_top(const Vector *v);
void *vec_pop(Vector *v);
int vec_remove(Vector *v, const void *e);
int vec_removeAt(Vector *v, uint32_t index);
void vec_removeAll(Vector *v);
void vec_sort(Vector *v, VectorCompare compare);

void vec_iterReset(Vector *v);
void *vec_iterFirst(Vector *v);
int vec_iterHasNext(Vector *v);
void *vec_iterNext(Vector *v);
void *vec_iterLook(Vector *v);
int vec_iterDone(Vector *v, int more);
