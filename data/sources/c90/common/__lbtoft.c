/* __lbtoft: unsigned byte to 24-bit float. */
#include "__rt.h"

rt_f24 __lbtoft(rt_u8 v) { return (rt_f24)__fp_fromu32(v, 0, 16); }
