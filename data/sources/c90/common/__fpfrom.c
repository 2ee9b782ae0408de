/* __fpfrom.c: an integer magnitude of up to 32 bits, and its sign, to a
 * floating value, rounded to nearest. */
#include "__rt.h"

rt_u32 __fp_fromu32(rt_u32 v, rt_u8 neg, rt_u8 mbits) {
  rt_fp x;
  x.sign = (rt_u8)(neg != 0);
  x.exp = 30;
  x.mant = v;
  return __fp_pack(&x, mbits);
}
