/* __ltdiv: unsigned 24-bit division, n / d, by restoring
 * shift-and-subtract.  A zero divisor gives 0. */
#include "__rt.h"

rt_u24 __ltdiv(rt_u24 d, rt_u24 n) {
  rt_u24 r = 0;
  rt_u8 i;
  rt_u8 carry;
  if (d == 0) return 0;
  for (i = 0; i < 24; ++i) {
    /* r:n shifts left as one 48-bit value; the quotient bits enter n
     * from the right.  The bit shifted out of r keeps r >= d true. */
    carry = (rt_u8)((r & ((rt_u24)1 << 23)) != 0);
    r = RT_W24(r << 1);
    if (n & ((rt_u24)1 << 23)) r |= 1;
    n = RT_W24(n << 1);
    if (carry || r >= d) {
      r = RT_W24(r - d);
      n |= 1;
    }
  }
  return n;
}
