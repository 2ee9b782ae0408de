/* isgraph: character class of the ASCII set. */
#include "__rt.h"

int isgraph(int c) { return c > 32 && c < 127; }
