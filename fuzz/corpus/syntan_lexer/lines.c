/*
 * An assembly block stands between file-scope declarations, one of them indented.
 */
# 1 "dir/l.c"
int a;

  int b;
#asm
 movlw 5
#endasm
int c;
