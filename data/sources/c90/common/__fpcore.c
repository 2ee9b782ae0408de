/* __fpcore.c: unpacking, normalising and packing of the floating formats,
 * shared by every floating-point helper of both widths.  `mbits` is the
 * number of significant bits of the format: 24 for the 32-bit float, 16 for
 * the 24-bit one; the exponent is 8 bits biased by 127 in both. */
#include "__rt.h"

#define HIDDEN30 0x40000000UL
#define BIT31 0x80000000UL

void __fp_unpack(rt_fp *f, rt_u32 bits, rt_u8 mbits) {
  rt_u8 fbits = (rt_u8)(mbits - 1);
  rt_u16 e = (rt_u16)((bits >> fbits) & 0xFF);
  rt_u32 frac = bits & ((1UL << fbits) - 1);
  f->sign = (rt_u8)((bits >> (fbits + 8)) & 1);
  if (e == 0) {
    /* Zero, and the denormals that count as zero. */
    f->exp = 0;
    f->mant = 0;
    return;
  }
  f->exp = (rt_s16)(e - 127);
  f->mant = (frac | (1UL << fbits)) << (30 - fbits);
}

/* Brings a non-zero mantissa's leading one to bit 30; a bit shifted out to
 * the right stays as a sticky bit. */
void __fp_norm(rt_fp *f) {
  if (f->mant == 0) return;
  if (f->mant & BIT31) {
    f->mant = (f->mant >> 1) | (f->mant & 1);
    ++f->exp;
  }
  while ((f->mant & HIDDEN30) == 0) {
    f->mant <<= 1;
    --f->exp;
  }
}

rt_u32 __fp_pack(rt_fp *f, rt_u8 mbits) {
  rt_u8 fbits = (rt_u8)(mbits - 1);
  rt_u8 shift = (rt_u8)(30 - fbits);
  rt_u32 sign = (rt_u32)f->sign << (fbits + 8);
  rt_u32 keep, rest, half;
  rt_s16 e;
  if (f->mant == 0) return sign;
  __fp_norm(f);
  keep = f->mant >> shift;
  rest = f->mant & ((1UL << shift) - 1);
  half = 1UL << (shift - 1);
  if (rest > half || (rest == half && (keep & 1))) {
    ++keep;
    if (keep == (1UL << mbits)) {
      keep >>= 1;
      ++f->exp;
    }
  }
  e = (rt_s16)(f->exp + 127);
  if (e >= 255) return sign | (0xFFUL << fbits); /* infinity */
  if (e <= 0) return sign;                       /* too small: zero */
  return sign | ((rt_u32)e << fbits) | (keep & ((1UL << fbits) - 1));
}
