/* strchr: the first c in a string (the NUL counts), or null. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strchr(const char *s, int c) {
  for (;; ++s) {
    if (*s == (char)c) return (char *)s;
    if (*s == 0) return 0;
  }
}
