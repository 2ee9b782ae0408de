/* __aotoft: signed long long to 24-bit float. */
#include "__rt.h"

rt_f24 __aotoft(rt_s64 v) {
  rt_u64 m = (rt_u64)v;
  if (v < 0) m = 0 - m;
  return (rt_f24)__fp_fromu64(m, (rt_u8)(v < 0), 16);
}
