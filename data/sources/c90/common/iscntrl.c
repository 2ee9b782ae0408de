/* iscntrl: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int iscntrl(int c) { return (c >= 0 && c < 32) || c == 127; }
