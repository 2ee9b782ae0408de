/* targets: VYK16A87 VYK16E82 */
/* Arrays in RAM: one- and two-dimensional, of every width, indexed by
 * constants and variables, walked with pointers; pointer arithmetic and
 * differences. */
#include "check.h"

/* Fills arrays of 8-, 16- and 32-bit elements with values computed from their indexes, then reads
   them back by index and by pointer. The checks depend on the fills before them and on vi staying
   7. */
static u8 bytes[20];
static i16 words[10];
static u32 longs[5];
static u8 grid[4][6];
/* Volatile makes each use a run-time load, so an index built from it cannot be folded into a
   constant address. */
static volatile u8 vi = 7;

static u16 total(const i16 *p, u8 n)
{
    u16 s = 0;
    while (n--)
        s = (u16)(s + *p++);
    return s;
}

int main(void)
{
    u8 i, j;
    u8 *p;
    i16 *q;
    for (i = 0; i < 20; ++i)
        bytes[i] = (u8)(i * 13);
    CHECK(bytes[vi] == 91);
    CHECK(bytes[19] == 247);
    for (i = 0; i < 10; ++i)
        words[i] = (i16)(i * -1000);
    CHECK(words[vi] == -7000);
    /* 0 - 1000 - ... - 9000 is -45000, which wraps to 20536 in u16. */
    CHECK(total(words, 10) == (u16)-45000L);
    for (i = 0; i < 5; ++i)
        longs[i] = 0x01010101UL * i;
    CHECK(longs[4] == 0x04040404UL);
    CHECK(longs[vi - 4] == 0x03030303UL);
    for (i = 0; i < 4; ++i)
        for (j = 0; j < 6; ++j)
            grid[i][j] = (u8)(i * 10 + j);
    CHECK(grid[3][5] == 35 && grid[2][0] == 20);
    CHECK(grid[vi - 5][vi - 2] == 25);
    /* Rows are contiguous, so offset 6 * 3 + 1 = 19 lands on grid[3][1], which holds 31. */
    CHECK(*(&grid[0][0] + 6 * 3 + 1) == 31);
    p = bytes;
    p += vi;
    CHECK(*p == 91 && p[1] == 104 && p[-1] == 78);
    CHECK(p - bytes == 7);
    q = &words[9];
    CHECK(q - words == 9 && *q == -9000);
    --q;
    CHECK(*q == -8000);
    CHECK(&words[3] < &words[4]);
    CHECK(sizeof bytes == 20 && sizeof words == 20 && sizeof longs == 20 && sizeof grid == 24);
    return check_done();
}
