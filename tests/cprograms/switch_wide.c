/* targets: VYK16A87 VYK16E82 */
/* Switches on a long, on a plain char and on an enumeration; nested
 * switches, and break and continue around a switch in a loop. */
#include "check.h"

enum colour { RED, GREEN = 5, BLUE };

static volatile i32 vl;
static volatile char vc;
static volatile enum colour ve;

/* The case values share parts of their bytes: 0x10000 and -0x10000 both have a zero low word, and
   1 and 0x1000001 differ only in the top byte. A comparison of fewer than all four bytes would
   pick a wrong case. */
static u8 on_long(i32 x)
{
    switch (x) {
    case 0x10000L: return 1;
    case -0x10000L: return 2;
    case 0x7FFFFFFFL: return 3;
    case 1: return 4;
    case 0x1000001L: return 5;
    default: return 0;
    }
}

static u8 on_char(char c)
{
    switch (c) {
    case 'a': return 1;
    case 'z': return 2;
    case '\n': return 3;
    /* The cast gives the label the same value as c where plain char is signed; a bare 200 could
       not match there. */
    case (char)200: return 4;
    default: return 0;
    }
}

static u8 on_pair(u8 a, u8 b)
{
    switch (a) {
    case 0:
        switch (b) {
        case 0: return 1;
        case 1: return 2;
        }
        /* Reached when a is 0 and b matches no inner case. */
        return 3;
    case 1:
        return 4;
    }
    return 5;
}

int main(void)
{
    u8 i, count = 0;
    vl = 0x10000L;
    CHECK(on_long(vl) == 1);
    vl = -0x10000L;
    CHECK(on_long(vl) == 2);
    vl = 0x7FFFFFFFL;
    CHECK(on_long(vl) == 3);
    vl = 1;
    CHECK(on_long(vl) == 4);
    vl = 0x1000001L;
    CHECK(on_long(vl) == 5);
    vl = 0x1000000L + 1 + 0x10000L;
    CHECK(on_long(vl) == 0);
    /* Low word of case 1 and high word of case 0x10000, yet equal to neither. */
    vl = 0x10001L;
    CHECK(on_long(vl) == 0);
    vc = 'a';
    CHECK(on_char(vc) == 1);
    vc = 'z';
    CHECK(on_char(vc) == 2);
    vc = '\n';
    CHECK(on_char(vc) == 3);
    vc = (char)200;
    CHECK(on_char(vc) == 4);
    vc = 'b';
    CHECK(on_char(vc) == 0);
    CHECK(on_pair(0, 0) == 1 && on_pair(0, 1) == 2 && on_pair(0, 2) == 3 && on_pair(1, 9) == 4 && on_pair(2, 0) == 5);
    ve = BLUE;
    switch (ve) {
    case RED: count = 1; break;
    case GREEN: count = 2; break;
    case BLUE: count = 3; break;
    }
    CHECK(count == 3 && BLUE == 6);
    count = 0;
    for (i = 0; i < 10; ++i) {
        switch (i & 3) {
        /* continue acts on the for loop and skips the test of i below, while break leaves only the
           switch. Thus 1, 2, 5 and 6 are counted, and the loop ends at 7. */
        case 0: continue;
        case 3: break;
        default: ++count;
        }
        if (i == 7)
            break;
    }
    CHECK(count == 4 && i == 7);
    return check_done();
}
