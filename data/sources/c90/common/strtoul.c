/* strtoul: an unsigned long from text: blanks, an optional sign
 * (a minus negates the value), and digits in base 2 to 36, or with base 0
 * a C prefix (0x hexadecimal, 0 octal); an overflow gives ULONG_MAX.  *end
 * (when given) is the first character not used, or s when no digits were
 * read. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdlib.h>
#endif

extern rt_u32 __strtoxl(const char *s, char **end, int base, rt_u8 *neg, rt_u8 *over);

unsigned long strtoul(const char *s, char **end, int base) {
  rt_u8 neg, over;
  rt_u32 v = __strtoxl(s, end, base, &neg, &over);
  if (over) return 0xFFFFFFFFUL;
  return neg ? 0 - v : v;
}
