/* targets: VYK16A87 VYK16E82 */
/* Calls with many arguments of mixed widths (in the order given), results
 * of every width, arguments that are calls themselves, a void function
 * with side effects, and a prototype-less old-style definition. */
#include "check.h"

static u16 g;

static u32 mix(u8 a, i16 b, u32 c, i8 d, u16 e, i32 f, u8 g2)
{
    return (u32)a + (u32)(i32)b + c + (u32)(i32)d + e + (u32)f + g2;
}

static u8 first(u8 a, u8 b, u8 c, u8 d, u8 e, u8 f) { (void)b; (void)c; (void)d; (void)e; (void)f; return a; }
static u8 last(u8 a, u8 b, u8 c, u8 d, u8 e, u8 f) { (void)a; (void)b; (void)c; (void)d; (void)e; return f; }
static i8 neg8(i8 x) { return (i8)-x; }
static i16 neg16(i16 x) { return (i16)-x; }
static i32 neg32(i32 x) { return -x; }
static void bump(u16 by) { g = (u16)(g + by); }

static int old_style(a, b)
int a;
long b;
{
    return (int)(a + b);
}

int main(void)
{
    CHECK(mix(1, -2, 100000UL, -4, 65535u, -70000L, 255) == 1UL - 2 + 100000UL - 4 + 65535UL - 70000UL + 255);
    CHECK(first(1, 2, 3, 4, 5, 6) == 1 && last(1, 2, 3, 4, 5, 6) == 6);
    CHECK(neg8(-128 + 1) == 127 && neg16(-32767) == 32767 && neg32(-2147483647L) == 2147483647L);
    CHECK(neg16(neg16(neg16(5))) == -5);
    CHECK(first(last(9, 8, 7, 6, 5, 4), 0, 0, 0, 0, 0) == 4);
    bump(3);
    bump(40000u);
    CHECK(g == 40003u);
    CHECK((i16)old_style(3, 40000L) == -25533);
    CHECK(old_style(-5, 2L) == -3);
    return check_done();
}
