/* __ftmul: 24-bit float multiplication. */
#include "__rt.h"

rt_f24 __ftmul(rt_f24 b, rt_f24 a) {
  rt_u32 x, y;
  x = a;
  x <<= 8;
  y = b;
  y <<= 8;
  x = __fp_mul(x, y, 16);
  x >>= 8;
  return (rt_f24)x;
}
