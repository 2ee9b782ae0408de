/* __fttol: 24-bit float to long, truncating toward zero. */
#include "__rt.h"

rt_s32 __fttol(rt_f24 a) { return __fp_tol(a, 16); }
