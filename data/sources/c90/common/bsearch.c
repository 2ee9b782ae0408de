/* bsearch: an object equal to *key in an array sorted by compar, or
 * null. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

void *bsearch(const void *key, const void *base, rt_size nmemb, rt_size size,
              int (*compar)(const void *, const void *)) {
  const rt_u8 *b = (const rt_u8 *)base;
  rt_size lo = 0, hi = nmemb;
  while (lo < hi) {
    rt_size mid = lo + ((hi - lo) >> 1);
    const rt_u8 *p = b + mid * size;
    int c = compar(key, p);
    if (c == 0) return (void *)p;
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return 0;
}
