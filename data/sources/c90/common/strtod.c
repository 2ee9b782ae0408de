/* strtod: a double from text: blanks, an optional sign, digits with an
 * optional point, an optional exponent.  Nine significant digits are
 * used; *end (when given) is the first character not used, or s when
 * there was no number. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

double strtod(const char *s, char **end) {
  static const double pow10[] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32};
  const char *p = s;
  rt_u32 digits = 0;
  rt_u8 nd = 0, any = 0, neg = 0, i;
  int e10 = 0;
  double v;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  if (*p == '+' || *p == '-') neg = (rt_u8)(*p++ == '-');
  for (; *p >= '0' && *p <= '9'; ++p) {
    any = 1;
    if (nd < 9) {
      digits = digits * 10 + (rt_u32)(*p - '0');
      if (digits) ++nd;
    } else {
      ++e10;
    }
  }
  if (*p == '.') {
    ++p;
    for (; *p >= '0' && *p <= '9'; ++p) {
      any = 1;
      if (nd < 9) {
        digits = digits * 10 + (rt_u32)(*p - '0');
        if (digits) ++nd;
        --e10;
      }
    }
  }
  if (!any) {
    if (end) *end = (char *)s;
    return 0;
  }
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    rt_u8 eneg = 0;
    int x = 0;
    if (*q == '+' || *q == '-') eneg = (rt_u8)(*q++ == '-');
    if (*q >= '0' && *q <= '9') {
      for (; *q >= '0' && *q <= '9'; ++q)
        if (x < 1000) x = x * 10 + (*q - '0');
      e10 += eneg ? -x : x;
      p = q;
    }
  }
  if (end) *end = (char *)p;
  v = (double)digits;
  if (digits != 0) {
    /* Scale by 10^e10 from the powers 10^1 to 10^32; beyond the range of
     * the format the value becomes infinite or zero. */
    rt_u8 down = (rt_u8)(e10 < 0);
    int x = down ? -e10 : e10;
    if (x > 127) x = 127;
    for (i = 0; i < 6 && x != 0; ++i, x >>= 1) {
      if (x & 1) v = down ? v / pow10[i] : v * pow10[i];
    }
    if (x != 0) v = down ? v / 1e32 / 1e32 : v * 1e32 * 1e32;
  }
  return neg ? -v : v;
}
