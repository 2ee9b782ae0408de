/* targets: VYK16A87 VYK16E82 */
/* sprintf of the int conversions d, i, u, o, x, X, c and %%, with every
 * flag, field widths and precisions given as digits and as "*", and the
 * count that sprintf returns. */
#include <stdio.h>
#include "check.h"

/* Each case formats into the one shared buffer, then checks both the returned count and the text,
   so a case depends only on its own sprintf call. */
static char buf[40];
static volatile int vmin = -32767 - 1, vmax = 32767, vm7 = -7, v42 = 42;
static volatile unsigned vu = 65535u, v31 = 31;

static int same(const char *a, const char *b)
{
    /* Stops at the first difference or at the end of a; the final comparison is true only if both
       strings ended together. */
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

/* The call must stay left of &&, so that buf is filled before same reads it. sizeof counts the
   terminating null, hence the - 1. */
#define FMT(expect, call) CHECK(call == (int)(sizeof expect - 1) && same(buf, expect))

int main(void)
{
    FMT("42", sprintf(buf, "%d", v42));
    FMT("-32768", sprintf(buf, "%d", vmin));
    FMT("32767", sprintf(buf, "%i", vmax));
    FMT("65535", sprintf(buf, "%u", vu));
    FMT("177777", sprintf(buf, "%o", vu));
    FMT("ffff", sprintf(buf, "%x", vu));
    FMT("FFFF", sprintf(buf, "%X", vu));
    FMT("1f 1F 37", sprintf(buf, "%x %X %o", v31, v31, v31));
    FMT("0x1f 0X1F 037", sprintf(buf, "%#x %#X %#o", v31, v31, v31));
    FMT("+42 -7 +0", sprintf(buf, "%+d %+d %+d", v42, vm7, 0));
    FMT(" 42 -7", sprintf(buf, "% d % d", v42, vm7));
    FMT("00042|-0007", sprintf(buf, "%05d|%05d", v42, vm7));
    FMT("42   |-7   |", sprintf(buf, "%-5d|%-5d|", v42, vm7));
    FMT("   42|   -7", sprintf(buf, "%5d|%5d", v42, vm7));
    /* Precision counts digits without the sign, so -7 becomes -007, four characters long. */
    FMT("042|-007|  042", sprintf(buf, "%.3d|%.3d|%5.3d", v42, vm7, v42));
    /* Zero with precision zero prints no digits, leaving just the bar. */
    FMT("|", sprintf(buf, "%.0d|", 0));
    FMT("   42|42   |007", sprintf(buf, "%*d|%-*d|%.*d", 5, v42, 5, v42, 3, 7));
    FMT("   42", sprintf(buf, "%*d", -5 + 10, v42));
    FMT("0000ffff", sprintf(buf, "%08x", vu));
    FMT("A-z", sprintf(buf, "%c-%c", 'A', 'z'));
    FMT("  x|x  |", sprintf(buf, "%3c|%-3c|", 'x', 'x'));
    FMT("100%", sprintf(buf, "%d%%", 100));
    FMT("-5 65535", sprintf(buf, "%hd %hu", (short)-5, (unsigned short)65535u));
    FMT("%", sprintf(buf, "%%"));
    FMT("plain text", sprintf(buf, "plain text"));
    return check_done();
}
