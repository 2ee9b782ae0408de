/* __fpcmp.c: comparisons of floating values in the 32-bit layout.  Zeros
 * of either sign are equal; a NaN compares false with everything. */
#include "__rt.h"

/* The value as a signed key that orders like the number. */
static rt_s32 fp_key(rt_u32 v) {
  rt_u32 mag;
  rt_u8 c;
  c = __fp_class(v);
  if (c == 0) return 0;
  mag = v & 0x7FFFFFFFUL;
  if (v & FP_SIGN) mag = 0 - mag;
  return (rt_s32)mag;
}

rt_u8 __fp_ge(rt_u32 a, rt_u32 b) {
  rt_s32 ka, kb;
  if (__fp_class(a) == 3) return 0;
  if (__fp_class(b) == 3) return 0;
  ka = fp_key(a);
  kb = fp_key(b);
  if (ka >= kb) return 1;
  return 0;
}

rt_u8 __fp_eq(rt_u32 a, rt_u32 b) {
  rt_s32 ka, kb;
  if (__fp_class(a) == 3) return 0;
  if (__fp_class(b) == 3) return 0;
  ka = fp_key(a);
  kb = fp_key(b);
  if (ka == kb) return 1;
  return 0;
}
