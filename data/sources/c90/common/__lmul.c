/* __lmul: long multiplication by shifts and adds; the low 32 bits of
 * the product, right for signed and unsigned operands alike. */
#include "__rt.h"

rt_u32 __lmul(rt_u32 a, rt_u32 b) {
  rt_u32 r = 0;
  while (b != 0) {
    if (b & 1) r = (rt_u32)(r + a);
    a = (rt_u32)(a << 1);
    b >>= 1;
  }
  return r;
}
