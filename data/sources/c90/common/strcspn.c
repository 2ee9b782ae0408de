/* strcspn: the length of the leading part of s1 with no character of s2. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

rt_size strcspn(const char *s1, const char *s2) {
  rt_size n = 0;
  for (; s1[n]; ++n) {
    const char *t = s2;
    while (*t && *t != s1[n]) ++t;
    if (*t) break;
  }
  return n;
}
