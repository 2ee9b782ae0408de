/* __bmul: byte multiplication by shifts and adds; the low 8 bits of
 * the product, right for signed and unsigned operands alike. */
#include "__rt.h"

rt_u8 __bmul(rt_u8 a, rt_u8 b) {
  rt_u8 r = 0;
  while (b != 0) {
    if (b & 1) r = (rt_u8)(r + a);
    a = (rt_u8)(a << 1);
    b >>= 1;
  }
  return r;
}
