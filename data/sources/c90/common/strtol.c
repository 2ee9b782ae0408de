/* strtol: a long from text, as strtoul reads it; a value beyond the
 * range of long gives LONG_MIN or LONG_MAX. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

extern rt_u32 __strtoxl(const char *s, char **end, int base, rt_u8 *neg, rt_u8 *over);

long strtol(const char *s, char **end, int base) {
  rt_u8 neg, over;
  rt_u32 v = __strtoxl(s, end, base, &neg, &over);
  if (neg) {
    if (over || v > 0x80000000UL) return (long)(-2147483647L - 1);
    /* -(v - 1) - 1: no intermediate value leaves the range of long. */
    return v == 0 ? 0L : -(long)(v - 1) - 1;
  }
  if (over || v > 0x7FFFFFFFUL) return 2147483647L;
  return (long)v;
}
