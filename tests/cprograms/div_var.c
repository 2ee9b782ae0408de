/* targets: VYK16A87 VYK16E82 */
/* Division and modulus by variables of every width, from tables of
 * cases in program memory: q * b + r == a and |r| < |b| for each. */
#include "check.h"

/* Divides 8- and 16-bit operands taken from tables of dividend a, divisor b, expected quotient q
   and remainder r, then checks 32-bit operands in line. Operands are copied into volatile
   variables first, so both operations happen at run time. A failure in a table loop reports the
   row index as well as the line. */
struct c8 { u8 a, b, q, r; };
struct s8 { i8 a, b, q, r; };
struct c16 { u16 a, b, q, r; };
struct s16 { i16 a, b, q, r; };

static const struct c8 t8[] = {
    {255, 1, 255, 0}, {255, 255, 1, 0}, {254, 255, 0, 254}, {200, 7, 28, 4}, {0, 3, 0, 0}, {128, 2, 64, 0},
};
/* The rows cover the sign combinations: -7 / 2 is -3 remainder -1, and 7 / -2 is -3 remainder 1. */
static const struct s8 ts8[] = {
    {-128, 1, -128, 0}, {-128, 127, -1, -1}, {127, -128, 0, 127}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
};
static const struct c16 t16[] = {
    {65535u, 1, 65535u, 0}, {65535u, 65535u, 1, 0}, {65534u, 65535u, 0, 65534u}, {50000u, 300, 166, 200},
    {1, 2, 0, 1}, {0x8000u, 0x100, 0x80, 0}, {12345, 12345, 1, 0}, {40000u, 3, 13333, 1},
};
/* A new row must not have b == 0, nor divide -32768 by -1, whose quotient does not fit a 16-bit
   int. */
static const struct s16 ts16[] = {
    {-32767 - 1, 1, -32767 - 1, 0}, {-32767 - 1, 32767, -1, -1}, {32767, -32767 - 1, 0, 32767},
    {-1000, 7, -142, -6}, {1000, -7, -142, 6}, {-1000, -7, 142, -6}, {-1, 2, 0, -1},
};

int main(void)
{
    unsigned i;
    volatile u32 ua, ub;
    volatile i32 sa, sb;
    /* The bound comes from the table's size, so added rows are picked up without a change here. */
    for (i = 0; i < sizeof t8 / sizeof t8[0]; ++i) {
        volatile u8 a = t8[i].a, b = t8[i].b;
        CHECK_CASE((u8)(a / b) == t8[i].q, i);
        CHECK_CASE((u8)(a % b) == t8[i].r, i);
    }
    for (i = 0; i < sizeof ts8 / sizeof ts8[0]; ++i) {
        volatile i8 a = ts8[i].a, b = ts8[i].b;
        CHECK_CASE((i8)(a / b) == ts8[i].q, i);
        CHECK_CASE((i8)(a % b) == ts8[i].r, i);
    }
    for (i = 0; i < sizeof t16 / sizeof t16[0]; ++i) {
        volatile u16 a = t16[i].a, b = t16[i].b;
        CHECK_CASE((u16)(a / b) == t16[i].q, i);
        CHECK_CASE((u16)(a % b) == t16[i].r, i);
    }
    for (i = 0; i < sizeof ts16 / sizeof ts16[0]; ++i) {
        volatile i16 a = ts16[i].a, b = ts16[i].b;
        CHECK_CASE((i16)(a / b) == ts16[i].q, i);
        CHECK_CASE((i16)(a % b) == ts16[i].r, i);
    }
    ua = 4294967295UL;
    ub = 65537UL;
    /* 65537 * 65535 is exactly 4294967295, hence remainder 0. */
    CHECK(ua / ub == 65535UL && ua % ub == 0);
    ub = 4294967294UL;
    CHECK(ua / ub == 1 && ua % ub == 1);
    ua = 1000000000UL;
    ub = 7;
    CHECK(ua / ub == 142857142UL && ua % ub == 6);
    ub = 1;
    CHECK(ua / ub == ua && ua % ub == 0);
    sa = -2147483647L - 1;
    sb = 65536L;
    CHECK(sa / sb == -32768L && sa % sb == 0);
    sa = -1000000000L;
    sb = 7;
    CHECK(sa / sb == -142857142L && sa % sb == -6);
    sb = -7;
    /* Only the divisor's sign changed, so the quotient flips while the remainder stays -6. */
    CHECK(sa / sb == 142857142L && sa % sb == -6);
    sa = 1000000000L;
    CHECK(sa / sb == -142857142L && sa % sb == 6);
    return check_done();
}
