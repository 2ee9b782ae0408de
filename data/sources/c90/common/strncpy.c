/* strncpy: copies at most n characters, padding with NULs to n. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strncpy(char *dest, const char *src, rt_size n) {
  char *d = dest;
  while (n != 0 && *src) {
    *d++ = *src++;
    --n;
  }
  while (n != 0) {
    *d++ = 0;
    --n;
  }
  return dest;
}
