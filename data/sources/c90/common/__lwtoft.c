/* __lwtoft: unsigned int to 24-bit float. */
#include "__rt.h"

rt_f24 __lwtoft(rt_u16 v) { return (rt_f24)__fp_fromu32(v, 0, 16); }
