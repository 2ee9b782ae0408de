/* srand: starts the pseudo-random sequence of rand again from a seed. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

extern rt_u32 __rand_next;

void srand(unsigned int seed) { __rand_next = seed; }
