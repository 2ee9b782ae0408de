/* __lltoft: unsigned long to 24-bit float. */
#include "__rt.h"

rt_f24 __lltoft(rt_u32 v) { return (rt_f24)__fp_fromu32(v, 0, 16); }
