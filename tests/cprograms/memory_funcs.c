/* targets: VYK16A87 VYK16E82 */
/* memcpy, memmove (overlapping both ways), memset, memcmp (unsigned
 * bytes) and memchr, on RAM arrays and from program memory. */
#include <string.h>
#include "check.h"

static u8 buf[40];
static const u8 rom[8] = {1, 2, 3, 4, 5, 200, 7, 8};

static int all(const u8 *p, u8 v, u8 n)
{
    while (n--)
        if (*p++ != v)
            return 0;
    return 1;
}

int main(void)
{
    u8 i;
    CHECK(memset(buf, 0xA5, sizeof buf) == buf && all(buf, 0xA5, 40));
    memset(buf + 4, 0x1FF, 8); /* the value converts to unsigned char */
    CHECK(all(buf + 4, 0xFF, 8) && buf[3] == 0xA5 && buf[12] == 0xA5);
    CHECK(memcpy(buf, rom, 8) == buf && memcmp(buf, rom, 8) == 0);
    for (i = 0; i < 10; ++i)
        buf[i] = i;
    memmove(buf + 2, buf, 6); /* forward overlap */
    CHECK(buf[0] == 0 && buf[1] == 1 && buf[2] == 0 && buf[7] == 5 && buf[8] == 8);
    for (i = 0; i < 10; ++i)
        buf[i] = i;
    memmove(buf, buf + 3, 7); /* backward overlap */
    CHECK(buf[0] == 3 && buf[6] == 9 && buf[7] == 7 && buf[9] == 9);
    memmove(buf, buf, 5);
    CHECK(buf[0] == 3);
    CHECK(memcmp(rom, rom, 0) == 0);
    memcpy(buf, rom, 8);
    buf[5] = 100;
    CHECK(memcmp(buf, rom, 8) < 0 && memcmp(rom, buf, 8) > 0 && memcmp(buf, rom, 5) == 0);
    CHECK(memchr(rom, 200, 8) == rom + 5 && memchr(rom, 200, 5) == NULL && memchr(rom, 1, 8) == rom);
    memset(buf, 0, 0);
    CHECK(buf[0] == 1);
    return check_done();
}
