/* __fptol.c: a floating value to long, truncating toward zero.  Values
 * beyond the range of long give LONG_MIN or LONG_MAX by their sign, a NaN
 * gives 0. */
#include "__rt.h"
#include "__fpspec.h"

rt_s32 __fp_tol(rt_u32 a, rt_u8 mbits) {
  rt_fp x;
  rt_u32 v;
  if (FP_ISNAN(a, mbits)) return 0;
  __fp_unpack(&x, a, mbits);
  if (FP_ISSPEC(a, mbits)) x.exp = 31;
  if (x.mant == 0 || x.exp < 0) return 0;
  if (x.exp >= 31) return x.sign ? (rt_s32)(-2147483647L - 1) : (rt_s32)2147483647L;
  v = x.mant >> (30 - x.exp);
  return x.sign ? (rt_s32)(0 - v) : (rt_s32)v;
}
