/*
 * File-scope objects of arithmetic, pointer and array types, two declared through typedefs.
 */
# 1 "s.c"
char c;
unsigned char uc;
int i;
unsigned long ul;
double d;
float f;
static int si;
int *p;
const unsigned char *cp;
char * const q;
int a[4];
int *pa[3];
typedef int T;
T t;
typedef int A[3];
A ax;
extern int e;

