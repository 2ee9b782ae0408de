/* __omul: long long multiplication by shifts and adds; the low 64 bits of
 * the product, right for signed and unsigned operands alike. */
#include "__rt.h"

rt_u64 __omul(rt_u64 a, rt_u64 b) {
  rt_u64 r = 0;
  while (b != 0) {
    if (b & 1) r = (rt_u64)(r + a);
    a = (rt_u64)(a << 1);
    b >>= 1;
  }
  return r;
}
