/* __fpdiv.c: division of floating values, a / b, rounded to nearest; the
 * mantissas are divided by restoring shift-and-subtract. */
#include "__rt.h"

rt_u32 __fp_div(rt_u32 a, rt_u32 b, rt_u8 mbits) {
  rt_u8 ca, cb, neg, i;
  rt_s16 e, eb;
  rt_u32 r, d, q, t;
  t = a ^ b;
  neg = 0;
  if (t & FP_SIGN) neg = 1;
  ca = __fp_class(a);
  cb = __fp_class(b);
  if (ca == 3) return FP_NAN32;
  if (cb == 3) return FP_NAN32;
  t = 0;
  if (neg) t = FP_SIGN;
  if (ca == 2) {
    if (cb == 2) return FP_NAN32;
    t |= FP_INF32;
    return t;
  }
  if (cb == 2) return t;
  if (cb == 0) {
    if (ca == 0) return FP_NAN32;
    t |= FP_INF32;
    return t;
  }
  if (ca == 0) return t;
  r = __fp_mant(a);
  d = __fp_mant(b);
  r >>= 7;
  d >>= 7;
  q = 0;
  for (i = 0; i < 31; ++i) {
    q <<= 1;
    if (r >= d) {
      r -= d;
      q |= 1;
    }
    r <<= 1;
  }
  /* q = a/b * 2^30, truncated; the rest of the remainder is sticky. */
  if (r != 0) q |= 1;
  e = __fp_exp(a);
  eb = __fp_exp(b);
  e -= eb;
  return __fp_pack(neg, e, q, mbits);
}
