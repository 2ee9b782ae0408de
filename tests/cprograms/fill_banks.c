/* targets: VYK16A87 VYK16E82 */
/* rejects: VYK12A50 1250 */
/* Four arrays of 64 bytes, one for each RAM bank of the smaller device
 * (about three quarters of its RAM), written and read alternately so that
 * every access selects another bank. */
#include "check.h"

#define N 64

static u8 a[N], b[N], c[N], d[N];

int main(void)
{
    u8 i, bad = 0;
    u16 sum = 0;
    for (i = 0; i < N; ++i) {
        a[i] = i;
        b[i] = (u8)(i + 64);
        c[i] = (u8)(i + 128);
        d[i] = (u8)(i + 192);
    }
    for (i = 0; i < N; ++i) {
        if (a[i] != i || b[i] != (u8)(i + 64) || c[i] != (u8)(i + 128) || d[i] != (u8)(i + 192))
            ++bad;
        sum = (u16)(sum + a[i] + b[i] + c[i] + d[i]);
    }
    CHECK(bad == 0);
    CHECK(sum == 32640u); /* 0 + 1 + ... + 255 */
    for (i = 0; i < N; ++i)
        d[N - 1 - i] = a[i];
    CHECK(d[0] == 63 && d[63] == 0 && c[0] == 128);
    return check_done();
}
