/* check.h: the report of a self-checking program.
 *
 *     #include "check.h"
 *     int main(void) { CHECK(1 + 1 == 2); return check_done(); }
 *
 * CHECK(cond) prints "FAIL <line>" for a condition that does not hold,
 * CHECK_CASE(cond, i) "FAIL <line> case <i>" (for a table of cases), and
 * check_done() prints "PASS" when nothing failed, then ends the run.
 *
 * On the target the text goes to the simulator's output register and the
 * run ends through its exit register (status 0, or 1 after a failure);
 * putch, through which the library's printf writes, sends to the same
 * register.  Compiled with CPROG_HOST (the host check) the text goes to
 * stdout and main returns the status.
 *
 * The report itself uses little: one byte of state, a table in program
 * memory, and no call below check_fail, so that it fits the smallest
 * device (a two-level hardware stack). */
#ifndef CHECK_H
#define CHECK_H

#include "cptypes.h"

#ifdef CPROG_HOST
#include <stdio.h>
#define CHECK_OUT(c) ((void)putchar((unsigned char)(c)))
#define CHECK_EXIT(s) ((void)0)
#else
#if defined(_VYK14E) || defined(_VYK14EX)
#define VYKSIM_CORE_14E
#elif defined(_VYK14)
#define VYKSIM_CORE_14
#else
#define VYKSIM_CORE_12
#endif
#include "vyksim.h"
#define CHECK_OUT(c) vyksim_putc(c)
#define CHECK_EXIT(s) vyksim_exit(s)
#endif

void putch(char c)
{
    CHECK_OUT(c);
}

static unsigned char check_failures;

static const unsigned int check_pow10[5] = {10000u, 1000u, 100u, 10u, 1u};

/* Prints "FAIL <line>" or "FAIL <line> case <index>"; the numbers in
 * decimal without leading zeros, written here rather than in a function of
 * their own so that a failure needs one level of the hardware stack. */
static void check_fail(unsigned int line, int index)
{
    unsigned int n = line;
    unsigned char k, i, d, lead;
    CHECK_OUT('F');
    CHECK_OUT('A');
    CHECK_OUT('I');
    CHECK_OUT('L');
    for (k = 0; k < 2; ++k) {
        if (k == 1) {
            if (index < 0)
                break;
            CHECK_OUT(' ');
            CHECK_OUT('c');
            CHECK_OUT('a');
            CHECK_OUT('s');
            CHECK_OUT('e');
            n = (unsigned int)index;
        }
        CHECK_OUT(' ');
        lead = 0;
        for (i = 0; i < 5; ++i) {
            d = 0;
            while (n >= check_pow10[i]) {
                n -= check_pow10[i];
                ++d;
            }
            if (d != 0 || lead || i == 4) {
                CHECK_OUT('0' + d);
                lead = 1;
            }
        }
    }
    CHECK_OUT('\n');
    if (check_failures != 255)
        ++check_failures;
}

#define CHECK(cond) \
    do { \
        if (!(cond)) \
            check_fail(__LINE__, -1); \
    } while (0)
#define CHECK_CASE(cond, i) \
    do { \
        if (!(cond)) \
            check_fail(__LINE__, (int)(i)); \
    } while (0)

static int check_done(void)
{
    int status = check_failures != 0;
    (void)check_fail; /* used even by a program without checks */
    if (!status) {
        CHECK_OUT('P');
        CHECK_OUT('A');
        CHECK_OUT('S');
        CHECK_OUT('S');
        CHECK_OUT('\n');
    }
    CHECK_EXIT(status);
    return status;
}

#endif
