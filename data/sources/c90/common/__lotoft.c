/* __lotoft: unsigned long long to 24-bit float. */
#include "__rt.h"

rt_f24 __lotoft(rt_u64 v) {
  rt_u64 m;
  rt_u32 x;
  rt_u8 neg;
  m = (rt_u64)v;
  neg = 0;
  x = __fp_fromu64(m, neg, 16);
  x >>= 8;
  return (rt_f24)x;
}
