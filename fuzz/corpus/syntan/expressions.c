/*
 * Mixes signed, unsigned, pointer and variadic operands so that C's implicit conversions apply.
 */
# 1 "ex.c"
struct s { int a; char b[4]; } sv = { 3, "xy" };
/* The flat list fills row by row, so m[1][0] is 3. */
int m[2][2] = { 1, 2, 3, 4 };
char *names[] = { "on", "off" };
long add(long a, long b);
int printf(const char *f, ...);
void ex(unsigned u, int i, long *p, struct s *q)
{
  unsigned char c = 200;
  int t[3] = { 1 };
  i = u < i;
  /* -1 converts to the largest unsigned value, so only that value of u gives 0. */
  i = u < -1;
  p = p + 1;
  i = p - p;
  c += i;
  i = i ? c : u;
  i = q->a && !i || p == 0;
  q->b[1] = sv.b[0];
  i = add(i, c);
  printf("%d", c, 1.5f);
  i = sizeof(int) * 2 + sizeof "abc";
  i = (char) 300;
}
