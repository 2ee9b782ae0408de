/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 2370 */
/* A dense switch (a jump table's shape) with a default: every case,
 * the values just outside the range on both sides, and fall-through. */
#include "check.h"

static volatile u8 v;

static u8 pick(u8 x)
{
    u8 r;
    switch (x) {
    case 3: r = 30; break;
    case 4: r = 41; break;
    case 5: r = 52; break;
    case 6: r = 63; break;
    case 7: r = 74; /* falls through */
    case 8: r = 85; break;
    case 9: r = 96; break;
    case 10: r = 107; break;
    default: r = 1; break;
    }
    return r;
}

static const u8 want[14] = {1, 1, 1, 30, 41, 52, 63, 85, 85, 96, 107, 1, 1, 1};

int main(void)
{
    u8 i;
    for (i = 0; i < 14; ++i) {
        v = i;
        CHECK_CASE(pick(v) == want[i], i);
    }
    v = 255;
    CHECK(pick(v) == 1);
    return check_done();
}
