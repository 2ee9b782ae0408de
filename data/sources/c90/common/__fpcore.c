/* __fpcore.c: classifying, taking apart and packing floating values in the
 * 32-bit layout, shared by every floating-point helper of both widths. */
#include "__rt.h"

rt_u8 __fp_class(rt_u32 bits) {
  rt_u32 e;
  e = bits & FP_EXPMASK;
  if (e == 0) return 0;
  if (e != FP_EXPMASK) return 1;
  e = bits & 0x7FFFFFUL;
  if (e == 0) return 2;
  return 3;
}

/* The mantissa with its leading one at bit 30; 0 for a zero or denormal. */
rt_u32 __fp_mant(rt_u32 bits) {
  rt_u32 m;
  m = bits & FP_EXPMASK;
  if (m == 0) return 0;
  m = bits & 0x7FFFFFUL;
  m |= 0x800000UL;
  m <<= 7;
  return m;
}

rt_s16 __fp_exp(rt_u32 bits) {
  rt_u8 e;
  rt_s16 x;
  bits >>= 23;
  e = (rt_u8)bits;
  x = e;
  x -= 127;
  return x;
}

rt_u32 __fp_pack(rt_u8 neg, rt_s16 exp, rt_u32 mant, rt_u8 mbits) {
  rt_u32 keep, rest, t;
  rt_u8 shift, up;
  keep = 0;
  if (neg) keep = FP_SIGN;
  if (mant == 0) return keep;
  /* Bring the leading one to bit 30; a bit shifted out to the right stays
   * as a sticky bit. */
  if (mant & 0x80000000UL) {
    rest = mant & 1;
    mant >>= 1;
    mant |= rest;
    ++exp;
  }
  while ((mant & 0x40000000UL) == 0) {
    mant <<= 1;
    --exp;
  }
  shift = 7;
  if (mbits == 16) shift = 15;
  keep = mant;
  keep >>= shift;
  /* The bits below the result's precision against half its last place. */
  t = 1;
  t <<= shift;
  t -= 1;
  rest = mant & t;
  t += 1;
  t >>= 1;
  up = 0;
  if (rest > t) {
    up = 1;
  } else if (rest == t) {
    if (keep & 1) up = 1;
  }
  if (up) {
    ++keep;
    /* keep has mbits + 1 bits after a carry out of the top. */
    t = 1;
    t <<= mbits;
    if (keep == t) {
      keep >>= 1;
      ++exp;
    }
  }
  exp += 127;
  if (exp >= 255) {
    keep = FP_INF32;
  } else if (exp <= 0) {
    keep = 0; /* too small: zero */
  } else {
    if (mbits == 16) keep <<= 8;
    keep &= 0x7FFFFFUL;
    t = (rt_u32)exp;
    t <<= 23;
    keep |= t;
  }
  if (neg) keep |= FP_SIGN;
  return keep;
}
