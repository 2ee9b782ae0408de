/* islower: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int islower(int c) { return c >= 'a' && c <= 'z'; }
