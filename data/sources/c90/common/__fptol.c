/* __fptol.c: a floating value in the 32-bit layout to long, truncating
 * toward zero.  A value of 2^31 up to 2^32 gives its low 32 bits (as the
 * conversion to unsigned long, which also goes through here, wants them);
 * values beyond give LONG_MIN or LONG_MAX by their sign, a NaN gives 0. */
#include "__rt.h"

rt_s32 __fp_tol(rt_u32 a) {
  rt_u8 c, sh;
  rt_s16 e;
  rt_u32 v;
  c = __fp_class(a);
  if (c == 3) return 0;
  if (c == 0) return 0;
  e = 32;
  if (c == 1) e = __fp_exp(a);
  if (e < 0) return 0;
  if (e >= 32) {
    if (a & FP_SIGN) return (rt_s32)(-2147483647L - 1);
    return (rt_s32)2147483647L;
  }
  v = __fp_mant(a);
  if (e == 31) {
    v <<= 1;
  } else {
    sh = (rt_u8)e;
    sh = 30 - sh;
    v >>= sh;
  }
  if (a & FP_SIGN) v = 0 - v;
  return (rt_s32)v;
}
