/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* 8-bit division and modulus by constants: powers of two (shifts for
 * unsigned operands, a correction for signed ones) and others.  Signed
 * quotients truncate toward zero. */
#include "check.h"

static volatile u8 v255 = 255, v200 = 200, v7 = 7;
static volatile i8 vm7 = -7, vm128 = -128, v127 = 127;

int main(void)
{
    u8 q;
    i8 s;
    q = v255 / 2;
    CHECK(q == 127);
    q = v255 % 16;
    CHECK(q == 15);
    q = v200 / 10;
    CHECK(q == 20);
    q = v200 % 7;
    CHECK(q == 4);
    q = v255 / 255;
    CHECK(q == 1);
    q = v7 / 8;
    CHECK(q == 0);
    s = vm7 / 2;
    CHECK(s == -3);
    s = vm7 % 2;
    CHECK(s == -1);
    s = vm7 / 4;
    CHECK(s == -1);
    s = vm7 % 4;
    CHECK(s == -3);
    s = vm128 / 3;
    CHECK(s == -42);
    s = vm128 % 3;
    CHECK(s == -2);
    s = v127 / -10;
    CHECK(s == -12);
    s = v127 % -10;
    CHECK(s == 7);
    s = vm128 / 64;
    CHECK(s == -2);
    s = vm128 % 64;
    CHECK(s == 0);
    return check_done();
}
