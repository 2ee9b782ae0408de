/* string.h: string and memory functions. */
#ifndef _STRING_H_
#define _STRING_H_

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif

extern void *memcpy(void *dest, const void *src, size_t n);
/* Unlike memcpy, accepts overlapping regions. */
extern void *memmove(void *dest, const void *src, size_t n);
extern void *memset(void *s, int c, size_t n);
extern int memcmp(const void *s1, const void *s2, size_t n);
extern void *memchr(const void *s, int c, size_t n);

extern char *strcpy(char *dest, const char *src);
/* Writes exactly n characters: a shorter source is padded with zeros, and one of n or more
   characters leaves dest unterminated. */
extern char *strncpy(char *dest, const char *src, size_t n);
extern char *strcat(char *dest, const char *src);
/* Here n bounds the characters taken from src, not the size of dest, which needs room for
   strlen(dest) + n + 1. */
extern char *strncat(char *dest, const char *src, size_t n);
extern int strcmp(const char *s1, const char *s2);
extern int strncmp(const char *s1, const char *s2, size_t n);
extern size_t strlen(const char *s);
extern char *strchr(const char *s, int c);
extern char *strrchr(const char *s, int c);
extern char *strstr(const char *s1, const char *s2);
extern char *strpbrk(const char *s1, const char *s2);
extern size_t strspn(const char *s1, const char *s2);
extern size_t strcspn(const char *s1, const char *s2);
/* Overwrites separators in s1 and remembers its place between calls, so two strings cannot be
   split in alternation. */
extern char *strtok(char *s1, const char *s2);

#endif
