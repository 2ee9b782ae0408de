# 1 "e.c"
int a = 0x;
int b = 0b;
int c[089];
int d = 'ab';
int $e;
char *s = "abc
;
int n = 12345678901234567890123456789012345678901234567890123456789012345678;
#bogus
int last;
long long ll;
