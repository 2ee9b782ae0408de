/* atoi: an int from decimal text (as strtol, then cut to int). */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

extern long strtol(const char *s, char **end, int base);

int atoi(const char *s) { return (int)strtol(s, 0, 10); }
