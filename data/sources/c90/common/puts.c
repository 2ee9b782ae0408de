/* puts: writes a string and a newline through putch. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdio.h>
#endif

extern void putch(char c);

int puts(const char *s) {
  while (*s) {
    putch(*s);
    ++s;
  }
  putch('\n');
  return 0;
}
