// Text output of the intermediate code (see icput.h).
#include "syntan/icput.h"

#include <cstdarg>

namespace syn {

namespace {

// Whether every conversion of `fmt` is one that ic_printf writes itself.
bool simpleFormat(const char *fmt) {
  // Flags, widths and other conversions, such as "%5d" or "%lx", give false, while "%.250s"
  // passes. A lone '%' at the end meets the terminator in the switch and also gives false, before
  // the loop could step past it.
  for (const char *p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
      if (*p != 's') return false;
      continue;
    }
    while (*p == 'l') ++p;
    switch (*p) {
      case 'd': case 'i': case 'u': case 'c': case 's': break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

void ic_putu(unsigned long long v, FILE *f) {
  // Digits emerge lowest first, so the buffer fills from its end; a 64-bit value needs at most 20.
  // The do loop makes 0 print one digit.
  char buf[24];
  char *e = buf + sizeof buf, *p = e;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (p < e) putc_unlocked(*p++, f);
}

void ic_putd(long long v, FILE *f) {
  if (v < 0) {
    putc_unlocked('-', f);
    // Subtracting in unsigned arithmetic gives the magnitude even for the smallest long long,
    // whose signed negation would overflow.
    ic_putu(0ull - static_cast<unsigned long long>(v), f);
  } else {
    ic_putu(static_cast<unsigned long long>(v), f);
  }
}

void ic_printf(FILE *f, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // This choice precedes every va_arg, so vfprintf receives the untouched argument list and no
  // output is written twice.
  if (!simpleFormat(fmt)) {
    std::vfprintf(f, fmt, ap);
    va_end(ap);
    return;
  }
  for (const char *p = fmt; *p; ++p) {
    if (*p != '%') {
      putc_unlocked(*p, f);
      continue;
    }
    ++p;
    long precision = -1;
    if (*p == '.') {
      precision = 0;
      for (++p; *p >= '0' && *p <= '9'; ++p) precision = precision * 10 + (*p - '0');
    }
    int longs = 0;
    while (*p == 'l') {
      ++longs;
      ++p;
    }
    switch (*p) {
      case '%': putc_unlocked('%', f); break;
      case 'c': putc_unlocked(static_cast<char>(va_arg(ap, int)), f); break;
      case 's': {
        const char *s = va_arg(ap, const char *);
        // "(null)" has six characters, so a smaller precision prints nothing instead of a cut
        // word.
        if (!s) s = precision < 0 || precision >= 6 ? "(null)" : "";  // as the library writes it
        if (precision < 0) {
          while (*s) putc_unlocked(*s++, f);
        } else {
          // The bound is tested before s[n] is read, so a string of `precision` characters needs
          // no terminator.
          for (long n = 0; n < precision && s[n]; ++n) putc_unlocked(s[n], f);
        }
        break;
      }
      case 'd':
      case 'i':
        // The type read must match the argument passed, hence the choice by the number of 'l's.
        ic_putd(longs >= 2 ? va_arg(ap, long long) : longs == 1 ? va_arg(ap, long) : va_arg(ap, int), f);
        break;
      default:  // 'u'
        ic_putu(longs >= 2 ? va_arg(ap, unsigned long long) : longs == 1 ? va_arg(ap, unsigned long) : va_arg(ap, unsigned), f);
        break;
    }
  }
  va_end(ap);
}

}  // namespace syn
