/* targets: VYK16E82 */
/* options: -mstack=reentrant */
/* rejects: VYK16A87 1463 1089 */
/* rejects: VYK12A50 1463 1089 */
/* Recursion on the software stack: factorial, Fibonacci, the greatest
 * common divisor, and a recursion whose locals must survive the inner
 * calls. */
#include "check.h"

static u32 factorial(u8 n)
{
    return n <= 1 ? 1 : n * factorial((u8)(n - 1));
}

static u16 fib(u8 n)
{
    if (n < 2)
        return n;
    return (u16)(fib((u8)(n - 1)) + fib((u8)(n - 2)));
}

static u16 gcd(u16 a, u16 b)
{
    return b == 0 ? a : gcd(b, a % b);
}

/* Sums 1..n while keeping a local of each level live across the call. */
static u16 keep(u8 n)
{
    u16 mine = (u16)n * 3;
    u16 below;
    if (n == 0)
        return 0;
    below = keep((u8)(n - 1));
    return (u16)(below + mine / 3);
}

static volatile u8 v12 = 12, v20 = 20;

int main(void)
{
    CHECK(factorial(0) == 1);
    CHECK(factorial(v12) == 479001600UL);
    CHECK(factorial(5) == 120);
    CHECK(fib(v20) == 6765);
    CHECK(fib(1) == 1 && fib(2) == 1);
    CHECK(gcd(1071, 462) == 21);
    CHECK(gcd(65535u, 4369) == 4369);
    CHECK(keep(v20) == 210);
    return check_done();
}
