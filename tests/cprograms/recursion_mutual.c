/* targets: VYK16E82 */
/* options: -mstack=reentrant */
/* rejects: VYK16A87 1463 1089 */
/* Mutual recursion, recursion through a function pointer, a recursive
 * descent evaluator of a small expression, and structures passed down
 * the recursion by value. */
#include "check.h"

static u8 is_odd(u16 n);

/* Each call hands n - 1 to the other function until n is 0, so is_even(40) nests through 40
   further calls and the parity comes back from whichever function sees 0. */
static u8 is_even(u16 n)
{
    return n == 0 ? 1 : is_odd((u16)(n - 1));
}

static u8 is_odd(u16 n)
{
    return n == 0 ? 0 : is_even((u16)(n - 1));
}

/* Read position shared by all levels of the parser, so an outer level resumes just past what the
   inner one consumed. */
static const char *pos;
static i16 expr(void);

static i16 primary(void)
{
    i16 v = 0;
    if (*pos == '(') {
        ++pos;
        v = expr();
        ++pos; /* ')' */
        return v;
    }
    /* The minus applies to the next primary only and so binds tighter than * and /: -(4*(2+3))/3
       is -20/3, which truncates to -6. */
    if (*pos == '-') {
        ++pos;
        return (i16)-primary();
    }
    while (*pos >= '0' && *pos <= '9')
        v = (i16)(v * 10 + (*pos++ - '0'));
    return v;
}

static i16 term(void)
{
    i16 v = primary();
    while (*pos == '*' || *pos == '/') {
        char op = *pos++;
        i16 r = primary();
        v = (i16)(op == '*' ? v * r : v / r);
    }
    return v;
}

static i16 expr(void)
{
    i16 v = term();
    while (*pos == '+' || *pos == '-') {
        char op = *pos++;
        i16 r = term();
        v = (i16)(op == '+' ? v + r : v - r);
    }
    return v;
}

static i16 eval(const char *s)
{
    pos = s;
    return expr();
}

struct span { u8 lo, hi; };

/* Counts the nodes of a binary split: a span of width below 2 is a leaf. Recursion goes only
   through self, so 0..16 gives 16 leaves plus 15 inner nodes, 31. */
static u16 count(struct span s, u16 (*self)(struct span, void *), void *ctx)
{
    struct span l, r;
    u8 mid;
    if (s.hi - s.lo < 2)
        return 1;
    mid = (u8)((s.lo + s.hi) / 2);
    l.lo = s.lo;
    l.hi = mid;
    r.lo = mid;
    r.hi = s.hi;
    return (u16)(self(l, ctx) + self(r, ctx) + 1);
}

static u16 count_entry(struct span s, void *ctx)
{
    return count(s, count_entry, ctx);
}

int main(void)
{
    struct span all;
    CHECK(is_even(40) && !is_odd(40) && is_odd(41));
    CHECK(eval("1+2*3") == 7);
    CHECK(eval("(1+2)*3") == 9);
    CHECK(eval("-(4*(2+3))/3+100") == 94);
    CHECK(eval("2*(3*(4*(5-6)))") == -24);
    all.lo = 0;
    all.hi = 16;
    CHECK(count_entry(all, 0) == 31);
    return check_done();
}
