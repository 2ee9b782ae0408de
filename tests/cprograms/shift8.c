/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* 8-bit shifts by constants and by variables, including counts of 0 and
 * 7, and the arithmetic right shift of a negative signed char. */
#include "check.h"

static volatile u8 v81 = 0x81, vff = 0xFF, n0 = 0, n1 = 1, n7 = 7, n3 = 3;
static volatile i8 vm128 = -128, vm1 = -1;

int main(void)
{
    u8 a;
    i8 s;
    a = v81 << 1;
    CHECK(a == 0x02);
    a = v81 >> 1;
    CHECK(a == 0x40);
    a = v81 << 7;
    CHECK(a == 0x80);
    a = v81 >> 7;
    CHECK(a == 0x01);
    a = vff << n3;
    CHECK(a == 0xF8);
    a = vff >> n3;
    CHECK(a == 0x1F);
    a = v81 << n0;
    CHECK(a == 0x81);
    a = v81 >> n7;
    CHECK(a == 1);
    a = v81 << n7;
    CHECK(a == 0x80);
    CHECK((v81 << n1) == 0x102); /* promoted to int first */
    a = v81;
    a <<= 4;
    CHECK(a == 0x10);
    a >>= n1;
    CHECK(a == 0x08);
    s = vm128 >> 1;
    CHECK(s == -64);
    s = vm128 >> n7;
    CHECK(s == -1);
    s = vm1 >> n3;
    CHECK(s == -1);
    s = (i8)((u8)vm128 >> 1);
    CHECK(s == 64);
    return check_done();
}
