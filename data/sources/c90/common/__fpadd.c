/* __fpadd.c: addition and subtraction of floating values, a + b (or a - b
 * when negb is set), rounded to nearest. */
#include "__rt.h"
#include "__fpspec.h"

rt_u32 __fp_add(rt_u32 a, rt_u32 b, rt_u8 negb, rt_u8 mbits) {
  rt_fp x, y, t;
  rt_s16 d;
  rt_u32 sticky;
  if (negb) b ^= FP_SIGNBIT(mbits);
  if (FP_ISNAN(a, mbits) || FP_ISNAN(b, mbits)) return FP_NAN(mbits);
  if (FP_ISSPEC(a, mbits)) {
    if (FP_ISSPEC(b, mbits) && ((a ^ b) & FP_SIGNBIT(mbits))) return FP_NAN(mbits);
    return a;
  }
  if (FP_ISSPEC(b, mbits)) return b;
  __fp_unpack(&x, a, mbits);
  __fp_unpack(&y, b, mbits);
  if (y.mant == 0) {
    if (x.mant == 0) x.sign &= y.sign;
    return __fp_pack(&x, mbits);
  }
  if (x.mant == 0) return __fp_pack(&y, mbits);
  if (x.exp < y.exp || (x.exp == y.exp && x.mant < y.mant)) {
    t = x;
    x = y;
    y = t;
  }
  /* |x| >= |y|: align y to x's exponent, keeping what falls out as a
   * sticky bit. */
  d = (rt_s16)(x.exp - y.exp);
  if (d > 31) {
    y.mant = 1;
  } else if (d > 0) {
    sticky = (y.mant & ((1UL << d) - 1)) != 0;
    y.mant = (y.mant >> d) | sticky;
  }
  if (x.sign == y.sign) {
    x.mant += y.mant;
  } else {
    x.mant -= y.mant;
    if (x.mant == 0) x.sign = 0;
  }
  return __fp_pack(&x, mbits);
}
