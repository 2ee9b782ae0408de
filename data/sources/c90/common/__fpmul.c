/* __fpmul.c: multiplication of floating values, rounded to nearest.  The
 * mantissas are multiplied by shifts and adds into a 64-bit product held
 * in two 32-bit halves. */
#include "__rt.h"
#include "__fpspec.h"

rt_u32 __fp_mul(rt_u32 a, rt_u32 b, rt_u8 mbits) {
  rt_fp x, y;
  rt_u8 fbits = FP_FBITS(mbits);
  rt_u8 k = (rt_u8)(30 - fbits);
  rt_u8 i;
  rt_u32 xa, xb, hi = 0, lo = 0;
  rt_u32 sign = (a ^ b) & FP_SIGNBIT(mbits);
  if (FP_ISNAN(a, mbits) || FP_ISNAN(b, mbits)) return FP_NAN(mbits);
  if (FP_ISSPEC(a, mbits) || FP_ISSPEC(b, mbits)) {
    if (FP_ISZERO(a, mbits) || FP_ISZERO(b, mbits)) return FP_NAN(mbits);
    return sign | FP_INF(mbits);
  }
  __fp_unpack(&x, a, mbits);
  __fp_unpack(&y, b, mbits);
  if (x.mant == 0 || y.mant == 0) return sign;
  xa = x.mant >> k;
  xb = y.mant >> k;
  for (i = 0; i <= fbits; ++i) {
    if (xb & 1) hi += xa;
    lo = (lo >> 1) | ((hi & 1) << 31);
    hi >>= 1;
    xb >>= 1;
  }
  /* The product is hi * 2^(fbits+1) + (lo >> (31 - fbits)). */
  x.mant = (hi << k) | (lo >> (32 - k)) | ((lo << k) != 0);
  x.exp = (rt_s16)(x.exp + y.exp + 1);
  x.sign = (rt_u8)(sign != 0);
  return __fp_pack(&x, mbits);
}
