/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* Bitwise and, or, exclusive or and complement of 8- and 16-bit values,
 * plain and as compound assignments, and the logical operators. */
#include "check.h"

static volatile u8 a8 = 0xA5, b8 = 0x0F;
static volatile u16 a16 = 0xA55Au, b16 = 0x0FF0u;

int main(void)
{
    u8 x;
    u16 y;
    x = a8 & b8;
    CHECK(x == 0x05);
    x = a8 | b8;
    CHECK(x == 0xAF);
    x = a8 ^ b8;
    CHECK(x == 0xAA);
    x = (u8)~a8;
    CHECK(x == 0x5A);
    CHECK(~a8 == -0xA6);     /* complement of the promoted int */
    y = a16 & b16;
    CHECK(y == 0x0550u);
    y = a16 | b16;
    CHECK(y == 0xAFFAu);
    y = a16 ^ b16;
    CHECK(y == 0xAAAAu);
    y = (u16)~a16;
    CHECK(y == 0x5AA5u);
    y = a16;
    y &= 0xFF00u;
    CHECK(y == 0xA500u);
    y |= 0x00F0u;
    CHECK(y == 0xA5F0u);
    y ^= 0xFFFFu;
    CHECK(y == 0x5A0Fu);
    CHECK((a8 && b8) == 1);
    CHECK((a8 && !b8) == 0);
    CHECK((!a8 || b8) == 1);
    CHECK(!!a16 == 1);
    x = 1;
    x += a8 != 0;          /* a comparison is an int 0 or 1 */
    x += a8 == b8;
    CHECK(x == 2);
    return check_done();
}
