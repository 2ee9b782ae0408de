/* isdigit: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int isdigit(int c) { return c >= '0' && c <= '9'; }
