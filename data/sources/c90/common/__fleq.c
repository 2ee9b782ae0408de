/* __fleq: 32-bit float equality, 1 when a == b (zeros of either sign are
 * equal, a NaN equals nothing), else 0. */
#include "__rt.h"

rt_u8 __fleq(rt_f32 a, rt_f32 b) { return __fp_eq(a, b); }
