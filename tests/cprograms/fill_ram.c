/* targets: VYK16E82 */
/* rejects: VYK16A87 1250 */
/* rejects: VYK12A50 1250 */
/* One array of 800 bytes (most of the device's RAM, across many banks,
 * reached by linear addressing): filled with a pattern, summed, checked
 * byte by byte, and cleared again, through indexes and pointers. */
#include "check.h"

#define N 800

static u8 big[N];

int main(void)
{
    u16 i;
    u32 sum = 0;
    u8 *p;
    u16 bad = 0;
    for (i = 0; i < N; ++i)
        CHECK_CASE(big[i] == 0, i);
    for (i = 0; i < N; ++i)
        big[i] = (u8)(i ^ (i >> 8));
    for (p = big; p < big + N; ++p)
        sum += *p;
    for (i = 0; i < N; ++i)
        if (big[i] != (u8)(i ^ (i >> 8)))
            ++bad;
    CHECK(bad == 0);
    CHECK(sum == 98416UL);
    p = &big[N - 1];
    *p = 0x77;
    CHECK(big[799] == 0x77 && big[798] == (u8)(798 ^ 3));
    for (i = 0; i < N; ++i)
        big[i] = 0;
    for (i = 0, bad = 0; i < N; ++i)
        bad += big[i];
    CHECK(bad == 0);
    return check_done();
}
