/* __fttol: 24-bit float to long, truncating toward zero. */
#include "__rt.h"

rt_s32 __fttol(rt_f24 a) {
  rt_u32 x;
  x = a;
  x <<= 8;
  return __fp_tol(x);
}
