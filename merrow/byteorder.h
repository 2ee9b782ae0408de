// The byte order of the binary formats merrow writes and dumps, chosen with
// -b at every call (one row of functions per order), and the LEB128
// encodings of DWARF.  Every reader and writer of those formats goes
// through these, so the byte order is decided in one place.
#pragma once

#include <cstdint>

struct MerrowOptions;

// One row of the byte-order table.
struct ByteOrderRow {
  uint64_t (*get16)(const uint8_t *p);
  uint64_t (*get32)(const uint8_t *p);
  uint64_t (*get64)(const uint8_t *p);
  void (*get128)(const uint8_t *p, uint64_t *low, uint64_t *high);
  uint8_t *(*put16)(uint8_t *p, uint64_t v);
  uint8_t *(*put32)(uint8_t *p, uint64_t v);
  uint8_t *(*put64)(uint8_t *p, uint64_t v);
  uint8_t *(*put128)(uint8_t *p, uint64_t low, uint64_t high);
};

// Row 0 little-endian, row 1 big-endian.
extern const ByteOrderRow byte_order_table[2];
const ByteOrderRow &byte_order(const MerrowOptions &opt);

uint8_t get_u8(const uint8_t *p);
uint8_t *put_u8(uint8_t *p, uint64_t v);
uint64_t get_u16(const MerrowOptions &opt, const uint8_t *p);
uint64_t get_u32(const MerrowOptions &opt, const uint8_t *p);
uint64_t get_u64(const MerrowOptions &opt, const uint8_t *p);
void get_u128(const MerrowOptions &opt, const uint8_t *p, uint64_t *low, uint64_t *high);
uint8_t *put_u16(const MerrowOptions &opt, uint8_t *p, uint64_t v);
uint8_t *put_u32(const MerrowOptions &opt, uint8_t *p, uint64_t v);
uint8_t *put_u64(const MerrowOptions &opt, uint8_t *p, uint64_t v);
uint8_t *put_u128(const MerrowOptions &opt, uint8_t *p, uint64_t low, uint64_t high);

// Writers return the number of bytes written and advance the cursor.
uint32_t put_uleb128(uint8_t **cursor, uint64_t value);
uint32_t put_sleb128(uint8_t **cursor, int64_t value);
// Readers advance the cursor past the encoding; they never read beyond
// `end` (a sequence cut short there ends at it) nor take more than ten
// bytes' worth of bits.
uint64_t get_uleb128(const uint8_t **cursor, const uint8_t *end);
int64_t get_sleb128(const uint8_t **cursor, const uint8_t *end);
