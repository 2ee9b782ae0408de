/* strcpy: copies a string. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strcpy(char *dest, const char *src) {
  char *d = dest;
  while ((*d++ = *src++) != 0) continue;
  return dest;
}
