/* targets: VYK12A50 VYK16A87 VYK16E82 */
/* Enumerations (implicit and explicit values, negative ones, use as
 * array sizes and in expressions), typedefs, and sizeof of the target's
 * types. */
#include "check.h"

enum small { S0, S1, S2 = 4, S3, SNEG = -5, SNEXT };
typedef enum small small_t;
typedef u8 byte_arr[S3];

int main(void)
{
    small_t e = S3;
    byte_arr arr;
    CHECK(S0 == 0 && S1 == 1 && S2 == 4 && S3 == 5 && SNEG == -5 && SNEXT == -4);
    CHECK(e == 5 && sizeof arr == 5);
    e = (small_t)(e - 1);
    CHECK(e == S2);
#if INT_MAX == 32767 /* the target's widths; a host check has its own */
    CHECK(sizeof(char) == 1 && sizeof(short) == 2 && sizeof(int) == 2 && sizeof(long) == 4);
    CHECK(sizeof(void (*)(void)) >= 2 && sizeof(char *) >= 1);
#endif
    CHECK(sizeof(u8) == 1 && sizeof(i16) == 2 && sizeof(u32) == 4);
    return check_done();
}
