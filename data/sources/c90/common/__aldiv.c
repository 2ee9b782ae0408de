/* __aldiv: signed long division, n / d, truncating toward zero
 * (the most negative value divided by -1 wraps to itself).  A zero divisor gives 0. */
#include "__rt.h"

rt_s32 __aldiv(rt_s32 d, rt_s32 n) {
  rt_u8 neg = (rt_u8)(n < 0);
  rt_u32 ud = (rt_u32)(d);
  rt_u32 un = (rt_u32)(n);
  rt_u32 r;
  if (d < 0) {
    neg ^= 1;
    ud = (rt_u32)(0 - ud);
  }
  if (n < 0) un = (rt_u32)(0 - un);
  r = __lldiv(ud, un);
  if (neg) r = (rt_u32)(0 - r);
  return (rt_s32)(r);
}
