# 1 "syntax.c"
int g; void f(void) { g = (1 + ; g = 2; } void h(void) { g = 3; }
