// A set of register numbers of the code selector (registers, classes and
// temporaries, 0 to 127) as a value: equal sets compare equal, so a set is
// its own shared copy and serves directly as a memo key.
#pragma once

#include <cstdint>
#include <functional>

struct RegisterSet {
  uint64_t w[2] = {0, 0};

  static constexpr uint32_t kLimit = 128;

  bool has(uint32_t r) const { return r < kLimit && ((w[r >> 6] >> (r & 63)) & 1); }
  void add(uint32_t r) {
    if (r < kLimit) w[r >> 6] |= uint64_t{1} << (r & 63);
  }
  void remove(uint32_t r) {
    if (r < kLimit) w[r >> 6] &= ~(uint64_t{1} << (r & 63));
  }
  bool empty() const { return (w[0] | w[1]) == 0; }
  bool meets(const RegisterSet &o) const { return ((w[0] & o.w[0]) | (w[1] & o.w[1])) != 0; }
  bool inside(const RegisterSet &o) const { return ((w[0] & ~o.w[0]) | (w[1] & ~o.w[1])) == 0; }
  RegisterSet operator|(const RegisterSet &o) const { return {{w[0] | o.w[0], w[1] | o.w[1]}}; }
  RegisterSet operator&(const RegisterSet &o) const { return {{w[0] & o.w[0], w[1] & o.w[1]}}; }
  RegisterSet operator-(const RegisterSet &o) const { return {{w[0] & ~o.w[0], w[1] & ~o.w[1]}}; }
  RegisterSet &operator|=(const RegisterSet &o) { return *this = *this | o; }
  RegisterSet &operator&=(const RegisterSet &o) { return *this = *this & o; }
  RegisterSet &operator-=(const RegisterSet &o) { return *this = *this - o; }
  bool operator==(const RegisterSet &o) const { return w[0] == o.w[0] && w[1] == o.w[1]; }
  bool operator!=(const RegisterSet &o) const { return !(*this == o); }
  // The members below n.
  RegisterSet below(uint32_t n) const {
    if (n >= kLimit) return *this;
    if (n >= 64) return {{w[0], w[1] & ((uint64_t{1} << (n - 64)) - 1)}};
    return {{w[0] & ((uint64_t{1} << n) - 1), 0}};
  }
  // Lowest member, or 0 for an empty set.
  uint32_t first() const {
    if (w[0]) return static_cast<uint32_t>(__builtin_ctzll(w[0]));
    if (w[1]) return 64 + static_cast<uint32_t>(__builtin_ctzll(w[1]));
    return 0;
  }
  size_t hash() const { return std::hash<uint64_t>()(w[0] * 0x9E3779B97F4A7C15ull ^ w[1]); }
};
