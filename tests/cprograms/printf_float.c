/* targets: VYK16A87 VYK16E82 */
/* sprintf of the floating conversions f, e, E, g and G with flags,
 * widths and precisions.  The values are exact in a 16-bit mantissa, or
 * printed with fewer digits than either float format holds, so that the
 * text is the same for 24- and 32-bit doubles. */
#include <stdio.h>
#include "check.h"

static char buf[40];
static volatile float v15 = 1.5f, vm05 = -0.5f, vpi = 3.14159f, v12345 = 12345.0f, vmill = 1000000.0f;
static volatile float vsmall = 0.0001220703125f, vzero = 0.0f, v65536 = 65536.0f, vm25 = -2.5f;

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
    FMT("1.500000", sprintf(buf, "%f", v15));
    FMT("-0.500000", sprintf(buf, "%f", vm05));
    FMT("3.14", sprintf(buf, "%.2f", vpi));
    FMT("     3.142", sprintf(buf, "%10.3f", vpi));
    FMT("3.1       |", sprintf(buf, "%-10.1f|", vpi));
    FMT("-000001.50", sprintf(buf, "%010.2f", (double)v15 * -1));
    FMT("+1.5", sprintf(buf, "%+.1f", v15));
    FMT("65536", sprintf(buf, "%.0f", v65536));
    FMT("3.", sprintf(buf, "%#.0f", 3.0));
    FMT("0.000000", sprintf(buf, "%f", vzero));
    FMT("1.234500e+04", sprintf(buf, "%e", v12345));
    FMT("-2.500000E+00", sprintf(buf, "%E", vm25));
    FMT("1.2e+04", sprintf(buf, "%.1e", v12345));
    FMT("0.000000e+00", sprintf(buf, "%e", vzero));
    FMT("1.221e-04", sprintf(buf, "%.3e", vsmall));
    FMT("1.5", sprintf(buf, "%g", v15));
    FMT("12345", sprintf(buf, "%g", v12345));
    FMT("1e+06", sprintf(buf, "%g", vmill));
    FMT("1E+06", sprintf(buf, "%G", vmill));
    FMT("0.000122", sprintf(buf, "%.3g", vsmall));
    FMT("1.23e+04", sprintf(buf, "%.3g", v12345));
    FMT("-2.5", sprintf(buf, "%g", vm25));
    FMT("   -2.5", sprintf(buf, "%7g", vm25));
    FMT("1.50000", sprintf(buf, "%#g", v15));
    FMT("x 1.50 7 y", sprintf(buf, "x %.2f %d y", v15, 7));
    return check_done();
}
