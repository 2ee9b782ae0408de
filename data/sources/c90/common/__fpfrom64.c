/* __fpfrom64.c: a 64-bit integer magnitude, and its sign, to a floating
 * value, rounded to nearest. */
#include "__rt.h"

rt_u32 __fp_fromu64(rt_u64 v, rt_u8 neg, rt_u8 mbits) {
  rt_fp x;
  x.sign = (rt_u8)(neg != 0);
  x.exp = 30;
  while ((v >> 31) != 0) {
    v = (v >> 1) | (v & 1);
    ++x.exp;
  }
  x.mant = (rt_u32)v;
  return __fp_pack(&x, mbits);
}
