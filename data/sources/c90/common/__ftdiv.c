/* __ftdiv: 24-bit float division, n / d. */
#include "__rt.h"

rt_f24 __ftdiv(rt_f24 d, rt_f24 n) {
  rt_u32 x, y;
  x = n;
  x <<= 8;
  y = d;
  y <<= 8;
  x = __fp_div(x, y, 16);
  x >>= 8;
  return (rt_f24)x;
}
