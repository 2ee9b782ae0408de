/* abs: the magnitude of an int (INT_MIN stays itself). */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

int abs(int j) { return j < 0 ? (int)(0U - (unsigned)j) : j; }
