/* targets: VYK16A87 VYK16E82 */
/* ctype.h: every classification over all 128 ASCII codes, counted per
 * class, and the case conversions. */
#include <ctype.h>
#include "check.h"

/* Counts how many of the codes 0 to 127 each classification accepts and compares the totals with
   those of ASCII. A total alone would miss a wrong acceptance offset by a wrong refusal, so some
   single characters are tested afterwards, along with the case conversions. */
int main(void)
{
    int c;
    u8 alnum = 0, alpha = 0, cntrl = 0, digit = 0, graph = 0, lower = 0, print = 0, punct = 0, space = 0,
       upper = 0, xdigit = 0;
    for (c = 0; c < 128; ++c) {
        /* A classifier may return any nonzero value for a match; != 0 makes it exactly 1 before it
           is added. */
        alnum = (u8)(alnum + (isalnum(c) != 0));
        alpha = (u8)(alpha + (isalpha(c) != 0));
        cntrl = (u8)(cntrl + (iscntrl(c) != 0));
        digit = (u8)(digit + (isdigit(c) != 0));
        graph = (u8)(graph + (isgraph(c) != 0));
        lower = (u8)(lower + (islower(c) != 0));
        print = (u8)(print + (isprint(c) != 0));
        punct = (u8)(punct + (ispunct(c) != 0));
        space = (u8)(space + (isspace(c) != 0));
        upper = (u8)(upper + (isupper(c) != 0));
        xdigit = (u8)(xdigit + (isxdigit(c) != 0));
    }
    CHECK(alnum == 62 && alpha == 52 && digit == 10 && lower == 26 && upper == 26);
    /* Control codes are 0 to 31 plus 127; punct is graph less alnum, 94 - 62 = 32. */
    CHECK(cntrl == 33 && graph == 94 && print == 95 && punct == 32 && space == 6 && xdigit == 22);
    CHECK(isspace(' ') && isspace('\t') && isspace('\n') && isspace('\v') && isspace('\f') && isspace('\r'));
    CHECK(!isprint(127) && isprint(' ') && !isgraph(' '));
    CHECK(toupper('a') == 'A' && toupper('z') == 'Z' && toupper('A') == 'A' && toupper('1') == '1');
    /* '@' and '[' are the neighbours of 'A' and 'Z', so they catch a range that is one too wide. */
    CHECK(tolower('Q') == 'q' && tolower('q') == 'q' && tolower('@') == '@' && tolower('[') == '[');
    return check_done();
}
