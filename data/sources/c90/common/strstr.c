/* strstr: the first occurrence of s2 in s1, or null. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

char *strstr(const char *s1, const char *s2) {
  for (;; ++s1) {
    const char *a = s1;
    const char *b = s2;
    while (*b && *a == *b) {
      ++a;
      ++b;
    }
    if (*b == 0) return (char *)s1;
    if (*s1 == 0) return 0;
  }
}
