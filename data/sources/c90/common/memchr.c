/* memchr: the first of n bytes equal to c, or null. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

void *memchr(const void *s, int c, rt_size n) {
  const rt_u8 *p = (const rt_u8 *)s;
  for (; n != 0; --n, ++p)
    if (*p == (rt_u8)c) return (void *)p;
  return 0;
}
