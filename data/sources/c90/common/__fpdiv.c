/* __fpdiv.c: division of floating values, a / b, rounded to nearest; the
 * mantissas are divided by restoring shift-and-subtract. */
#include "__rt.h"
#include "__fpspec.h"

rt_u32 __fp_div(rt_u32 a, rt_u32 b, rt_u8 mbits) {
  rt_fp x, y;
  rt_u8 k = (rt_u8)(30 - FP_FBITS(mbits));
  rt_u8 i;
  rt_u32 r, d, q = 0;
  rt_u32 sign = (a ^ b) & FP_SIGNBIT(mbits);
  if (FP_ISNAN(a, mbits) || FP_ISNAN(b, mbits)) return FP_NAN(mbits);
  if (FP_ISSPEC(a, mbits)) return FP_ISSPEC(b, mbits) ? FP_NAN(mbits) : sign | FP_INF(mbits);
  if (FP_ISSPEC(b, mbits)) return sign;
  __fp_unpack(&x, a, mbits);
  __fp_unpack(&y, b, mbits);
  if (y.mant == 0) return x.mant == 0 ? FP_NAN(mbits) : sign | FP_INF(mbits);
  if (x.mant == 0) return sign;
  r = x.mant >> k;
  d = y.mant >> k;
  for (i = 0; i < 31; ++i) {
    q <<= 1;
    if (r >= d) {
      r -= d;
      q |= 1;
    }
    r <<= 1;
  }
  /* q = a/b * 2^30, truncated; the rest of the remainder is sticky. */
  x.mant = q | (r != 0);
  x.exp = (rt_s16)(x.exp - y.exp);
  x.sign = (rt_u8)(sign != 0);
  return __fp_pack(&x, mbits);
}
