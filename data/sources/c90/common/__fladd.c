/* __fladd: 32-bit float addition. */
#include "__rt.h"

rt_f32 __fladd(rt_f32 b, rt_f32 a) { return __fp_add(a, b, 0, 24); }
