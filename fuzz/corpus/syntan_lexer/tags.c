/*
 * The tag pt is declared first, so p has a complete type.
 */
# 1 "t.c"
struct pt { int x; };
static struct pt p;
int g;
