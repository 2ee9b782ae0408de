/* targets: VYK16A87 VYK16E82 */
/* Pre- and post-increment and decrement of every width (across byte
 * carries and borrows), of pointers and through them (*p++), of
 * structure members and array elements, and their values in
 * expressions. */
#include "check.h"

struct counter { u8 small; u16 mid; u32 big; };

static struct counter g = {255, 0x00FFu, 0x0000FFFFUL};
static u8 arr[4] = {10, 20, 30, 40};
static i16 words[3] = {-1, 0, 1};

int main(void)
{
    u8 a, *p;
    i16 *q;
    u16 w;
    u32 l;
    struct counter *c = &g;
    a = 5;
    CHECK(a++ == 5 && a == 6);
    CHECK(++a == 7 && a == 7);
    CHECK(a-- == 7 && a == 6);
    CHECK(--a == 5);
    c->small++;
    CHECK(g.small == 0);
    c->small--;
    CHECK(g.small == 255);
    ++c->mid;
    CHECK(g.mid == 0x0100u);
    --c->mid;
    CHECK(g.mid == 0x00FFu);
    g.big++;
    CHECK(g.big == 0x00010000UL);
    g.big--;
    CHECK(g.big == 0x0000FFFFUL);
    w = 0;
    w--;
    CHECK(w == 0xFFFFu);
    l = 0;
    CHECK(l-- == 0 && l == 0xFFFFFFFFUL);
    CHECK(++l == 0);
    p = arr;
    CHECK(*p++ == 10 && *p == 20);
    *p++ = 21;
    CHECK(arr[1] == 21 && *p == 30);
    (*p)++;
    CHECK(arr[2] == 31 && p == &arr[2]);
    CHECK(*--p == 21);
    ++*p;
    CHECK(arr[1] == 22);
    arr[3]--;
    CHECK(arr[3] == 39);
    q = &words[2];
    CHECK(*q-- == 1 && *q == 0);
    --*--q;
    CHECK(words[0] == -2 && q == words);
    q++;
    CHECK(q == &words[1]);
    return check_done();
}
