// Intel HEX and S-record lines (see hexcodec.h).
#include "common/hexcodec.h"

#include <cstring>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

int digitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The next two hex digits of the text as a byte; -1 for anything else (the
// end of the text included).  The cursor moves only past a whole pair.
int readByte(const uint8_t *text, size_t length, size_t &pos) {
  if (pos > length || length - pos < 2) return -1;
  int hi = digitValue(text[pos]), lo = digitValue(text[pos + 1]);
  if (hi < 0 || lo < 0) return -1;
  pos += 2;
  return hi << 4 | lo;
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
  for (int i = digits - 1; i >= 0; i--) s += kHexDigits[(v >> (4 * i)) & 15];
}

// record: ':' count addr-hi addr-lo type data{count} checksum
void hex_appendIntel(std::string &s, uint8_t type, uint16_t address, const uint8_t *data, size_t n) {
  s += ':';
  hex_appendDigits(s, static_cast<uint32_t>(n), 2);
  hex_appendDigits(s, address, 4);
  hex_appendDigits(s, type, 2);
  uint32_t sum = static_cast<uint32_t>(n) + (address >> 8) + (address & 0xFFu) + type;
  for (size_t i = 0; i < n; i++) {
    hex_appendDigits(s, data[i], 2);
    sum += data[i];
  }
  hex_appendDigits(s, (0x100u - (sum & 0xFFu)) & 0xFFu, 2);
}

// record: 'S' type count address{addrBytes} data{n} checksum, where count is
// n + addrBytes + 1 (the bytes after it)
void hex_appendSrec(std::string &s, char type, unsigned addrBytes, uint32_t address,
                    const uint8_t *data, size_t n) {
  s += 'S';
  s += type;
  uint32_t count = static_cast<uint32_t>(n) + addrBytes + 1;
  hex_appendDigits(s, count, 2);
  uint32_t sum = count;
  for (int i = static_cast<int>(addrBytes) - 1; i >= 0; i--) {
    uint8_t b = static_cast<uint8_t>(address >> (8 * i));
    hex_appendDigits(s, b, 2);
    sum += b;
  }
  for (size_t i = 0; i < n; i++) {
    hex_appendDigits(s, data[i], 2);
    sum += data[i];
  }
  hex_appendDigits(s, ~sum & 0xFFu, 2);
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
