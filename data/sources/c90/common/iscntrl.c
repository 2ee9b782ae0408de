/* iscntrl: character class of the ASCII set. */
#include "__rt.h"

int iscntrl(int c) { return (c >= 0 && c < 32) || c == 127; }
