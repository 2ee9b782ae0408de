/* __atmod: signed 24-bit remainder, n % d, truncating toward zero
 * (the remainder has the sign of the dividend).  A zero divisor gives n. */
#include "__rt.h"

rt_s24 __atmod(rt_s24 d, rt_s24 n) {
  rt_u8 neg = (rt_u8)(n < 0);
  rt_u24 ud = RT_W24(d);
  rt_u24 un = RT_W24(n);
  rt_u24 r;
  if (d < 0) ud = RT_W24(0 - ud);
  if (n < 0) un = RT_W24(0 - un);
  r = __ltmod(ud, un);
  if (neg) r = RT_W24(0 - r);
  return RT_SX24(r);
}
