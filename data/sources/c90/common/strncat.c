/* strncat: appends at most n characters and a NUL. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strncat(char *dest, const char *src, rt_size n) {
  char *d = dest;
  while (*d) ++d;
  while (n != 0 && *src) {
    *d++ = *src++;
    --n;
  }
  *d = 0;
  return dest;
}
