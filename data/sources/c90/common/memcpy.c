/* memcpy: copies n bytes; the areas must not overlap. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

void *memcpy(void *dest, const void *src, rt_size n) {
  rt_u8 *d = (rt_u8 *)dest;
  const rt_u8 *s = (const rt_u8 *)src;
  while (n != 0) {
    *d++ = *s++;
    --n;
  }
  return dest;
}
