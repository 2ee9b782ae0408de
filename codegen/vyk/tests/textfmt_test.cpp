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
  // Fixed decimals: ties go to the even digit of the exact binary value.
  for (double v : {0.0, -0.0, 0.05, 0.25, 0.35, 2.5, 3.5, -0.04, -2.25, 14.285714285714286, 99.95, 100.0, 1.0 / 3,
                   0.125, 0.0625, 1e14 + 0.5, 999.9999})
    SAME("[%5.1f|%.0f|%.2f|%-8.3f|%08.1f|%.1f]", v, v, v, v, v, v);
  for (unsigned part = 0; part <= 40; ++part)
    for (unsigned whole : {3u, 7u, 14u, 40u, 96u, 368u})
      SAME("%5.1f%%", static_cast<double>(part) / whole * 100.0);
  // Many values near ties and of every size the direct path takes.
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const double tie = static_cast<double>(static_cast<int64_t>(seed >> 40) - (1 << 23)) / 16.0;
    const double any = static_cast<double>(seed >> 11) / static_cast<double>(1ull << (seed & 63));
    SAME("%.1f %.2f %.3f %.0f|%.1f %.3f", tie, tie, tie, tie, any, any);
  }
  const char *leftWins = "[%-06d|%0-4u]";  // '-' wins over '0' (not a literal: the compiler warns of it)
  SAME(leftWins, -42, 7u);
}

TEST(FormattedText, LibraryConversionsAndLongTexts) {
  SAME("%5.1f %#.17g %.17e %f %.4f %.1f %.1f", 2.25, 0.1, 1e300, 1.5, 2.0 / 3, 1e300, -1.0 / 0.0);
  SAME("%+d % d %#x %.3d %*d %hhu %hd", 5, 5, 255u, 7, 4, 9, static_cast<unsigned char>(200),
       static_cast<short>(-7000));
  const char *volatile none = nullptr;  // unknown to the compiler's format checks
  SAME("before %s after", none);
  SAME("%d %s %5.1f %u", -3, "mixed", 1.5, 9u);
  const std::string big(3000, 'y');
  SAME("%s|%s|%d", big.c_str(), big.c_str(), 12);          // direct, past the buffer
  SAME("%s|%5.1f|%s", big.c_str(), 3.0, big.c_str());       // through the library, past the buffer
}

// The line text put together piece by piece gives the bytes of the printf
// conversion it stands for, at the edges of widths, signs and rounding.
std::string text(const LineText &t) { return std::string(t.data(), t.size()); }

TEST(LineText, NumbersAsPrintfWritesThem) {
  const unsigned long long values[] = {0, 1, 9, 10, 0x7F, 0x80, 0xFF, 0xFFFF, 123456, 0xFFFFFFFFu, ~0ULL};
  for (unsigned long long v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(text(LineText().dec(v)), library("%llu", v));
    EXPECT_EQ(text(LineText().dec(v, 5)), library("%5llu", v));
    EXPECT_EQ(text(LineText().dec(v, -7)), library("%-7llu", v));
    EXPECT_EQ(text(LineText().dec(v, 6, true)), library("%06llu", v));
    EXPECT_EQ(text(LineText().hex(v)), library("%llX", v));
    EXPECT_EQ(text(LineText().hex(v, 6)), library("%6llX", v));
    EXPECT_EQ(text(LineText().hex(v, 4, true, false)), library("%04llx", v));
  }
  const long long signedValues[] = {0, 1, -1, 127, -128, 32767, -32768, -9223372036854775807LL - 1};
  for (long long v : signedValues) {
    SCOPED_TRACE(v);
    EXPECT_EQ(text(LineText().sdec(v)), library("%lld", v));
    EXPECT_EQ(text(LineText().sdec(v, 6)), library("%6lld", v));
    EXPECT_EQ(text(LineText().sdec(v, -6)), library("%-6lld", v));
  }
}

TEST(LineText, FieldsAndFixedDecimals) {
  const char *names[] = {"", "a", "COMMON", "BANK0_LONGER_NAME"};
  for (const char *s : names) {
    SCOPED_TRACE(s);
    EXPECT_EQ(text(LineText().field(s, -14, 14)), library("%-14.14s", s));
    EXPECT_EQ(text(LineText().field(s, 7)), library("%7s", s));
    EXPECT_EQ(text(LineText().field(s, -7, 7)), library("%-7.7s", s));
  }
  const double values[] = {0.0, 0.05, 0.15, 0.25, 2.5, 12.345, 99.95, 100.0, -0.04, -3.75, 1e20};
  for (double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(text(LineText().fixed(v, 5, 1)), library("%5.1f", v));
    EXPECT_EQ(text(LineText().fixed(v, 0, 3)), library("%.3f", v));
  }
  // A null string is written as the C library writes it.
  EXPECT_EQ(text(LineText().str(static_cast<const char *>(nullptr))), "(null)");
}

TEST(LineText, LongTextStaysWhole) {
  // Past the inline buffer the text moves to the heap with nothing lost.
  LineText t;
  std::string want;
  for (unsigned i = 0; i < 400; ++i) {
    t.lit("\tretlw\t").sdec(-static_cast<int>(i)).ch('\n').field("", 3).hex(i, 4, true);
    want += library("\tretlw\t%d\n%3s%04X", -static_cast<int>(i), "", i);
  }
  EXPECT_EQ(text(t), want);
  EXPECT_EQ(std::string(text_cached(LineText().lit("bss").str("BANK1"))), "bss" "BANK1");
}

}  // namespace
