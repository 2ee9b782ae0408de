/* __xotofl: a long long to a 32-bit float; a non-zero sgn reads the
 * value as signed. */
#include "__rt.h"

rt_f32 __xotofl(rt_u8 sgn, rt_u64 v) {
  rt_u8 neg = (rt_u8)(sgn && (v >> 63));
  return __fp_fromu64(neg ? 0 - v : v, neg, 24);
}
