/* strcmp: compares strings as unsigned chars. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

int strcmp(const char *s1, const char *s2) {
  const rt_u8 *a = (const rt_u8 *)s1;
  const rt_u8 *b = (const rt_u8 *)s2;
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  if (*a == *b) return 0;
  return *a < *b ? -1 : 1;
}
