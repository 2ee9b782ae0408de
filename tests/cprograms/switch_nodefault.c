/* targets: VYK12A50 VYK16A87 VYK16E82 */
/* Switches without a default: a value that matches no case runs
 * nothing; dense and sparse forms, stacked case labels, and a case body
 * that falls into the next. */
#include "check.h"

static volatile u8 v;

int main(void)
{
    u8 i, hits = 0, sparse = 0;
    for (i = 0; i < 12; ++i) {
        v = i;
        switch (v) {
        case 2:
        case 3:
            hits += 1;
            break;
        case 4:
            hits += 10; /* falls through */
        case 5:
            hits += 100;
            break;
        case 6:
            break;
        }
        switch (v) {
        case 1:
            sparse |= 1;
            break;
        case 7:
            sparse |= 2;
            break;
        case 11:
            sparse |= 4;
            break;
        }
    }
    CHECK(hits == 212);
    CHECK(sparse == 7);
    v = 200;
    switch (v) {
    case 0:
        hits = 0;
        break;
    case 1:
        hits = 1;
        break;
    }
    CHECK(hits == 212);
    return check_done();
}
