/* targets: VYK16A87 VYK16E82 */
/* Expressions and compound assignments that mix widths and signedness:
 * a narrow signed operand widened (sign extension) into a wider sum, a
 * wide result stored into a narrow object, and shifts and divisions of
 * long objects by int and char counts. */
#include "check.h"

static volatile i8 c_m2 = -2, c_m128 = -128;
static volatile u8 uc_200 = 200, uc_3 = 3;
static volatile i16 i_m300 = -300, i_1000 = 1000;
static volatile u16 u_60000 = 60000u;
static volatile i32 l_100000 = 100000L;
static volatile u32 ul_big = 0xF0000000UL;

int main(void)
{
    i32 l;
    u32 ul;
    i16 s;
    u16 u;
    u8 b;
    l = l_100000;
    l += c_m2;
    CHECK(l == 99998L);
    l += i_m300;
    CHECK(l == 99698L);
    l -= uc_200;
    CHECK(l == 99498L);
    l += u_60000;
    CHECK(l == 159498L);
    l = c_m128 * (i32)i_1000;
    CHECK(l == -128000L);
    l = (i32)i_m300 * i_1000;
    CHECK(l == -300000L);
    ul = ul_big;
    ul += c_m2; /* -2 converts to 0xFFFFFFFE */
    CHECK(ul == 0xEFFFFFFEUL);
    ul = ul_big;
    ul >>= uc_3;
    CHECK(ul == 0x1E000000UL);
    ul <<= uc_3 + 1;
    CHECK(ul == 0xE0000000UL);
    ul = ul_big / uc_200;
    CHECK(ul == 20132659UL);
    l = l_100000 / c_m2;
    CHECK(l == -50000L);
    l = l_100000 % i_m300;
    CHECK(l == 100L);
    s = i_m300;
    s += uc_200; /* int arithmetic: -100 */
    CHECK(s == -100);
    s *= c_m2;
    CHECK(s == 200);
    s -= l_100000 / 1000;
    CHECK(s == 100);
    u = u_60000;
    u += uc_200;
    CHECK(u == 60200u);
    u -= (u16)c_m2; /* subtracting 65534 wraps to adding 2 */
    CHECK(u == 60202u);
    b = uc_200;
    b += i_m300; /* -100 stored modulo 256 */
    CHECK(b == 156);
    b = (u8)l_100000;
    CHECK(b == 0xA0);
    b = (u8)(ul_big >> 24);
    CHECK(b == 0xF0);
    CHECK(c_m2 * uc_200 == -400);
    CHECK((u16)((unsigned)uc_200 * uc_200) == 40000u);
    return check_done();
}
