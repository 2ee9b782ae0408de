/* isspace: character class of the ASCII set. */
#include "__rt.h"

int isspace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
