/*
 * Assigns to a constant, then applies *, . and () to an int.
 */
# 1 "lvalues.c"
int g; void f(int *p) { 1 = g; *g = 1; g.a = 1; g(); }
