/* isalpha: character class of the ASCII set. */
#include "__rt.h"
#ifndef RT_HOST
#include <ctype.h>
#endif

int isalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
