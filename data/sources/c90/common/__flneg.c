/* __flneg: 32-bit float negation (the sign bit turned over). */
#include "__rt.h"

rt_f32 __flneg(rt_f32 a) { return (rt_f32)(a ^ 0x80000000UL); }
