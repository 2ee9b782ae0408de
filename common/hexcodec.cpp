// Intel HEX and S-record lines (see hexcodec.h).
//
// Both directions go through tables: a byte becomes its two digits by one
// lookup, and a digit its value by one lookup, so a record is written into
// the string's room for it at once, and a record whose text is whole
// and valid is decoded in one pass without a test per character.  A record
// that is short or holds a character other than a hex digit takes the
// careful path, which stops at the first bad pair and reports where.
#include "common/hexcodec.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kNotDigit = 0x80;

// The value of each character as a hex digit; kNotDigit for any other.
constexpr std::array<uint8_t, 256> kDigitValue = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; c++) {
    if (c >= '0' && c <= '9') t[c] = static_cast<uint8_t>(c - '0');
    else if (c >= 'A' && c <= 'F') t[c] = static_cast<uint8_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') t[c] = static_cast<uint8_t>(c - 'a' + 10);
    else t[c] = kNotDigit;
  }
  return t;
}();

// The two upper-case digits of every byte, high digit first.
constexpr std::array<char, 512> kByteDigits = [] {
  std::array<char, 512> t{};
  const char digits[] = "0123456789ABCDEF";
  for (unsigned b = 0; b < 256; b++) {
    t[2 * b] = digits[b >> 4];
    t[2 * b + 1] = digits[b & 15];
  }
  return t;
}();

inline char *putByte(char *p, unsigned b) {
  std::memcpy(p, &kByteDigits[2 * (b & 0xFFu)], 2);
  return p + 2;
}

// The next two hex digits of the text as a byte; -1 for anything else (the
// end of the text included).  The cursor moves only past a whole pair.
int readByte(const uint8_t *text, size_t length, size_t &pos) {
  if (pos > length || length - pos < 2) return -1;
  const unsigned hi = kDigitValue[text[pos]], lo = kDigitValue[text[pos + 1]];
  if ((hi | lo) & kNotDigit) return -1;
  pos += 2;
  return static_cast<int>(hi << 4 | lo);
}

// `n` bytes from the digit pairs at p into out, their sum added to `sum`;
// false at the first character that is not a hex digit.  (A test per pair,
// well predicted, costs less than the vector form of the loop it prevents.)
inline bool decodePairs(const uint8_t *p, unsigned n, uint8_t *out, unsigned &sum) {
  unsigned s = sum;
  for (unsigned i = 0; i < n; i++) {
    const unsigned hi = kDigitValue[p[2 * i]], lo = kDigitValue[p[2 * i + 1]];
    if ((hi | lo) & kNotDigit) return false;
    const unsigned b = hi << 4 | lo;
    out[i] = static_cast<uint8_t>(b);
    s += b;
  }
  sum = s;
  return true;
}

// Moves pos just past the next `start` character; false when there is none.
bool skipTo(const uint8_t *text, size_t length, size_t &pos, uint8_t start) {
  const void *at = pos < length ? std::memchr(text + pos, start, length - pos) : nullptr;
  if (!at) {
    pos = length;
    return false;
  }
  pos = static_cast<size_t>(static_cast<const uint8_t *>(at) - text) + 1;
  return true;
}

}  // namespace

void hex_appendDigits(std::string &s, uint32_t v, int digits) {
  for (int i = digits - 1; i >= 0; i--) s += kByteDigits[2 * ((v >> (4 * i)) & 15) + 1];
}

// record: ':' count addr-hi addr-lo type data{count} checksum
void hex_appendIntel(std::string &s, uint8_t type, uint16_t address, const uint8_t *data, size_t n) {
  const size_t at = s.size();
  s.resize(at + 1 + 2 * (5 + n));
  char *p = &s[at];
  *p++ = ':';
  p = putByte(p, static_cast<unsigned>(n));
  p = putByte(p, address >> 8u);
  p = putByte(p, address & 0xFFu);
  p = putByte(p, type);
  unsigned sum = static_cast<unsigned>(n) + (address >> 8u) + (address & 0xFFu) + type;
  for (size_t i = 0; i < n; i++) {
    p = putByte(p, data[i]);
    sum += data[i];
  }
  putByte(p, 0x100u - (sum & 0xFFu));
}

// record: 'S' type count address{addrBytes} data{n} checksum, where count is
// n + addrBytes + 1 (the bytes after it)
void hex_appendSrec(std::string &s, char type, unsigned addrBytes, uint32_t address,
                    const uint8_t *data, size_t n) {
  const size_t at = s.size();
  s.resize(at + 2 + 2 * (2 + addrBytes + n));
  char *p = &s[at];
  *p++ = 'S';
  *p++ = type;
  const uint32_t count = static_cast<uint32_t>(n) + addrBytes + 1;
  p = putByte(p, count);
  uint32_t sum = count;
  for (int i = static_cast<int>(addrBytes) - 1; i >= 0; i--) {
    const unsigned b = (address >> (8 * i)) & 0xFFu;
    p = putByte(p, b);
    sum += b;
  }
  for (size_t i = 0; i < n; i++) {
    p = putByte(p, data[i]);
    sum += data[i];
  }
  putByte(p, ~sum);
}

unsigned hex_srecAddressBytes(char type) {
  switch (type) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
  }
}

HexStatus hex_decodeIntel(const uint8_t *text, size_t length, size_t &pos, HexRecord &rec) {
  if (!skipTo(text, length, pos, ':')) return HexStatus::NoRecord;
  // The whole record in the text and every character a digit: one pass.
  if (length - pos >= 10) {
    const uint8_t *p = text + pos;
    const unsigned count = static_cast<unsigned>(kDigitValue[p[0]] << 4 | kDigitValue[p[1]]) & 0xFFu;
    if (length - pos >= 2 * (static_cast<size_t>(count) + 5)) {
      uint8_t head[4], check;
      unsigned sum = 0;
      if (decodePairs(p, 4, head, sum) && decodePairs(p + 8, count, rec.data, sum) &&
          decodePairs(p + 8 + 2 * count, 1, &check, sum)) {
        rec.count = head[0];
        rec.address = static_cast<uint32_t>(head[1] << 8 | head[2]);
        rec.type = head[3];
        rec.checksumOk = (sum & 0xFFu) == 0;
        pos += 2 * (static_cast<size_t>(count) + 5);
        return HexStatus::Ok;
      }
    }
  }
  int head[4];
  for (int &h : head)
    if ((h = readByte(text, length, pos)) < 0) return HexStatus::Bad;
  rec.count = static_cast<uint8_t>(head[0]);
  rec.address = static_cast<uint32_t>(head[1] << 8 | head[2]);
  rec.type = static_cast<uint8_t>(head[3]);
  uint8_t sum = static_cast<uint8_t>(head[0] + head[1] + head[2] + head[3]);
  for (unsigned i = 0; i < rec.count; i++) {
    int b = readByte(text, length, pos);
    if (b < 0) return HexStatus::Bad;
    rec.data[i] = static_cast<uint8_t>(b);
    sum = static_cast<uint8_t>(sum + b);
  }
  int check = readByte(text, length, pos);
  if (check < 0) return HexStatus::Bad;
  rec.checksumOk = static_cast<uint8_t>(sum + check) == 0;
  return HexStatus::Ok;
}

HexStatus hex_decodeSrec(const uint8_t *text, size_t length, size_t &pos, HexRecord &rec) {
  if (!skipTo(text, length, pos, 'S')) return HexStatus::NoRecord;
  if (pos >= length) return HexStatus::Bad;
  const char type = static_cast<char>(text[pos]);
  const unsigned addrBytes = hex_srecAddressBytes(type);
  if (addrBytes == 0) return HexStatus::Bad;
  pos++;
  // The whole record in the text and every character a digit: one pass.
  if (length - pos >= 2) {
    const uint8_t *p = text + pos;
    const unsigned count = static_cast<unsigned>(kDigitValue[p[0]] << 4 | kDigitValue[p[1]]) & 0xFFu;
    if (count >= addrBytes + 1 && length - pos >= 2 * (static_cast<size_t>(count) + 1)) {
      uint8_t addr[4], check;
      unsigned sum = count;
      const unsigned n = count - addrBytes - 1;
      if (!((kDigitValue[p[0]] | kDigitValue[p[1]]) & kNotDigit) &&
          decodePairs(p + 2, addrBytes, addr, sum) &&
          decodePairs(p + 2 + 2 * addrBytes, n, rec.data, sum) &&
          decodePairs(p + 2 + 2 * (addrBytes + n), 1, &check, sum)) {
        uint32_t address = 0;
        for (unsigned i = 0; i < addrBytes; i++) address = address << 8 | addr[i];
        rec.type = static_cast<uint8_t>(type - '0');
        rec.address = address;
        rec.count = static_cast<uint8_t>(n);
        rec.checksumOk = (sum & 0xFFu) == 0xFFu;
        pos += 2 * (static_cast<size_t>(count) + 1);
        return HexStatus::Ok;
      }
    }
  }
  int count = readByte(text, length, pos);
  if (count < 0 || static_cast<unsigned>(count) < addrBytes + 1) return HexStatus::Bad;
  uint32_t sum = static_cast<uint32_t>(count);
  uint32_t address = 0;
  for (unsigned i = 0; i < addrBytes; i++) {
    int b = readByte(text, length, pos);
    if (b < 0) return HexStatus::Bad;
    address = address << 8 | static_cast<uint32_t>(b);
    sum += static_cast<uint32_t>(b);
  }
  rec.type = static_cast<uint8_t>(type - '0');
  rec.address = address;
  rec.count = static_cast<uint8_t>(static_cast<unsigned>(count) - addrBytes - 1);
  for (unsigned i = 0; i < rec.count; i++) {
    int b = readByte(text, length, pos);
    if (b < 0) return HexStatus::Bad;
    rec.data[i] = static_cast<uint8_t>(b);
    sum += static_cast<uint32_t>(b);
  }
  int check = readByte(text, length, pos);
  if (check < 0) return HexStatus::Bad;
  rec.checksumOk = ((sum + static_cast<uint32_t>(check)) & 0xFFu) == 0xFFu;
  return HexStatus::Ok;
}
