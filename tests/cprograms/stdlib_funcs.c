/* targets: VYK16A87 VYK16E82 */
/* stdlib.h: abs, labs, div, ldiv, atoi, atol, strtol and strtoul in
 * several bases with the end pointer, qsort and bsearch with a compare
 * function, and rand's range after srand. */
#include <stdlib.h>
#include "check.h"

/* Compares instead of subtracting, since 32767 - (-32768) would overflow a 16-bit int; x > y
   supplies the 1 or 0 for the remaining cases. */
static int cmp(const void *a, const void *b)
{
    i16 x = *(const i16 *)a, y = *(const i16 *)b;
    return x < y ? -1 : x > y;
}

static i16 arr[9] = {5, -3, 32767, 0, -32767 - 1, 7, 7, 100, -1};

int main(void)
{
    div_t d;
    ldiv_t ld;
    char *end;
    i16 key;
    i16 *hit;
    u8 i, ok;
    int r;
    CHECK(abs(-32767) == 32767 && abs(5) == 5 && abs(0) == 0);
    CHECK(labs(-2147483647L) == 2147483647L && labs(70000L) == 70000L);
    /* Division truncates toward zero and the remainder takes the sign of the dividend: -7 = -3 * 2
       - 1. */
    d = div(-7, 2);
    CHECK(d.quot == -3 && d.rem == -1);
    ld = ldiv(1000000L, -7);
    CHECK(ld.quot == -142857L && ld.rem == 1);
    CHECK(atoi("  -1234xyz") == -1234 && atoi("+77") == 77 && atoi("") == 0);
    CHECK(atol("2147483647") == 2147483647L && atol("-70000") == -70000L);
    CHECK(strtol("0x1F", &end, 16) == 31 && *end == 0);
    /* Base 0 takes the base from the prefix, so 017 is octal 15. */
    CHECK(strtol("0x1F", &end, 0) == 31 && strtol("017", &end, 0) == 15 && strtol("-99", &end, 0) == -99);
    /* In base 36 z is the digit 35, so zz is 35 * 36 + 35 = 1295. */
    CHECK(strtol("zz!", &end, 36) == 1295 && *end == '!');
    CHECK(strtol("12abc", &end, 10) == 12 && *end == 'a');
    CHECK(strtoul("4294967295", &end, 10) == 4294967295UL && *end == 0);
    CHECK(strtoul("101", &end, 2) == 5);
    qsort(arr, 9, sizeof arr[0], cmp);
    ok = 1;
    for (i = 0; i + 1 < 9; ++i)
        if (arr[i] > arr[i + 1])
            ok = 0;
    CHECK(ok && arr[0] == -32767 - 1 && arr[8] == 32767);
    key = 100;
    /* bsearch relies on the order left by qsort and on the same cmp. */
    hit = (i16 *)bsearch(&key, arr, 9, sizeof arr[0], cmp);
    CHECK(hit != NULL && *hit == 100);
    /* 6 falls between the neighbours 5 and 7, so the search has to end without a match. */
    key = 6;
    CHECK(bsearch(&key, arr, 9, sizeof arr[0], cmp) == NULL);
    srand(1);
    ok = 1;
    for (i = 0; i < 50; ++i) {
        r = rand();
        if (r < 0 || r > RAND_MAX)
            ok = 0;
    }
    CHECK(ok);
    return check_done();
}
