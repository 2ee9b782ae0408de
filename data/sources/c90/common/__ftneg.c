/* __ftneg: 24-bit float negation (the sign bit turned over). */
#include "__rt.h"

rt_f24 __ftneg(rt_f24 a) { return (rt_f24)(a ^ 0x800000UL); }
