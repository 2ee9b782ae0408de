/* targets: VYK16A87 VYK16E82 */
/* A program's own variadic functions through stdarg.h: a sum of ints, a
 * sum of longs, and a mixed list walked by a format of its own. */
#include <stdarg.h>
#include "check.h"

static i16 sum_ints(int n, ...)
{
    va_list ap;
    i16 s = 0;
    va_start(ap, n);
    while (n-- > 0)
        s = (i16)(s + va_arg(ap, int));
    va_end(ap);
    return s;
}

static long sum_longs(int n, ...)
{
    va_list ap;
    long s = 0;
    va_start(ap, n);
    while (n-- > 0)
        s += va_arg(ap, long);
    va_end(ap);
    return s;
}

/* 'c' an int holding a char, 'i' an int, 'l' a long, 's' a string. */
static long walk(const char *fmt, ...)
{
    va_list ap;
    long s = 0;
    const char *str;
    va_start(ap, fmt);
    for (; *fmt; ++fmt) {
        switch (*fmt) {
        case 'c': s += (u8)va_arg(ap, int); break;
        case 'i': s += va_arg(ap, int); break;
        case 'l': s += va_arg(ap, long); break;
        case 's':
            for (str = va_arg(ap, const char *); *str; ++str)
                ++s;
            break;
        }
    }
    va_end(ap);
    return s;
}

int main(void)
{
    CHECK(sum_ints(0) == 0);
    CHECK(sum_ints(3, 1, -2, 300) == 299);
    CHECK(sum_longs(2, 70000L, -1L) == 69999L);
    CHECK(walk("cils", 'A', -5, 100000L, "four") == 65L - 5 + 100000L + 4);
    CHECK(walk("") == 0);
    return check_done();
}
