/* __fpmul.c: multiplication of floating values, rounded to nearest.  The
 * 24-bit mantissas are multiplied by shifts and adds into a 48-bit product
 * held in two 32-bit halves. */
#include "__rt.h"

rt_u32 __fp_mul(rt_u32 a, rt_u32 b, rt_u8 mbits) {
  rt_u8 ca, cb, neg, i;
  rt_s16 e, eb;
  rt_u32 xa, xb, hi, lo;
  xa = a ^ b;
  neg = 0;
  if (xa & FP_SIGN) neg = 1;
  ca = __fp_class(a);
  cb = __fp_class(b);
  if (ca == 3) return FP_NAN32;
  if (cb == 3) return FP_NAN32;
  if (ca == 2 || cb == 2) {
    if (ca == 0 || cb == 0) return FP_NAN32;
    xa = FP_INF32;
    if (neg) xa |= FP_SIGN;
    return xa;
  }
  if (ca == 0 || cb == 0) {
    xa = 0;
    if (neg) xa = FP_SIGN;
    return xa;
  }
  xa = __fp_mant(a);
  xb = __fp_mant(b);
  xa >>= 7;
  xb >>= 7;
  hi = 0;
  lo = 0;
  for (i = 0; i < 24; ++i) {
    if (xb & 1) hi += xa;
    lo >>= 1;
    if (hi & 1) lo |= 0x80000000UL;
    hi >>= 1;
    xb >>= 1;
  }
  /* The product is hi * 2^24 + (lo >> 8); the mantissa is its bits from
   * 17 up, the rest sticky. */
  xa = hi;
  xa <<= 7;
  xb = lo;
  xb >>= 25;
  xa |= xb;
  xb = lo & 0x1FFFFFFUL;
  if (xb != 0) xa |= 1;
  e = __fp_exp(a);
  eb = __fp_exp(b);
  e += eb;
  e += 1;
  return __fp_pack(neg, e, xa, mbits);
}
