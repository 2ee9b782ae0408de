/* __fltol: 32-bit float to long, truncating toward zero. */
#include "__rt.h"

rt_s32 __fltol(rt_f32 a) { return __fp_tol(a); }
