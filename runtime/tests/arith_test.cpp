// The arithmetic helpers of the runtime, built from their sources with the
// host's compiler at the device's widths, against direct evaluation: edge
// values of every width and a few thousand random operands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/tests/rt_decls.h"

namespace {

std::mt19937_64 &rng() {
  static std::mt19937_64 r(36);
  return r;
}

// A width of the device's integers: its size in bits and the helpers.
struct IntWidth {
  const char *name;
  unsigned bits;
  uint64_t (*mul)(uint64_t, uint64_t);
  uint64_t (*udiv)(uint64_t, uint64_t);
  uint64_t (*umod)(uint64_t, uint64_t);
  int64_t (*sdiv)(int64_t, int64_t);
  int64_t (*smod)(int64_t, int64_t);
};

#define WIDTH(k, bits, u, s)                                                  \
  IntWidth {                                                                  \
    #k, bits, [](uint64_t a, uint64_t b) -> uint64_t { return __##k##mul((u)a, (u)b); }, \
        [](uint64_t d, uint64_t n) -> uint64_t { return __l##k##div((u)d, (u)n); },      \
        [](uint64_t d, uint64_t n) -> uint64_t { return __l##k##mod((u)d, (u)n); },      \
        [](int64_t d, int64_t n) -> int64_t { return __a##k##div((s)d, (s)n); },         \
        [](int64_t d, int64_t n) -> int64_t { return __a##k##mod((s)d, (s)n); }          \
  }

const IntWidth kWidths[] = {WIDTH(b, 8, uint8_t, int8_t), WIDTH(w, 16, uint16_t, int16_t),
                            WIDTH(t, 24, uint32_t, int32_t), WIDTH(l, 32, uint32_t, int32_t),
                            WIDTH(o, 64, uint64_t, int64_t)};

uint64_t maskOf(unsigned bits) { return bits == 64 ? ~0ULL : (1ULL << bits) - 1; }
int64_t signExtend(uint64_t v, unsigned bits) {
  if (bits == 64) return (int64_t)v;
  uint64_t m = 1ULL << (bits - 1);
  v &= maskOf(bits);
  return (int64_t)((v ^ m) - m);
}

// Edge operands of a width, then random ones of every magnitude.
std::vector<uint64_t> operands(unsigned bits) {
  uint64_t m = maskOf(bits), top = 1ULL << (bits - 1);
  std::vector<uint64_t> v = {0, 1, 2, 3, 7, 10, m, m - 1, top, top - 1, top + 1, m / 3, m / 5 * 2, 0x55 & m};
  for (unsigned s = 0; s < bits; s += 3) v.push_back((1ULL << s) & m);
  for (int i = 0; i < 60; ++i) {
    unsigned len = 1 + (unsigned)(rng()() % bits);
    v.push_back(rng()() & maskOf(len));
  }
  return v;
}

TEST(IntHelpers, MatchTheOperatorsAtEveryWidth) {
  for (const IntWidth &w : kWidths) {
    SCOPED_TRACE(w.name);
    const uint64_t m = maskOf(w.bits);
    const std::vector<uint64_t> ops = operands(w.bits);
    for (uint64_t a : ops) {
      for (uint64_t b : ops) {
        // Multiplication: the low bits, whatever the signedness.
        ASSERT_EQ(w.mul(a, b), (a * b) & m) << a << " * " << b;
        // Unsigned: n / d and n % d, the divisor first.
        ASSERT_EQ(w.udiv(b, a), b == 0 ? 0 : a / b) << a << " / " << b;
        ASSERT_EQ(w.umod(b, a), b == 0 ? a : a % b) << a << " % " << b;
        // Signed, truncating; the most negative value over -1 wraps.
        const int64_t sa = signExtend(a, w.bits), sb = signExtend(b, w.bits);
        int64_t q, r;
        if (sb == 0) {
          q = 0;
          r = sa;
        } else if (sb == -1) {
          q = signExtend(0 - (uint64_t)sa, w.bits);
          r = 0;
        } else {
          q = sa / sb;
          r = sa % sb;
        }
        ASSERT_EQ(w.sdiv(sb, sa), q) << sa << " / " << sb;
        ASSERT_EQ(w.smod(sb, sa), r) << sa << " % " << sb;
      }
    }
  }
}

TEST(IntHelpers, TwentyFourBitResultsKeepTwentyFourBits) {
  // On the host the 24-bit types are wider: every result must still be a
  // 24-bit value (sign-extended when signed).
  EXPECT_EQ(__tmul(0xFFFFFF, 0xFFFFFF), 1u);
  EXPECT_EQ(__tmul(0x800000, 2), 0u);
  EXPECT_EQ(__atdiv(-1, -0x800000), -0x800000);
  EXPECT_EQ(__atmod(7, -0x800000), -4);
  EXPECT_EQ(__ltdiv(1, 0xFFFFFF), 0xFFFFFFu);
}

TEST(IntHelpers, AssigningMultiplyStoresAndReturnsTheProduct) {
  uint64_t x = 0x123456789ULL;
  EXPECT_EQ(__asomul(0x1000, &x), 0x123456789000ULL);
  EXPECT_EQ(x, 0x123456789000ULL);
  x = ~0ULL;
  EXPECT_EQ(__asomul(~0ULL, &x), 1u);
}

// ---- floating point ---------------------------------------------------------------

uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
float floatOf(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// The exact value of a 24-bit float (sign, 8-bit exponent, 15 fraction bits).
long double value24(uint32_t b) {
  const unsigned e = (b >> 15) & 0xFF;
  const long double s = (b & 0x800000) ? -1.0L : 1.0L;
  if (e == 0) return s * 0.0L;
  if (e == 255) return (b & 0x7FFF) ? NAN : s * INFINITY;
  return s * std::ldexp(1.0L + (long double)(b & 0x7FFF) / 32768.0L, (int)e - 127);
}

// A value rounded to the 24-bit format: to nearest, ties to even; results
// below the smallest normal number become zero.
uint32_t to24(long double v) {
  if (std::isnan(v)) return 0x7FC000;
  const uint32_t sign = std::signbit(v) ? 0x800000 : 0;
  v = std::fabs(v);
  if (std::isinf(v)) return sign | 0x7F8000;
  if (v == 0) return sign;
  int e;
  long double fr = std::frexp(v, &e);  // v = fr * 2^e, fr in [0.5, 1)
  long double m = std::nearbyint(std::ldexp(fr, 16));  // 16 significant bits
  if (m >= 65536.0L) {
    m /= 2;
    ++e;
  }
  const int biased = e - 1 + 127;
  if (biased >= 255) return sign | 0x7F8000;
  if (biased <= 0) return sign;
  return sign | ((uint32_t)biased << 15) | ((uint32_t)m & 0x7FFF);
}

bool isNan24(uint32_t b) { return ((b >> 15) & 0xFF) == 0xFF && (b & 0x7FFF); }

// Random normal operands of a format, of every exponent, and edge values.
std::vector<uint32_t> floatOperands(bool f24, int randoms) {
  std::vector<uint32_t> v;
  if (f24) {
    v = {0, 0x800000, 0x3F8000, 0xBF8000, 0x400000, 0x7F7FFF, 0x008000, 0x7F8000, 0xFF8000, 0x7FC000, 0x3FFFFF};
  } else {
    v = {0, 0x80000000, bitsOf(1.0f), bitsOf(-1.0f), bitsOf(2.0f), bitsOf(3.4028235e38f), bitsOf(1.17549435e-38f),
         bitsOf(INFINITY), bitsOf(-INFINITY), bitsOf(NAN), bitsOf(0.1f), bitsOf(1.0000001f)};
  }
  for (int i = 0; i < randoms; ++i) {
    const uint64_t r = rng()();
    // Exponents mostly near 1.0 so that sums cancel and carry, some anywhere.
    unsigned e = (r & 3) ? 127 - 12 + (unsigned)((r >> 2) % 25) : 1 + (unsigned)((r >> 2) % 254);
    if (f24)
      v.push_back((uint32_t)(((r >> 40) & 1) << 23) | (e << 15) | (uint32_t)((r >> 12) & 0x7FFF));
    else
      v.push_back((uint32_t)(((r >> 40) & 1) << 31) | (e << 23) | (uint32_t)((r >> 12) & 0x7FFFFF));
  }
  return v;
}

// Compares a 32-bit result with the host's float result.
void expectFl(uint32_t got, float want, const char *what, uint32_t a, uint32_t b) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(floatOf(got))) << what << std::hex << " " << a << " " << b;
    return;
  }
  // Results in or next to the denormal range are flushed: not compared.
  if (want != 0 && std::fabs(want) <= 2 * 1.17549435e-38f) return;
  EXPECT_EQ(got, bitsOf(want)) << what << std::hex << " " << a << " " << b << " = " << want;
}

void expectFt(uint32_t got, long double exact, const char *what, uint32_t a, uint32_t b) {
  if (std::isnan(exact)) {
    EXPECT_TRUE(isNan24(got)) << what << std::hex << " " << a << " " << b;
    return;
  }
  if (exact != 0 && std::fabs(exact) <= std::ldexp(2.0L, -126)) return;
  EXPECT_EQ(got, to24(exact)) << what << std::hex << " " << a << " " << b;
}

TEST(FloatHelpers, ThirtyTwoBitOperationsRoundLikeTheHost) {
  const std::vector<uint32_t> ops = floatOperands(false, 70);
  for (uint32_t a : ops) {
    for (uint32_t b : ops) {
      const float x = floatOf(a), y = floatOf(b);
      // The right operand first.
      expectFl(__fladd(b, a), x + y, "+", a, b);
      expectFl(__flsub(b, a), x - y, "-", a, b);
      expectFl(__flmul(b, a), x * y, "*", a, b);
      expectFl(__fldiv(b, a), x / y, "/", a, b);
      // Comparisons in source order.
      EXPECT_EQ(__flge(a, b), x >= y ? 1 : 0) << std::hex << a << " >= " << b;
      EXPECT_EQ(__fleq(a, b), x == y ? 1 : 0) << std::hex << a << " == " << b;
    }
    EXPECT_EQ(__flneg(a), a ^ 0x80000000u);
  }
}

TEST(FloatHelpers, TwentyFourBitOperationsRoundToNearest) {
  const std::vector<uint32_t> ops = floatOperands(true, 70);
  for (uint32_t a : ops) {
    for (uint32_t b : ops) {
      const long double x = value24(a), y = value24(b);
      expectFt(__ftadd(b, a), x + y, "+", a, b);
      expectFt(__ftsub(b, a), x - y, "-", a, b);
      expectFt(__ftmul(b, a), x * y, "*", a, b);
      // The quotient in long double is close enough for its rounding to
      // 16 bits to be the exact one.
      expectFt(__ftdiv(b, a), x / y, "/", a, b);
      EXPECT_EQ(__ftge(a, b), x >= y ? 1 : 0) << std::hex << a << " >= " << b;
    }
    EXPECT_EQ(__ftneg(a), a ^ 0x800000u);
  }
}

TEST(FloatHelpers, SignedZerosAndSpecialValues) {
  const uint32_t pz = 0, nz = 0x80000000u;
  EXPECT_EQ(__fladd(nz, nz), nz);  // -0 + -0
  EXPECT_EQ(__fladd(pz, nz), pz);  // -0 + 0
  EXPECT_EQ(__flsub(bitsOf(1.5f), bitsOf(1.5f)), pz);
  EXPECT_EQ(__fleq(pz, nz), 1);
  EXPECT_EQ(__flge(nz, pz), 1);
  EXPECT_TRUE(std::isnan(floatOf(__fldiv(pz, pz))));
  EXPECT_EQ(__fldiv(pz, bitsOf(-3.0f)), bitsOf(-INFINITY));  // -3 / 0
  EXPECT_EQ(__flmul(bitsOf(3e38f), bitsOf(3e38f)), bitsOf(INFINITY));
  EXPECT_EQ(__flmul(bitsOf(1e-30f), bitsOf(1e-30f)), pz);  // underflow
  // A denormal operand counts as zero.
  EXPECT_EQ(__fladd(1, pz), pz);
  EXPECT_EQ(__fleq(1, pz), 1);
  EXPECT_EQ(__ftadd(0x800000, 0x800000), 0x800000u);
  EXPECT_TRUE(isNan24(__ftsub(0x7F8000, 0x7F8000)));  // inf - inf
}

// Values of 2^31 up to 2^32 give their low 32 bits, so that the conversion
// to unsigned long (which goes through the same helper) is exact; beyond
// that the result saturates by the sign.
TEST(FloatHelpers, FloatToLongTruncatesAndSaturates) {
  struct {
    float v;
    int32_t want;
  } cases[] = {{0.0f, 0},          {0.99f, 0},         {-0.99f, 0},        {1.0f, 1},
               {-1.5f, -1},        {123456.7f, 123456}, {-8388607.5f, -8388607}, {2147483520.0f, 2147483520},
               {-2147483648.0f, INT32_MIN}, {3e9f, (int32_t)3000000000u}, {-3e9f, (int32_t)1294967296},
               {4294901760.0f, (int32_t)0xFFFF0000u}, {5e9f, INT32_MAX}, {-5e9f, INT32_MIN}, {INFINITY, INT32_MAX},
               {NAN, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(__fltol(bitsOf(c.v)), c.want) << c.v;
    const uint32_t f24 = to24(c.v);
    const long double v24 = value24(f24);
    if (std::fabs(v24) < 2147483648.0L || std::isnan(v24))
      EXPECT_EQ(__fttol(f24), std::isnan(v24) ? 0 : (int32_t)std::trunc(v24)) << c.v;
    else if (std::fabs(v24) < 4294967296.0L)
      EXPECT_EQ(__fttol(f24), (int32_t)(uint32_t)(int64_t)std::trunc(v24)) << c.v;
    else
      EXPECT_EQ(__fttol(f24), v24 < 0 ? INT32_MIN : INT32_MAX) << c.v;
  }
}

TEST(FloatHelpers, IntegersConvertWithRounding) {
  std::vector<uint64_t> vals = {0, 1, 2, 255, 0x7F, 0x80, 0xFFFF, 0x8000, 0xFFFFFF, 0x800001, 0xFFFFFFFF,
                                0x80000000, 0x7FFFFFFF, 0x1000001, 0x1000003, ~0ULL, 1ULL << 63, 0x20000000000001ULL};
  for (int i = 0; i < 3000; ++i) vals.push_back(rng()() >> (rng()() % 64));
  for (uint64_t v : vals) {
    const uint32_t v32 = (uint32_t)v;
    const int32_t s32 = (int32_t)v32;
    // 32-bit float: one helper for every width, with a signedness flag.
    ASSERT_EQ(__xxtofl(0, v32), bitsOf((float)v32)) << v32;
    ASSERT_EQ(__xxtofl(1, v32), bitsOf((float)s32)) << s32;
    ASSERT_EQ(__xotofl(0, v), bitsOf((float)v)) << v;
    ASSERT_EQ(__xotofl(1, v), bitsOf((float)(int64_t)v)) << (int64_t)v;
    // 24-bit float: one helper per width and signedness.
    ASSERT_EQ(__lbtoft((uint8_t)v), to24((uint8_t)v));
    ASSERT_EQ(__abtoft((int8_t)v), to24((int8_t)v));
    ASSERT_EQ(__lwtoft((uint16_t)v), to24((uint16_t)v));
    ASSERT_EQ(__awtoft((int16_t)v), to24((int16_t)v));
    ASSERT_EQ(__lttoft(v32 & 0xFFFFFF), to24(v32 & 0xFFFFFF));
    ASSERT_EQ(__attoft((int32_t)(v32 << 8) >> 8), to24((int32_t)(v32 << 8) >> 8));
    ASSERT_EQ(__lltoft(v32), to24(v32));
    ASSERT_EQ(__altoft(s32), to24(s32));
    ASSERT_EQ(__lotoft(v), to24((long double)v)) << v;
    ASSERT_EQ(__aotoft((int64_t)v), to24((long double)(int64_t)v)) << (int64_t)v;
  }
}

}  // namespace
