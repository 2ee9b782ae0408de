// The line formatter against the C library's formatter: every conversion
// it writes itself must give the library's text, and the ones it leaves to
// the library (and texts longer than its buffer) must come out the same.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "codegen/textfmt.h"

namespace {

__attribute__((format(printf, 1, 2))) std::string ours(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const FormattedText t(format, ap);
  va_end(ap);
  return std::string(t.data(), t.size());
}

__attribute__((format(printf, 1, 2))) std::string library(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[8192];
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;  // up to the first NUL, as the formatter's text
}

#define SAME(...) EXPECT_EQ(ours(__VA_ARGS__), library(__VA_ARGS__)) << #__VA_ARGS__

TEST(FormattedText, DirectConversionsMatchTheLibrary) {
  SAME("plain text, no conversions\n");
  SAME("%%d is %d, %i%%", -7, 0);
  SAME("%s=%u;%d", "name", 0u, 1);
  for (int v : {0, 1, -1, 127, -128, 32767, -32768, INT_MAX, INT_MIN}) {
    SAME("[%d|%3d|%-6d|%06d|%0d]", v, v, v, v, v);
    SAME("[%x|%X|%6X|%-5x|%05X|%0X]", static_cast<unsigned>(v), static_cast<unsigned>(v), static_cast<unsigned>(v),
         static_cast<unsigned>(v), static_cast<unsigned>(v), static_cast<unsigned>(v));
  }
  for (unsigned long long v : {0ULL, 0xFFULL, 0x8000ULL, 0xFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL}) {
    SAME("%llX %llx %llu %lld %5llu", v, v, v, static_cast<long long>(v), v);
    SAME("%lu %lX %ld", static_cast<unsigned long>(v), static_cast<unsigned long>(v), static_cast<long>(v));
    SAME("%zu", static_cast<size_t>(v));
  }
  SAME("%lld %ld", LLONG_MIN, LONG_MIN);
  SAME("[%s|%8s|%-8s|%.3s|%-6.6s|%.24s|%43s|%.0s]", "abc", "abc", "abc", "abcdef", "ab", "x", "r", "gone");
  SAME("[%c|%3c|%-3c]", 'a', 'b', 'c');
  SAME("%s then %c cut here", "kept", '\0');
  const char *leftWins = "[%-06d|%0-4u]";  // '-' wins over '0' (not a literal: the compiler warns of it)
  SAME(leftWins, -42, 7u);
}

TEST(FormattedText, LibraryConversionsAndLongTexts) {
  SAME("%5.1f %#.17g %.17e", 2.25, 0.1, 1e300);
  SAME("%+d % d %#x %.3d %*d %hhu %hd", 5, 5, 255u, 7, 4, 9, 300, 70000);
  const char *volatile none = nullptr;  // unknown to the compiler's format checks
  SAME("before %s after", none);
  SAME("%d %s %5.1f %u", -3, "mixed", 1.5, 9u);
  const std::string big(3000, 'y');
  SAME("%s|%s|%d", big.c_str(), big.c_str(), 12);          // direct, past the buffer
  SAME("%s|%5.1f|%s", big.c_str(), 3.0, big.c_str());       // through the library, past the buffer
}

}  // namespace
