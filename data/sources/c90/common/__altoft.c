/* __altoft: signed long to 24-bit float. */
#include "__rt.h"

rt_f24 __altoft(rt_s32 v) {
  rt_u32 m = (rt_u32)(rt_s32)v;
  if (v < 0) m = 0 - m;
  return (rt_f24)__fp_fromu32(m, (rt_u8)(v < 0), 16);
}
