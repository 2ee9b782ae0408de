/* islower: character class of the ASCII set. */
#include "__rt.h"

int islower(int c) { return c >= 'a' && c <= 'z'; }
