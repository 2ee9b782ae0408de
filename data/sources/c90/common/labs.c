/* labs: the magnitude of a long (LONG_MIN stays itself). */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

long labs(long j) { return j < 0 ? (long)(0UL - (unsigned long)j) : j; }
