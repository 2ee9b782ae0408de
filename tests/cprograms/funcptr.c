/* targets: VYK16A87 VYK16E82 */
/* Function pointers: a table of them in program memory, one in a
 * structure, passed as an argument, returned from a function, compared,
 * and called with arguments and results of several widths. */
#include "check.h"

typedef i16 (*binop)(i16, i16);

static i16 add(i16 a, i16 b) { return (i16)(a + b); }
static i16 sub(i16 a, i16 b) { return (i16)(a - b); }
static i16 mul(i16 a, i16 b) { return (i16)(a * b); }
static i16 quo(i16 a, i16 b) { return (i16)(a / b); }

static const binop ops[4] = {add, sub, mul, quo};

static u32 twice(u32 x) { return x * 2; }
static u32 square(u32 x) { return x * x; }

struct handler { u8 code; u32 (*fn)(u32); };
static struct handler handlers[2] = {{1, twice}, {2, square}};

static i16 fold(binop f, const i16 *v, u8 n)
{
    i16 acc = v[0];
    u8 i;
    for (i = 1; i < n; ++i)
        acc = f(acc, v[i]);
    return acc;
}

static binop pick(char c)
{
    switch (c) {
    case '+': return add;
    case '-': return sub;
    case '*': return mul;
    default: return quo;
    }
}

static volatile u8 vi = 2;
static const i16 values[4] = {2, 3, -4, 5};

int main(void)
{
    binop f;
    u8 i;
    CHECK(ops[0](7, 5) == 12 && ops[1](7, 5) == 2 && ops[vi](7, -5) == -35 && ops[3](-7, 2) == -3);
    CHECK(fold(add, values, 4) == 6);
    CHECK(fold(mul, values, 4) == -120);
    CHECK(fold(ops[1], values, 4) == -2);
    f = pick('*');
    CHECK(f == mul && f != add);
    CHECK((*f)(-3, -3) == 9);
    f = pick('?');
    CHECK(f == quo && f(100, 7) == 14);
    for (i = 0; i < 2; ++i)
        if (handlers[i].code == vi)
            break;
    CHECK(i == 1 && handlers[i].fn(70000UL) == 605032704UL);
    handlers[1].fn = twice;
    CHECK(handlers[1].fn(70000UL) == 140000UL);
    return check_done();
}
