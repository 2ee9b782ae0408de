/* __ftadd: 24-bit float addition, a + b. */
#include "__rt.h"

rt_f24 __ftadd(rt_f24 b, rt_f24 a) { return (rt_f24)__fp_add(a, b, 0, 16); }
