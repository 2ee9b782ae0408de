/* targets: VYK16A87 VYK16E82 */
/* Structures assigned, passed by value, returned by value, nested, and
 * reached through pointers; a copy is independent of its source. */
#include "check.h"

struct point { i16 x, y; };
struct rect { struct point lo, hi; u8 tag; };
struct big { u8 bytes[17]; u32 sum; };

static struct rect gr = {{-1, -2}, {30, 40}, 7};

static struct point add(struct point a, struct point b)
{
    struct point r;
    r.x = (i16)(a.x + b.x);
    r.y = (i16)(a.y + b.y);
    return r;
}

static i16 area(struct rect r)
{
    r.tag = 0; /* the caller's copy is not changed */
    /* For gr this is (30 + 1) * (40 + 2) = 1302, so the negative corner adds to the width and
       height. */
    return (i16)((r.hi.x - r.lo.x) * (r.hi.y - r.lo.y));
}

static void grow(struct rect *r, i16 by)
{
    r->hi.x = (i16)(r->hi.x + by);
    r->hi.y = (i16)(r->hi.y + by);
}

/* Fills the array with consecutive values that wrap at 256, and sums the stored bytes, not the
   unwrapped ones. Seed 250 gives 250 to 255 and then 0 to 10, whose sum is 55. */
static struct big make(u8 seed)
{
    struct big b;
    u8 i;
    b.sum = 0;
    for (i = 0; i < sizeof b.bytes; ++i) {
        b.bytes[i] = (u8)(seed + i);
        b.sum += b.bytes[i];
    }
    return b;
}

int main(void)
{
    struct point p = {3, 4}, q;
    struct rect r;
    struct big b1, b2;
    u8 i;
    q = p;
    q.x = 10;
    CHECK(p.x == 3 && q.x == 10 && q.y == 4);
    q = add(p, q);
    CHECK(q.x == 13 && q.y == 8);
    r = gr;
    CHECK(r.lo.x == -1 && r.lo.y == -2 && r.hi.x == 30 && r.hi.y == 40 && r.tag == 7);
    CHECK(area(r) == 31 * 42);
    CHECK(r.tag == 7);
    grow(&r, 5);
    /* gr.hi.x still being 30 shows that grow reached only the local copy. */
    CHECK(r.hi.x == 35 && r.hi.y == 45 && gr.hi.x == 30);
    /* The result overwrites one of its own arguments; add works on copies, so lo becomes -1 + 35 =
       34 and -2 + 45 = 43. */
    r.lo = add(r.lo, r.hi);
    CHECK(r.lo.x == 34 && r.lo.y == 43);
    b1 = make(250);
    CHECK(b1.bytes[0] == 250 && b1.bytes[5] == 255 && b1.bytes[6] == 0 && b1.bytes[16] == 10);
    CHECK(b1.sum == 250UL + 251 + 252 + 253 + 254 + 255 + 55);
    b2 = b1;
    b1.bytes[3] = 0;
    CHECK(b2.bytes[3] == 253);
    /* Index 3 is left out because it was changed in b1 after the copy. */
    for (i = 0; i < sizeof b2.bytes; ++i)
        if (i != 3)
            CHECK_CASE(b1.bytes[i] == b2.bytes[i], i);
    return check_done();
}
