// The code generator's line formatter: the common conversions written
// directly, everything else through vsnprintf (see textfmt.h).
#include "codegen/textfmt.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

FormattedText::FormattedText(const char *format, va_list ap) {
  const char *pct = std::strchr(format, '%');
  if (pct == nullptr) {
    // No conversions: the format is its own text.
    text_ = format;
    size_ = std::strlen(format);
    return;
  }
  va_list copy;
  va_copy(copy, ap);
  const bool done = direct(format, copy);
  va_end(copy);
  if (done) {
    text_ = inLarge_ ? large_.data() : small_;
    size_ = used_;
  } else {
    viaLibrary(format, ap);
  }
  if (const void *z = std::memchr(text_, 0, size_)) size_ = static_cast<size_t>(static_cast<const char *>(z) - text_);
}

void FormattedText::put(const char *p, size_t n) {
  if (!inLarge_ && used_ + n > sizeof small_) {
    large_.assign(small_, used_);
    inLarge_ = true;
  }
  if (inLarge_) large_.append(p, n);
  else std::memcpy(small_ + used_, p, n);
  used_ += n;
}

void FormattedText::pad(char c, size_t n) {
  char run[32];
  std::memset(run, c, sizeof run);
  while (n > 0) {
    const size_t k = n < sizeof run ? n : sizeof run;
    put(run, k);
    n -= k;
  }
}

bool FormattedText::direct(const char *format, va_list ap) {
  const char *p = format;
  for (;;) {
    const char *pct = std::strchr(p, '%');
    if (!pct) {
      put(p, std::strlen(p));
      return true;
    }
    put(p, static_cast<size_t>(pct - p));
    p = pct + 1;
    if (*p == '%') {
      put("%", 1);
      ++p;
      continue;
    }
    bool left = false, zero = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else break;
    }
    if (*p == '+' || *p == ' ' || *p == '#' || *p == '\'' || *p == '*') return false;
    size_t width = 0;
    while (*p >= '0' && *p <= '9') {
      width = width * 10 + static_cast<size_t>(*p - '0');
      if (width > 4096) return false;
      ++p;
    }
    bool hasPrec = false;
    size_t prec = 0;
    if (*p == '.') {
      hasPrec = true;
      ++p;
      if (*p == '*' || *p == '-') return false;
      while (*p >= '0' && *p <= '9') {
        prec = prec * 10 + static_cast<size_t>(*p - '0');
        if (prec > 4096) return false;
        ++p;
      }
    }
    int longs = 0;  // 1: l, 2: ll, 3: z
    if (*p == 'l') {
      longs = 1;
      if (*++p == 'l') {
        longs = 2;
        ++p;
      }
    } else if (*p == 'z') {
      longs = 3;
      ++p;
    }
    const char conv = *p++;
    if (conv == 's' || conv == 'c') {
      if (longs || zero || (conv == 'c' && hasPrec)) return false;
      char one;
      const char *s;
      size_t n;
      if (conv == 'c') {
        one = static_cast<char>(va_arg(ap, int));
        s = &one;
        n = 1;
      } else {
        s = va_arg(ap, const char *);
        if (!s) return false;  // the library's own text for a null string
        n = hasPrec ? strnlen(s, prec) : std::strlen(s);
      }
      const size_t fill = width > n ? width - n : 0;
      if (!left) pad(' ', fill);
      put(s, n);
      if (left) pad(' ', fill);
      continue;
    }
    if (hasPrec) return false;
    unsigned long long magnitude;
    bool negative = false;
    unsigned base = 10;
    const char *digits = "0123456789abcdef";
    if (conv == 'd' || conv == 'i') {
      long long v;
      if (longs == 0) v = va_arg(ap, int);
      else if (longs == 1) v = va_arg(ap, long);
      else if (longs == 2) v = va_arg(ap, long long);
      else v = va_arg(ap, std::make_signed_t<size_t>);
      negative = v < 0;
      magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else if (conv == 'u' || conv == 'x' || conv == 'X') {
      if (longs == 0) magnitude = va_arg(ap, unsigned);
      else if (longs == 1) magnitude = va_arg(ap, unsigned long);
      else if (longs == 2) magnitude = va_arg(ap, unsigned long long);
      else magnitude = va_arg(ap, size_t);
      if (conv != 'u') base = 16;
      if (conv == 'X') digits = "0123456789ABCDEF";
    } else {
      return false;
    }
    char buf[24];
    size_t n = 0;
    do {
      buf[sizeof buf - 1 - n++] = digits[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
    const char *num = buf + sizeof buf - n;
    const size_t len = n + (negative ? 1 : 0);
    const size_t fill = width > len ? width - len : 0;
    if (left) {
      if (negative) put("-", 1);
      put(num, n);
      pad(' ', fill);
    } else if (zero) {
      if (negative) put("-", 1);
      pad('0', fill);
      put(num, n);
    } else {
      pad(' ', fill);
      if (negative) put("-", 1);
      put(num, n);
    }
  }
}

// The whole text through vsnprintf, whatever its length (a fixed buffer
// would cut long lines short).
void FormattedText::viaLibrary(const char *format, va_list ap) {
  text_ = "";
  size_ = 0;
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(small_, sizeof small_, format, ap);
  if (n > 0 && static_cast<size_t>(n) < sizeof small_) {
    text_ = small_;
    size_ = static_cast<size_t>(n);
  } else if (n > 0) {
    large_.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large_.data(), large_.size(), format, again);
    large_.resize(static_cast<size_t>(n));
    text_ = large_.data();
    size_ = large_.size();
  }
  va_end(again);
}
