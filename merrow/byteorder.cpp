// Byte-order rows and LEB128 (see byteorder.h).
#include "merrow/byteorder.h"

#include "merrow/merrow.h"

namespace {

// Integers of 2, 4, 8 and 16 bytes are read and written through a table of functions with one row
// per byte order, and the row is picked from the options at each call. The loops here build values
// byte by byte, so neither the host's byte order nor the alignment of the pointer matters. Writers
// return the position after the last byte, which lets calls be chained. The fixed-size calls check
// no bounds, so the caller must provide the room; only the LEB128 readers take an end pointer.
uint64_t getLe(const uint8_t *p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t getBe(const uint8_t *p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
uint8_t *putLe(uint8_t *p, uint64_t v, int n) {
  // Bits above n bytes are dropped: 0x12345 written in 2 bytes becomes 45 23.
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + n;
}
uint8_t *putBe(uint8_t *p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
  return p + n;
}

uint64_t le16(const uint8_t *p) { return getLe(p, 2); }
uint64_t le32(const uint8_t *p) { return getLe(p, 4); }
uint64_t le64(const uint8_t *p) { return getLe(p, 8); }
void le128(const uint8_t *p, uint64_t *lo, uint64_t *hi) { *lo = getLe(p, 8); *hi = getLe(p + 8, 8); }
uint8_t *ple16(uint8_t *p, uint64_t v) { return putLe(p, v, 2); }
uint8_t *ple32(uint8_t *p, uint64_t v) { return putLe(p, v, 4); }
uint8_t *ple64(uint8_t *p, uint64_t v) { return putLe(p, v, 8); }
// The inner call writes the low half and returns the position for the high half; the big-endian
// version swaps the halves as well as the bytes.
uint8_t *ple128(uint8_t *p, uint64_t lo, uint64_t hi) { return putLe(putLe(p, lo, 8), hi, 8); }

uint64_t be16(const uint8_t *p) { return getBe(p, 2); }
uint64_t be32(const uint8_t *p) { return getBe(p, 4); }
uint64_t be64(const uint8_t *p) { return getBe(p, 8); }
void be128(const uint8_t *p, uint64_t *lo, uint64_t *hi) { *hi = getBe(p, 8); *lo = getBe(p + 8, 8); }
uint8_t *pbe16(uint8_t *p, uint64_t v) { return putBe(p, v, 2); }
uint8_t *pbe32(uint8_t *p, uint64_t v) { return putBe(p, v, 4); }
uint8_t *pbe64(uint8_t *p, uint64_t v) { return putBe(p, v, 8); }
uint8_t *pbe128(uint8_t *p, uint64_t lo, uint64_t hi) { return putBe(putBe(p, hi, 8), lo, 8); }

}  // namespace

// The entries are positional and must follow the member order of ByteOrderRow; the row index is
// what byte_order computes from opt_big_endian.
const ByteOrderRow byte_order_table[2] = {
    {le16, le32, le64, le128, ple16, ple32, ple64, ple128},
    {be16, be32, be64, be128, pbe16, pbe32, pbe64, pbe128},
};

const ByteOrderRow &byte_order(const MerrowOptions &opt) { return byte_order_table[opt.opt_big_endian ? 1 : 0]; }

uint8_t get_u8(const uint8_t *p) { return *p; }
uint8_t *put_u8(uint8_t *p, uint64_t v) {
  *p = static_cast<uint8_t>(v);
  return p + 1;
}
uint64_t get_u16(const MerrowOptions &o, const uint8_t *p) { return byte_order(o).get16(p); }
uint64_t get_u32(const MerrowOptions &o, const uint8_t *p) { return byte_order(o).get32(p); }
uint64_t get_u64(const MerrowOptions &o, const uint8_t *p) { return byte_order(o).get64(p); }
void get_u128(const MerrowOptions &o, const uint8_t *p, uint64_t *lo, uint64_t *hi) { byte_order(o).get128(p, lo, hi); }
uint8_t *put_u16(const MerrowOptions &o, uint8_t *p, uint64_t v) { return byte_order(o).put16(p, v); }
uint8_t *put_u32(const MerrowOptions &o, uint8_t *p, uint64_t v) { return byte_order(o).put32(p, v); }
uint8_t *put_u64(const MerrowOptions &o, uint8_t *p, uint64_t v) { return byte_order(o).put64(p, v); }
uint8_t *put_u128(const MerrowOptions &o, uint8_t *p, uint64_t lo, uint64_t hi) {
  return byte_order(o).put128(p, lo, hi);
}

// Seven bits at a time from the least significant end; bit 7 marks every
// byte but the last.
uint32_t put_uleb128(uint8_t **cursor, uint64_t value) {
  uint32_t n = 0;
  // The body runs at least once, so zero still takes one byte. For 300, the low bits 0x2C get the
  // continuation bit and give AC, then the remaining 2 gives 02.
  do {
    uint8_t b = value & 0x7f;
    value >>= 7;
    if (value) b |= 0x80;
    *(*cursor)++ = b;
    ++n;
  } while (value);
  return n;
}

// Arithmetic shifts; stops when the rest is all sign and agrees with bit 6.
uint32_t put_sleb128(uint8_t **cursor, int64_t value) {
  uint32_t n = 0;
  for (;;) {
    uint8_t b = static_cast<uint8_t>(static_cast<uint64_t>(value) & 0x7f);
    value >>= 7;  // arithmetic on every compiler this builds with (C++20)
    // Bit 6 of the last byte is the sign the reader extends. So 64 needs two bytes, C0 00, because
    // 40 alone would read back as -64, while -1 fits in 7F.
    const bool done = (value == 0 && !(b & 0x40)) || (value == -1 && (b & 0x40));
    if (!done) b |= 0x80;
    *(*cursor)++ = b;
    ++n;
    if (done) return n;
  }
}

uint64_t get_uleb128(const uint8_t **cursor, const uint8_t *end) {
  uint64_t v = 0;
  unsigned shift = 0;
  while (*cursor < end) {
    const uint8_t b = *(*cursor)++;
    // Bits past the 64th are ignored, but the cursor still moves over the bytes of an overlong
    // encoding.
    if (shift < 64) v |= static_cast<uint64_t>(b & 0x7f) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
  }
  return v;
}

int64_t get_sleb128(const uint8_t **cursor, const uint8_t *end) {
  uint64_t v = 0;
  unsigned shift = 0;
  uint8_t b = 0;
  while (*cursor < end) {
    b = *(*cursor)++;
    if (shift < 64) v |= static_cast<uint64_t>(b & 0x7f) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
  }
  // For the single byte 7F, v is 0x7F and shift is 7; bit 6 is set, so all bits from 7 up are
  // filled and the result is -1. With no input b stays 0 and the result is 0.
  if (shift < 64 && (b & 0x40)) v |= ~uint64_t{0} << shift;
  return static_cast<int64_t>(v);
}
