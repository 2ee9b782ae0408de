/* div: quotient and remainder of ints, truncated toward zero. */
#include "__rt.h"

#ifdef RT_HOST
typedef struct {
  int quot;
  int rem;
} div_t;
#else
#include <stdlib.h>
#endif

div_t div(int numer, int denom) {
  div_t r;
  r.quot = numer / denom;
  r.rem = numer % denom;
  return r;
}
