/* __rt.h: the private header of the runtime library sources.
 *
 * Every runtime source is written against the width-explicit types below,
 * so that the same text builds for the device (char 8 bits, int 16 bits,
 * __int24 24 bits, long 32 bits, long long 64 bits) and, for the library's
 * own tests, with the host's C compiler (RT_HOST defined).  On the host
 * the 24-bit types are held in 32-bit ones: RT_W24 brings an unsigned
 * value back to 24 bits and RT_SX24 sign-extends a signed one, so that
 * every result has exactly the bits it has on the device.  On the device
 * both are the identity.
 *
 * Helper calling convention: the code generator calls a binary arithmetic
 * helper with the right operand first and the left operand second, so
 * __awdiv(d, n) is n / d and __ftsub(b, a) is a - b.  The comparisons
 * __ftge, __flge and __fleq take their operands in source order
 * (__ftge(a, b) is a >= b).  Floating values travel as their bit patterns:
 * a 24-bit float in the low 24 bits of an rt_u24 (sign in bit 23, an
 * 8-bit exponent biased by 127 in bits 15 to 22, 15 fraction bits, the
 * leading one implied), a 32-bit float in an rt_u32 (the same layout with
 * 23 fraction bits).  Denormal operands count as zero and results too
 * small for a normal number become zero of the result's sign.
 *
 * Division by zero: the quotient is 0 and the remainder the dividend, for
 * every width and signedness. */
#ifndef __RT_H
#define __RT_H

#ifdef RT_HOST
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
typedef uint8_t rt_u8;
typedef int8_t rt_s8;
typedef uint16_t rt_u16;
typedef int16_t rt_s16;
typedef uint32_t rt_u24;
typedef int32_t rt_s24;
typedef uint32_t rt_u32;
typedef int32_t rt_s32;
typedef uint64_t rt_u64;
typedef int64_t rt_s64;
typedef uint16_t rt_size;
typedef uintptr_t rt_uptr;
#define RT_W24(x) ((rt_u24)(x) & 0xFFFFFFUL)
#define RT_SX24(x) ((rt_s24)((((rt_u32)(x) & 0xFFFFFFUL) ^ 0x800000UL) - 0x800000UL))
/* The host has its own C library: ours is reached under other names. */
#define memcpy kv8rt_memcpy
#define memmove kv8rt_memmove
#define memset kv8rt_memset
#define memcmp kv8rt_memcmp
#define memchr kv8rt_memchr
#define strcpy kv8rt_strcpy
#define strncpy kv8rt_strncpy
#define strcat kv8rt_strcat
#define strncat kv8rt_strncat
#define strcmp kv8rt_strcmp
#define strncmp kv8rt_strncmp
#define strlen kv8rt_strlen
#define strchr kv8rt_strchr
#define strrchr kv8rt_strrchr
#define strstr kv8rt_strstr
#define strpbrk kv8rt_strpbrk
#define strspn kv8rt_strspn
#define strcspn kv8rt_strcspn
#define strtok kv8rt_strtok
#define isalnum kv8rt_isalnum
#define isalpha kv8rt_isalpha
#define iscntrl kv8rt_iscntrl
#define isdigit kv8rt_isdigit
#define isgraph kv8rt_isgraph
#define islower kv8rt_islower
#define isprint kv8rt_isprint
#define ispunct kv8rt_ispunct
#define isspace kv8rt_isspace
#define isupper kv8rt_isupper
#define isxdigit kv8rt_isxdigit
#define tolower kv8rt_tolower
#define toupper kv8rt_toupper
#define atoi kv8rt_atoi
#define atol kv8rt_atol
#define atof kv8rt_atof
#define strtol kv8rt_strtol
#define strtoul kv8rt_strtoul
#define strtod kv8rt_strtod
#define abs kv8rt_abs
#define labs kv8rt_labs
#define div kv8rt_div
#define ldiv kv8rt_ldiv
#define div_t kv8rt_div_t
#define ldiv_t kv8rt_ldiv_t
#define rand kv8rt_rand
#define srand kv8rt_srand
#define qsort kv8rt_qsort
#define bsearch kv8rt_bsearch
#ifndef printf
#define printf kv8rt_printf
#endif
#ifndef sprintf
#define sprintf kv8rt_sprintf
#endif
#define vsprintf kv8rt_vsprintf
#define puts kv8rt_puts
#define putchar kv8rt_putchar
#ifndef putch
#define putch kv8rt_putch
#endif
#else
#include <stdarg.h>
#include <stddef.h>
typedef unsigned char rt_u8;
typedef signed char rt_s8;
typedef unsigned int rt_u16;
typedef int rt_s16;
typedef __uint24 rt_u24;
typedef __int24 rt_s24;
typedef unsigned long rt_u32;
typedef long rt_s32;
/* long long is 8 bytes only when the program turns it on; otherwise it is
 * the size of long, and the helpers of the widest type are built on long
 * (without the parser's message for a type the target does not have). */
#if defined(__SIZEOF_LONG_LONG__) && __SIZEOF_LONG_LONG__ == 8
typedef unsigned long long rt_u64;
typedef long long rt_s64;
#else
typedef unsigned long rt_u64;
typedef long rt_s64;
#endif
typedef unsigned int rt_size;
typedef unsigned int rt_uptr;
#define RT_W24(x) ((rt_u24)(x))
#define RT_SX24(x) ((rt_s24)(x))
#endif

/* Bit patterns of the floating formats. */
typedef rt_u24 rt_f24;
typedef rt_u32 rt_f32;

/* The shared floating-point core (__fpcore.c).  It works on the 32-bit
 * layout only: a 24-bit value shifted left by 8 is a 32-bit value with the
 * same sign, exponent and leading fraction bits, so the 24-bit helpers
 * widen their operands that way and shift the result back.  `mbits` is the
 * number of significant bits a result is rounded to (to nearest, ties to
 * even): 24 for the 32-bit float, 16 for the 24-bit one.  A value is taken
 * apart into a sign, an unbiased exponent (__fp_exp) and a 32-bit mantissa
 * whose leading one is at bit 30 (__fp_mant; value = mant * 2^(exp - 30),
 * 0 for a zero); __fp_pack puts such a triple back together, the bits below
 * the result's precision acting as guard and sticky bits.  The sources are
 * written as simple statements (one operation each) so that the code
 * generator meets no compound expression of long values. */
#define FP_SIGN 0x80000000UL
#define FP_EXPMASK 0x7F800000UL
#define FP_INF32 0x7F800000UL
#define FP_NAN32 0x7FC00000UL
/* __fp_class: 0 a zero (or a denormal), 1 a normal number, 2 an infinity,
 * 3 a NaN. */
extern rt_u8 __fp_class(rt_u32 bits);
extern rt_u32 __fp_mant(rt_u32 bits);
extern rt_s16 __fp_exp(rt_u32 bits);
extern rt_u32 __fp_pack(rt_u8 neg, rt_s16 exp, rt_u32 mant, rt_u8 mbits);
extern rt_u32 __fp_add(rt_u32 a, rt_u32 b, rt_u8 negb, rt_u8 mbits);
extern rt_u32 __fp_mul(rt_u32 a, rt_u32 b, rt_u8 mbits);
extern rt_u32 __fp_div(rt_u32 a, rt_u32 b, rt_u8 mbits);
extern rt_u8 __fp_ge(rt_u32 a, rt_u32 b);
extern rt_u8 __fp_eq(rt_u32 a, rt_u32 b);
extern rt_s32 __fp_tol(rt_u32 a);
extern rt_u32 __fp_fromu32(rt_u32 v, rt_u8 neg, rt_u8 mbits);
extern rt_u32 __fp_fromu64(rt_u64 v, rt_u8 neg, rt_u8 mbits);

/* The unsigned divisions the signed ones and the C library share. */
extern rt_u8 __lbdiv(rt_u8 d, rt_u8 n);
extern rt_u8 __lbmod(rt_u8 d, rt_u8 n);
extern rt_u16 __lwdiv(rt_u16 d, rt_u16 n);
extern rt_u16 __lwmod(rt_u16 d, rt_u16 n);
extern rt_u24 __ltdiv(rt_u24 d, rt_u24 n);
extern rt_u24 __ltmod(rt_u24 d, rt_u24 n);
extern rt_u32 __lldiv(rt_u32 d, rt_u32 n);
extern rt_u32 __llmod(rt_u32 d, rt_u32 n);
extern rt_u64 __lodiv(rt_u64 d, rt_u64 n);
extern rt_u64 __lomod(rt_u64 d, rt_u64 n);
extern rt_u16 __wmul(rt_u16 a, rt_u16 b);
extern rt_u32 __lmul(rt_u32 a, rt_u32 b);

#endif
