/* toupper: the upper-case letter of a lower-case one. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int toupper(int c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
