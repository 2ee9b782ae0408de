/*
 * Runs through C's branches, loops, switch and goto, mostly by changing g.
 */
# 1 "st.c"
int g;
int ifelse(int a) { if (a) g = 1; else g = 2; return g; }
void loops(int n) { int i; while (1) { if (n) break; } do { n--; continue; } while (n); for (i = 0; i < n; i++) { if (i == 2) continue; g += i; } for (;;) { break; } }
/* Values 2 and 3 fall through into default, so g ends as 0 for them. */
void sw(int x) { switch (x) { case 1: g = 1; break; case 2 ... 3: g = 2; default: g = 0; } }
void jumps(void) { goto done; g = 1; done: ; }
