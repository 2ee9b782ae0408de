/* memset: fills n bytes with c. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

void *memset(void *s, int c, rt_size n) {
  rt_u8 *p = (rt_u8 *)s;
  while (n != 0) {
    *p++ = (rt_u8)c;
    --n;
  }
  return s;
}
