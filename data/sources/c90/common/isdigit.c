/* isdigit: character class of the ASCII set. */
#include "__rt.h"

int isdigit(int c) { return c >= '0' && c <= '9'; }
