// Explicit byte-order field helpers for the object and library formats.
//
// Every multi-byte field of an object record body is laid out by the byte
// orders of the file's IDENT record; the record header and every field of a
// library file are always little-endian.  Nothing here casts a buffer to a
// struct: fields are assembled byte by byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t le16_get(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t le32_get(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void le16_put(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void le32_put(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The byte orders of an object file.  order32[i] is the position, within a
// 4-byte field, of the byte of significance i (0 least significant); order16
// likewise for 2-byte fields.  Positions are taken modulo the field width, so
// a damaged IDENT record can never make a reader step outside a field.
struct ByteOrder {
  uint8_t order32[4] = {0, 1, 2, 3};
  uint8_t order16[2] = {0, 1};

  static ByteOrder little() { return ByteOrder{}; }
  static ByteOrder big() {
    ByteOrder b;
    for (int i = 0; i < 4; i++) b.order32[i] = static_cast<uint8_t>(3 - i);
    b.order16[0] = 1;
    b.order16[1] = 0;
    return b;
  }

  uint16_t get16(const uint8_t *f) const {
    return static_cast<uint16_t>(f[order16[0] & 1] | (f[order16[1] & 1] << 8));
  }
  // Written out byte by byte (not as a loop): every 32-bit field of every
  // record is read through here.
  uint32_t get32(const uint8_t *f) const {
    return static_cast<uint32_t>(f[order32[0] & 3]) | (static_cast<uint32_t>(f[order32[1] & 3]) << 8) |
           (static_cast<uint32_t>(f[order32[2] & 3]) << 16) |
           (static_cast<uint32_t>(f[order32[3] & 3]) << 24);
  }
  // A 3-byte field takes its positions from the first three entries of the
  // 32-bit order when the first entry is 0, else from its last three.
  uint32_t get24(const uint8_t *f) const {
    uint32_t v = 0;
    for (int i = 0; i < 3; i++) v |= static_cast<uint32_t>(f[pos24(i)]) << (8 * i);
    return v;
  }
  void put16(uint8_t *f, uint16_t v) const {
    f[order16[0] & 1] = static_cast<uint8_t>(v);
    f[order16[1] & 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(uint8_t *f, uint32_t v) const {
    f[order32[0] & 3] = static_cast<uint8_t>(v);
    f[order32[1] & 3] = static_cast<uint8_t>(v >> 8);
    f[order32[2] & 3] = static_cast<uint8_t>(v >> 16);
    f[order32[3] & 3] = static_cast<uint8_t>(v >> 24);
  }
  void put24(uint8_t *f, uint32_t v) const {
    for (int i = 0; i < 3; i++) f[pos24(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Reads or writes a field of 1 to 4 bytes (the widths of relocated fields).
  uint32_t getN(const uint8_t *f, unsigned bytes) const {
    switch (bytes) {
      case 1: return f[0];
      case 2: return get16(f);
      case 3: return get24(f);
      default: return get32(f);
    }
  }
  void putN(uint8_t *f, unsigned bytes, uint32_t v) const {
    switch (bytes) {
      case 1: f[0] = static_cast<uint8_t>(v); break;
      case 2: put16(f, static_cast<uint16_t>(v)); break;
      case 3: put24(f, v); break;
      default: put32(f, v); break;
    }
  }
  // True for the plain little-endian order {0, 1, 2, 3}, {0, 1}, tested by
  // two whole loads (a reader asks once per record body).
  bool isLittle() const {
    uint32_t a;
    uint16_t b;
    std::memcpy(&a, order32, 4);
    std::memcpy(&b, order16, 2);
    constexpr bool le = std::endian::native == std::endian::little;
    return ((a ^ (le ? 0x03020100u : 0x00010203u)) | (b ^ (le ? 0x0100u : 0x0001u))) == 0;
  }
  bool operator==(const ByteOrder &o) const {
    for (int i = 0; i < 4; i++)
      if (order32[i] != o.order32[i]) return false;
    return order16[0] == o.order16[0] && order16[1] == o.order16[1];
  }

 private:
  unsigned pos24(int i) const {
    unsigned p = order32[0] == 0 ? order32[i] : order32[i + 1];
    return p < 3 ? p : 2;
  }
};
