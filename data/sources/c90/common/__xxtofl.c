/* __xxtofl: an integer of up to 32 bits to a 32-bit float.  The value
 * arrives widened to 32 bits (sign-extended when signed); a non-zero sgn
 * reads it as signed. */
#include "__rt.h"

rt_f32 __xxtofl(rt_u8 sgn, rt_u32 v) {
  rt_u8 neg;
  neg = 0;
  if (sgn) {
    if (v & FP_SIGN) {
      neg = 1;
      v = 0 - v;
    }
  }
  return __fp_fromu32(v, neg, 24);
}
