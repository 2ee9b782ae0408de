/* targets: VYK16A87 VYK16E82 */
/* Comparisons of every width and signedness at the edges, and the usual
 * arithmetic conversions that decide them. */
#include "check.h"

static volatile i8 c_m1 = -1, c_min = -128, c_max = 127;
static volatile u8 uc_max = 255, uc_0 = 0;
static volatile i16 i_m1 = -1, i_min = -32767 - 1, i_max = 32767;
static volatile u16 u_max = 65535u, u_1 = 1, u_8000 = 0x8000u;
static volatile i32 l_m1 = -1, l_min = -2147483647L - 1, l_max = 2147483647L;
static volatile u32 ul_max = 4294967295UL, ul_8 = 0x80000000UL;

int main(void)
{
    CHECK(c_min < c_max);
    CHECK(c_m1 < uc_0);          /* both promoted to int */
    CHECK(uc_max > c_max);
    CHECK(i_min < i_max);
    CHECK(i_min < i_m1);
    CHECK(!(i_max < i_m1));
    CHECK(u_8000 > 0x7FFFu);
    CHECK(u_max > u_8000);
    CHECK(u_max >= u_max);
    CHECK(!(u_1 > u_max));
    CHECK((u16)i_m1 == u_max); /* -1 converts to the largest value */
    CHECK(!((unsigned)i_m1 < u_1));
    CHECK(l_min < l_max);
    CHECK(l_m1 < l_max);
    CHECK(l_m1 < (i32)u_1);      /* a u16 fits in long */
    CHECK(l_m1 < (i32)u_max);
    CHECK(ul_8 > 0x7FFFFFFFUL);
    CHECK(ul_max > ul_8);
    CHECK((u32)l_m1 == ul_max);
    CHECK((i32)i_min == -32768L);
    CHECK((i32)u_max == 65535L);
    CHECK(i_m1 != (i16)u_1);
    CHECK(l_min <= l_min && l_max >= l_max);
    CHECK((i_m1 < 0) + (i_max > 0) + (u_max > 0) == 3);
    return check_done();
}
