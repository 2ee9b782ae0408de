/* targets: VYK16A87 VYK16E82 */
/* Constant tables in program memory: bytes, words, longs, strings and
 * structures, indexed by variables, reached through pointers to const,
 * and passed to functions that also take pointers to RAM. */
#include "check.h"

static const u8 squares[16] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225};
static const u16 crc_seed[4] = {0xFFFFu, 0x1021u, 0x8005u, 0xA001u};
static const u32 big[3] = {0xDEADBEEFUL, 0x00000001UL, 0x80000000UL};
static const char text[] = "program memory";
static const char *const names[3] = {"zero", "one", "two"};
static const struct { u8 key; i16 value; } pairs[] = {{3, -300}, {9, 900}, {27, -2700}};
static char ram_copy[16];
static volatile u8 vi = 13;

static u16 sum_bytes(const u8 *p, u8 n)
{
    u16 s = 0;
    while (n--)
        s += *p++;
    return s;
}

static u8 length(const char *s)
{
    u8 n = 0;
    while (*s++)
        ++n;
    return n;
}

int main(void)
{
    u8 i;
    const u8 *p = squares;
    CHECK(squares[vi] == 169);
    CHECK(p[vi + 2] == 225);
    CHECK(sum_bytes(squares, 16) == 1240);
    CHECK(crc_seed[vi & 3] == 0x1021u);
    CHECK(big[vi - 13] == 0xDEADBEEFUL && big[2] == 0x80000000UL);
    CHECK(text[vi - 5] == 'm' && text[sizeof text - 1] == 0);
    CHECK(length(text) == 14);
    for (i = 0; i <= length(text); ++i)
        ram_copy[i] = text[i];
    CHECK(length(ram_copy) == 14 && ram_copy[8] == 'm');
    CHECK(sum_bytes((const u8 *)ram_copy, 3) == 'p' + 'r' + 'o');
    CHECK(names[2][1] == 'w' && length(names[vi - 12]) == 3);
    for (i = 0; i < 3; ++i)
        if (pairs[i].key == 9)
            break;
    CHECK(i == 1 && pairs[i].value == 900);
    CHECK(pairs[2].value == -2700);
    return check_done();
}
