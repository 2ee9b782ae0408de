/* __fldiv: 32-bit float division, n / d. */
#include "__rt.h"

rt_f32 __fldiv(rt_f32 d, rt_f32 n) { return __fp_div(n, d, 24); }
