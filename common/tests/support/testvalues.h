// Scaffolding of the container tests: small integers stored as the `void *`
// members of the support library's containers, and a container's Vector of
// such members turned into numbers a test can compare.
#pragma once

#include <cstdint>
#include <vector>

#include "common/vector.h"

namespace testvalues {

// A number as a member pointer, and back.
inline void *P(uintptr_t v) { return reinterpret_cast<void *>(v); }
inline uintptr_t U(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// The elements of `v` as numbers, in order; `v` is destroyed.
inline std::vector<uintptr_t> takeValues(Vector *v) {
  std::vector<uintptr_t> out;
  for (uint32_t i = 0; i < vec_size(v); i++) out.push_back(U(vec_elementAt(v, i)));
  vec_destroy(v);
  return out;
}

}  // namespace testvalues
