/* qsort: sorts nmemb objects of size bytes by compar (a Shell
 * sort: no recursion and no extra memory). */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

void qsort(void *base, rt_size nmemb, rt_size size, int (*compar)(const void *, const void *)) {
  rt_u8 *b = (rt_u8 *)base;
  rt_size gap, i, j, k;
  for (gap = nmemb >> 1; gap != 0; gap >>= 1) {
    for (i = gap; i < nmemb; ++i) {
      for (j = i; j >= gap; j -= gap) {
        rt_u8 *x = b + (j - gap) * size;
        rt_u8 *y = b + j * size;
        if (compar(x, y) <= 0) break;
        for (k = 0; k < size; ++k) {
          rt_u8 t = x[k];
          x[k] = y[k];
          y[k] = t;
        }
      }
    }
  }
}
