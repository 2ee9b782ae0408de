/* stdlib.h: conversions, integer arithmetic, sorting and searching, and
 * pseudo-random numbers.  There is no heap and no environment on the
 * device: the memory-allocation and process functions are not provided. */
#ifndef _STDLIB_H_
#define _STDLIB_H_

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef _WCHAR_T_DEFINED
#define _WCHAR_T_DEFINED
typedef unsigned short wchar_t;
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif

typedef struct {
  int quot;
  int rem;
} div_t;
typedef struct {
  long quot;
  long rem;
} ldiv_t;

#define RAND_MAX 32767
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define MB_CUR_MAX 1

extern int atoi(const char *s);
extern long atol(const char *s);
extern double atof(const char *s);
extern long strtol(const char *s, char **end, int base);
extern unsigned long strtoul(const char *s, char **end, int base);
extern double strtod(const char *s, char **end);

extern int abs(int j);
extern long labs(long j);
extern div_t div(int numer, int denom);
extern ldiv_t ldiv(long numer, long denom);

extern int rand(void);
extern void srand(unsigned int seed);

extern void qsort(void *base, size_t nmemb, size_t size, int (*compar)(const void *, const void *));
extern void *bsearch(const void *key, const void *base, size_t nmemb, size_t size,
                     int (*compar)(const void *, const void *));

#endif
