/* __xxtofl: an integer of up to 32 bits to a 32-bit float.  The value
 * arrives widened to 32 bits (sign-extended when signed); a non-zero sgn
 * reads it as signed. */
#include "__rt.h"

rt_f32 __xxtofl(rt_u8 sgn, rt_u32 v) {
  rt_u8 neg = (rt_u8)(sgn && (v & 0x80000000UL));
  return __fp_fromu32(neg ? 0 - v : v, neg, 24);
}
