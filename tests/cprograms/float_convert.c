/* targets: VYK16A87 VYK16E82 */
/* Conversions between float and the integer types of every width and
 * signedness: truncation toward zero, negative values, values above the
 * signed range, and double to float and back. */
#include "check.h"
#include "fcheck.h"

static volatile float vm275 = -2.75f, v2009 = 200.9f, v1e5 = 100000.0f, vbig = 4294901760.0f, v40000 = 40000.0f;
static volatile i16 vi = -12345;
static volatile u16 vu = 65535u;
static volatile i32 vl = -70000L;
static volatile u32 vul = 0xFFFF0000UL;
static volatile u8 vc = 255;
static volatile i8 vsc = -128;

int main(void)
{
    float f;
    double d;
    i16 s;
    u16 u;
    i32 l;
    u32 ul;
    u8 c;
    s = (i16)vm275;
    CHECK(s == -2);
    c = (u8)v2009;
    CHECK(c == 200);
    l = (i32)v1e5;
    CHECK(l == 100000L);
    l = (i32)-v1e5;
    CHECK(l == -100000L);
    ul = (u32)vbig;
    CHECK(ul == 0xFFFF0000UL);
    u = (u16)v40000;
    CHECK(u == 40000u);
    s = (i16)(vm275 * 1000.0f);
    CHECK(s == -2750);
    f = vi;
    CHECK(f == -12345.0f);
    f = vu;
    CHECK(f == 65535.0f);
    f = (float)vl;
    CHECK(f == -70000.0f);
    f = (float)vul;
    CHECK(f == 4294901760.0f);
    f = vc;
    CHECK(f == 255.0f);
    f = vsc;
    CHECK(f == -128.0f);
    f = (float)(vi / 10);
    CHECK(f == -1234.0f);
    d = vm275;
    CHECK(d == -2.75);
    f = (float)(d * 2);
    CHECK(f == -5.5f);
    f = 7;
    f = f / 2;
    CHECK(f == 3.5f);
    s = (i16)(f + 0.5f);
    CHECK(s == 4);
    CHECK(close_to((float)vl / 3, -23333.33f));
    return check_done();
}
