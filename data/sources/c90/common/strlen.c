/* strlen: the length of a string. */
#include "__rt.h"
#ifndef RT_HOST
#include <string.h>
#endif

rt_size strlen(const char *s) {
  const char *p = s;
  while (*p) ++p;
  return (rt_size)(p - s);
}
