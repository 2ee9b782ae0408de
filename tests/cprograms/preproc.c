/* targets: VYK12A50 VYK16A87 VYK16E82 */
/* The preprocessor: object and function-like macros, # and ##, a pasted
 * token passed on to another macro, rescanning, a macro that names
 * itself, conditionals with defined and arithmetic, and #undef. */
#include "check.h"

#define TWICE(x) ((x) * 2)
#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
#define ID(x) x
#define PASTE_ON(n) ID(n##5)
#define VALUE 21
#define SELF SELF
#define N 3
#if defined(VALUE) && VALUE * 2 == 42 && !defined(NOT_DEFINED)
#define GOOD 1
#else
#define GOOD 0
#endif
#undef N
#ifdef N
#error N was undefined
#endif

int main(void)
{
    int CAT(va, lue) = VALUE;
    int SELF = 4;
    CHECK(TWICE(VALUE) == 42 && TWICE(1 + 1) == 4);
    CHECK(value == 21);
    CHECK(STR(abc)[2] == 'c' && sizeof STR(abc) == 4);
    CHECK(XSTR(VALUE)[0] == '2' && XSTR(VALUE)[1] == '1');
    CHECK(CAT(1, 2) == 12);
    CHECK(PASTE_ON(1) == 15 && PASTE_ON(4) == 45);
    CHECK(ID(ID(7)) == 7);
    CHECK(SELF == 4);
    CHECK(GOOD == 1);
    CHECK(__LINE__ == 39);
    return check_done();
}
