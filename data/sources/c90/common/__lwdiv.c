/* __lwdiv: unsigned word division, n / d, by restoring
 * shift-and-subtract.  A zero divisor gives 0. */
#include "__rt.h"

rt_u16 __lwdiv(rt_u16 d, rt_u16 n) {
  rt_u16 r = 0;
  rt_u8 i;
  rt_u8 carry;
  if (d == 0) return 0;
  for (i = 0; i < 16; ++i) {
    /* r:n shifts left as one 32-bit value; the quotient bits enter n
     * from the right.  The bit shifted out of r keeps r >= d true. */
    carry = (rt_u8)((r & ((rt_u16)1 << 15)) != 0);
    r = (rt_u16)(r << 1);
    if (n & ((rt_u16)1 << 15)) r |= 1;
    n = (rt_u16)(n << 1);
    if (carry || r >= d) {
      r = (rt_u16)(r - d);
      n |= 1;
    }
  }
  return n;
}
