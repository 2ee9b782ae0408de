/* __lttoft: unsigned 24-bit integer to 24-bit float. */
#include "__rt.h"

rt_f24 __lttoft(rt_u24 v) { return (rt_f24)__fp_fromu32(v, 0, 16); }
