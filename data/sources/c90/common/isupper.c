/* isupper: character class of the ASCII set. */
#include "__rt.h"

int isupper(int c) { return c >= 'A' && c <= 'Z'; }
