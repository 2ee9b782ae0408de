/* __atdiv: signed 24-bit division, n / d, truncating toward zero
 * (the most negative value divided by -1 wraps to itself).  A zero divisor gives 0. */
#include "__rt.h"

rt_s24 __atdiv(rt_s24 d, rt_s24 n) {
  rt_u8 neg = (rt_u8)(n < 0);
  rt_u24 ud = RT_W24(d);
  rt_u24 un = RT_W24(n);
  rt_u24 r;
  if (d < 0) {
    neg ^= 1;
    ud = RT_W24(0 - ud);
  }
  if (n < 0) un = RT_W24(0 - un);
  r = __ltdiv(ud, un);
  if (neg) r = RT_W24(0 - r);
  return RT_SX24(r);
}
