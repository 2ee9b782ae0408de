/* targets: VYK16A87 VYK16E82 */
/* 16-bit arithmetic: int and unsigned int at their edges, carries and
 * borrows between the two bytes, products that wrap. */
#include "check.h"

static volatile u16 vmax = 65535u, v255 = 255, v256 = 256, v1000 = 1000;
static volatile i16 vimax = 32767, vimin = -32767 - 1, vm1 = -1, v300 = 300;

int main(void)
{
    u16 a;
    i16 s;
    a = vmax;
    ++a;
    CHECK(a == 0);
    a = v255 + 1;
    CHECK(a == 256);
    a = v256 - 1;
    CHECK(a == 255);
    a = (u16)(v256 - vmax);
    CHECK(a == 257);
    a = (u16)((unsigned)v256 * v256);
    CHECK(a == 0);
    a = (u16)((unsigned)v1000 * v1000);
    CHECK(a == 16960); /* 1000000 mod 65536 */
    a = (u16)((unsigned)v255 * v255);
    CHECK(a == 65025u);
    s = vimax;
    CHECK(s - 1 == 32766);
    s = (i16)(u16)((unsigned)vimax + 1u);
    CHECK(s == vimin);
    s = vimin;
    CHECK(s + 1 == -32767);
    s = (i16)(vm1 * v300);
    CHECK(s == -300);
    s = (i16)(v300 * 100 / 7);
    CHECK(s == 4285);
    s = (i16)(-v300);
    CHECK(s == -300);
    a = (u16)vm1;
    CHECK(a == 65535u);
    a = 0x1234;
    a += 0x00FF;
    CHECK(a == 0x1333);
    a -= 0x0334;
    CHECK(a == 0x0FFF);
    s = 100;
    s *= -3;
    CHECK(s == -300);
    return check_done();
}
