// The runtime's C library and formatted print, built from their sources
// with the host's compiler, against the host's C library where the two
// must agree, and the EEPROM helpers over a memory standing in for the
// device's EEPROM.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "runtime/tests/rt_decls.h"

namespace {

// Text from kv8rt_putch piles up here across calls, so a test clears it before each print it means
// to compare.
std::string gPutch;
uint8_t gEeprom[256];
// Counts single-byte writes, which shows whether a helper wrote exactly as many bytes as its value
// has.
unsigned gEeWrites;

}  // namespace

// The three device hooks stand outside the unnamed namespace: inside it they would have internal
// linkage, and the runtime's code could not link to them.
extern "C" void kv8rt_putch(char c) { gPutch += c; }
extern "C" uint8_t __eerdbyte(uint8_t a) { return gEeprom[a]; }
extern "C" void __eewrbyte(uint8_t a, uint8_t v) {
  gEeprom[a] = v;
  ++gEeWrites;
}

namespace {

// A result of 256 characters or more would be cut to 255 here, and would overrun the 256-byte
// buffer in SAME, so formats must yield less. SAME also evaluates its arguments twice, so they
// must have no side effects.
std::string hostFormat(const char *fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Formats with the runtime's sprintf and the host's and compares the text
// and the count.  Integer arguments stay within the device's 16-bit int
// and 32-bit long.
#define SAME(fmt, ...)                                                 \
  do {                                                                 \
    char ours[256];                                                    \
    std::memset(ours, 'Z', sizeof ours);                               \
    int n = kv8rt_sprintf(ours, fmt, __VA_ARGS__);                     \
    std::string want = hostFormat(fmt, __VA_ARGS__);                   \
    EXPECT_EQ(std::string(ours), want) << "format \"" << fmt << "\""; \
    EXPECT_EQ(n, (int)want.size()) << "format \"" << fmt << "\"";     \
  } while (0)

TEST(Doprnt, IntegerConversionsMatchTheHost) {
  SAME("%d %i %d %d", 0, 42, -1, -32768);
  SAME("%u %u %o %x %X", 65535, 0, 8, 0xBEEF, 0xBEEF);
  SAME("[%6d|%-6d|%06d|%+d|% d|%+d]", 123, 123, -123, 5, 5, -5);
  // Precision is a minimum digit count: -7 under %5.3d gives " -007", and 0 under %.0d gives no
  // digits at all. The # flag turns octal 8 into 010 but leaves 0 as a single 0.
  SAME("[%.3d|%.0d|%5.3d|%-8.4x|%#o|%#x|%#X|%#o]", 7, 0, -7, 0x1F, 8, 255, 255, 0);
  // Each star takes an int ahead of the value: 6, 3, 9 under %*.*u gives "   009".
  SAME("[%*d|%-*d|%.*d|%*.*u]", 5, 1, 5, 2, 4, 3, 6, 3, 9);
  // A negative star width means left-justify, so -4 and 1 give "1   ".
  SAME("[%*d]", -4, 1);
  SAME("%ld %lu %lx %lo %li", -2147483647L - 1, 4294967295UL, 0xDEADBEEFUL, 01234567UL, 100000L);
  // The minimum is written as a subtraction because a minus sign is not part of a literal, and
  // 9223372036854775808 does not fit long long.
  SAME("%lld %llu %llx", -9223372036854775807LL - 1, 18446744073709551615ULL, 0x123456789ABCDEFULL);
  // The hh length narrows the argument to a char first: 0x1FF prints as -1 when signed and 255
  // when unsigned.
  SAME("%hhd %hhu %hd %hu", 0x1FF, 0x1FF, -2, 65534);
  // A precision or a minus flag switches zero padding off: 5 gives "     005" under %08.3d, but
  // "+0005" under %+05d.
  SAME("%08.3d|%-08d|%+05d|% 05d", 5, 5, 5, 5);
}

// The fixed seed makes each run draw the same formats, so a failure can be repeated. Adding or
// removing a draw changes all the cases after it.
TEST(Doprnt, RandomIntegerFormatsMatchTheHost) {
  std::mt19937 r(36);
  const char convs[] = "diuxXo";
  for (int i = 0; i < 3000; ++i) {
    std::string f = "%";
    for (char flag : std::string("-+ 0#"))
      if (r() % 4 == 0) f += flag;
    // The width runs from 0 to 11. A drawn 0 appends "0", which reads as the zero flag and not as
    // a width.
    if (r() % 2) f += std::to_string(r() % 12);
    if (r() % 3 == 0) f += "." + std::to_string(r() % 8);
    const bool isLong = r() % 2;
    if (isLong) f += "l";
    const char conv = convs[r() % 6];
    f += conv;
    // Small and large magnitudes, edges included.
    uint32_t v = (uint32_t)r() >> (r() % 32);
    // All ones reads as -1 in the signed conversions, as 65535 in a plain unsigned one and as
    // 4294967295 in an unsigned long one.
    if (r() % 10 == 0) v = (r() % 2) ? 0 : 0xFFFFFFFF;
    const bool sgn = conv == 'd' || conv == 'i';
    // The longest text is 12 characters, 037777777777 for all ones under %#lo, so 128 bytes leave
    // ample room.
    char ours[128], want[128];
    if (isLong) {
      if (sgn) {
        // Going through int32_t extends the sign where the host's long has 64 bits: 0xFFFFFFFF
        // becomes -1, not 4294967295.
        kv8rt_sprintf(ours, f.c_str(), (long)(int32_t)v);
        snprintf(want, sizeof want, f.c_str(), (long)(int32_t)v);
      } else {
        kv8rt_sprintf(ours, f.c_str(), (unsigned long)v);
        snprintf(want, sizeof want, f.c_str(), (unsigned long)v);
      }
    } else if (sgn) {
      // Only the low 16 bits survive, as in the device's int: 0x18000 becomes -32768.
      kv8rt_sprintf(ours, f.c_str(), (int)(int16_t)v);
      snprintf(want, sizeof want, f.c_str(), (int)(int16_t)v);
    } else {
      kv8rt_sprintf(ours, f.c_str(), (unsigned)(uint16_t)v);
      snprintf(want, sizeof want, f.c_str(), (unsigned)(uint16_t)v);
    }
    ASSERT_STREQ(ours, want) << "format \"" << f << "\" of " << v;
  }
}

TEST(Doprnt, TextConversionsMatchTheHost) {
  SAME("%s|%10s|%-10s|%.2s|%5.1s|%c|%3c|%-3c|100%%", "abc", "abc", "abc", "abc", "abc", 'x', 'y', 'z');
  SAME("%s%s", "", "tail");
  // The C standard leaves the text of %p to each library, so this holds the runtime to the host's
  // form.
  SAME("%p", (void *)0x1234);
}

TEST(Doprnt, FloatingConversionsMatchTheHost) {
  // Values with a few significant digits, away from rounding ties.
  SAME("%f %f %f %f", 0.0, 1.5, -2.25, 1234.5678);
  SAME("%.0f %.1f %.3f %10.2f %-10.2f| %+f % f", 3.75, 0.06, 2.0004, 3.14159, -3.14159, 1.0, 1.0);
  SAME("%e %E %.2e %.0e %12.3e %e", 1.5, 123456.0, 0.000123, 5e10, -6.02e23, 0.0);
  // %g uses exponent form when the exponent is below -4 or reaches the precision, 6 by default:
  // 100000 and 0.0001 stay plain, while their neighbours become 1e+06 and 1e-05.
  SAME("%g %g %g %g %g %G", 100000.0, 1000000.0, 0.0001, 0.00001, 1.25, 1.5e-10);
  SAME("%.3g %#g %g %g %.10f", 3.14159, 2.0, 0.0, 123.456, 0.5);
  SAME("%08.2f %-8.1e|", -1.5, 2.5e5);
  SAME("%e", 1.2e-38);
  // The sign of a zero, infinities and a positive NaN (written without a
  // sign, as every NaN is).
  SAME("%f|%+.1e|%g", -0.0, -0.0, -0.0);
  // Zero padding does not apply to infinities: %05g gives " -inf", padded with a space.
  SAME("%f|%-6f|%+E|%05g|%G", HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL);
  SAME("%f|%6E|%-4g|", NAN, NAN, NAN);
}

TEST(Doprnt, FloatingDigitsBeyondNineAreZeros) {
  // The device's double holds no more: the host prints the binary value's
  // every digit.
  char buf[128];
  kv8rt_sprintf(buf, "%f|%.12f", 3.0e38, 1.0 / 3);
  EXPECT_EQ(std::string(buf), "3" + std::string(38, '0') + ".000000|0.333333333000");
}

TEST(Doprnt, CountAndReturnValue) {
  char buf[64];
  int seen = -1;
  // %n stores the count so far, 3 after "abc", and prints nothing, so the total is 5.
  EXPECT_EQ(kv8rt_sprintf(buf, "abc%n%d", &seen, 12), 5);
  EXPECT_STREQ(buf, "abc12");
  EXPECT_EQ(seen, 3);
  gPutch.clear();
  EXPECT_EQ(kv8rt_printf("x=%d\n", -9), 5);
  EXPECT_EQ(gPutch, "x=-9\n");
  gPutch.clear();
  kv8rt_puts("line");
  EXPECT_EQ(gPutch, "line\n");
}

TEST(Doprnt, ConversionsNotBuiltInPrintNothing) {
  // The build with strings, characters and decimal integers only (and no
  // count: the result is 0).
  char buf[64];
  EXPECT_EQ(kv8rtmin_sprintf(buf, "%s=%d%c", "v", -12, '!'), 0);
  EXPECT_STREQ(buf, "v=-12!");
  // %x, %f and the width are not built in: %x prints nothing and takes no
  // argument, the width is ignored.
  kv8rtmin_sprintf(buf, "[%x][%5d][%f]", 7);
  // The only argument, 7, lands in the second brackets because %x left it unread.
  EXPECT_STREQ(buf, "[][7][]");
}

// ---- string.h -----------------------------------------------------------------

int sign(int v) { return (v > 0) - (v < 0); }

TEST(StringFunctions, MatchTheHost) {
  // The table aims at edges: empty strings, a prefix of another entry, "\xff", which must compare
  // as an unsigned byte above "a", and "aaab", where a search for "ab" must resume after a partial
  // match.
  const char *strs[] = {"", "a", "abc", "abd", "ab", "\xff", "hello world", "aaab"};
  for (const char *a : strs) {
    EXPECT_EQ(kv8rt_strlen(a), std::strlen(a));
    for (const char *b : strs) {
      // C fixes only the sign of a comparison result, so the signs are compared and not the
      // values.
      EXPECT_EQ(sign(kv8rt_strcmp(a, b)), sign(std::strcmp(a, b))) << a << " " << b;
      EXPECT_EQ(sign(kv8rt_strncmp(a, b, 2)), sign(std::strncmp(a, b, 2))) << a << " " << b;
      // For char pointers EXPECT_EQ compares addresses, so the match must be at the same place,
      // not merely have equal text.
      EXPECT_EQ(kv8rt_strstr(a, b), std::strstr(a, b)) << a << " " << b;
      EXPECT_EQ(kv8rt_strpbrk(a, b), std::strpbrk(a, b)) << a << " " << b;
      EXPECT_EQ(kv8rt_strspn(a, b), std::strspn(a, b)) << a << " " << b;
      EXPECT_EQ(kv8rt_strcspn(a, b), std::strcspn(a, b)) << a << " " << b;
      // One byte is the most that can be read from every entry, since "" holds only its
      // terminator.
      EXPECT_EQ(sign(kv8rt_memcmp(a, b, 1)), sign(std::memcmp(a, b, 1))) << a << " " << b;
    }
    for (int c : {(int)'a', (int)'b', (int)'o', 0, (int)'z', 0xff}) {
      EXPECT_EQ(kv8rt_strchr(a, c), std::strchr(a, c));
      EXPECT_EQ(kv8rt_strrchr(a, c), std::strrchr(a, c));
      // The length leaves out the terminator, so a search for 0 finds nothing here, while strchr
      // returns the terminator's address.
      EXPECT_EQ(kv8rt_memchr(a, c, (uint16_t)std::strlen(a)), std::memchr(a, c, std::strlen(a)));
    }
  }
}

TEST(StringFunctions, CopiesFillsAndTokens) {
  char buf[32], want[32];
  // The filler lets the full 32-byte comparison show both that strncpy pads with zeros to five
  // bytes and that it stops there.
  std::memset(buf, 'x', sizeof buf);
  std::memset(want, 'x', sizeof want);
  kv8rt_strncpy(buf, "ab", 5);
  std::strncpy(want, "ab", 5);
  EXPECT_EQ(std::memcmp(buf, want, sizeof buf), 0);
  kv8rt_strcpy(buf, "one");
  kv8rt_strcat(buf, "two");
  kv8rt_strncat(buf, "three", 2);
  EXPECT_STREQ(buf, "onetwoth");
  // Overlapping moves both ways.
  char m[] = "0123456789";
  // The target lies above the source, so a plain forward copy would reread bytes it had written
  // and give "0101010789".
  kv8rt_memmove(m + 2, m, 5);
  EXPECT_STREQ(m, "0101234789");
  kv8rt_memmove(m, m + 3, 5);
  EXPECT_STREQ(m, "1234734789");
  // The fill value is cut to a byte: 0x141 becomes 0x41, 'A'.
  EXPECT_EQ(kv8rt_memset(buf, 0x141, 3), buf);
  EXPECT_EQ(std::string(buf, 3), "AAA");
  char a[8], b[8] = "wxyz";
  EXPECT_EQ(kv8rt_memcpy(a, b, 5), a);
  EXPECT_STREQ(a, "wxyz");
  // The text must be a writable array, because strtok puts terminators into it. Runs of separators
  // such as ";;" yield no empty token.
  char t[] = "  a,b;;c  ";
  std::string toks;
  for (char *p = kv8rt_strtok(t, " ,;"); p; p = kv8rt_strtok(nullptr, " ,;")) toks += std::string("[") + p + "]";
  EXPECT_EQ(toks, "[a][b][c]");
  EXPECT_EQ(kv8rt_strtok(nullptr, " "), nullptr);
}

TEST(Ctype, MatchesTheHostOnAscii) {
  for (int c = -1; c < 256; ++c) {
    const bool ascii = c >= 0 && c < 128;
    // The ctype functions promise only zero or nonzero, hence the double negation. Outside 0 to
    // 127 the expected answer is false whatever the host's locale says.
    EXPECT_EQ(!!kv8rt_isalnum(c), ascii && !!std::isalnum(c)) << c;
    EXPECT_EQ(!!kv8rt_isalpha(c), ascii && !!std::isalpha(c)) << c;
    EXPECT_EQ(!!kv8rt_iscntrl(c), ascii && !!std::iscntrl(c)) << c;
    EXPECT_EQ(!!kv8rt_isdigit(c), ascii && !!std::isdigit(c)) << c;
    EXPECT_EQ(!!kv8rt_isgraph(c), ascii && !!std::isgraph(c)) << c;
    EXPECT_EQ(!!kv8rt_islower(c), ascii && !!std::islower(c)) << c;
    EXPECT_EQ(!!kv8rt_isprint(c), ascii && !!std::isprint(c)) << c;
    EXPECT_EQ(!!kv8rt_ispunct(c), ascii && !!std::ispunct(c)) << c;
    EXPECT_EQ(!!kv8rt_isspace(c), ascii && !!std::isspace(c)) << c;
    EXPECT_EQ(!!kv8rt_isupper(c), ascii && !!std::isupper(c)) << c;
    EXPECT_EQ(!!kv8rt_isxdigit(c), ascii && !!std::isxdigit(c)) << c;
    EXPECT_EQ(kv8rt_tolower(c), ascii ? std::tolower(c) : c) << c;
    EXPECT_EQ(kv8rt_toupper(c), ascii ? std::toupper(c) : c) << c;
  }
}

// ---- stdlib.h -----------------------------------------------------------------

TEST(Stdlib, NumberConversionsMatchTheHost) {
  struct {
    const char *s;
    int base;
  } cases[] = {{"0", 10},       {"  -123xyz", 10}, {"+77", 8},      {"0x1fZ", 0},  {"0X1F", 16},
               {"017", 0},      {"z", 36},         {"-", 10},       {"  ", 10},    {"0x", 16},
               {"2147483647", 10}, {"-2147483648", 10}, {"4294967295", 10}, {"101", 2}};
  for (const auto &c : cases) {
    char *e1, *e2;
    const long got = kv8rt_strtol(c.s, &e1, c.base);
    long want = std::strtol(c.s, &e2, c.base);
    // Where the host's long has 64 bits, "4294967295" comes back whole and must be clamped. No
    // entry lies below INT32_MIN, so the lower end needs no clamp.
    if (want > INT32_MAX) want = INT32_MAX;  // the device's long
    EXPECT_EQ(got, want) << c.s;
    EXPECT_EQ(e1, e2) << c.s;
    const unsigned long ugot = kv8rt_strtoul(c.s, &e1, c.base);
    // Only the low 32 bits are compared, because a minus sign wraps at the width of each side's
    // long: -123 gives 4294967173 in 32 bits.
    EXPECT_EQ((uint32_t)ugot, (uint32_t)std::strtoul(c.s, &e2, c.base)) << c.s;
    EXPECT_EQ(e1, e2) << c.s;
  }
  // Beyond 32 bits: saturated at the device's long.
  EXPECT_EQ(kv8rt_strtol("2147483648", nullptr, 10), 2147483647L);
  EXPECT_EQ(kv8rt_strtol("-2147483649", nullptr, 10), -2147483647L - 1);
  EXPECT_EQ(kv8rt_strtoul("4294967296", nullptr, 10), 4294967295UL);
  char *end = nullptr;
  const char *twelve = "12";
  EXPECT_EQ(kv8rt_strtol(twelve, &end, 1), 0);  // no such base: nothing read
  EXPECT_EQ(end, twelve);
  EXPECT_EQ(kv8rt_atoi(" -321"), -321);
  EXPECT_EQ(kv8rt_atol("70000"), 70000L);

  const char *fl[] = {"0", "1.5", "-2.25e3", "  .5", "3.", "1e-5", "123456.789", "6.02E23", "1e38", "x", "-.e1", "2e"};
  for (const char *s : fl) {
    char *e1, *e2;
    const double got = kv8rt_strtod(s, &e1);
    const double want = std::strtod(s, &e2);
    // The tolerance scales with the value, so a wanted 0, as for "x" and "-.e1", must be met
    // exactly.
    EXPECT_NEAR(got, want, std::abs(want) * 1e-12) << s;
    EXPECT_EQ(e1, e2) << s;
  }
  EXPECT_DOUBLE_EQ(kv8rt_atof("0.125"), 0.125);
}

TEST(Stdlib, ArithmeticSortAndSearch) {
  EXPECT_EQ(kv8rt_abs(-5), 5);
  EXPECT_EQ(kv8rt_labs(-70000L), 70000L);
  const kv8rt_div_t d = kv8rt_div(-7, 2);
  EXPECT_EQ(d.quot, -3);
  EXPECT_EQ(d.rem, -1);

  // Two seeds give the C library's usual sequence of 15-bit values.
  kv8rt_srand(1);
  const int first = kv8rt_rand();
  EXPECT_EQ(first, 16838);
  for (int i = 0; i < 1000; ++i) {
    const int r = kv8rt_rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
  kv8rt_srand(1);
  EXPECT_EQ(kv8rt_rand(), first);

  int v[97];
  // 97 is prime, so multiplying by 37 modulo 97 visits each of 0 to 96 once. The values are a
  // shuffle of -40 to 56, and sorting must put i - 40 at index i.
  for (int i = 0; i < 97; ++i) v[i] = (i * 37) % 97 - 40;
  auto cmp = [](const void *a, const void *b) -> int {
    const int x = *(const int *)a, y = *(const int *)b;
    return (x > y) - (x < y);
  };
  kv8rt_qsort(v, 97, sizeof v[0], cmp);
  for (int i = 0; i < 97; ++i) ASSERT_EQ(v[i], i - 40);
  // The keys run one past each end of the table, so both misses are tried. The search relies on
  // the sort above.
  for (int k = -41; k <= 57; ++k) {
    const int *p = (const int *)kv8rt_bsearch(&k, v, 97, sizeof v[0], cmp);
    if (k < -40 || k > 56)
      EXPECT_EQ(p, nullptr) << k;
    else
      EXPECT_TRUE(p && *p == k) << k;
  }
}

// ---- EEPROM ---------------------------------------------------------------------

TEST(Eeprom, ValuesAreStoredLowByteFirst) {
  // The filler exposes stray writes: cells 12 and 23, just past the two-byte and three-byte
  // values, must still hold 0xEE.
  std::memset(gEeprom, 0xEE, sizeof gEeprom);
  gEeWrites = 0;
  EXPECT_EQ(__ctoee(3, 0x5A), 0x5A);
  EXPECT_EQ(__itoee(10, 0x1234), 0x1234);
  EXPECT_EQ(__fttoee(20, 0xABCDEF), 0xABCDEFu);
  EXPECT_EQ(__ltoee(30, 0x89ABCDEF), 0x89ABCDEFu);
  EXPECT_EQ(__fltoee(40, 0x3F800000), 0x3F800000u);
  EXPECT_EQ(__otoee(50, 0x0102030405060708ULL), 0x0102030405060708ULL);
  EXPECT_EQ(gEeWrites, 1u + 2 + 3 + 4 + 4 + 8);
  const uint8_t want[] = {0x34, 0x12, 0xEE};
  EXPECT_EQ(std::memcmp(gEeprom + 10, want, 3), 0);
  EXPECT_EQ(gEeprom[20], 0xEF);
  EXPECT_EQ(gEeprom[22], 0xAB);
  EXPECT_EQ(gEeprom[23], 0xEE);
  EXPECT_EQ(gEeprom[50], 0x08);
  EXPECT_EQ(gEeprom[57], 0x01);
  EXPECT_EQ(__eetoc(3), 0x5A);
  EXPECT_EQ(__eetoi(10), 0x1234);
  EXPECT_EQ(__eetoft(20), 0xABCDEFu);
  EXPECT_EQ(__eetol(30), 0x89ABCDEFu);
  EXPECT_EQ(__eetofl(40), 0x3F800000u);
  EXPECT_EQ(__eetoo(50), 0x0102030405060708ULL);
  // Blocks, up to the last address.
  const char text[] = "block";
  // Six bytes, terminator included, fill addresses 250 to 255 exactly.
  EXPECT_EQ(__mtoee(250, text, 6), text);
  char back[6];
  EXPECT_EQ(__eetom(back, 250, 6), back);
  EXPECT_STREQ(back, "block");
  kv8rt_eeprom_write(255, 0x77);
  EXPECT_EQ(kv8rt_eeprom_read(255), 0x77);
}

}  // namespace
