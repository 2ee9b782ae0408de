/* __fpfrom.c: an integer magnitude of up to 32 bits, and its sign, to a
 * floating value in the 32-bit layout, rounded to nearest. */
#include "__rt.h"

rt_u32 __fp_fromu32(rt_u32 v, rt_u8 neg, rt_u8 mbits) { return __fp_pack(neg, 30, v, mbits); }
