// Small comparisons of names that the assembler and the device reader make
// on every run: whether a name starts with a fixed prefix, and whether two
// names are equal but for the case of ASCII letters (what strcasecmp tells
// in the C locale the programs run in).  They are inline loops rather than
// C-library calls: these few calls on a short job would each be the first
// call of that function in the run, and its run-time binding costs more
// than all of the comparisons together.
#pragma once

#include <cstddef>

// strncmp(s, prefix, N - 1) == 0: the first differing byte (s's end among
// them, as the prefix holds no zero byte) ends the walk.
template <size_t N> inline bool text_hasPrefix(const char *s, const char (&prefix)[N]) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (s[i] != prefix[i]) return false;
  return true;
}

inline unsigned char ascii_lower(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// strcasecmp(a, b) == 0.
inline bool ascii_sameNoCase(const char *a, const char *b) {
  for (;; ++a, ++b) {
    const unsigned char x = ascii_lower(*a);
    if (x != ascii_lower(*b)) return false;
    if (x == '\0') return true;
  }
}

// strncasecmp(s, prefix, N - 1) == 0.
template <size_t N> inline bool ascii_hasPrefixNoCase(const char *s, const char (&prefix)[N]) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (ascii_lower(s[i]) != ascii_lower(prefix[i])) return false;
  return true;
}
