/* isspace: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int isspace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
