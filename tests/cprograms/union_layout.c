/* targets: VYK16A87 VYK16E82 */
/* Unions: members share storage, a union is as large as its largest
 * member, unions are copied and passed by value, and the byte view of a
 * 16- or 32-bit value is least significant byte first (the target's
 * order). */
#include "check.h"

union word {
    u16 w;
    u8 b[2];
};
union dword {
    u32 d;
    u16 w[2];
    u8 b[4];
};
struct tagged {
    u8 kind;
    union {
        i16 i;
        u8 c[3];
    } u;
};

static u8 high(union word x)
{
    return x.b[1];
}

static union dword swap(union dword x)
{
    union dword r;
    r.w[0] = x.w[1];
    r.w[1] = x.w[0];
    return r;
}

int main(void)
{
    union word w, w2;
    union dword d;
    struct tagged t, t2;
    w.w = 0x1234;
    CHECK(w.b[0] == 0x34 && w.b[1] == 0x12);
    w.b[1] = 0xAB;
    CHECK(w.w == 0xAB34u);
    w2 = w;
    w.w = 0;
    CHECK(w2.w == 0xAB34u && high(w2) == 0xAB);
    d.d = 0x11223344UL;
    CHECK(d.b[0] == 0x44 && d.b[3] == 0x11);
    CHECK(d.w[0] == 0x3344u && d.w[1] == 0x1122u);
    d = swap(d);
    CHECK(d.d == 0x33441122UL);
    CHECK(sizeof(union dword) == 4 && sizeof(union word) == 2);
    t.kind = 1;
    t.u.c[0] = 1;
    t.u.c[1] = 2;
    t.u.c[2] = 3;
    t2 = t;
    CHECK(t2.kind == 1 && t2.u.c[2] == 3 && t2.u.i == 0x0201);
    t2.u.i = -1;
    CHECK(t2.u.c[0] == 0xFF && t2.u.c[1] == 0xFF && t2.u.c[2] == 3);
    return check_done();
}
