/* strcat: appends a string. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strcat(char *dest, const char *src) {
  char *d = dest;
  while (*d) ++d;
  while ((*d++ = *src++) != 0) continue;
  return dest;
}
