/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* Much code: 56 distinct functions of 32-bit arithmetic, several pages of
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
FN(60) FN(61) FN(62) FN(63) FN(64) FN(65) FN(66) FN(67)
FN(70) FN(71) FN(72) FN(73) FN(74) FN(75) FN(76) FN(77)

/* (check_fail directly: the pasted name is not passed on to a macro) */
#define CK(n) \
    if (f##n(vin) != EXPR(V, n)) \
        check_fail(__LINE__, n);

int main(void)
{
    CK(10) CK(11) CK(12) CK(13) CK(14) CK(15) CK(16) CK(17)
    CK(20) CK(21) CK(22) CK(23) CK(24) CK(25) CK(26) CK(27)
    CK(30) CK(31) CK(32) CK(33) CK(34) CK(35) CK(36) CK(37)
    CK(40) CK(41) CK(42) CK(43) CK(44) CK(45) CK(46) CK(47)
    CK(50) CK(51) CK(52) CK(53) CK(54) CK(55) CK(56) CK(57)
    CK(60) CK(61) CK(62) CK(63) CK(64) CK(65) CK(66) CK(67)
    CK(70) CK(71) CK(72) CK(73) CK(74) CK(75) CK(76) CK(77)
    return check_done();
}
