// The code generator's line formatter: the common conversions written
// directly, everything else through vsnprintf (see textfmt.h).
#include "codegen/textfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/stringcache.h"

// With no conversion the object points at the caller's format without copying it, so the format
// must live as long as the object is used.
FormattedText::FormattedText(const char *format, va_list ap) {
  const char *pct = std::strchr(format, '%');
  if (pct == nullptr) {
    // No conversions: the format is its own text.
    text_ = format;
    size_ = std::strlen(format);
    return;
  }
  va_list copy;
  // direct() may consume some arguments before it gives up. It works on a copy so that
  // viaLibrary() can start again from the first argument.
  va_copy(copy, ap);
  const bool done = direct(format, pct, copy);
  va_end(copy);
  if (done) {
    text_ = text();
    size_ = used_;
    // Only a "%c" of 0 puts a NUL in the text written here.
    if (!nulChar_) return;
  } else {
    viaLibrary(format, ap);
  }
  // The size stops at the first NUL, as a C string would: "a%cb" with 0 has size 1. Library text
  // is scanned too, since it can hold such a character.
  if (const void *z = std::memchr(text_, 0, size_)) size_ = static_cast<size_t>(static_cast<const char *>(z) - text_);
}

// Returns false at the first conversion it does not handle, and the caller then formats the whole
// line again through the library. The first percent sign is passed in because the constructor has
// already found it; later ones are searched for here.
bool FormattedText::direct(const char *format, const char *first, va_list ap) {
  const char *p = format;
  for (;;) {
    const char *pct = first ? first : std::strchr(p, '%');
    first = nullptr;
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
      // Checked after each digit, so a long run of digits is handed over long before the width
      // could overflow.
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
    // A percent sign at the very end makes this the terminating NUL. No branch below accepts it,
    // so the function returns false before p, now past the end, is read again.
    const char conv = *p++;
    if (conv == 's' || conv == 'c') {
      if (longs || zero || (conv == 'c' && hasPrec)) return false;
      char one;
      const char *s;
      size_t n;
      if (conv == 'c') {
        one = static_cast<char>(va_arg(ap, int));
        nulChar_ |= one == 0;
        s = &one;
        n = 1;
      } else {
        s = va_arg(ap, const char *);
        if (!s) return false;  // the library's own text for a null string
        // With a precision the string need not be terminated: "%.3s" may look at three bytes and
        // no more, which strlen would not respect.
        n = hasPrec ? strnlen(s, prec) : std::strlen(s);
      }
      const size_t fill = width > n ? width - n : 0;
      if (!left) pad(' ', fill);
      put(s, n);
      if (left) pad(' ', fill);
      continue;
    }
    // Digits are produced from the lowest up, so the buffer is filled from its end. The longest
    // integer, 20 digits, fits with room to spare.
    char buf[48];
    size_t n = 0;  // the digits are buf[sizeof buf - n ..]
    bool negative = false;
    if (conv == 'f') {
      if (longs || !hasPrec || prec > 3) return false;
      if (!fixedDigits(va_arg(ap, double), prec, buf, sizeof buf, n, negative)) return false;
    } else {
      if (hasPrec) return false;
      unsigned long long magnitude;
      unsigned base = 10;
      const char *digits = "0123456789abcdef";
      if (conv == 'd' || conv == 'i') {
        long long v;
        // Each length must fetch exactly its own type; a wrong size would misread this argument
        // and those after it.
        if (longs == 0) v = va_arg(ap, int);
        else if (longs == 1) v = va_arg(ap, long);
        else if (longs == 2) v = va_arg(ap, long long);
        else v = va_arg(ap, std::make_signed_t<size_t>);
        negative = v < 0;
        // The negation is done unsigned, so the lowest value works too: its magnitude, one more
        // than the largest positive value, has no signed form.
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
      // The body runs before the test, so that 0 gives one digit rather than none.
      do {
        buf[sizeof buf - 1 - n++] = digits[magnitude % base];
        magnitude /= base;
      } while (magnitude != 0);
    }
    const char *num = buf + sizeof buf - n;
    const size_t len = n + (negative ? 1 : 0);
    const size_t fill = width > len ? width - len : 0;
    putNumber(num, n, negative, fill, left, zero);
  }
}

// A double with at most three decimals ("%.1f"): the value times 10^prec
// is exact in the x86 extended type (53 + 10 bits), so rounding it to the
// nearest integer, a tie to the even one, is the library's decimal text.
// False for what is left to the library: another width of double, no
// precision (six decimals), more than three, huge or non-finite values.
bool FormattedText::fixedDigits(double v, size_t prec, char *buf, size_t cap, size_t &n, bool &negative) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  if (prec > 3 || !std::isfinite(v) || std::fabs(v) >= 1e15) return false;
  static constexpr unsigned kScale[] = {1, 10, 100, 1000};
  const long double x = std::fabs(static_cast<long double>(v)) * kScale[prec];
  const long double whole = std::floor(x);
  const long double rest = x - whole;
  unsigned long long q = static_cast<unsigned long long>(whole);
  // 0.25 with one decimal scales to 2.5 and stays at the even 2, giving "0.2"; 0.75 scales to 7.5
  // and goes up to 8, giving "0.8".
  if (rest > 0.5L || (rest == 0.5L && (q & 1))) ++q;
  // The sign bit is used rather than a comparison with 0, so -0.0 and small negatives that round
  // to zero keep their minus, as in printf.
  negative = std::signbit(v);
  n = 0;
  // Exactly prec decimals are written, zeros included, before the point and the whole part: 1.05
  // with two decimals is 105, written as 5, 0, point, 1.
  for (size_t i = 0; i < prec; ++i) {
    buf[cap - 1 - n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  if (prec) buf[cap - 1 - n++] = '.';
  do {
    buf[cap - 1 - n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);
  return true;
}

// The whole text through vsnprintf, whatever its length (a fixed buffer
// would cut long lines short).
void FormattedText::viaLibrary(const char *format, va_list ap) {
  // Set first, so that an error or an empty result from vsnprintf leaves a valid empty text.
  text_ = "";
  size_ = 0;
  va_list again;
  // The first vsnprintf uses up ap; the second pass for a long line needs its own copy, taken
  // before that.
  va_copy(again, ap);
  const int n = std::vsnprintf(small_, sizeof small_, format, ap);
  // The count leaves out the terminating NUL, so a result equal to the buffer's size has already
  // lost its last character and must take the long way.
  if (n > 0 && static_cast<size_t>(n) < sizeof small_) {
    text_ = small_;
    size_ = static_cast<size_t>(n);
  } else if (n > 0) {
    // One extra byte for the NUL that vsnprintf writes; the second resize drops it again so that
    // the size is that of the text alone.
    large_.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large_.data(), large_.size(), format, again);
    large_.resize(static_cast<size_t>(n));
    text_ = large_.data();
    size_ = large_.size();
  }
  va_end(again);
}

const char *fmt_cached(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const FormattedText text(format, ap);
  // The text's buffer goes away when the function returns, so what is handed out is the cache's
  // pointer.
  va_end(ap);
  // The text ends at its first NUL, so the cache keeps exactly these bytes.
  return cache_stringN(text.data(), static_cast<uint32_t>(text.size()));
}

// A positive width pads on the left and a negative one on the right: "ab" becomes "   ab" with 5
// and "ab   " with -5. Longer text is not cut by the width; that is the job of most, where
// SIZE_MAX means no limit.
LineText &LineText::field(const char *s, int width, size_t most) {
  const size_t n = most == SIZE_MAX ? std::strlen(s) : strnlen(s, most);
  const size_t w = static_cast<size_t>(width < 0 ? -width : width);
  const size_t fill = w > n ? w - n : 0;
  if (width > 0) pad(' ', fill);
  put(s, n);
  if (width < 0) pad(' ', fill);
  return *this;
}

// The minus counts towards the width and goes before zeros but after spaces. For -42, width 5
// gives "  -42", or "-0042" with zero, and width -5 gives "-42  ", where zero has no effect.
void LineText::number(const char *digits, size_t n, bool negative, int width, bool zero) {
  const size_t len = n + (negative ? 1 : 0);
  const size_t w = static_cast<size_t>(width < 0 ? -width : width);
  const size_t fill = w > len ? w - len : 0;
  // Writing in place needs the whole field to fit and the text to be still in the small buffer.
  // Checking the total beforehand is what lets the loops below run without bounds tests.
  if (!inLarge_ && used_ + fill + len <= sizeof small_) {
    // The common case: the field written in place, a byte at a time.
    char *o = small_ + used_;
    if (width >= 0 && !zero)
      for (size_t i = 0; i < fill; ++i) *o++ = ' ';
    if (negative) *o++ = '-';
    if (width >= 0 && zero)
      for (size_t i = 0; i < fill; ++i) *o++ = '0';
    for (size_t i = 0; i < n; ++i) *o++ = digits[i];
    if (width < 0)
      for (size_t i = 0; i < fill; ++i) *o++ = ' ';
    used_ = static_cast<size_t>(o - small_);
    return;
  }
  putNumber(digits, n, negative, fill, width < 0, zero);
}

// The buffer has room for the 20 digits of the largest 64-bit value, and 0 still gives one digit.
LineText &LineText::dec(uint64_t v, int width, bool zero) {
  char buf[24];
  size_t n = 0;
  do {
    buf[sizeof buf - 1 - n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  number(buf + sizeof buf - n, n, false, width, zero);
  return *this;
}

LineText &LineText::sdec(int64_t v, int width) {
  const bool negative = v < 0;
  // Negating as unsigned keeps INT64_MIN correct, where -v would overflow.
  uint64_t m = negative ? 0ULL - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char buf[24];
  size_t n = 0;
  do {
    buf[sizeof buf - 1 - n++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  number(buf + sizeof buf - n, n, negative, width, false);
  return *this;
}

// Takes four bits at a time from the low end, at most 16 digits, and writes no prefix: 0x1F gives
// "1f".
LineText &LineText::hex(uint64_t v, int width, bool zero, bool upper) {
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[24];
  size_t n = 0;
  do {
    buf[sizeof buf - 1 - n++] = digits[v & 15];
    v >>= 4;
  } while (v != 0);
  number(buf + sizeof buf - n, n, false, width, zero);
  return *this;
}

LineText &LineText::fixed(double v, int width, unsigned prec) {
  char buf[48];
  size_t n = 0;
  bool negative = false;
  if (FormattedText::fixedDigits(v, prec, buf, sizeof buf, n, negative)) {
    number(buf + sizeof buf - n, n, negative, width, false);
  } else {
    // The width goes to snprintf here because put() is given the finished field; a negative one
    // means left-aligned there as well. The count returned can exceed the buffer, so the length
    // copied is limited to what was stored.
    const int k = std::snprintf(buf, sizeof buf, "%*.*f", width, static_cast<int>(prec), v);
    if (k > 0) put(buf, std::min(static_cast<size_t>(k), sizeof buf - 1));
  }
  return *this;
}

// The text is cut at its first NUL, so the cache gets the same bytes that fmt_cached would give
// it.
const char *text_cached(const LineText &text) { return cache_view(text.data(), strnlen(text.data(), text.size())); }
