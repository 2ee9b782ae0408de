/* targets: VYK16A87 VYK16E82 */
/* Initialised aggregates in RAM: arrays of every width, partly
 * initialised arrays (the rest is zero), strings, structures with nested
 * arrays, pointers initialised to other objects, and large zeroed arrays
 * in more than one bank. */
#include "check.h"

struct rec { u8 id; i16 val; char name[6]; u32 big; };

static i32 longs[4] = {-1, 0x12345678L, 2147483647L};
static u16 words[8] = {1, 2, 3};
static char text[12] = "init";
static char sized[] = "sized";
static struct rec recs[3] = {{1, -100, "one", 100000UL}, {2, 200, "two"}};
static u8 *ptr = &recs[1].id;
static u16 *wptr = words + 2;
static u8 zeros_a[60];
static u8 zeros_b[60];
static i16 neg = -2;

int main(void)
{
    u8 i, bad = 0;
    CHECK(longs[0] == -1 && longs[1] == 0x12345678L && longs[2] == 2147483647L && longs[3] == 0);
    CHECK(words[0] == 1 && words[2] == 3 && words[3] == 0 && words[7] == 0);
    CHECK(text[0] == 'i' && text[3] == 't' && text[4] == 0 && text[11] == 0);
    CHECK(sizeof sized == 6 && sized[4] == 'd' && sized[5] == 0);
    CHECK(recs[0].id == 1 && recs[0].val == -100 && recs[0].name[2] == 'e' && recs[0].big == 100000UL);
    CHECK(recs[1].id == 2 && recs[1].val == 200 && recs[1].name[3] == 0 && recs[1].big == 0);
    CHECK(recs[2].id == 0 && recs[2].val == 0 && recs[2].name[0] == 0 && recs[2].big == 0);
    CHECK(*ptr == 2 && *wptr == 3);
    for (i = 0; i < 60; ++i)
        bad |= zeros_a[i] | zeros_b[i];
    CHECK(bad == 0);
    CHECK(neg == -2);
    return check_done();
}
