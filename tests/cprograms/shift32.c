/* targets: VYK16A87 VYK16E82 */
/* 32-bit shifts by constants and variables across the byte and word
 * boundaries. */
#include "check.h"

static volatile u32 v = 0x80402011UL;
/* The minimum is written as a subtraction because 2147483648 does not fit a 32-bit long. */
static volatile i32 vmin = -2147483647L - 1, vm5 = -5;
/* The counts sit on and beside the byte and word edges, such as 15, 16 and 17; the tables below
   are indexed in step with them. */
static volatile u8 n[] = {0, 1, 8, 15, 16, 17, 24, 31};

static const u32 left[] = {0x80402011UL, 0x00804022UL, 0x40201100UL, 0x10088000UL,
                           0x20110000UL, 0x40220000UL, 0x11000000UL, 0x80000000UL};
static const u32 right[] = {0x80402011UL, 0x40201008UL, 0x00804020UL, 0x00010080UL,
                            0x00008040UL, 0x00004020UL, 0x00000080UL, 0x00000001UL};
/* The sign bit is copied in from the left, so the last entry, a shift by 31, is -1 and not 1. */
static const i32 sright[] = {-2147483647L - 1, -1073741824L, -8388608L, -65536L,
                             -32768L, -16384L, -128L, -1L};

int main(void)
{
    unsigned i;
    u32 a;
    i32 s;
    for (i = 0; i < 8; ++i) {
        a = v << n[i];
        CHECK_CASE(a == left[i], i);
        a = v >> n[i];
        CHECK_CASE(a == right[i], i);
        s = vmin >> n[i];
        CHECK_CASE(s == sright[i], i);
    }
    a = v << 16;
    CHECK(a == 0x20110000UL);
    a = v >> 24;
    CHECK(a == 0x80);
    a = v << 1;
    CHECK(a == 0x00804022UL);
    a = v >> 31;
    CHECK(a == 1);
    s = vm5 >> 1;
    CHECK(s == -3);
    s = vmin >> 16;
    CHECK(s == -32768L);
    /* Bits pushed out on the left must not return: << 12 leaves 0x02011000, and >> 20 then gives
       0x20, not the top bits of v. */
    a = v;
    a <<= 12;
    CHECK(a == 0x02011000UL);
    a >>= 20;
    CHECK(a == 0x20);
    return check_done();
}
