// The bytes of a structured header (COFF, DOS, CP/M-86, program images,
// segmented executables), its fields written in the header byte order of
// the run (the object's, reversed by -V).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objfmt/byteorder.h"

struct HeaderBytes {
  ByteOrder order;
  std::vector<uint8_t> b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint32_t v) {
    uint8_t f[2];
    order.put16(f, static_cast<uint16_t>(v));
    b.insert(b.end(), f, f + 2);
  }
  void u32(uint32_t v) {
    uint8_t f[4];
    order.put32(f, v);
    b.insert(b.end(), f, f + 4);
  }
  // Little-endian whatever the header order (the DOS header's own fields).
  void le16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
  // An 8-byte name field, cut or padded with zeros.
  void name8(const char *n) {
    uint8_t f[8] = {};
    for (int i = 0; i < 8 && n[i]; i++) f[i] = static_cast<uint8_t>(n[i]);
    b.insert(b.end(), f, f + 8);
  }
};
