/* ldiv: quotient and remainder of longs, truncated toward zero. */
#include "__rt.h"

#ifdef RT_HOST
typedef struct {
  long quot;
  long rem;
} ldiv_t;
#else
#include <stdlib.h>
#endif

ldiv_t ldiv(long numer, long denom) {
  ldiv_t r;
  r.quot = numer / denom;
  r.rem = numer % denom;
  return r;
}
