// The number fields of the LKM map file, written straight into a buffer:
// upper-case hexadecimal and decimal without leading zeros (as "%" PRIX64
// and "%" PRIu64 give them), and a byte as two hexadecimal digits ("%02X").
// Each writes at p and returns the end of what it wrote; no terminator.
// Private to the link-results library.
#pragma once

#include <cstdint>

// The most characters a field writer writes.
constexpr unsigned kLkmFieldMax = 20;

inline char *lkm_putHex(char *p, uint64_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  unsigned n = 1;
  for (uint64_t t = v >> 4; t != 0; t >>= 4) n++;
  for (unsigned i = n; i-- > 0; v >>= 4) p[i] = kDigits[v & 0xF];
  return p + n;
}

inline char *lkm_putDecimal(char *p, uint64_t v) {
  char tmp[kLkmFieldMax];
  unsigned n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

inline char *lkm_putByte(char *p, uint8_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  p[0] = kDigits[v >> 4];
  p[1] = kDigits[v & 0xF];
  return p + 2;
}
