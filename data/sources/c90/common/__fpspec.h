/* __fpspec.h: the infinities and NaNs of the floating formats (exponent
 * field all ones), for the floating-point helpers. */
#ifndef __FPSPEC_H
#define __FPSPEC_H

#define FP_FBITS(m) ((rt_u8)((m) - 1))
#define FP_EXPF(b, m) (((b) >> FP_FBITS(m)) & 0xFF)
#define FP_FRAC(b, m) ((b) & ((1UL << FP_FBITS(m)) - 1))
#define FP_SIGNBIT(m) (1UL << (FP_FBITS(m) + 8))
#define FP_ISSPEC(b, m) (FP_EXPF(b, m) == 0xFF)
#define FP_ISNAN(b, m) (FP_ISSPEC(b, m) && FP_FRAC(b, m) != 0)
#define FP_ISZERO(b, m) (FP_EXPF(b, m) == 0)
#define FP_INF(m) (0xFFUL << FP_FBITS(m))
#define FP_NAN(m) (FP_INF(m) | (1UL << (FP_FBITS(m) - 1)))

#endif
