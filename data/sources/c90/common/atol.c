/* atol: a long from decimal text (as strtol). */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

extern long strtol(const char *s, char **end, int base);

long atol(const char *s) { return strtol(s, 0, 10); }
