/* __awdiv: signed word division, n / d, truncating toward zero
 * (the most negative value divided by -1 wraps to itself).  A zero divisor gives 0. */
#include "__rt.h"

rt_s16 __awdiv(rt_s16 d, rt_s16 n) {
  rt_u8 neg = (rt_u8)(n < 0);
  rt_u16 ud = (rt_u16)(d);
  rt_u16 un = (rt_u16)(n);
  rt_u16 r;
  if (d < 0) {
    neg ^= 1;
    ud = (rt_u16)(0 - ud);
  }
  if (n < 0) un = (rt_u16)(0 - un);
  r = __lwdiv(ud, un);
  if (neg) r = (rt_u16)(0 - r);
  return (rt_s16)(r);
}
