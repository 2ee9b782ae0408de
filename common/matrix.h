// Sparse matrix: a map from a fixed number of integer indices to one
// pointer-sized value, for tables indexed by several small numbers that are
// mostly empty.  Only cells that were set take memory; a cell never set
// reads as 0.
//
// Cells are kept in a skip list ordered by the sum of the indices' low 32
// bits, then by the indices compared from the last dimension down to the
// first.  matrix_get and matrix_set take one index per dimension; every
// index is converted to a pointer-sized unsigned value before the call, so
// callers may pass any integer type.
#pragma once

#include <cstdint>
#include <type_traits>

struct SkipList;
struct Vector;
struct Matrix;

struct MatrixCell {
  Matrix *matrix;       // the owner: gives the key functions the dimension count
  void *value;
  uintptr_t index[];    // one per dimension, in argument order
};

struct Matrix {
  uint32_t dimensions;  // fixed at creation; 0 gives a matrix of one cell
  SkipList *cells;      // key and value are both the cell record
  MatrixCell *key;      // scratch record for lookups
};

Matrix *matrix_new(uint32_t dimensions);
void matrix_destroy(Matrix *m);
void matrix_clear(Matrix *m);
Vector *matrix_cells(Matrix *m);

// The indexed forms behind matrix_get and matrix_set: `count` indices.
void *matrix_getIndices(Matrix *m, uint32_t count, const uintptr_t *indices);
void *matrix_setIndices(Matrix *m, void *value, uint32_t count, const uintptr_t *indices);

// One index as the matrix keeps it: integers and pointers alike become a
// pointer-sized unsigned value.
template <class T> inline uintptr_t matrix_index(T v) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uintptr_t>(v);
  else
    return static_cast<uintptr_t>(v);
}

// The value of the cell at the given indices; 0 when it was never set.
template <class... I> void *matrix_get(Matrix *m, I... indices) {
  const uintptr_t idx[] = {matrix_index(indices)..., 0};
  return matrix_getIndices(m, sizeof...(I), idx);
}

// Sets the cell's value and returns the value it had, 0 for a new cell (a
// cell is made also when the value is 0).
template <class... I> void *matrix_set(Matrix *m, void *value, I... indices) {
  const uintptr_t idx[] = {matrix_index(indices)..., 0};
  return matrix_setIndices(m, value, sizeof...(I), idx);
}

uint32_t matrix_keyHash(const void *cell);
int matrix_keyCompare(const void *a, const void *b);
int matrix_freeCell(void *context, void *cell, void *value);
