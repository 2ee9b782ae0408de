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
  rt_u32 keep, rest, half, mask, r;
  rt_u8 shift, up;
  r = 0;
  if (neg) r = FP_SIGN;
  if (mant == 0) return r;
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
  half = 1;
  shift -= 1;
  half <<= shift;
  mask = half;
  mask <<= 1;
  mask -= 1;
  rest = mant & mask;
  up = 0;
  if (rest > half) {
    up = 1;
  } else if (rest == half) {
    if (keep & 1) up = 1;
  }
  if (up) {
    ++keep;
    /* keep has mbits + 1 bits after a carry out of the top. */
    mask = 1;
    mask <<= mbits;
    if (keep == mask) {
      keep >>= 1;
      ++exp;
    }
  }
  exp += 127;
  if (exp >= 255) {
    r |= FP_INF32;
    return r;
  }
  if (exp <= 0) return r; /* too small: zero */
  if (mbits == 16) keep <<= 8;
  keep &= 0x7FFFFFUL;
  mask = (rt_u32)exp;
  mask <<= 23;
  r |= mask;
  r |= keep;
  return r;
}
