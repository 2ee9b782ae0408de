/* memmove: copies n bytes between areas that may overlap. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

void *memmove(void *dest, const void *src, rt_size n) {
  rt_u8 *d = (rt_u8 *)dest;
  const rt_u8 *s = (const rt_u8 *)src;
  if (d < s) {
    while (n != 0) {
      *d++ = *s++;
      --n;
    }
  } else if (d > s) {
    d += n;
    s += n;
    while (n != 0) {
      *--d = *--s;
      --n;
    }
  }
  return dest;
}
