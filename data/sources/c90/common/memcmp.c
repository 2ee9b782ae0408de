/* memcmp: compares n bytes as unsigned chars. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

int memcmp(const void *s1, const void *s2, rt_size n) {
  const rt_u8 *a = (const rt_u8 *)s1;
  const rt_u8 *b = (const rt_u8 *)s2;
  for (; n != 0; --n, ++a, ++b)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}
