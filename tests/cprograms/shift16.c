/* targets: VYK16A87 VYK16E82 */
/* 16-bit shifts by constants (0, 1, 7, 8, 9, 15) and by variables, of
 * unsigned and negative signed values. */
#include "check.h"

/* Volatile operands must be read at run time, which keeps the compiler from folding the shifts
   into constants. */
static volatile u16 v = 0x8421u, vff = 0xFFFFu;
static volatile i16 vmin = -32767 - 1, vm3 = -3;
static volatile u8 n[] = {0, 1, 7, 8, 9, 15};

/* Entry i of each table is the result for count n[i], cut to 16 bits: 0x8421 << 1 is 0x10842,
   stored as 0x0842. */
static const u16 left[] = {0x8421u, 0x0842u, 0x1080u, 0x2100u, 0x4200u, 0x8000u};
static const u16 right[] = {0x8421u, 0x4210u, 0x0108u, 0x0084u, 0x0042u, 0x0001u};
static const i16 sright[] = {-32767 - 1, -16384, -256, -128, -64, -1};

int main(void)
{
    unsigned i;
    u16 a;
    i16 s;
    for (i = 0; i < 6; ++i) {
        a = (u16)(v << n[i]);
        CHECK_CASE(a == left[i], i);
        a = (u16)(v >> n[i]);
        CHECK_CASE(a == right[i], i);
        s = (i16)(vmin >> n[i]);
        CHECK_CASE(s == sright[i], i);
    }
    a = (u16)(v << 8);
    CHECK(a == 0x2100u);
    a = (u16)(v >> 8);
    CHECK(a == 0x84u);
    a = (u16)(v << 15);
    CHECK(a == 0x8000u);
    a = (u16)(v >> 15);
    CHECK(a == 1);
    a = (u16)(v << 9);
    CHECK(a == 0x4200u);
    a = (u16)(vff >> 9);
    CHECK(a == 0x7F);
    /* An arithmetic shift rounds down, so -3 >> 1 is -2, where -3 / 2 would give -1. */
    s = (i16)(vm3 >> 1);
    CHECK(s == -2);
    s = (i16)(vmin >> 15);
    CHECK(s == -1);
    s = (i16)(vmin >> 8);
    CHECK(s == -128);
    /* The compound forms work on the truncated value: 0x8421 << 4 leaves 0x4210, and >> 12 then
       leaves 4. */
    a = v;
    a <<= 4;
    CHECK(a == 0x4210u);
    a >>= 12;
    CHECK(a == 4);
    return check_done();
}
