/* __flsub: 32-bit float subtraction, a - b. */
#include "__rt.h"

rt_f32 __flsub(rt_f32 b, rt_f32 a) { return __fp_add(a, b, 1, 24); }
