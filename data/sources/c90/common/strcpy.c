/* strcpy: copies a string. */
#include "__rt.h"

char *strcpy(char *dest, const char *src) {
  char *d = dest;
  while ((*d++ = *src++) != 0) continue;
  return dest;
}
