# 1 "t.c"
struct pt { int x; };
static struct pt p;
int g;
t a) { }
static char *h() { }
int k(b) int b; { }
enum col { red }; struct pt { int x; };
void v(enum col c, struct pt *p, ...) { }
