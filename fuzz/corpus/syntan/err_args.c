/*
 * Calls whose arguments differ from the prototypes in count or type.
 */
# 1 "args.c"
int v(void); int one(int); int p(char *); void f(void) { v(1); one(); one(1, 2); p(3); }
