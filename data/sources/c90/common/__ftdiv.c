/* __ftdiv: 24-bit float division, n / d (the divisor first). */
#include "__rt.h"

rt_f24 __ftdiv(rt_f24 d, rt_f24 n) { return (rt_f24)__fp_div(n, d, 16); }
