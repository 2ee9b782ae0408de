/* stdio.h: formatted output.  A program supplies putch, which sends one
 * character to wherever its output goes (a serial port, a display);
 * printf, puts and putchar write through putch, sprintf into a buffer.  The parser checks
 * the arguments of every call against its literal format, and the
 * conversions the program's formats use decide what the library's
 * formatted-print routine is built with. */
#ifndef _STDIO_H_
#define _STDIO_H_

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif
#define EOF (-1)

extern void putch(char c);

#pragma printf_check(printf) const
#pragma printf_check(sprintf) const
extern int printf(const char *fmt, ...);
extern int sprintf(char *buf, const char *fmt, ...);

extern int puts(const char *s);
extern int putchar(int c);

#endif
