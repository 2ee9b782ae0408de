// The sorted key index of a driver's option table for one visibility mask,
// made when the program is compiled: the keys are those a driver indexes at
// start ("<TAG>name" for sub-tool rows, the name in lower and upper case for
// any-case rows, else the name), each with the first row that has it, in
// byte order for a binary search.  A driver then finds an option without
// building a hash table of every row at each start.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kv8-cc/gccdrv.h"

namespace optindex {

constexpr size_t length(const char *s) {
  size_t n = 0;
  while (s && s[n]) n++;
  return n;
}

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The key of `row` in the case `mode` (0 as written, 1 lower, 2 upper).
constexpr OptionKey makeKey(const OptionEntry &row, size_t r, int mode) {
  OptionKey k{};
  size_t n = 0;
  auto put = [&](char c) {
    if (n >= sizeof k.text) throw "option key too long";  // stops the compilation
    k.text[n++] = c;
  };
  if (row.flags & OPT_SUBTOOL) {
    put('<');
    for (size_t i = 0; row.tag && row.tag[i]; i++) put(row.tag[i]);
    put('>');
  }
  for (size_t i = 0; row.name[i]; i++) put(mode == 1 ? asciiLower(row.name[i]) : mode == 2 ? asciiUpper(row.name[i]) : row.name[i]);
  k.len = static_cast<uint8_t>(n);
  k.row = static_cast<uint16_t>(r);
  return k;
}

// Every key of the rows that share a bit with `mask`, sorted, the first row
// of a repeated key kept; `count` of `keys` are used.
template <size_t N> struct Scratch {
  std::array<OptionKey, 2 * N> keys{};
  size_t count = 0;
};

template <size_t N> constexpr Scratch<N> sortedKeys(const std::array<OptionEntry, N> &rows, uint32_t mask) {
  Scratch<N> s;
  for (size_t r = 0; r < N; r++) {
    const OptionEntry &row = rows[r];
    if (!(row.flags & mask)) continue;
    if (row.flags & OPT_ANYCASE) {
      s.keys[s.count++] = makeKey(row, r, 1);
      s.keys[s.count++] = makeKey(row, r, 2);
    } else {
      s.keys[s.count++] = makeKey(row, r, 0);
    }
  }
  std::sort(s.keys.begin(), s.keys.begin() + static_cast<std::ptrdiff_t>(s.count), [](const OptionKey &a, const OptionKey &b) {
    int c = option_keyCompare(a, std::string_view(b.text, b.len));
    return c != 0 ? c < 0 : a.row < b.row;
  });
  size_t out = 0;
  for (size_t i = 0; i < s.count; i++)
    if (out == 0 || option_keyCompare(s.keys[out - 1], std::string_view(s.keys[i].text, s.keys[i].len)) != 0)
      s.keys[out++] = s.keys[i];
  s.count = out;
  return s;
}

template <size_t M, size_t N> constexpr std::array<OptionKey, M> trimmed(const Scratch<N> &s) {
  std::array<OptionKey, M> keys{};
  for (size_t i = 0; i < M; i++) keys[i] = s.keys[i];
  return keys;
}

}  // namespace optindex
