/* targets: VYK16A87 VYK16E82 */
/* sprintf of the long conversions ld, li, lu, lo, lx, lX with flags,
 * widths and precisions, mixed with int arguments so that the argument
 * widths must line up. */
#include <stdio.h>
#include "check.h"

static char buf[48];
static volatile long lmin = -2147483647L - 1, lmax = 2147483647L, lm1 = -1;
static volatile unsigned long ulmax = 4294967295UL, ul = 0xDEADBEEFUL;

static int same(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

#define FMT(expect, call) CHECK(call == (int)(sizeof expect - 1) && same(buf, expect))

int main(void)
{
    FMT("-2147483648", sprintf(buf, "%ld", lmin));
    FMT("2147483647", sprintf(buf, "%li", lmax));
    FMT("-1", sprintf(buf, "%ld", lm1));
    FMT("4294967295", sprintf(buf, "%lu", ulmax));
    FMT("37777777777", sprintf(buf, "%lo", ulmax));
    FMT("deadbeef", sprintf(buf, "%lx", ul));
    FMT("DEADBEEF", sprintf(buf, "%lX", ul));
    FMT("0xdeadbeef", sprintf(buf, "%#lx", ul));
    FMT("+70000", sprintf(buf, "%+ld", 70000L));
    FMT("-0070000", sprintf(buf, "%08ld", -70000L));
    FMT("70000   |", sprintf(buf, "%-8ld|", 70000L));
    FMT("   0000070000", sprintf(buf, "%13.10lu", 70000UL));
    FMT("1 65536 2 ffff 3", sprintf(buf, "%d %ld %d %lx %d", 1, 65536L, 2, 65535UL, 3));
    FMT("-1 -1 7", sprintf(buf, "%d %ld %u", -1, -1L, 7u));
    FMT("        12345678", sprintf(buf, "%*lx", 16, 0x12345678UL));
    return check_done();
}
