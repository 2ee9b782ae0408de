/* __xotofl: a long long to a 32-bit float; a non-zero sgn reads the
 * value as signed. */
#include "__rt.h"

rt_f32 __xotofl(rt_u8 sgn, rt_u64 v) {
  rt_u8 neg;
  rt_s64 s;
  neg = 0;
  if (sgn) {
    s = (rt_s64)v;
    if (s < 0) {
      neg = 1;
      v = 0 - v;
    }
  }
  return __fp_fromu64(v, neg, 24);
}
