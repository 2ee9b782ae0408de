// Formatted text of the code generator's output lines.  Most lines are
// fixed text with names and numbers put in (%s, %u, %d, %X, %llX, widths,
// string precisions, a percentage as %5.1f), so those conversions are
// written here directly; any other conversion (six or more decimals, %e,
// %g, '+', '#', '*', integer precisions, a null string) is left to
// vsnprintf, which gives the same text.  The text ends at its first NUL, as
// a C string would.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

// A text kept in N bytes of its own until it outgrows them, then in a
// string: the storage of the two builders below.
template <size_t N>
class TextBuffer {
 protected:
  void put(const char *p, size_t n) {
    if (!inLarge_ && used_ + n <= N) {
      std::memcpy(small_ + used_, p, n);
      used_ += n;
    } else {
      putLarge(p, n);
    }
  }
  void putLarge(const char *p, size_t n) {
    if (!inLarge_) {
      large_.assign(small_, used_);
      inLarge_ = true;
    }
    large_.append(p, n);
    used_ += n;
  }
  // n copies of c (most fields are filled by a few characters, or none).
  void pad(char c, size_t n) {
    if (!inLarge_ && used_ + n <= N) {
      std::memset(small_ + used_, c, n);
      used_ += n;
      return;
    }
    if (!inLarge_) putLarge("", 0);
    large_.append(n, c);
    used_ += n;
  }
  // A number's digits with its sign in a field of `fill` more characters:
  // blanks after it when left-aligned, zeros after the sign when zero-filled,
  // blanks before it otherwise (as printf lays out %-d, %0d and %d).
  void putNumber(const char *digits, size_t n, bool negative, size_t fill, bool left, bool zero) {
    if (left) {
      if (negative) put("-", 1);
      put(digits, n);
      pad(' ', fill);
    } else if (zero) {
      if (negative) put("-", 1);
      pad('0', fill);
      put(digits, n);
    } else {
      pad(' ', fill);
      if (negative) put("-", 1);
      put(digits, n);
    }
  }
  const char *text() const { return inLarge_ ? large_.data() : small_; }

  size_t used_ = 0;
  char small_[N];
  std::string large_;  // the text when it outgrows small_
  bool inLarge_ = false;
};

class FormattedText : private TextBuffer<512> {
 public:
  FormattedText(const char *format, va_list ap);
  FormattedText(const FormattedText &) = delete;
  FormattedText &operator=(const FormattedText &) = delete;
  const char *data() const { return text_; }
  size_t size() const { return size_; }

 private:
  // The conversions above written directly (the first '%' at `first`);
  // false (nothing kept) when the format holds one it leaves to vsnprintf.
  bool direct(const char *format, const char *first, va_list ap);
  void viaLibrary(const char *format, va_list ap);
  static bool fixedDigits(double v, size_t prec, char *buf, size_t cap, size_t &n, bool &negative);
  friend class LineText;

  const char *text_ = "";
  size_t size_ = 0;
  bool nulChar_ = false;  // a "%c" put a NUL in the text
};

// The formatted text interned (cache_sprintf's result, through the
// formatter above).
const char *fmt_cached(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Text of output lines put together piece by piece, for the lines written
// most often: the same bytes as the printf conversion named beside each
// piece, without a format to read.
class LineText : private TextBuffer<1024> {
 public:
  LineText() = default;
  LineText(const LineText &) = delete;
  LineText &operator=(const LineText &) = delete;
  // Fixed text.
  template <size_t N>
  LineText &lit(const char (&s)[N]) {
    put(s, N - 1);
    return *this;
  }
  LineText &str(std::string_view s) {
    put(s.data(), s.size());
    return *this;
  }
  // "%s" (the library's text for a null string).
  LineText &str(const char *s) { return str(std::string_view(s ? s : "(null)")); }
  LineText &ch(char c) {
    put(&c, 1);
    return *this;
  }
  // "%*s" (width > 0: right-aligned, < 0: left-aligned) with at most
  // `most` characters ("%-14.14s").
  LineText &field(const char *s, int width, size_t most = SIZE_MAX);
  // "%u", "%5u", "%05u" (zero), "%-5u" (width < 0).
  LineText &dec(uint64_t v, int width = 0, bool zero = false);
  // "%d" and its widths.
  LineText &sdec(int64_t v, int width = 0);
  // "%X", "%6X", "%04X" (upper) or "%x".
  LineText &hex(uint64_t v, int width = 0, bool zero = false, bool upper = true);
  // "%W.Pf" for at most three decimals.
  LineText &fixed(double v, int width, unsigned prec);
  const char *data() const { return text(); }
  size_t size() const { return used_; }

 private:
  // The digits of v (buf's last n bytes) written to a field.
  void number(const char *digits, size_t n, bool negative, int width, bool zero);

};

// The text interned (as fmt_cached keeps its text).
const char *text_cached(const LineText &text);
