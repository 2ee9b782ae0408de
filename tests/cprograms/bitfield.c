/* targets: VYK16A87 VYK16E82 */
/* Bit-fields: fields of 1 to 7 bits packed in a byte and across bytes,
 * values that wrap at the field's width, neighbours left alone by a
 * store, and bit-fields in a copied struct.  (Bit-fields are unsigned on
 * the target: a signed one draws a warning and is treated as unsigned.) */
#include "check.h"

struct flags {
    unsigned a : 1;
    unsigned b : 3;
    unsigned c : 4;
    unsigned d : 5;
    unsigned e : 7;
    unsigned s : 4;
};

static struct flags g;
static volatile unsigned v9 = 9, v1 = 1;

static unsigned sum(struct flags f)
{
    return f.a + f.b + f.c + f.d + f.e;
}

int main(void)
{
    struct flags f, h;
    CHECK(g.a == 0 && g.b == 0 && g.c == 0 && g.d == 0 && g.e == 0 && g.s == 0);
    f.a = 1;
    f.b = 5;
    f.c = 15;
    f.d = 31;
    f.e = 100;
    f.s = 13;
    CHECK(f.a == 1 && f.b == 5 && f.c == 15 && f.d == 31 && f.e == 100 && f.s == 13);
    f.b = v9;          /* 9 wraps to 1 in three bits */
    CHECK(f.b == 1);
    CHECK(f.a == 1 && f.c == 15 && f.d == 31);
    f.c = f.c + v1;    /* 16 wraps to 0 */
    CHECK(f.c == 0 && f.b == 1 && f.d == 31);
    f.d++;
    CHECK(f.d == 0 && f.e == 100);
    f.s = 7;
    CHECK(f.s == 7);
    f.s = f.s + v9 - v1; /* 15 fits */
    CHECK(f.s == 15);
    f.s++;
    CHECK(f.s == 0 && f.e == 100);
    f.a = 0;
    CHECK(f.a == 0 && f.b == 1);
    h = f;
    CHECK(h.b == 1 && h.e == 100 && h.s == 0);
    CHECK(sum(h) == 101);
    g = h;
    g.e = 127;
    CHECK(g.e == 127 && h.e == 100);
    return check_done();
}
