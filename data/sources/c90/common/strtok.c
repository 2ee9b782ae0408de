/* strtok: splits a string into tokens separated by characters of s2. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

static char *strtok_next;

char *strtok(char *s1, const char *s2) {
  char *tok;
  const char *t;
  if (!s1) s1 = strtok_next;
  if (!s1) return 0;
  /* Skip leading separators. */
  for (; *s1; ++s1) {
    for (t = s2; *t && *t != *s1; ++t) continue;
    if (*t == 0) break;
  }
  if (*s1 == 0) {
    strtok_next = 0;
    return 0;
  }
  tok = s1;
  for (; *s1; ++s1) {
    for (t = s2; *t && *t != *s1; ++t) continue;
    if (*t) {
      *s1 = 0;
      strtok_next = s1 + 1;
      return tok;
    }
  }
  strtok_next = 0;
  return tok;
}
