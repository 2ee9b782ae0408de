/* targets: VYK16A87 VYK16E82 */
/* 32-bit arithmetic: long and unsigned long at their edges, carries
 * through all four bytes, products that wrap. */
#include "check.h"

/* Edge operands are read from volatile objects, so the arithmetic has to run on the device rather
   than be folded at compile time. Each result is then compared with a constant. */
static volatile u32 vmax = 4294967295UL, vff = 0x00FFFFFFUL, v65535 = 65535UL, v100000 = 100000UL;
static volatile i32 vimax = 2147483647L, vimin = -2147483647L - 1, vm1 = -1, v70000 = 70000L;

int main(void)
{
    u32 a;
    i32 s;
    a = vmax;
    ++a;
    CHECK(a == 0);
    a = vff + 1;
    CHECK(a == 0x01000000UL);
    a = v65535 + 1;
    CHECK(a == 65536UL);
    a = 0x01000000UL;
    a -= 1;
    CHECK(a == 0x00FFFFFFUL);
    a = v65535 * v65535;
    CHECK(a == 4294836225UL);
    a = v100000 * v100000;
    CHECK(a == 1410065408UL); /* 10^10 mod 2^32 */
    a = vmax * vmax;
    CHECK(a == 1);
    s = vimax;
    CHECK(s - 1 == 2147483646L);
    /* The sum is formed in u32 because 2147483647 + 1 would overflow a signed long; it gives
       0x80000000, which converts back to the minimum. */
    s = (i32)(u32)((u32)vimax + 1);
    CHECK(s == vimin);
    s = vm1 * v70000;
    CHECK(s == -70000L);
    s = v70000 * 3 - v70000 * 4;
    CHECK(s == -70000L);
    s = -v70000;
    CHECK(s == -70000L);
    CHECK(vimin + 1 == -2147483647L);
    a = (u32)vm1;
    CHECK(a == 4294967295UL);
    a = 0x12345678UL;
    a += 0x000000FFUL;
    CHECK(a == 0x12345777UL);
    /* One more than a holds, so the borrow runs through all four bytes. */
    a -= 0x12345778UL;
    CHECK(a == 0xFFFFFFFFUL);
    return check_done();
}
