/* isprint: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int isprint(int c) { return c >= 32 && c < 127; }
