/* strpbrk: the first character of s1 that is in s2, or null. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strpbrk(const char *s1, const char *s2) {
  for (; *s1; ++s1) {
    const char *t;
    for (t = s2; *t; ++t)
      if (*t == *s1) return (char *)s1;
  }
  return 0;
}
