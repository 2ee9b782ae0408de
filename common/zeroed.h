// Large tables that start all zero (hash buckets, slot arrays): a block of
// 64 KB or more is mapped from the system, whose pages are zero and are
// neither written nor faulted in until an element is used (the allocator
// would clear them); a smaller one comes from calloc.  Making the elements
// writes nothing.  For element types whose value-initialised value is all zero
// bytes (pointers, integers, structs of them with zero defaults).
//
// Make a table with the size constructor (or assign a new one); a table
// shrunk and grown again in place would keep its old elements, so do not
// resize() one back up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <utility>
#include <vector>

template <class T> struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U> ZeroedAllocator(const ZeroedAllocator<U> &) noexcept {}
  static constexpr std::size_t kMapped = 64 * 1024;
  T *allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) >= kMapped) {
      void *p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      return static_cast<T *>(p);
    }
    void *p = std::calloc(n ? n : 1, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T *>(p);
  }
  void deallocate(T *p, std::size_t n) noexcept {
    if (n * sizeof(T) >= kMapped)
      ::munmap(p, n * sizeof(T));
    else
      std::free(p);
  }
  // Value-initialisation: the bytes are zero already.
  template <class U> void construct(U *) noexcept {}
  template <class U, class... A> void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
  template <class U> bool operator==(const ZeroedAllocator<U> &) const noexcept { return true; }
};

template <class T> using ZeroedVector = std::vector<T, ZeroedAllocator<T>>;
