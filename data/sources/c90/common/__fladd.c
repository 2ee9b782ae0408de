/* __fladd: 32-bit float addition, a + b. */
#include "__rt.h"

rt_f32 __fladd(rt_f32 b, rt_f32 a) { return (rt_f32)__fp_add(a, b, 0, 24); }
