// Both byte orders, chosen at every call, and the LEB128 encodings.
#include "merrow/byteorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/alert.h"
#include "common/stringcache.h"
#include "merrow/merrow.h"

namespace {

// Checks that the integer writers and readers take the byte order from the options at each call,
// by flipping opt_big_endian between calls on one buffer, and that LEB128 encoding and decoding
// agree. The helpers uleb, sleb and readSleb wrap the pointer-advancing functions and check where
// the pointer ends up.
TEST(ByteOrder, BothOrdersFollowTheSettingAtEveryCall) {
  MerrowOptions o;
  uint8_t b[16] = {};
  EXPECT_EQ(put_u16(o, b, 0x1234), b + 2);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(put_u32(o, b, 0x10203), b + 4);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{3, 2, 1, 0}));
  EXPECT_EQ(get_u32(o, b), 0x10203u);
  o.opt_big_endian = true;
  put_u16(o, b, 0x1234);
  EXPECT_EQ(b[0], 0x12);
  put_u32(o, b, 0x10203);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(get_u32(o, b), 0x10203u);
  put_u64(o, b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(get_u64(o, b), 0x0102030405060708ull);
  // 128 bits: the high half first in big-endian order.
  EXPECT_EQ(put_u128(o, b, 0x1111, 0x2222), b + 16);
  // Bytes 0 to 7 hold the high half and 8 to 15 the low one, each ending in its lowest byte.
  EXPECT_EQ(b[7], 0x22);
  EXPECT_EQ(b[15], 0x11);
  uint64_t lo = 0, hi = 0;
  get_u128(o, b, &lo, &hi);
  EXPECT_EQ(lo, 0x1111u);
  EXPECT_EQ(hi, 0x2222u);
  o.opt_big_endian = false;
  put_u128(o, b, 0x1111, 0x2222);
  EXPECT_EQ(b[0], 0x11);
  EXPECT_EQ(b[8], 0x22);
  // Just the low 8 bits are stored: 0x1FF becomes 0xFF.
  EXPECT_EQ(put_u8(b, 0x1FF), b + 1);
  EXPECT_EQ(get_u8(b), 0xFF);
}

std::vector<uint8_t> uleb(uint64_t v) {
  uint8_t buf[16], *p = buf;
  const uint32_t n = put_uleb128(&p, v);
  EXPECT_EQ(p, buf + n);
  return {buf, p};
}
std::vector<uint8_t> sleb(int64_t v) {
  uint8_t buf[16], *p = buf;
  const uint32_t n = put_sleb128(&p, v);
  EXPECT_EQ(p, buf + n);
  return {buf, p};
}
int64_t readSleb(const std::vector<uint8_t> &b) {
  const uint8_t *p = b.data();
  const int64_t v = get_sleb128(&p, b.data() + b.size());
  EXPECT_EQ(p, b.data() + b.size());
  return v;
}

TEST(Leb128, KnownEncodingsAndRoundTrips) {
  EXPECT_EQ(uleb(0), (std::vector<uint8_t>{0}));
  // 624485 splits into the 7-bit groups 0x65, 0x0E and 0x26, lowest first; the first two get the
  // 0x80 continuation bit.
  EXPECT_EQ(uleb(624485), (std::vector<uint8_t>{0xE5, 0x8E, 0x26}));
  EXPECT_EQ(sleb(-123456), (std::vector<uint8_t>{0xC0, 0xBB, 0x78}));
  EXPECT_EQ(sleb(63), (std::vector<uint8_t>{0x3F}));
  // Bit 6 of the last byte is the sign, so 64 (0x40) needs a further zero byte, while 63 fits in
  // one.
  EXPECT_EQ(sleb(64), (std::vector<uint8_t>{0xC0, 0x00}));
  EXPECT_EQ(sleb(-64), (std::vector<uint8_t>{0x40}));
  EXPECT_EQ(readSleb({0x7F}), -1);
  EXPECT_EQ(readSleb({0x80, 0x7F}), -128);
  EXPECT_EQ(readSleb(sleb(-(int64_t{1} << 33))), -(int64_t{1} << 33));
  // With its sign, -(2^33) takes 34 bits: too many for four groups of 7, but five hold it.
  EXPECT_EQ(sleb(-(int64_t{1} << 33)).size(), 5u);
  for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, INT64_MAX, INT64_MIN, int64_t{1} << 40})
    EXPECT_EQ(readSleb(sleb(v)), v);
  for (uint64_t v : {uint64_t{0}, uint64_t{127}, uint64_t{128}, UINT64_MAX}) {
    const std::vector<uint8_t> b = uleb(v);
    const uint8_t *p = b.data();
    EXPECT_EQ(get_uleb128(&p, b.data() + b.size()), v);
  }
}

TEST(Leb128, ReadersStopAtTheEndOfTheBuffer) {
  const uint8_t cut[] = {0x80, 0x80};
  const uint8_t *p = cut;
  // Both bytes announce a successor; the reader gives the value gathered so far and stops at the
  // end.
  EXPECT_EQ(get_uleb128(&p, cut + 2), 0u);
  EXPECT_EQ(p, cut + 2);
  // Far more continuation bytes than any value needs: no shift beyond 64 bits.
  std::vector<uint8_t> longer(40, 0xFF);
  longer.push_back(0x01);
  p = longer.data();
  (void)get_sleb128(&p, longer.data() + longer.size());
  EXPECT_EQ(p, longer.data() + longer.size());
}

}  // namespace
