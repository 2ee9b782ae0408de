/* targets: VYK12A50 VYK16A87 VYK16E82 */
/* Static and global initialisation on a device whose RAM holds junk at
 * reset: initialised globals of each width, globals and statics without
 * an initialiser (zero), and a static local that keeps its value between
 * calls. */
#include "check.h"

static u8 g8 = 0x5A;
static u16 g16 = 0xBEEFu;
static u8 z8;
static u16 z16;

static u8 counter(void)
{
    static u8 n = 10;
    static u8 calls;
    ++calls;
    return (u8)(n++ + calls);
}

int main(void)
{
    CHECK(g8 == 0x5A && g16 == 0xBEEFu);
    CHECK(z8 == 0 && z16 == 0);
    CHECK(counter() == 11);
    CHECK(counter() == 13);
    CHECK(counter() == 15);
    g8 = 1;
    z16 = 2;
    CHECK(g8 == 1 && z16 == 2 && g16 == 0xBEEFu);
    return check_done();
}
