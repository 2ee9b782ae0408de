/* __awtoft: signed int to 24-bit float. */
#include "__rt.h"

rt_f24 __awtoft(rt_s16 v) {
  rt_u32 m;
  rt_u8 neg;
  m = v;
  neg = 0;
  if (v < 0) {
    neg = 1;
    m = 0 - m;
  }
  m = __fp_fromu32(m, neg, 16);
  m >>= 8;
  return (rt_f24)m;
}
