/* __ftsub: 24-bit float subtraction, a - b (the right operand first). */
#include "__rt.h"

rt_f24 __ftsub(rt_f24 b, rt_f24 a) { return (rt_f24)__fp_add(a, b, 1, 16); }
