/* targets: VYK16A87 VYK16E82 */
/* Bitwise operators on 32-bit values, with masks that touch one byte
 * only, and bit tests of single bits in every byte. */
#include "check.h"

static volatile u32 a = 0xA55A0FF0UL, b = 0x00FF00FFUL;

int main(void)
{
    u32 x;
    u8 i, count;
    x = a & b;
    CHECK(x == 0x005A00F0UL);
    x = a | b;
    CHECK(x == 0xA5FF0FFFUL);
    x = a ^ b;
    CHECK(x == 0xA5A50F0FUL);
    x = ~a;
    CHECK(x == 0x5AA5F00FUL);
    x = a;
    x &= 0xFFFF00FFUL;
    CHECK(x == 0xA55A00F0UL);
    x |= 0x00000100UL;
    CHECK(x == 0xA55A01F0UL);
    x ^= 0x80000000UL;
    CHECK(x == 0x255A01F0UL);
    count = 0;
    for (i = 0; i < 32; ++i)
        if (a & ((u32)1 << i))
            ++count;
    CHECK(count == 16);
    CHECK((a & 0x80000000UL) != 0);
    CHECK((a & 0x00000001UL) == 0);
    CHECK((a & 0x00000010UL) != 0);
    return check_done();
}
