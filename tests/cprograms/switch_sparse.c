/* targets: VYK16A87 VYK16E82 */
/* A sparse switch on a 16-bit int (compares, not a table) with negative
 * and large case values and a default in the middle of the cases. */
#include "check.h"

static volatile i16 v;

static i16 classify(i16 x)
{
    switch (x) {
    case -32767 - 1: return 1;
    case -1000: return 2;
    case -1: return 3;
    case 0: return 4;
    default: return 99;
    case 255: return 5;
    case 256: return 6;
    case 4096: return 7;
    case 32767: return 8;
    }
}

struct item { i16 in, out; };
static const struct item items[] = {
    {-32767 - 1, 1}, {-32767, 99}, {-1000, 2}, {-999, 99}, {-1, 3}, {0, 4}, {1, 99}, {255, 5}, {256, 6},
    {257, 99}, {4095, 99}, {4096, 7}, {32766, 99}, {32767, 8},
};

int main(void)
{
    u8 i;
    for (i = 0; i < sizeof items / sizeof items[0]; ++i) {
        v = items[i].in;
        CHECK_CASE(classify(v) == items[i].out, i);
    }
    return check_done();
}
