/* putchar: writes one character through putch and returns it. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdio.h>
#endif

extern void putch(char c);

int putchar(int c) {
  putch((char)c);
  return (rt_u8)c;
}
