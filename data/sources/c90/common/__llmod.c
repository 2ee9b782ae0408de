/* __llmod: unsigned long remainder, n % d, by restoring
 * shift-and-subtract.  A zero divisor gives n. */
#include "__rt.h"

rt_u32 __llmod(rt_u32 d, rt_u32 n) {
  rt_u32 r = 0;
  rt_u8 i;
  rt_u8 carry;
  if (d == 0) return n;
  for (i = 0; i < 32; ++i) {
    /* r:n shifts left as one 64-bit value; the quotient bits enter n
     * from the right.  The bit shifted out of r keeps r >= d true. */
    carry = (rt_u8)((r & ((rt_u32)1 << 31)) != 0);
    r = (rt_u32)(r << 1);
    if (n & ((rt_u32)1 << 31)) r |= 1;
    n = (rt_u32)(n << 1);
    if (carry || r >= d) {
      r = (rt_u32)(r - d);
      n |= 1;
    }
  }
  return r;
}
