/* ldiv: quotient and remainder of longs, truncated toward zero. */
#include "__rt.h"

typedef struct {
  long quot;
  long rem;
} ldiv_t;

ldiv_t ldiv(long numer, long denom) {
  ldiv_t r;
  r.quot = numer / denom;
  r.rem = numer % denom;
  return r;
}
