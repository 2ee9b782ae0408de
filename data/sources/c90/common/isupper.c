/* isupper: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int isupper(int c) { return c >= 'A' && c <= 'Z'; }
