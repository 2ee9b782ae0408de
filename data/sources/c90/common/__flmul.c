/* __flmul: 32-bit float multiplication. */
#include "__rt.h"

rt_f32 __flmul(rt_f32 b, rt_f32 a) { return __fp_mul(a, b, 24); }
