/* strrchr: the last c in a string (the NUL counts), or null. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strrchr(const char *s, int c) {
  const char *r = 0;
  for (;; ++s) {
    if (*s == (char)c) r = s;
    if (*s == 0) return (char *)r;
  }
}
