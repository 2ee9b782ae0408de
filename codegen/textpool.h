// Tables of names built at compile time into one block of characters and
// a list of offsets: a position-independent program's table of string
// pointers is written by the dynamic loader at every start (a page of
// private memory per page of pointers), while this one is read-only data
// used in place.  The source list of pointers is read only by the compiler.
#pragma once

#include <cstddef>
#include <cstdint>

template <size_t Bytes, size_t N> struct TextPool {
  static constexpr uint16_t kNull = 0xFFFF;  // the offset of a null entry
  static_assert(Bytes < kNull, "a text pool's offsets are 16 bits");
  char text[Bytes];
  uint16_t at[N];
  // Entry i: its text, or null where the list had a null pointer.
  constexpr const char *operator[](size_t i) const { return at[i] == kNull ? nullptr : text + at[i]; }
  static constexpr size_t size() { return N; }
};

// The bytes the texts of list[0..n) take with their terminating zeros.
constexpr size_t textpool_bytes(const char *const *list, size_t n) {
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i)
    if (list[i])
      for (const char *s = list[i];; ++s) {
        ++bytes;
        if (!*s) break;
      }
  return bytes ? bytes : 1;
}

template <size_t Bytes, size_t N> constexpr TextPool<Bytes, N> textpool_make(const char *const *list) {
  TextPool<Bytes, N> pool{};
  size_t k = 0;
  for (size_t i = 0; i < N; ++i) {
    if (!list[i]) {
      pool.at[i] = TextPool<Bytes, N>::kNull;
      continue;
    }
    pool.at[i] = static_cast<uint16_t>(k);
    for (const char *s = list[i];; ++s) {
      pool.text[k++] = *s;
      if (!*s) break;
    }
  }
  return pool;
}
