/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* 8-bit arithmetic: unsigned and signed char wrap at their edges, and the
 * operands are promoted to int before the operation. */
#include "check.h"

static volatile u8 v200 = 200, v100 = 100, v255 = 255, v0 = 0, v16 = 16;
static volatile i8 vm128 = -128, v127 = 127, vm1 = -1, v5 = 5;

int main(void)
{
    u8 a;
    i8 s;
    a = v200 + v100;
    CHECK(a == 44);
    CHECK(v200 + v100 == 300); /* promoted: no wrap in int */
    a = v255;
    ++a;
    CHECK(a == 0);
    a = v0;
    a--;
    CHECK(a == 255);
    a = v0 - v255;
    CHECK(a == 1);
    a = v16 * v16;
    CHECK(a == 0);
    a = v200 * 3;
    CHECK(a == 88);
    CHECK(v16 * v16 == 256);
    s = v127;
    CHECK(s + 1 == 128);
    s = (i8)(u8)(v127 + 1);
    CHECK(s == -128);
    s = vm128;
    CHECK(-s == 128);
    CHECK(s - 1 == -129);
    s = vm1 * v5;
    CHECK(s == -5);
    s = vm128 / vm1 == 128 ? 1 : 0;
    CHECK(s == 1);
    a = (u8)vm1;
    CHECK(a == 255);
    CHECK(vm1 < v5);
    CHECK(v255 > v200);
    a = v100;
    a += 156;
    CHECK(a == 0);
    a = v5;
    a -= 6;
    CHECK(a == 255);
    return check_done();
}
