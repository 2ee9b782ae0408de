// Sparse matrix: cells read as 0 until set, the cell order, clearing and
// matrices of other dimension counts.
#include "common/matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "common/tests/support/testvalues.h"
#include "common/vector.h"

namespace {

using namespace testvalues;

std::vector<uintptr_t> cellValues(Matrix *m) { return takeValues(matrix_cells(m)); }

TEST(Matrix, TwoDimensions) {
  Matrix *m = matrix_new(2);
  EXPECT_EQ(matrix_set(m, P(5), 1, 2), nullptr);
  EXPECT_EQ(U(matrix_get(m, 1, 2)), 5u);
  EXPECT_EQ(matrix_get(m, 2, 1), nullptr);
  EXPECT_EQ(U(matrix_set(m, P(7), 1, 2)), 5u);
  EXPECT_EQ(U(matrix_get(m, 1u, 2L)), 7u);  // any integer type as index

  // (0, 3) and (1, 2) share hash 3; the last index orders first.
  matrix_set(m, P(3), 0, 3);
  matrix_set(m, P(9), 0, 0);
  EXPECT_EQ(cellValues(m), (std::vector<uintptr_t>{9, 7, 3}));

  // Setting 0 makes a cell.
  EXPECT_EQ(matrix_set(m, nullptr, 4, 4), nullptr);
  EXPECT_EQ(cellValues(m).size(), 4u);

  matrix_clear(m);
  EXPECT_EQ(cellValues(m).size(), 0u);
  EXPECT_EQ(matrix_get(m, 1, 2), nullptr);
  EXPECT_EQ(matrix_get(m, 0, 3), nullptr);
  EXPECT_EQ(matrix_set(m, P(1), 1, 2), nullptr);  // usable after clearing
  EXPECT_EQ(U(matrix_get(m, 1, 2)), 1u);
  matrix_destroy(m);
}

TEST(Matrix, ZeroAndThreeDimensions) {
  Matrix *one = matrix_new(0);
  EXPECT_EQ(matrix_get(one), nullptr);
  EXPECT_EQ(matrix_set(one, P(4)), nullptr);
  EXPECT_EQ(U(matrix_set(one, P(6))), 4u);
  EXPECT_EQ(cellValues(one), (std::vector<uintptr_t>{6}));
  matrix_destroy(one);

  // Random cells of a 3-dimensional matrix against std::map; indices are
  // small and dense so that many cells share a hash.
  Matrix *m = matrix_new(3);
  std::map<std::tuple<int, int, int>, uintptr_t> ref;
  std::mt19937 gen(7);
  for (int step = 0; step < 5000; step++) {
    int a = gen() % 12, b = gen() % 12, c = gen() % 12;
    uintptr_t value = gen() % 1000 + 1;
    auto it = ref.find({a, b, c});
    uintptr_t old = it == ref.end() ? 0 : it->second;
    ASSERT_EQ(U(matrix_set(m, P(value), a, b, c)), old);
    ref[{a, b, c}] = value;
  }
  for (auto &[k, v] : ref)
    ASSERT_EQ(U(matrix_get(m, std::get<0>(k), std::get<1>(k), std::get<2>(k))), v);
  EXPECT_EQ(cellValues(m).size(), ref.size());
  matrix_destroy(m);
}

TEST(MatrixDeathTest, WrongIndexCountStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(matrix_get(matrix_new(2), 1), "count == m->dimensions");
}

}  // namespace
