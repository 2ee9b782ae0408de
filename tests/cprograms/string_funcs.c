/* targets: VYK16A87 VYK16E82 */
/* The string functions of string.h on strings in RAM and in program
 * memory: lengths, copies, concatenation, comparisons (bytes compared as
 * unsigned), searches and tokens. */
#include <string.h>
#include "check.h"

static char a[32], b[32];
static const char rom[] = "hello, world";
static char hi[] = {(char)200, 0};
static volatile unsigned two = 2; /* a count the host compiler does not see */

int main(void)
{
    char *p;
    CHECK(strlen("") == 0 && strlen(rom) == 12);
    CHECK(strcpy(a, rom) == a && strcmp(a, rom) == 0);
    CHECK(strcat(a, "!") == a && strlen(a) == 13 && a[12] == '!');
    CHECK(strcmp("abc", "abd") < 0 && strcmp("abd", "abc") > 0 && strcmp("ab", "abc") < 0);
    CHECK(strcmp(hi, "a") > 0); /* 200 > 'a' */
    CHECK(strncmp("abcdef", "abcxyz", 3) == 0 && strncmp("abcdef", "abcxyz", 4) < 0);
    CHECK(strncmp("a", "b", 0) == 0);
    memset(b, 'x', sizeof b);
    CHECK(strncpy(b, "abc", 6) == b && b[2] == 'c' && b[3] == 0 && b[5] == 0 && b[6] == 'x');
    b[3] = 'x';
    CHECK(strncpy(b + 1, a, two) == b + 1 && b[1] == 'h' && b[2] == 'e' && b[3] == 'x'); /* no terminator */
    strcpy(b, "ab");
    CHECK(strncat(b, "cdef", two) == b && strcmp(b, "abcd") == 0);
    p = strchr(a, 'o');
    CHECK(p == a + 4);
    CHECK(strchr(a, 0) == a + 13 && strchr(a, 'q') == NULL);
    CHECK(strrchr(a, 'o') == a + 8 && strrchr(a, 'z') == NULL);
    CHECK(strstr(a, "world") == a + 7 && strstr(a, "") == a && strstr(a, "worlds") == NULL);
    CHECK(strpbrk(a, ",!") == a + 5 && strpbrk(a, "qz") == NULL);
    CHECK(strspn("aabbc", "ab") == 4 && strspn("xyz", "ab") == 0);
    CHECK(strcspn("hello, world", " ,") == 5 && strcspn("abc", "") == 3);
    strcpy(b, " one,two,,three ");
    p = strtok(b, " ,");
    CHECK(p != NULL && strcmp(p, "one") == 0);
    p = strtok(NULL, " ,");
    CHECK(p != NULL && strcmp(p, "two") == 0);
    p = strtok(NULL, " ,");
    CHECK(p != NULL && strcmp(p, "three") == 0);
    CHECK(strtok(NULL, " ,") == NULL);
    return check_done();
}
