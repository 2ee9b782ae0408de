/* targets: VYK16A87 VYK16E82 */
/* 16-bit division and modulus by constants. */
#include "check.h"

/* Divides volatile operands by literal divisors, unsigned ones first and then signed, and checks
   the quotients and remainders against known values. The operand is loaded at run time, so the
   result cannot be folded, while the divisor stays visible to the compiler. */
static volatile u16 vmax = 65535u, v12345 = 12345, v1000 = 1000;
static volatile i16 vmin = -32767 - 1, vm12345 = -12345, vmax_s = 32767;

int main(void)
{
    u16 q;
    i16 s;
    q = vmax / 256;
    CHECK(q == 255);
    q = vmax % 256;
    CHECK(q == 255);
    q = vmax / 10;
    CHECK(q == 6553);
    q = vmax % 10;
    CHECK(q == 5);
    q = v12345 / 100;
    CHECK(q == 123);
    q = v12345 % 100;
    CHECK(q == 45);
    q = v1000 / 1000;
    CHECK(q == 1);
    q = v1000 / 1001;
    CHECK(q == 0);
    q = vmax / 3;
    CHECK(q == 21845u);
    q = vmax / 32768u;
    CHECK(q == 1);
    s = vm12345 / 10;
    CHECK(s == -1234);
    s = vm12345 % 10;
    CHECK(s == -5);
    /* -12345 / 16 truncates to -771 with remainder -9; a plain arithmetic right shift would give
       -772. */
    s = vm12345 / 16;
    CHECK(s == -771);
    s = vm12345 % 16;
    CHECK(s == -9);
    s = vmin / 2;
    CHECK(s == -16384);
    s = vmin % 7;
    CHECK(s == -1);
    s = vmax_s / -7;
    CHECK(s == -4681);
    s = vmax_s % -7;
    CHECK(s == 0);
    s = vmin / 256;
    CHECK(s == -128);
    return check_done();
}
