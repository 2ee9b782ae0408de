/* __abdiv: signed byte division, n / d, truncating toward zero
 * (the most negative value divided by -1 wraps to itself).  A zero divisor gives 0. */
#include "__rt.h"

rt_s8 __abdiv(rt_s8 d, rt_s8 n) {
  rt_u8 neg = (rt_u8)(n < 0);
  rt_u8 ud = (rt_u8)(d);
  rt_u8 un = (rt_u8)(n);
  rt_u8 r;
  if (d < 0) {
    neg ^= 1;
    ud = (rt_u8)(0 - ud);
  }
  if (n < 0) un = (rt_u8)(0 - un);
  r = __lbdiv(ud, un);
  if (neg) r = (rt_u8)(0 - r);
  return (rt_s8)(r);
}
