/* targets: VYK16A87 VYK16E82 */
/* Multiplication by variables of every width and signedness, from
 * tables of cases in program memory: zero, one, minus one, the edges, and
 * products that wrap. */
#include "check.h"

/* Each table row holds two operands and the product expected after wrapping to the operand width.
   The loops in main copy the operands of a row into volatile locals, so a real multiplication is
   needed, and compare the truncated product with p. */
struct m8 { u8 a, b, p; };
struct m16 { u16 a, b, p; };
struct s16 { i16 a, b, p; };
struct m32 { u32 a, b, p; };
struct s32 { i32 a, b, p; };

static const struct m8 t8[] = {{0, 255, 0}, {1, 255, 255}, {255, 255, 1}, {16, 16, 0}, {15, 17, 255}, {200, 3, 88}};
static const struct m16 t16[] = {
    {0, 65535u, 0}, {1, 65535u, 65535u}, {65535u, 65535u, 1}, {256, 256, 0}, {255, 257, 65535u},
    {1000, 1000, 16960}, {0x8000u, 2, 0}, {12345, 3, 37035u},
};
/* -181 * -181 = 32761 lies just inside the i16 range, while -32768 * -1 = 32768 wraps back to
   -32768. */
static const struct s16 ts16[] = {
    {-1, -1, 1}, {-1, 32767, -32767}, {-32767 - 1, 1, -32767 - 1}, {-32767 - 1, -1, -32767 - 1},
    {-300, 100, -30000}, {-181, -181, 32761}, {7, -8, -56},
};
static const struct m32 t32[] = {
    {0, 4294967295UL, 0}, {1, 4294967295UL, 4294967295UL}, {4294967295UL, 4294967295UL, 1},
    {65536UL, 65536UL, 0}, {65535UL, 65537UL, 4294967295UL}, {100000UL, 100000UL, 1410065408UL},
    {0x12345678UL, 0x10UL, 0x23456780UL},
};
/* 46341 squared is 2147488281, just above the i32 maximum, so the negative product wraps to
   4294967296 - 2147488281 = 2147479015. */
static const struct s32 ts32[] = {
    {-1, -1, 1}, {-1, 2147483647L, -2147483647L}, {-70000L, 30000L, -2100000000L}, {-46341L, 46341L, 2147479015L},
    {123, -456, -56088L},
};

int main(void)
{
    u8 i;
    for (i = 0; i < sizeof t8 / sizeof t8[0]; ++i) {
        volatile u8 a = t8[i].a, b = t8[i].b;
        CHECK_CASE((u8)((unsigned)a * b) == t8[i].p, i);
    }
    for (i = 0; i < sizeof t16 / sizeof t16[0]; ++i) {
        volatile u16 a = t16[i].a, b = t16[i].b;
        CHECK_CASE((u16)((unsigned)a * b) == t16[i].p, i);
    }
    for (i = 0; i < sizeof ts16 / sizeof ts16[0]; ++i) {
        volatile i16 a = ts16[i].a, b = ts16[i].b;
        /* Multiplying as unsigned keeps wrapping rows defined, and the low 16 bits are the same
           for signed and unsigned operands. */
        CHECK_CASE((i16)(u16)((unsigned)a * (unsigned)b) == ts16[i].p, i);
    }
    for (i = 0; i < sizeof t32 / sizeof t32[0]; ++i) {
        volatile u32 a = t32[i].a, b = t32[i].b;
        CHECK_CASE(a * b == t32[i].p, i);
    }
    for (i = 0; i < sizeof ts32 / sizeof ts32[0]; ++i) {
        volatile i32 a = ts32[i].a, b = ts32[i].b;
        CHECK_CASE((i32)((u32)a * (u32)b) == ts32[i].p, i);
    }
    return check_done();
}
