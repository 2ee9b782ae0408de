/* targets: VYK16A87 VYK16E82 */
/* Conversions between the integer widths: sign and zero extension,
 * truncation, and plain char, which is unsigned. */
#include "check.h"

/* Volatile sources are assigned or cast to wider and narrower objects, and the stored result is
   compared with a constant. Widening follows the signedness of the source, while narrowing keeps
   the low bits. */
static volatile i8 vm1 = -1, vm2 = -2;
static volatile u8 vff = 0xFF, v80 = 0x80;
static volatile i16 vim1 = -1, vi8000 = -32767 - 1, vi1234 = 0x1234;
static volatile u16 vuabcd = 0xABCDu;
static volatile i32 vl = 0x12345678L, vlm = -2;
static volatile char vch = (char)200;

int main(void)
{
    i16 s;
    u16 u;
    i32 l;
    u32 ul;
    u8 b;
    i8 c;
    s = vm1;
    CHECK(s == -1);
    u = (u16)vm2;
    CHECK(u == 0xFFFEu);
    s = vff;
    CHECK(s == 255);
    l = vm1;
    CHECK(l == -1L);
    ul = (u32)vm2;
    CHECK(ul == 0xFFFFFFFEUL);
    ul = v80;
    CHECK(ul == 0x80UL);
    l = vim1;
    CHECK(l == -1L);
    l = vi8000;
    CHECK(l == -32768L);
    ul = vuabcd;
    CHECK(ul == 0xABCDUL);
    /* The cast makes bit 15 a sign before widening: 0xABCD is 43981, and 43981 - 65536 = -21555.
       Without it the value would be zero-extended, as in the check above. */
    l = (i16)vuabcd;
    CHECK(l == -21555L);
    b = (u8)vi1234;
    CHECK(b == 0x34);
    /* The low byte 0xCD is 205, which as i8 is 205 - 256 = -51. */
    c = (i8)(u8)vuabcd;
    CHECK(c == -51);
    u = (u16)vl;
    CHECK(u == 0x5678u);
    b = (u8)(vl >> 8);
    CHECK(b == 0x56);
    u = (u16)vlm;
    CHECK(u == 0xFFFEu);
    CHECK(vch == 200);           /* char is unsigned */
    CHECK(vch > 0);
    s = vch;
    CHECK(s == 200);
    CHECK((char)-1 == 255);
    CHECK(sizeof(char) == 1 && sizeof(u16) == 2 && sizeof(u32) == 4);
    return check_done();
}
