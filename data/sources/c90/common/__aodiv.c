/* __aodiv: signed long long division, n / d, truncating toward zero
 * (the most negative value divided by -1 wraps to itself).  A zero divisor gives 0. */
#include "__rt.h"

rt_s64 __aodiv(rt_s64 d, rt_s64 n) {
  rt_u8 neg = (rt_u8)(n < 0);
  rt_u64 ud = (rt_u64)(d);
  rt_u64 un = (rt_u64)(n);
  rt_u64 r;
  if (d < 0) {
    neg ^= 1;
    ud = (rt_u64)(0 - ud);
  }
  if (n < 0) un = (rt_u64)(0 - un);
  r = __lodiv(ud, un);
  if (neg) r = (rt_u64)(0 - r);
  return (rt_s64)(r);
}
