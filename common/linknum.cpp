// Numbers in linker syntax (see linknum.h).
#include "common/linknum.h"

int linknum_hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool linknum_read(const char *&cursor, uint32_t &value) {
  bool fits;
  return linknum_readChecked(cursor, value, fits);
}

bool linknum_readChecked(const char *&cursor, uint32_t &value, bool &fits) {
  const char *p = cursor;
  bool hexPrefix = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hexPrefix = true;
    p += 2;
  }
  if (linknum_hexDigit(*p) < 0) return false;
  const char *digits = p;
  while (linknum_hexDigit(*p) >= 0) ++p;
  const char *end = p;
  unsigned radix;
  if (*p == 'h' || *p == 'H') {
    radix = 16;
    ++p;
  } else if (*p == 'o' || *p == 'O' || *p == 'q' || *p == 'Q') {
    radix = 8;
    ++p;
  } else if (hexPrefix) {
    radix = 16;
  } else {
    radix = 10;
    if (end[-1] == 'd' || end[-1] == 'D') --end;  // the decimal suffix, consumed with the run
  }
  uint32_t v = 0;
  bool wrapped = false;
  for (const char *d = digits; d < end; ++d) {
    unsigned digit = static_cast<unsigned>(linknum_hexDigit(*d));
    if (digit >= radix) return false;
    uint64_t next = uint64_t(v) * radix + digit;
    if (next > UINT32_MAX) wrapped = true;
    v = static_cast<uint32_t>(next);
  }
  value = v;
  fits = !wrapped;
  cursor = p;
  return true;
}

bool linknum_readWhole(const char *text, uint32_t &value) {
  const char *p = text;
  uint32_t v = 0;
  if (!linknum_read(p, v) || *p) return false;
  value = v;
  return true;
}
