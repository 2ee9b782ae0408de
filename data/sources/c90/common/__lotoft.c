/* __lotoft: unsigned long long to 24-bit float. */
#include "__rt.h"

rt_f24 __lotoft(rt_u64 v) { return (rt_f24)__fp_fromu64(v, 0, 16); }
