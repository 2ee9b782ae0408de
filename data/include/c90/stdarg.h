/* stdarg.h: variable argument lists.  The code generator replaces the
 * built-ins __va_start (the address of the first variable argument of the
 * current function) and __va_arg (the argument pointer, stepped past an
 * argument of the type of its second operand) by the function's own
 * argument layout. */
#ifndef _STDARG_H_
#define _STDARG_H_

typedef void *va_list;

extern void *__va_start(void);
extern void *__va_arg(void *ap, ...);

#define va_start(ap, last) ((ap) = __va_start())
#define va_arg(ap, type) (*(type *)__va_arg((ap), *(type *)0))
#define va_end(ap)

#endif
