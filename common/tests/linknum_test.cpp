// Numbers in linker syntax: radix letters, the "0x" prefix, the decimal
// suffix and where the cursor stops.
#include "common/linknum.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LinkNum, Syntax) {
  struct Case {
    const char *text;
    bool ok;
    // The value is kept modulo 2 to the 32nd: 100000000h is exactly that power, so its row expects
    // 0 with all ten characters used.
    uint32_t value;
    size_t used;  // characters consumed
  } cases[] = {
      {"10", true, 10, 2},          {"10h", true, 16, 3},          {"0FFH", true, 255, 4},
      {"17o", true, 15, 3},         {"17Q", true, 15, 3},          {"0x1F", true, 31, 4},
      {"0X10,", true, 16, 4},       {"0x17o", true, 15, 5},        {"12d", true, 12, 3},
      {"12D-3", true, 12, 3},       {"d", true, 0, 1},             {"0x1d", true, 29, 4},
      {"1F", false, 0, 0},          {"18o", false, 0, 0},          {"0x", false, 0, 0},
      {"-1", false, 0, 0},          {"", false, 0, 0},             {"100000000h", true, 0, 10},
      {"7fffh,2", true, 0x7FFF, 5},
  };
  for (const Case &c : cases) {
    const char *p = c.text;
    // No row expects 12345, so a refused read that wrote to v would show up below.
    uint32_t v = 12345;
    EXPECT_EQ(linknum_read(p, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(static_cast<size_t>(p - c.text), c.used) << c.text;
    } else {
      // A refused read must leave both cursor and value alone, even when leading digits were good,
      // as in 18o.
      EXPECT_EQ(p, c.text) << c.text;
      EXPECT_EQ(v, 12345u) << c.text;
    }
  }
  uint32_t v = 0;
  EXPECT_TRUE(linknum_readWhole("1000h", v));
  EXPECT_EQ(v, 0x1000u);
  // The whole form refuses the trailing comma, where linknum_read would just stop.
  EXPECT_FALSE(linknum_readWhole("1000h,", v));
}

// The checked form tells a value that wrapped from one that fits.
TEST(LinkNum, FitsIn32Bits) {
  struct Case {
    const char *text;
    bool fits;
  } cases[] = {{"0FFFFFFFFh", true}, {"4294967295", true}, {"100000000h", false},
               {"4294967296", false}, {"0x1FFFFFFFF", false}, {"77777777777o", false}};
  for (const Case &c : cases) {
    const char *p = c.text;
    uint32_t v = 0;
    // Starting from the opposite answer makes a call that forgets to set fits fail its row.
    bool fits = !c.fits;
    // A wrapped value still reads as true; only fits tells 4294967296 from 4294967295.
    EXPECT_TRUE(linknum_readChecked(p, v, fits)) << c.text;
    EXPECT_EQ(fits, c.fits) << c.text;
  }
}

}  // namespace
