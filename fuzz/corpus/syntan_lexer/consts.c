/*
 * Constant expressions set array sizes and enumerators, beside joined strings and nested
 * declarators.
 */
# 1 "k.c"
int a[0x1F + 07 + 0b101 + 'x' + '\n' + '\377' + sizeof(long) * 2 - (3 << 2) / 1];
/* B is 0, so C is -1 + 0 * 2 = -1 and table gets 4 elements. */
enum { A = -1, B, C = A + B * 2 };
char s[] = "a\tb" "c"
  "d";
typedef int (*fp)(int, char *, ...);
fp table[C + 5];
struct n { struct n *next; unsigned int f : 3; } head;
union { char c; long l; } u;
far const volatile char * near const * persistent p;
#asm
 nop
#endasm
#pragma anything
int k(a, b) int a; char *b; { }
_Bool flag; bit b2; short long s24; long long ll;
