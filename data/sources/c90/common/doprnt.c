/* doprnt.c: the formatted-print routine behind printf and sprintf.
 *
 * The driver compiles this file for each program with one macro per
 * formatted-print feature the program's formats use, so that only what is
 * needed is built in:
 *   SPCSIGN " " flag      MANSIGN "+" flag     FILL "0" flag
 *   LEFT "-" flag         ALTERN "#" flag      LONG "l" and "ll"
 *   TEN %d %i             UNSIGN %u            EIGHT %o
 *   HEXLOWCASE %x         HEXUPCASE %X         POINTER %p
 *   STRING %s             CHAR %c              PERCPERC %%
 *   COUNT %n              EFMT %e              FFMT %f
 *   GFMT %g               UPCASE %E and %G     WIDTH, PRECISION, STAR
 *   RETVALUE              the count of characters written is returned
 *                         (0 otherwise)
 * (CUSTOM_PRINTF, set for every checked call, selects nothing here) and
 * PRINTF and SPRINTF for the entry points the program calls.  A
 * conversion that is not built in prints nothing and takes no argument.
 * The "h", "hh" and "b" modifiers are always understood.
 *
 * Floating conversions work on the value with the precision of the
 * device's double: at most nine significant digits are exact (five of a
 * 24-bit double), later ones are zeros, and a value half-way between two
 * results rounds away from zero.  The precision of a floating conversion is at most 24 digits.
 * Its text is written digit by digit as it is made, with no buffer, so
 * that the frames of the floating conversions stay small beside a
 * program's own data. */
#include "__rt.h"
#ifndef RT_HOST
#include <stdio.h>
#endif

#if defined(EFMT) || defined(FFMT) || defined(GFMT)
#define FLOATS 1
#endif
#if defined(RETVALUE) || defined(COUNT)
#define COUNTS 1
#endif

typedef struct {
  char *buf; /* the next byte of sprintf's buffer, or null for putch */
#ifdef COUNTS
  int count;
#endif
} dp_sink;

extern void putch(char c);

static void dp_out(dp_sink *s, char c) {
  if (s->buf) {
    char *b = s->buf;
    *b = c;
    s->buf = b + 1;
  } else
    putch(c);
#ifdef COUNTS
  ++s->count;
#endif
}

static void dp_rep(dp_sink *s, char c, int n) {
  while (n > 0) {
    dp_out(s, c);
    --n;
  }
}

/* Flags of one conversion. */
#define F_LEFT 1
#define F_PLUS 2
#define F_SPACE 4
#define F_ZERO 8
#define F_ALT 16
#define F_UPPER 32

/* The start of a field: the padding that goes before the prefix (sign,
 * "0x"), the prefix, and the zeros of the "0" flag after it. */
static void dp_head(dp_sink *s, const char *prefix, int pad, rt_u8 flags) {
  if (!(flags & (F_LEFT | F_ZERO))) dp_rep(s, ' ', pad);
  while (*prefix) {
    dp_out(s, *prefix);
    ++prefix;
  }
  if ((flags & (F_LEFT | F_ZERO)) == F_ZERO) dp_rep(s, '0', pad);
}

/* Writes a field: the prefix, `zeros` leading zeros, then the n characters
 * of body, padded to the width. */
static void dp_field(dp_sink *s, const char *prefix, int zeros, const char *body, int n, int width,
                     rt_u8 flags) {
  int plen = 0;
  int pad;
  while (prefix[plen]) ++plen;
  pad = width - plen - zeros - n;
  dp_head(s, prefix, pad, flags);
  dp_rep(s, '0', zeros);
  while (n > 0) {
    dp_out(s, *body);
    ++body;
    --n;
  }
  if (flags & F_LEFT) dp_rep(s, ' ', pad);
}

#if defined(TEN) || defined(UNSIGN) || defined(EIGHT) || defined(HEXLOWCASE) || \
    defined(HEXUPCASE) || defined(POINTER) || defined(FLOATS)
#define INTEGERS 1
#if defined(HEXLOWCASE) || defined(HEXUPCASE) || defined(POINTER)
#define DP_HEX 1
#endif
#if defined(EIGHT) || defined(DP_HEX) || defined(LONG)
#define DP_BASES 1
static const char dp_digits[] = "0123456789abcdef0123456789ABCDEF";
#endif

/* Powers of ten from the largest below 2^32 down to 1. */
static const rt_u32 dp_p10[] = {1000000000UL, 100000000UL, 10000000UL, 1000000UL, 100000UL,
                                10000UL,      1000UL,      100UL,      10UL,      1UL};

/* The digits of v in base `base` (8, 10 or 16), written backwards from
 * `end`; returns the first.  No division: octal and hexadecimal digits are
 * bit fields, and decimal ones are counted by subtracting powers of ten
 * from a table, which on these cores is several times faster than dividing
 * by ten once per digit and needs neither a division nor a multiplication
 * routine. */
static char *dp_utoa(char *end, rt_u32 v, rt_u8 base, rt_u8 upper) {
  char *start;
  rt_u8 k;
  rt_u32 p;
#ifdef DP_BASES
  const char *dig = dp_digits;
  if (upper) dig += 16;
  if (base != 10) {
    rt_u8 mask = (rt_u8)(base - 1);
    do {
      char ch = dig[(rt_u8)v & mask];
      --end;
      *end = ch;
      if (base == 16)
        v >>= 4;
      else
        v >>= 3;
    } while (v != 0);
    return end;
  }
#else
  (void)base;
  (void)upper;
#endif
  /* The first power of ten not above v (1 for 0). */
  for (k = 0; k < 9 && v < dp_p10[k]; ++k) continue;
  start = end - (10 - k);
  end = start;
  for (; k < 10; ++k) {
    char d = '0';
    p = dp_p10[k];
    while (v >= p) {
      v -= p;
      ++d;
    }
    *end = d;
    ++end;
  }
  return start;
}
#ifdef LONG
#if defined(RT_HOST) || (defined(__SIZEOF_LONG_LONG__) && __SIZEOF_LONG_LONG__ == 8)
static char *dp_utoa64(char *end, rt_u64 v, rt_u8 base, rt_u8 upper) {
  const char *dig = dp_digits;
  if (upper) dig += 16;
  if ((v >> 16 >> 16) == 0) return dp_utoa(end, (rt_u32)v, base, upper);
  do {
    rt_u8 d = (rt_u8)(v % base);
    --end;
    *end = dig[d];
    v /= base;
  } while (v != 0);
  return end;
}
#else
/* long long is the size of long: its digits are those of a long. */
#define dp_utoa64(end, v, base, upper) dp_utoa(end, (rt_u32)(v), base, upper)
#endif
#endif
#endif

#ifdef FLOATS
/* The low exponent bits in the byte below the top one: one of a 24-bit or
 * 32-bit double, four of a host's 64-bit one. */
#define DP_EXPLOW (sizeof(double) > 4 ? 0xF0 : 0x80)

/* The steps that scale a value into [1, 10), as the exponent moves by
 * dp_step[i]: down by dp_by[i] while v is at or above dp_lim[i] (the first
 * six), up while it is below (the rest; the last once more where the
 * scaling rounded just below 1). */
#define DP_DOWN 6
static const double dp_lim[] = {1e32, 1e16, 1e8, 1e4, 1e2, 1e1, 1e-31, 1e-15, 1e-7, 1e-3, 1e-1, 1.0, 1.0};
static const double dp_by[] = {1e-32, 1e-16, 1e-8, 1e-4, 1e-2, 1e-1, 1e32, 1e16, 1e8, 1e4, 1e2, 1e1, 1e1};
static const rt_s8 dp_step[] = {32, 16, 8, 4, 2, 1, -32, -16, -8, -4, -2, -1, -1};

/* The significant digits of a finite v > 0: nine digits at dig (the first
 * not '0'); returns the decimal exponent of the first. */
static rt_s8 dp_decompose(double v, char *dig) {
  rt_s8 e10 = 0;
  rt_u8 i;
  rt_u32 u;
  for (i = 0; i < sizeof dp_step; ++i) {
    rt_u8 hit = (rt_u8)(v >= dp_lim[i]);
    if (i >= DP_DOWN) hit = (rt_u8)!hit;
    if (hit) {
      v *= dp_by[i];
      e10 = (rt_s8)(e10 + dp_step[i]);
    }
  }
#if defined(__SIZEOF_DOUBLE__) && __SIZEOF_DOUBLE__ < 4
  {
    /* A 24-bit double holds five significant digits (and 1e8 is not one
     * of its values): the later ones are zeros. */
    u = (rt_u32)(v * 1e4 + 0.5);
    if (u >= 100000UL) {
      u = 10000UL;
      ++e10;
    }
    dp_utoa(dig + 5, u, 10, 0);
    for (i = 5; i < 9; ++i) dig[i] = '0';
  }
#else
  {
    v *= 1e8;
    v += 0.5;
    u = (rt_u32)v;
    if (u >= 1000000000UL) {
      u = 100000000UL;
      ++e10;
    }
    dp_utoa(dig + 9, u, 10, 0);
  }
#endif
  return e10;
}

/* Whether rounding the nine digits at dig to n significant ones (n >= 0)
 * carries out of the first: the next digit is 5 or more and all n are 9. */
static rt_u8 dp_carry(const char *dig, rt_s8 n) {
  rt_s8 i;
  if (n >= 9 || dig[n] < '5') return 0;
  for (i = 0; i < n; ++i)
    if (dig[i] != '9') return 0;
  return 1;
}

/* Rounds the nine digits at dig in place to n significant ones (n <= 0
 * means the value rounds to one unit of the next place or to nothing);
 * returns the digit count; *e10 moves when rounding carries. */
static rt_s8 dp_round(char *dig, rt_s8 n, rt_s8 *e10) {
  rt_s8 i;
  if (n > 9) n = 9;
  if (n < 0) return 0;
  if (dp_carry(dig, n)) {
    dig[0] = '1';
    for (i = 1; i < n; ++i) dig[i] = '0';
    ++*e10;
    return n ? n : 1;
  }
  if (n != 0 && n < 9 && dig[n] >= '5') {
    i = (rt_s8)(n - 1);
    while (dig[i] == '9') {
      dig[i] = '0';
      --i;
    }
    ++dig[i];
  }
  return n;
}

/* %e, %f, %g of v.  conv is 'e', 'f' or 'g' (upper case by F_UPPER).  The
 * text is written as it is made: its length is known beforehand, so the
 * field's padding needs no buffer. */
static void dp_float(dp_sink *s, double v, char conv, int prec, int width, rt_u8 flags) {
  char dig[9];
  char prefix[2];
  /* The value's bytes: the device and the hosts the library is tested on
   * are little-endian, so the sign and the exponent's top bits are in the
   * last byte and the rest of the exponent at the top of the one before. */
  rt_u8 *b = (rt_u8 *)&v;
  rt_s8 p, nd = 0, e10 = 0, top, frac, q, j, x = 0;
  rt_u8 point, len, strip = 0, nz;
  int pad;
  prefix[0] = prefix[1] = 0;
  /* Beyond 70 the precision changes nothing: at most 24 digits are
   * written and the exponent is below 40. */
  p = prec < 0 ? 6 : prec > 70 ? 70 : (rt_s8)prec;
  if (b[sizeof v - 1] & 0x80)
    prefix[0] = '-';
  else if (flags & F_PLUS)
    prefix[0] = '+';
  else if (flags & F_SPACE)
    prefix[0] = ' ';
  b[sizeof v - 1] &= 0x7F;
  if (b[sizeof v - 1] == 0x7F && (b[sizeof v - 2] & DP_EXPLOW) == DP_EXPLOW) {
    /* Every exponent bit set: an infinity, or a NaN (printed without a
     * sign) when a fraction bit is set too. */
    const char *t = "infINFnanNAN";
    rt_u8 m = (rt_u8)(b[sizeof v - 2] & (rt_u8)~DP_EXPLOW);
    for (q = 0; q < (rt_s8)sizeof v - 2; ++q) m |= b[q];
    if (m) {
      t += 6;
      prefix[0] = 0;
    }
    if (flags & F_UPPER) t += 3;
    flags &= (rt_u8)~F_ZERO;
    dp_field(s, prefix, 0, t, 3, width, flags);
    return;
  }
  nz = (rt_u8)(v != 0);
  if (nz) e10 = dp_decompose(v, dig);
  if (conv == 'g') {
    /* The style by the exponent after rounding to p digits. */
    if (p == 0) p = 1;
    x = e10;
    if (nz) x += (rt_s8)dp_carry(dig, p);
    if (x < -4 || x >= p) {
      conv = 'e';
      p -= 1;
    } else {
      conv = 'f';
      p -= (rt_s8)(1 + x);
    }
    strip = (rt_u8)!(flags & F_ALT);
  }
  if (p > 24) p = 24;
  /* The digit of place 10^q is dig[j], j = top place - q: the first digit
   * stands in the ones place for %e, in place e10 for %f. */
  if (conv == 'e') {
    if (nz) nd = dp_round(dig, (rt_s8)(p + 1), &e10);
    x = e10;
    e10 = 0;
  } else if (nz) {
    nd = dp_round(dig, (rt_s8)(e10 + 1 + p), &e10);
    if (nd == 0) e10 = 0;
  }
  top = e10 > 0 ? e10 : 0;
  frac = p;
  /* %g drops the fraction's trailing zeros (and then the point) unless
   * '#' keeps them. */
  while (strip && frac > 0) {
    j = (rt_s8)(e10 + frac);
    if (j >= 0 && j < nd && dig[j] != '0') break;
    --frac;
  }
  point = (rt_u8)(frac > 0 || (flags & F_ALT));
  len = (rt_u8)(top + 1 + point + frac);
  /* The exponent of a value that the scaling reaches has two digits. */
  if (conv == 'e') len += 4;
  pad = width - len - (prefix[0] != 0);
  dp_head(s, prefix, pad, flags);
  for (q = top; q >= -frac; --q) {
    j = (rt_s8)(e10 - q);
    dp_out(s, j >= 0 && j < nd ? dig[j] : '0');
    if (q == 0 && point) dp_out(s, '.');
  }
  if (conv == 'e') {
    char d = '0';
    dp_out(s, (flags & F_UPPER) ? 'E' : 'e');
    dp_out(s, x < 0 ? '-' : '+');
    if (x < 0) x = (rt_s8)-x;
    while (x >= 10) {
      x -= 10;
      ++d;
    }
    dp_out(s, d);
    dp_out(s, (char)('0' + x));
  }
  if (flags & F_LEFT) dp_rep(s, ' ', pad);
}
#endif

/* The decimal number at f (0 when there is none); *len is set to the
 * number of its digits. */
static int dp_number(const char *f, rt_u8 *len) {
  int v = 0;
  rt_u8 n = 0;
  for (;;) {
    rt_u8 d = (rt_u8)f[n];
    if (d < (rt_u8)'0' || d > (rt_u8)'9') break;
    d = (rt_u8)(d - (rt_u8)'0');
    v = v * 10 + (int)d;
    ++n;
  }
  *len = n;
  return v;
}

/* Formats fmt with the arguments of ap into the sink. */
static int _doprnt(dp_sink *s, const char *f, va_list ap) {
  char c;
  for (;;) {
    rt_u8 flags = 0;
    int width = 0, prec = -1;
    rt_u8 lng = 0; /* 1 "l", 2 "ll" */
    rt_u8 shrt = 0; /* 1 "h", 2 "hh" */
    rt_u8 len;
    c = *f;
    if (c == 0) break;
    ++f;
    if (c != '%') {
      dp_out(s, c);
      continue;
    }
    /* Flags. */
    for (;;) {
      c = *f;
      if (c == '-')
        flags |= F_LEFT;
      else if (c == '+')
        flags |= F_PLUS;
      else if (c == ' ')
        flags |= F_SPACE;
      else if (c == '0')
        flags |= F_ZERO;
      else if (c == '#')
        flags |= F_ALT;
      else
        break;
      ++f;
    }
#ifndef LEFT
    flags &= (rt_u8)~F_LEFT;
#endif
#ifndef MANSIGN
    flags &= (rt_u8)~F_PLUS;
#endif
#ifndef SPCSIGN
    flags &= (rt_u8)~F_SPACE;
#endif
#ifndef FILL
    flags &= (rt_u8)~F_ZERO;
#endif
#ifndef ALTERN
    flags &= (rt_u8)~F_ALT;
#endif
    /* Width. */
    if (*f == '*') {
      ++f;
#ifdef STAR
      width = va_arg(ap, int);
      if (width < 0) {
#ifdef LEFT
        flags |= F_LEFT;
#endif
        width = -width;
      }
#endif
    } else {
      width = dp_number(f, &len);
      f += len;
    }
#ifndef WIDTH
    width = 0;
#endif
    /* Precision. */
    if (*f == '.') {
      ++f;
      prec = 0;
      if (*f == '*') {
        ++f;
#ifdef STAR
        prec = va_arg(ap, int);
        if (prec < 0) prec = -1;
#endif
      } else {
        prec = dp_number(f, &len);
        f += len;
      }
#ifndef PRECISION
      prec = -1;
#endif
    }
    /* Length. */
    if (*f == 'l') {
      ++f;
      lng = 1;
      if (*f == 'l') {
        ++f;
        lng = 2;
      }
    } else if (*f == 'h') {
      ++f;
      shrt = 1;
      if (*f == 'h') {
        ++f;
        shrt = 2;
      }
    } else if (*f == 'b' || *f == 'B') {
      ++f;
      shrt = 2;
    }
    (void)lng;
    (void)shrt;
    c = *f;
    if (c == 0) break;
    ++f;
    switch (c) {
#ifdef PERCPERC
    case '%':
      dp_out(s, '%');
      break;
#endif
#ifdef CHAR
    case 'c': {
      char ch = (char)va_arg(ap, int);
      dp_field(s, "", 0, &ch, 1, width, (rt_u8)(flags & F_LEFT));
      break;
    }
#endif
#ifdef STRING
    case 's': {
      const char *str = va_arg(ap, const char *);
      int n = 0;
      if (!str) str = "(null)";
      while (str[n] && (prec < 0 || n < prec)) ++n;
      dp_field(s, "", 0, str, n, width, (rt_u8)(flags & F_LEFT));
      break;
    }
#endif
#ifdef COUNT
    case 'n': {
#ifdef COUNTS
      int *p = va_arg(ap, int *);
      *p = s->count;
#endif
      break;
    }
#endif
#ifdef INTEGERS
#ifdef TEN
    case 'd':
    case 'i':
#endif
#ifdef UNSIGN
    case 'u':
#endif
#ifdef EIGHT
    case 'o':
#endif
#ifdef HEXLOWCASE
    case 'x':
#endif
#ifdef HEXUPCASE
    case 'X':
#endif
#ifdef POINTER
    case 'p':
#endif
    {
      char buf[(sizeof(rt_u64) * 8 + 2) / 3]; /* the octal digits of the widest value */
      char *end = buf + sizeof buf;
      char *p;
      char prefix[3];
      rt_u8 base = 10, neg = 0, sgn = 0;
      int n, zeros = 0;
      rt_u32 v;
#ifdef LONG
      rt_u64 vv = 0;
#endif
      if (c == 'd' || c == 'i') sgn = 1;
      prefix[0] = 0;
      prefix[1] = 0;
      prefix[2] = 0;
      (void)lng;
#ifdef EIGHT
      if (c == 'o') base = 8;
#endif
#ifdef DP_HEX
      if (c == 'x' || c == 'X' || c == 'p') base = 16;
#endif
#ifdef POINTER
      if (c == 'p') {
        v = (rt_u32)(rt_uptr)va_arg(ap, void *);
        flags |= F_ALT;
        lng = 0;
      } else
#endif
#ifdef LONG
      if (lng == 2) {
        if (sgn)
          vv = (rt_u64)va_arg(ap, rt_s64);
        else
          vv = va_arg(ap, rt_u64);
        if (sgn && (vv & ((rt_u64)1 << (sizeof(rt_u64) * 8 - 1)))) {
          neg = 1;
          vv = ~vv + 1;
        }
        v = vv != 0;
      } else if (lng == 1) {
        if (sgn)
          v = (rt_u32)va_arg(ap, long);
        else
          v = (rt_u32)va_arg(ap, unsigned long);
        if (sgn && (v & 0x80000000UL)) {
          neg = 1;
          v = ~v + 1;
        }
      } else
#endif
      {
        rt_u16 w = (rt_u16)va_arg(ap, int);
        if (shrt == 2) w = sgn ? (rt_u16)(rt_s16)(rt_s8)w : (rt_u16)(rt_u8)w;
        if (sgn && (w & 0x8000U)) {
          neg = 1;
          w = (rt_u16)(~w + 1);
        }
        v = w;
      }
      if (v == 0 && prec == 0) {
        p = end;
      } else {
#ifdef LONG
        if (lng == 2)
          p = dp_utoa64(end, vv, base, (rt_u8)(c == 'X'));
        else
#endif
          p = dp_utoa(end, v, base, (rt_u8)(c == 'X'));
      }
      n = (int)(end - p);
      if (neg)
        prefix[0] = '-';
      else if (sgn && (flags & F_PLUS))
        prefix[0] = '+';
      else if (sgn && (flags & F_SPACE))
        prefix[0] = ' ';
#if defined(EIGHT) || defined(DP_HEX)
      if (flags & F_ALT) {
#ifdef EIGHT
        if (base == 8 && (n == 0 || *p != '0') && prec <= n) zeros = 1;
#endif
#ifdef DP_HEX
        if (base == 16 && (c == 'p' || v != 0)) {
          prefix[0] = '0';
          prefix[1] = c == 'X' ? 'X' : 'x';
        }
#endif
      }
#endif
      if (prec >= 0) {
        if (prec > n) zeros = prec - n;
        flags &= (rt_u8)~F_ZERO;
      }
      dp_field(s, prefix, zeros, p, n, width, flags);
      break;
    }
#endif
#ifdef FLOATS
#ifdef EFMT
    case 'e':
#ifdef UPCASE
    case 'E':
#endif
#endif
#ifdef FFMT
    case 'f':
#endif
#ifdef GFMT
    case 'g':
#ifdef UPCASE
    case 'G':
#endif
#endif
    {
      double v = va_arg(ap, double);
      char conv = c;
      if (c == 'E' || c == 'G') {
        flags |= F_UPPER;
        conv = (char)(c + ('a' - 'A'));
      }
      dp_float(s, v, conv, prec, width, flags);
      break;
    }
#endif
    default:
      break;
    }
  }
#ifdef RETVALUE
  return s->count;
#else
  return 0;
#endif
}

#if defined(PRINTF) || defined(RT_HOST)
int printf(const char *fmt, ...) {
  dp_sink s;
  va_list ap;
  int r;
  s.buf = 0;
#ifdef COUNTS
  s.count = 0;
#endif
  va_start(ap, fmt);
  r = _doprnt(&s, fmt, ap);
  va_end(ap);
  return r;
}
#endif

#if defined(SPRINTF) || defined(RT_HOST)
int sprintf(char *buf, const char *fmt, ...) {
  dp_sink s;
  va_list ap;
  int r;
  s.buf = buf;
#ifdef COUNTS
  s.count = 0;
#endif
  va_start(ap, fmt);
  r = _doprnt(&s, fmt, ap);
  va_end(ap);
  buf = s.buf;
  *buf = 0;
  return r;
}
#endif
