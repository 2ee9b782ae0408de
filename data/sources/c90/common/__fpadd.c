/* __fpadd.c: addition and subtraction of floating values, a + b (or a - b
 * when negb is set), rounded to nearest. */
#include "__rt.h"

rt_u32 __fp_add(rt_u32 a, rt_u32 b, rt_u8 negb, rt_u8 mbits) {
  rt_u8 ca, cb, sa, sb, sw, d8;
  rt_s16 ea, eb, d;
  rt_u32 ma, mb, t;
  if (negb) b ^= FP_SIGN;
  ca = __fp_class(a);
  cb = __fp_class(b);
  if (ca == 3) return FP_NAN32;
  if (cb == 3) return FP_NAN32;
  if (ca == 2) {
    if (cb == 2) {
      t = a ^ b;
      if (t & FP_SIGN) return FP_NAN32;
    }
    return a;
  }
  if (cb == 2) return b;
  sa = 0;
  if (a & FP_SIGN) sa = 1;
  sb = 0;
  if (b & FP_SIGN) sb = 1;
  if (cb == 0) {
    if (ca != 0) return a;
    /* Both zero: negative only when both are. */
    if (sa == 0) return 0;
    if (sb == 0) return 0;
    return FP_SIGN;
  }
  if (ca == 0) return b;
  ea = __fp_exp(a);
  eb = __fp_exp(b);
  ma = __fp_mant(a);
  mb = __fp_mant(b);
  /* Make |a| >= |b|. */
  sw = 0;
  if (ea < eb) {
    sw = 1;
  } else if (ea == eb) {
    if (ma < mb) sw = 1;
  }
  if (sw) {
    t = ma;
    ma = mb;
    mb = t;
    d = ea;
    ea = eb;
    eb = d;
    d8 = sa;
    sa = sb;
    sb = d8;
  }
  /* Align b to a's exponent, keeping what falls out as a sticky bit. */
  d = ea;
  d -= eb;
  if (d > 31) {
    mb = 1;
  } else if (d > 0) {
    d8 = (rt_u8)d;
    t = 1;
    t <<= d8;
    t -= 1;
    t &= mb;
    mb >>= d8;
    if (t != 0) mb |= 1;
  }
  if (sa == sb) {
    ma += mb;
  } else {
    ma -= mb;
    if (ma == 0) sa = 0;
  }
  return __fp_pack(sa, ea, ma, mbits);
}
