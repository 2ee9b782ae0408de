/* atof: a double from text (as strtod). */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

extern double strtod(const char *s, char **end);

double atof(const char *s) { return strtod(s, 0); }
