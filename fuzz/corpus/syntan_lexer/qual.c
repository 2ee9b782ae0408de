/*
 * Qualifiers come before the base type; the last declaration also qualifies its pointer.
 */
# 1 "q.c"
far int fi;
__far int fu;
near unsigned char nc;
bank1 char b1;
volatile int vi;
const int ci;
eeprom int ee;
volatile far int * const vp;

