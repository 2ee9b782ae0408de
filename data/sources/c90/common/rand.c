/* rand: pseudo-random numbers from 0 to RAND_MAX (32767), a linear
 * congruential sequence that srand restarts; without srand the seed is 1. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

rt_u32 __rand_next = 1;

int rand(void) {
  __rand_next = __rand_next * 1103515245UL + 12345;
  return (int)((rt_u16)(__rand_next >> 16) & 0x7FFF);
}
