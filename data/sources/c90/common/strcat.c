/* strcat: appends a string. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strcat(char *dest, const char *src) {
  char *d = dest;
  char c;
  while (*d) ++d;
  /* Each byte is read into c before it is stored: the source may be in
   * program memory, read through its own pointer class. */
  do {
    c = *src++;
    *d++ = c;
  } while (c != 0);
  return dest;
}
