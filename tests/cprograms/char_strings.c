/* targets: VYK16A87 VYK16E82 */
/* Characters and string literals: escapes, octal and hex escapes, plain
 * char (unsigned) in arithmetic, adjacent literals joined, and a literal
 * used as an array. */
#include "check.h"

static const char joined[] = "ab" "cd" "";
static const char esc[] = "\t\n\\\"\'\0x";

int main(void)
{
    char c = '\377';
    u8 i;
    u16 sum = 0;
    CHECK(c == 255 && c > 'a');
    CHECK('\x41' == 'A' && '\101' == 'A' && '\0' == 0);
    CHECK(sizeof joined == 5 && joined[2] == 'c' && joined[4] == 0);
    CHECK(sizeof esc == 8 && esc[0] == 9 && esc[1] == 10 && esc[2] == 92 && esc[3] == 34 && esc[4] == 39 &&
          esc[5] == 0 && esc[6] == 'x');
    CHECK("literal"[3] == 'e' && sizeof "literal" == 8);
    for (i = 0; "0123456789"[i]; ++i)
        sum = (u16)(sum + ("0123456789"[i] - '0'));
    CHECK(sum == 45);
    c = 'z';
    c = (char)(c + 10);
    CHECK(c == 132);
    c = 0;
    --c;
    CHECK(c == 255);
    return check_done();
}
