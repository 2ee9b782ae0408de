/* targets: VYK12A50 VYK16A87 VYK16E82 */
/* Control flow: for, while and do loops with break and continue, goto,
 * the conditional operator, short-circuit && and || (the right operand
 * not evaluated), and the comma operator. */
#include "check.h"

static volatile u8 v3 = 3;
static u8 side;

int main(void)
{
    u8 i, n;
    n = 0;
    for (i = 0; i < 20; ++i) {
        if (i == 15)
            break;
        if (i & 1)
            continue;
        ++n;
    }
    CHECK(n == 8 && i == 15);
    i = 0;
    while (i < v3)
        ++i;
    CHECK(i == 3);
    n = 0;
    do
        ++n;
    while (n < 1 && v3 == 0);
    CHECK(n == 1);
    i = 0;
again:
    if (++i < 5)
        goto again;
    CHECK(i == 5);
    n = v3 > 2 ? 10 : 20;
    CHECK(n == 10);
    side = 0;
    if (v3 == 0 && ++side)
        n = 0;
    CHECK(side == 0);
    if (v3 == 3 || ++side)
        n = 1;
    CHECK(side == 0 && n == 1);
    n = (side = 4, side + v3);
    CHECK(n == 7 && side == 4);
    for (i = 0, n = 100; i < n; i += 10, n -= 10)
        ;
    CHECK(i == 50 && n == 50);
    return check_done();
}
