/* targets: VYK16A87 VYK16E82 */
/* 32-bit division and modulus by constants. */
#include "check.h"

/* Runs 32-bit volatile operands through division and modulus by literals, storing each result in q
   or s before it is compared. Signed remainders take the sign of the dividend. */
static volatile u32 vmax = 4294967295UL, v123456789 = 123456789UL;
static volatile i32 vmin = -2147483647L - 1, vm123456789 = -123456789L;

int main(void)
{
    u32 q;
    i32 s;
    q = vmax / 65536UL;
    CHECK(q == 65535UL);
    q = vmax % 65536UL;
    CHECK(q == 65535UL);
    q = vmax / 10;
    CHECK(q == 429496729UL);
    q = vmax % 10;
    CHECK(q == 5);
    q = v123456789 / 1000;
    CHECK(q == 123456UL);
    q = v123456789 % 1000;
    CHECK(q == 789);
    /* The divisor is one more than the dividend, so the quotient must be 0. */
    q = v123456789 / 123456790UL;
    CHECK(q == 0);
    q = vmax / 0x80000000UL;
    CHECK(q == 1);
    s = vm123456789 / 10000;
    CHECK(s == -12345L);
    s = vm123456789 % 10000;
    CHECK(s == -6789L);
    /* 256 * 482253 is 123456768, which leaves 21; truncation toward zero gives -482253 and -21. */
    s = vm123456789 / 256;
    CHECK(s == -482253L);
    s = vm123456789 % 256;
    CHECK(s == -21L);
    s = vmin / 3;
    CHECK(s == -715827882L);
    s = vmin % 3;
    CHECK(s == -2L);
    s = vm123456789 / -9;
    CHECK(s == 13717421L);
    return check_done();
}
