// Sparse matrix over the skip list.  Each cell record carries its owner, so
// that the list's hash and compare functions know how many indices to read;
// lookups fill the matrix's scratch key record and search with it.
#include "common/matrix.h"

#include <cstdlib>
#include <cstring>

#include "common/adtcheck.h"
#include "common/safealloc.h"
#include "common/skiplist.h"
#include "common/vector.h"

namespace {

MatrixCell *newCell(const Matrix *m) {
  return static_cast<MatrixCell *>(
      safe_calloc(static_cast<uint32_t>(sizeof(MatrixCell) + m->dimensions * sizeof(uintptr_t))));
}

// Fills the scratch key with the caller's indices.
MatrixCell *fillKey(Matrix *m, uint32_t count, const uintptr_t *indices) {
  ADT_CHECK(count == m->dimensions, "count == m->dimensions");
  memcpy(m->key->index, indices, m->dimensions * sizeof(uintptr_t));
  return m->key;
}

int collectValue(void *context, void *, void *cell) {
  vec_add(static_cast<Vector *>(context), static_cast<MatrixCell *>(cell)->value);
  return 0;
}

}  // namespace

uint32_t matrix_keyHash(const void *cell) {
  const auto *c = static_cast<const MatrixCell *>(cell);
  uint32_t h = 0;
  for (uint32_t i = 0; i < c->matrix->dimensions; i++)
    h += static_cast<uint32_t>(c->index[i]);
  return h;
}

int matrix_keyCompare(const void *a, const void *b) {
  const auto *x = static_cast<const MatrixCell *>(a);
  const auto *y = static_cast<const MatrixCell *>(b);
  for (uint32_t i = x->matrix->dimensions; i-- > 0;) {
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(x->index[i]) -
                                     static_cast<uint32_t>(y->index[i]));
    if (d != 0)
      return d;
  }
  return 0;
}

int matrix_freeCell(void *, void *cell, void *) {
  free(cell);
  return 0;
}

Matrix *matrix_new(uint32_t dimensions) {
  auto *m = static_cast<Matrix *>(safe_calloc(sizeof(Matrix)));
  m->dimensions = dimensions;
  m->cells = skiplist_new_func(matrix_keyHash, matrix_keyCompare, nullptr, __FILE__, __LINE__);
  m->key = newCell(m);
  m->key->matrix = m;
  return m;
}

void matrix_destroy(Matrix *m) {
  if (m == nullptr)
    return;
  skiplist_forEach(m->cells, nullptr, matrix_freeCell);
  skiplist_destroy(m->cells);
  free(m->key);
  free(m);
}

void matrix_clear(Matrix *m) {
  skiplist_forEach(m->cells, nullptr, matrix_freeCell);
  skiplist_removeAll(m->cells);
}

Vector *matrix_cells(Matrix *m) {
  Vector *v = vec_newSized_func(skiplist_count(m->cells), __FILE__, __LINE__);
  skiplist_forEach(m->cells, v, collectValue);
  return v;
}

void *matrix_getIndices(Matrix *m, uint32_t count, const uintptr_t *indices) {
  auto *cell = static_cast<MatrixCell *>(skiplist_lookup(m->cells, fillKey(m, count, indices)));
  return cell ? cell->value : nullptr;
}

void *matrix_setIndices(Matrix *m, void *value, uint32_t count, const uintptr_t *indices) {
  MatrixCell *key = fillKey(m, count, indices);
  auto *cell = static_cast<MatrixCell *>(skiplist_lookup(m->cells, key));
  if (cell) {
    void *old = cell->value;
    cell->value = value;
    return old;
  }
  cell = newCell(m);
  cell->matrix = m;
  cell->value = value;
  memcpy(cell->index, indices, m->dimensions * sizeof(uintptr_t));
  skiplist_insert_func(m->cells, cell, cell, __FILE__, __LINE__);
  return nullptr;
}
