/* strcpy: copies a string. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strcpy(char *dest, const char *src) {
  char *d = dest;
  char c;
  /* Each byte is read into c before it is stored: the source may be in
   * program memory, read through its own pointer class. */
  do {
    c = *src++;
    *d++ = c;
  } while (c != 0);
  return dest;
}
