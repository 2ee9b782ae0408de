/* targets: VYK16A87 VYK16E82 */
/* Float arithmetic: the four operations on exact values, negation,
 * comparisons, results that round, products and quotients of very large
 * and very small values, and compound assignments. */
#include "check.h"
#include "fcheck.h"

static volatile float v15 = 1.5f, v225 = 2.25f, v4 = 4.0f, vm2 = -2.0f, v3 = 3.0f, v0 = 0.0f;
static volatile float vbig = 1e30f, vtiny = 1e-30f, vtenth = 0.1f;

int main(void)
{
    float a;
    u8 i;
    a = v15 + v225;
    CHECK(a == 3.75f);
    a = v15 - v225;
    CHECK(a == -0.75f);
    a = v225 * v4;
    CHECK(a == 9.0f);
    a = v225 / v4;
    CHECK(a == 0.5625f);
    a = v15 * vm2;
    CHECK(a == -3.0f);
    a = -a;
    CHECK(a == 3.0f);
    a = vm2 / v4;
    CHECK(a == -0.5f);
    a = 1.0f / v3;
    CHECK(close_to(a, 0.333333f));
    CHECK(close_to(a * v3, 1.0f));
    a = vbig * vtiny;
    CHECK(close_to(a, 1.0f));
    a = vbig * 1e5f;
    CHECK(close_to(a / vbig, 1e5f));
    a = vtiny / 1e5f;
    CHECK(close_to(a * 1e35f, 1.0f));
    CHECK(v15 < v225 && v225 > v15 && vm2 < v0 && v0 < v15);
    CHECK(v15 <= 1.5f && v15 >= 1.5f && v15 != v225);
    CHECK(-v0 == v0);
    CHECK(!(v0 < -v0));
    a = 0;
    for (i = 0; i < 10; ++i)
        a += vtenth;
    CHECK(close_to(a, 1.0f));
    a = v4;
    a *= v15;
    CHECK(a == 6.0f);
    a -= v225;
    CHECK(a == 3.75f);
    a /= vm2;
    CHECK(a == -1.875f);
    CHECK((v0 ? 1 : 2) == 2 && (v15 ? 1 : 2) == 1 && !v0);
    return check_done();
}
