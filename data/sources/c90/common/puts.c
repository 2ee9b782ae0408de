/* puts: writes a string and a newline through putch. */
#include "__rt.h"

extern void putch(char c);

int puts(const char *s) {
  while (*s) putch(*s++);
  putch('\n');
  return 0;
}
