/* targets: VYK16A87 VYK16E82 */
/* sprintf of strings (%s from RAM and from program memory, with widths
 * and precisions), %n, %p, and a buffer filled to its end. */
#include <stdio.h>
#include "check.h"

static char buf[64];
static char ram[] = "in ram";
static const char rom[] = "in rom";
static volatile int vw = 8;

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
    int n = 0, m = 0;
    FMT("in ram/in rom", sprintf(buf, "%s/%s", ram, rom));
    FMT("  in ram|in rom  |", sprintf(buf, "%8s|%-8s|", ram, rom));
    FMT("in|in r|in ram", sprintf(buf, "%.2s|%.4s|%.10s", ram, rom, ram));
    FMT("      in", sprintf(buf, "%*.*s", vw, 2, rom));
    FMT("", sprintf(buf, "%s", ""));
    FMT("[]", sprintf(buf, "[%.0s]", ram));
    FMT("literal", sprintf(buf, "%s", "literal"));
    FMT("abc", sprintf(buf, "abc%n", &n));
    CHECK(n == 3);
    FMT("x=12 y", sprintf(buf, "x=%d%n y", 12, &m));
    CHECK(m == 4);
    CHECK(sprintf(buf, "%p", (void *)ram) > 0);
    FMT("0123456789012345678901234567890123456789012345678901234567890",
        sprintf(buf, "%s%s%s%s%s%s%.1s", "0123456789", "0123456789", "0123456789", "0123456789",
                "0123456789", "0123456789", "0123"));
    CHECK(buf[61] == 0);
    return check_done();
}
