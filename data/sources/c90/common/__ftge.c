/* __ftge: 24-bit float comparison, 1 when a >= b, else 0 (also for a NaN). */
#include "__rt.h"

rt_u8 __ftge(rt_f24 a, rt_f24 b) {
  rt_u32 x, y;
  x = a;
  x <<= 8;
  y = b;
  y <<= 8;
  return __fp_ge(x, y);
}
