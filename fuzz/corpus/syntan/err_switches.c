/*
 * One switch repeats its default label, and the function repeats label x.
 */
# 1 "switches.c"
void f(int x) { switch (x) { default: ; default: ; case 1: ; x: ; x: ; } }
