/* div: quotient and remainder of ints, truncated toward zero. */
#include "__rt.h"

typedef struct {
  int quot;
  int rem;
} div_t;

div_t div(int numer, int denom) {
  div_t r;
  r.quot = numer / denom;
  r.rem = numer % denom;
  return r;
}
