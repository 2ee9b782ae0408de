/*
 * Function definitions with prototype and old-style parameters, some typed by enum and struct
 * tags.
 */
# 1 "src.c"
int count;
unsigned char f(int *p)
{ }
int g(int a) { }
static char *h() { }
int k(b) int b; { }
enum col { red }; struct pt { int x; };
void v(enum col c, struct pt *p, ...) { }
