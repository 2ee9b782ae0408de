/* __wmul: word multiplication by shifts and adds; the low 16 bits of
 * the product, right for signed and unsigned operands alike. */
#include "__rt.h"

rt_u16 __wmul(rt_u16 a, rt_u16 b) {
  rt_u16 r = 0;
  while (b != 0) {
    if (b & 1) r = (rt_u16)(r + a);
    a = (rt_u16)(a << 1);
    b >>= 1;
  }
  return r;
}
