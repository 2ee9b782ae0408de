/* __tmul: 24-bit multiplication by shifts and adds; the low 24 bits of
 * the product, right for signed and unsigned operands alike. */
#include "__rt.h"

rt_u24 __tmul(rt_u24 a, rt_u24 b) {
  rt_u24 r = 0;
  while (b != 0) {
    if (b & 1) r = RT_W24(r + a);
    a = RT_W24(a << 1);
    b >>= 1;
  }
  return r;
}
