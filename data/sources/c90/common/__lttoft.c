/* __lttoft: unsigned 24-bit integer to 24-bit float. */
#include "__rt.h"

rt_f24 __lttoft(rt_u24 v) {
  rt_u32 m;
  rt_u8 neg;
  m = v;
  neg = 0;
  m = __fp_fromu32(m, neg, 16);
  m >>= 8;
  return (rt_f24)m;
}
