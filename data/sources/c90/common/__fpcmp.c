/* __fpcmp.c: comparisons of floating values.  Zeros of either sign are
 * equal; a NaN compares false with everything. */
#include "__rt.h"
#include "__fpspec.h"

/* The value as a signed key that orders like the number. */
static rt_s32 fp_key(rt_u32 v, rt_u8 mbits) {
  rt_s32 mag;
  if (FP_ISZERO(v, mbits)) return 0;
  mag = (rt_s32)(v & (FP_SIGNBIT(mbits) - 1));
  return (v & FP_SIGNBIT(mbits)) ? -mag : mag;
}

rt_u8 __fp_ge(rt_u32 a, rt_u32 b, rt_u8 mbits) {
  if (FP_ISNAN(a, mbits) || FP_ISNAN(b, mbits)) return 0;
  return (rt_u8)(fp_key(a, mbits) >= fp_key(b, mbits));
}

rt_u8 __fp_eq(rt_u32 a, rt_u32 b, rt_u8 mbits) {
  if (FP_ISNAN(a, mbits) || FP_ISNAN(b, mbits)) return 0;
  return (rt_u8)(fp_key(a, mbits) == fp_key(b, mbits));
}
