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
#include <string>

class FormattedText {
 public:
  FormattedText(const char *format, va_list ap);
  FormattedText(const FormattedText &) = delete;
  FormattedText &operator=(const FormattedText &) = delete;
  const char *data() const { return text_; }
  size_t size() const { return size_; }

 private:
  // The conversions above written directly; false (nothing kept) when the
  // format holds one it leaves to vsnprintf.
  bool direct(const char *format, va_list ap);
  void put(const char *p, size_t n) {
    if (!inLarge_ && used_ + n <= sizeof small_) {
      std::memcpy(small_ + used_, p, n);
      used_ += n;
    } else {
      putLarge(p, n);
    }
  }
  void putLarge(const char *p, size_t n);
  void pad(char c, size_t n);
  void viaLibrary(const char *format, va_list ap);
  static bool fixedDigits(double v, size_t prec, char *buf, size_t cap, size_t &n, bool &negative);

  const char *text_ = "";
  size_t size_ = 0;
  size_t used_ = 0;
  char small_[512];
  std::string large_;  // the text when it outgrows small_
  bool inLarge_ = false;
};

// The formatted text interned (cache_sprintf's result, through the
// formatter above).
const char *fmt_cached(const char *format, ...) __attribute__((format(printf, 1, 2)));
