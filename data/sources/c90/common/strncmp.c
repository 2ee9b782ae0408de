/* strncmp: compares at most n characters. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

int strncmp(const char *s1, const char *s2, rt_size n) {
  const rt_u8 *a = (const rt_u8 *)s1;
  const rt_u8 *b = (const rt_u8 *)s2;
  for (; n != 0; --n, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    /* Both bytes are equal here, so a shared NUL ends the comparison even when n remains. */
    if (*a == 0) break;
  }
  return 0;
}
