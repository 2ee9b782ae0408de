// Fuzz harness of the shared Intel HEX and S-record decoders: the input is
// read as a text of records in both formats, record by record to its end.
// A decoder must stop at the end of the text whatever the counts claim, and
// it must agree with a plain reference decoder written here (one digit at a
// time, stopping at the first bad pair) on the status, the cursor and the
// record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/hexcodec.h"

namespace {

int ref_digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ref_byte(const uint8_t *t, size_t n, size_t &pos) {
  if (pos > n || n - pos < 2) return -1;
  int hi = ref_digit(t[pos]), lo = ref_digit(t[pos + 1]);
  if (hi < 0 || lo < 0) return -1;
  pos += 2;
  return hi << 4 | lo;
}

bool ref_skip(const uint8_t *t, size_t n, size_t &pos, uint8_t c) {
  while (pos < n && t[pos] != c) pos++;
  if (pos >= n) {
    pos = n;
    return false;
  }
  pos++;
  return true;
}

HexStatus ref_intel(const uint8_t *t, size_t n, size_t &pos, HexRecord &r) {
  if (!ref_skip(t, n, pos, ':')) return HexStatus::NoRecord;
  int h[4];
  for (int &x : h)
    if ((x = ref_byte(t, n, pos)) < 0) return HexStatus::Bad;
  r.count = static_cast<uint8_t>(h[0]);
  r.address = static_cast<uint32_t>(h[1] << 8 | h[2]);
  r.type = static_cast<uint8_t>(h[3]);
  unsigned sum = static_cast<unsigned>(h[0] + h[1] + h[2] + h[3]);
  for (unsigned i = 0; i < r.count; i++) {
    int b = ref_byte(t, n, pos);
    if (b < 0) return HexStatus::Bad;
    r.data[i] = static_cast<uint8_t>(b);
    sum += static_cast<unsigned>(b);
  }
  int c = ref_byte(t, n, pos);
  if (c < 0) return HexStatus::Bad;
  r.checksumOk = ((sum + static_cast<unsigned>(c)) & 0xFF) == 0;
  return HexStatus::Ok;
}

HexStatus ref_srec(const uint8_t *t, size_t n, size_t &pos, HexRecord &r) {
  if (!ref_skip(t, n, pos, 'S')) return HexStatus::NoRecord;
  if (pos >= n) return HexStatus::Bad;
  const char type = static_cast<char>(t[pos]);
  const unsigned ab = hex_srecAddressBytes(type);
  if (ab == 0) return HexStatus::Bad;
  pos++;
  int count = ref_byte(t, n, pos);
  if (count < 0 || static_cast<unsigned>(count) < ab + 1) return HexStatus::Bad;
  unsigned sum = static_cast<unsigned>(count);
  uint32_t address = 0;
  for (unsigned i = 0; i < ab; i++) {
    int b = ref_byte(t, n, pos);
    if (b < 0) return HexStatus::Bad;
    address = address << 8 | static_cast<uint32_t>(b);
    sum += static_cast<unsigned>(b);
  }
  r.type = static_cast<uint8_t>(type - '0');
  r.address = address;
  r.count = static_cast<uint8_t>(static_cast<unsigned>(count) - ab - 1);
  for (unsigned i = 0; i < r.count; i++) {
    int b = ref_byte(t, n, pos);
    if (b < 0) return HexStatus::Bad;
    r.data[i] = static_cast<uint8_t>(b);
    sum += static_cast<unsigned>(b);
  }
  int c = ref_byte(t, n, pos);
  if (c < 0) return HexStatus::Bad;
  r.checksumOk = ((sum + static_cast<unsigned>(c)) & 0xFF) == 0xFF;
  return HexStatus::Ok;
}

using Decoder = HexStatus (*)(const uint8_t *, size_t, size_t &, HexRecord &);

void compare(const uint8_t *data, size_t size, Decoder real, Decoder ref) {
  size_t pos = 0, refPos = 0;
  for (;;) {
    HexRecord got, want;
    HexStatus s = real(data, size, pos, got), w = ref(data, size, refPos, want);
    if (s != w || pos != refPos || pos > size) __builtin_trap();
    if (s == HexStatus::NoRecord) return;
    if (s == HexStatus::Ok &&
        (got.type != want.type || got.address != want.address || got.count != want.count ||
         got.checksumOk != want.checksumOk || std::memcmp(got.data, want.data, got.count) != 0))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  compare(data, size, hex_decodeIntel, ref_intel);
  compare(data, size, hex_decodeSrec, ref_srec);
  return 0;
}
