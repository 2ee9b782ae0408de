/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* Much code: 40 distinct functions of 32-bit arithmetic, several pages of
 * program memory, so that calls and returns cross page boundaries.  Each
 * result computed at run time is compared with the same expression of
 * constants, which the compiler folds. */
#include "check.h"

/* Every step is cast to u32 so that a host compiler, whose unsigned long
 * may be wider, folds the same value. */
#define V ((u32)0x1234ABCDUL)
#define EXPR(x, n) \
    ((u32)((u32)((u32)(x) * (u32)(2u * (n) + 1u)) ^ (u32)((u32)(n) << 8)) + (u32)(((u32)(x) >> ((n) % 7)) & 0xFFFFu))

static volatile u32 vin = V;

#define FN(n) \
    static u32 f##n(u32 x) \
    { \
        return EXPR(x, n); \
    }
FN(10) FN(11) FN(12) FN(13) FN(14) FN(15) FN(16) FN(17)
FN(20) FN(21) FN(22) FN(23) FN(24) FN(25) FN(26) FN(27)
FN(30) FN(31) FN(32) FN(33) FN(34) FN(35) FN(36) FN(37)
FN(40) FN(41) FN(42) FN(43) FN(44) FN(45) FN(46) FN(47)
FN(50) FN(51) FN(52) FN(53) FN(54) FN(55) FN(56) FN(57)

/* (check_fail directly: the pasted name is not passed on to a macro) */
#define CK(n) \
    if (f##n(vin) != EXPR(V, n)) \
        check_fail(__LINE__, n);

/* One checking function per row of eight: a function is placed within
 * one page, and all 40 checks in main would make main itself larger than
 * a page. */
#define ROW(r) \
    static void row##r(void) \
    { \
        CK(r##0) CK(r##1) CK(r##2) CK(r##3) CK(r##4) CK(r##5) CK(r##6) CK(r##7) \
    }
ROW(1) ROW(2) ROW(3) ROW(4) ROW(5)

int main(void)
{
    row1();
    row2();
    row3();
    row4();
    row5();
    return check_done();
}
