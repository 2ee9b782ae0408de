/*
 * Initializers longer than their arrays, though "abc" may fill t[3] without its terminator.
 */
# 1 "badinit.c"
char s[2] = "abc"; char t[3] = "abc"; int a[2] = { 1, 2, 3 }; int ok = 1; typedef int T = 3;
