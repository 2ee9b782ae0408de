/* targets: VYK16A87 VYK16E82 */
/* Floats in arrays, structures and program-memory tables, as arguments
 * and results, through function pointers, and in loops: a polynomial, a
 * square root by Newton's method, and a small sort. */
#include "check.h"
#include "fcheck.h"

struct vec { float x, y; };

static const float coeff[4] = {1.0f, -2.0f, 0.5f, 0.25f};
static float data[6] = {3.5f, -1.0f, 2.25f, 0.0f, -7.5f, 100.0f};

static float poly(float x)
{
    float r = 0;
    u8 i;
    for (i = 4; i-- > 0;)
        r = r * x + coeff[i];
    return r;
}

static float root(float a)
{
    float x = a > 1 ? a / 2 : 1;
    u8 i;
    for (i = 0; i < 20; ++i)
        x = (x + a / x) / 2;
    return x;
}

static struct vec scale(struct vec v, float k)
{
    v.x *= k;
    v.y *= k;
    return v;
}

static float twice(float x) { return x * 2; }
static float half(float x) { return x / 2; }

int main(void)
{
    struct vec v = {1.5f, -4.0f};
    float (*fn[2])(float);
    u8 i, j;
    float t;
    CHECK(poly(2.0f) == 1.0f - 4.0f + 2.0f + 2.0f);
    CHECK(poly(0.0f) == 1.0f);
    CHECK(close_to(root(2.0f), 1.41421f));
    CHECK(close_to(root(10000.0f), 100.0f));
    v = scale(v, -2.0f);
    CHECK(v.x == -3.0f && v.y == 8.0f);
    fn[0] = twice;
    fn[1] = half;
    CHECK(fn[0](1.25f) == 2.5f && fn[1](1.25f) == 0.625f);
    for (i = 0; i < 6; ++i)
        for (j = 0; j + 1 < 6 - i; ++j)
            if (data[j] > data[j + 1]) {
                t = data[j];
                data[j] = data[j + 1];
                data[j + 1] = t;
            }
    CHECK(data[0] == -7.5f && data[1] == -1.0f && data[2] == 0.0f && data[3] == 2.25f && data[4] == 3.5f &&
          data[5] == 100.0f);
    return check_done();
}
