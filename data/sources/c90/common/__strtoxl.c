/* __strtoxl: the number reading shared by strtol and strtoul: the
 * magnitude, its sign and whether it overflowed 32 bits. */
#include "__rt.h"

static int digit_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

rt_u32 __strtoxl(const char *s, char **end, int base, rt_u8 *neg, rt_u8 *over) {
  const char *p = s;
  const char *first;
  rt_u32 v = 0;
  int d;
  *neg = 0;
  *over = 0;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  if (*p == '+' || *p == '-') *neg = (rt_u8)(*p++ == '-');
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_of(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  first = p;
  if (base >= 2 && base <= 36) {
    while ((d = digit_of(*p)) < base) {
      rt_u32 limit = (0xFFFFFFFFUL - (rt_u32)d) / (rt_u32)base;
      if (v > limit) *over = 1;
      v = v * (rt_u32)base + (rt_u32)d;
      ++p;
    }
  }
  if (p == first) {
    /* No digits: nothing is used, not even the sign. */
    p = s;
    v = 0;
    *neg = 0;
  }
  if (end) *end = (char *)p;
  return v;
}
