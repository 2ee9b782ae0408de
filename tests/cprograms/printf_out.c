/* targets: VYK16A87 VYK16E82 */
/* prints: hello, world */
/* prints: 42 -7 ff 65536 ok */
/* prints: line by puts */
/* prints: ab */
/* printf, puts and putchar write through putch to the program's output;
 * the text above is what the run must print before PASS, and the counts
 * they return are checked. */
#include <stdio.h>
#include "check.h"

static volatile int v42 = 42;

int main(void)
{
    int n;
    n = printf("hello, world\n");
    CHECK(n == 13);
    n = printf("%d %d %x %ld %s\n", v42, -7, 255u, 65536L, "ok");
    CHECK(n == 18);
    CHECK(puts("line by puts") >= 0);
    CHECK(putchar('a') == 'a');
    CHECK(putchar('b') == 'b');
    putchar('\n');
    return check_done();
}
