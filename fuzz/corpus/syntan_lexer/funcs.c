/*
 * Prototyped, old-style and variadic declarations, then three definitions, the last calling
 * itself.
 */
# 1 "f.c"
int proto(int a, char *b);
int old();
int va(int n, ...);
int va2(int n, int m, ...);
char *g(int a, long b)
{
  return 0;
}
int main(void)
{
}
static void h(void) { h(); }

