/* targets: VYK16A87 VYK16E82 */
/* Pointers: to locals, globals and program memory through one pointer
 * type, to pointers, to structures, null pointers, and functions that
 * return results through pointer arguments. */
#include "check.h"

struct node { u8 value; struct node *next; };

static struct node n3 = {3, 0}, n2 = {2, &n3}, n1 = {1, &n2};
static u16 gw = 0x1111;
static const u16 cw = 0x2222;

static void divmod(u16 a, u16 b, u16 *q, u16 *r)
{
    *q = a / b;
    *r = a % b;
}

static u16 read(const u16 *p)
{
    return *p;
}

static void swap(u8 **a, u8 **b)
{
    u8 *t = *a;
    *a = *b;
    *b = t;
}

int main(void)
{
    u16 q, r, local = 0x3333;
    u8 x = 1, y = 2;
    u8 *px = &x, *py = &y;
    struct node *n;
    u8 sum = 0;
    const u16 *pw;
    divmod(1000, 7, &q, &r);
    CHECK(q == 142 && r == 6);
    CHECK(read(&gw) == 0x1111 && read(&cw) == 0x2222 && read(&local) == 0x3333);
    pw = &cw;
    CHECK(*pw == 0x2222);
    pw = &gw;
    gw = 0x4444;
    CHECK(*pw == 0x4444);
    swap(&px, &py);
    CHECK(*px == 2 && *py == 1);
    *px = 5;
    CHECK(y == 5 && x == 1);
    for (n = &n1; n != 0; n = n->next)
        sum = (u8)(sum + n->value);
    CHECK(sum == 6);
    n1.next->next->value = 10;
    CHECK(n3.value == 10);
    n = 0;
    CHECK(n == 0 && !n);
    return check_done();
}
