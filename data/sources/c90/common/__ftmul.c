/* __ftmul: 24-bit float multiplication. */
#include "__rt.h"

rt_f24 __ftmul(rt_f24 b, rt_f24 a) { return (rt_f24)__fp_mul(a, b, 16); }
