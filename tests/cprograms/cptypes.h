/* cptypes.h: integer types of an exact width for the self-checking
 * programs.  On the target int is 16 bits and long 32; on a host compiler
 * the same names pick the types of those widths, so that the host check
 * (host_check.py) computes the target's values.
 *
 * An expression of u16 or i16 operands is int on a host and int or
 * unsigned int on the target: store or cast the result to the type before
 * comparing it, and write a product of u16 values as (unsigned)a * b
 * (unsigned multiplication on both) so that it wraps the same way. */
#ifndef CPTYPES_H
#define CPTYPES_H

#include <limits.h>

typedef signed char i8;
typedef unsigned char u8;

#if INT_MAX == 32767
typedef int i16;
typedef unsigned int u16;
#else
typedef short i16;
typedef unsigned short u16;
#endif

#if LONG_MAX == 2147483647L
typedef long i32;
typedef unsigned long u32;
#else
typedef int i32;
typedef unsigned int u32;
#endif

/* The limits of the exact types (the target's int and long). */
#define I8_MIN (-128)
#define I8_MAX 127
#define U8_MAX 255
#define I16_MIN (-32767 - 1)
#define I16_MAX 32767
#define U16_MAX 65535U
#define I32_MIN (-2147483647L - 1)
#define I32_MAX 2147483647L
#define U32_MAX 4294967295UL

/* A compile-time check that the widths are right. */
typedef char cptypes_width_check[(sizeof(u8) == 1 && sizeof(u16) == 2 && sizeof(u32) == 4) ? 1 : -1];

#endif
