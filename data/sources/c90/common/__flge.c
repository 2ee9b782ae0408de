/* __flge: 32-bit float comparison, 1 when a >= b, else 0 (also for a NaN). */
#include "__rt.h"

rt_u8 __flge(rt_f32 a, rt_f32 b) { return __fp_ge(a, b); }
