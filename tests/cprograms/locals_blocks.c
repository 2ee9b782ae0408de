/* targets: VYK16A87 VYK16E82 */
/* Automatic arrays and structures (initialised and not), nested blocks
 * whose names hide outer ones, locals of functions called in turn that
 * may share storage, and locals that must survive a call. */
#include "check.h"

struct pair { i16 a; u8 b[3]; };

static u16 fill(u8 seed)
{
    u8 buf[24];
    u8 i;
    u16 s = 0;
    for (i = 0; i < sizeof buf; ++i)
        buf[i] = (u8)(seed + i);
    for (i = 0; i < sizeof buf; ++i)
        s = (u16)(s + buf[i]);
    return s;
}

static u16 other(u8 seed)
{
    u16 vals[12];
    u8 i;
    u16 s = 0;
    for (i = 0; i < 12; ++i)
        vals[i] = (u16)((unsigned)seed * i);
    for (i = 0; i < 12; ++i)
        s = (u16)(s + vals[i]);
    return s;
}

int main(void)
{
    u8 x = 1;
    u16 keep = 0x5AA5u;
    struct pair p = {-7, {1, 2, 3}};
    struct pair q;
    i16 table[4] = {100, -200, 300};
    CHECK(p.a == -7 && p.b[2] == 3);
    CHECK(table[1] == -200 && table[3] == 0);
    q = p;
    q.b[0] = 9;
    CHECK(p.b[0] == 1 && q.b[0] == 9 && q.a == -7);
    {
        u8 x = 2;
        CHECK(x == 2);
        {
            i32 x = -3;
            CHECK(x == -3);
        }
        CHECK(x == 2);
    }
    CHECK(x == 1);
    CHECK(fill(10) == 24 * 10 + 276);
    CHECK(other(3) == 3 * 66);
    CHECK(fill(250) == (u16)(250 * 24 + 276 - 256 * 18));
    CHECK(keep == 0x5AA5u && p.a == -7 && table[2] == 300);
    return check_done();
}
