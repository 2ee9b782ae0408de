/* isalpha: character class of the ASCII set. */
#include "__rt.h"

int isalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
