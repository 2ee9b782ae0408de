/* float.h: the properties of the floating types.  float and double are
 * 24 or 32 bits wide (--float=, --double=): both are binary formats with an
 * 8-bit exponent, a sign and a mantissa of 16 (24-bit) or 24 (32-bit)
 * significant bits, the leading one implied. */
#ifndef _FLOAT_H_
#define _FLOAT_H_

#define FLT_RADIX 2
#define FLT_ROUNDS 1

#if defined(__SIZEOF_FLOAT__) && __SIZEOF_FLOAT__ == 3
#define FLT_MANT_DIG 16
#define FLT_DIG 4
#define FLT_EPSILON 3.0517578e-05F
#define FLT_MAX 3.4027717e+38F
#else
#define FLT_MANT_DIG 24
#define FLT_DIG 6
#define FLT_EPSILON 1.1920929e-07F
#define FLT_MAX 3.4028235e+38F
#endif
#define FLT_MIN 1.1754944e-38F
#define FLT_MIN_EXP (-125)
#define FLT_MAX_EXP 128
#define FLT_MIN_10_EXP (-37)
#define FLT_MAX_10_EXP 38

#if defined(__SIZEOF_DOUBLE__) && __SIZEOF_DOUBLE__ == 3
#define DBL_MANT_DIG 16
#define DBL_DIG 4
#define DBL_EPSILON 3.0517578e-05
#define DBL_MAX 3.4027717e+38
#else
#define DBL_MANT_DIG 24
#define DBL_DIG 6
#define DBL_EPSILON 1.1920929e-07
#define DBL_MAX 3.4028235e+38
#endif
#define DBL_MIN 1.1754944e-38
#define DBL_MIN_EXP (-125)
#define DBL_MAX_EXP 128
#define DBL_MIN_10_EXP (-37)
#define DBL_MAX_10_EXP 38

/* long double is double. */
#define LDBL_MANT_DIG DBL_MANT_DIG
#define LDBL_DIG DBL_DIG
#define LDBL_EPSILON DBL_EPSILON
#define LDBL_MAX DBL_MAX
#define LDBL_MIN DBL_MIN
#define LDBL_MIN_EXP DBL_MIN_EXP
#define LDBL_MAX_EXP DBL_MAX_EXP
#define LDBL_MIN_10_EXP DBL_MIN_10_EXP
#define LDBL_MAX_10_EXP DBL_MAX_10_EXP

#endif
