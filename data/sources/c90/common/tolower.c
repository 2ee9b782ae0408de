/* tolower: the lower-case letter of an upper-case one. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int tolower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
