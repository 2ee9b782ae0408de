/* __fpfrom64.c: a 64-bit integer magnitude, and its sign, to a floating
 * value in the 32-bit layout, rounded to nearest. */
#include "__rt.h"

rt_u32 __fp_fromu64(rt_u64 v, rt_u8 neg, rt_u8 mbits) {
  rt_s16 e;
  rt_u64 t;
  rt_u32 m;
  e = 30;
  t = v;
  t >>= 31;
  while (t != 0) {
    t = v & 1;
    v >>= 1;
    v |= t;
    ++e;
    t = v;
    t >>= 31;
  }
  m = (rt_u32)v;
  return __fp_pack(neg, e, m, mbits);
}
