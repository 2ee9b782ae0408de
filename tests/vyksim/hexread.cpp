// A small Intel HEX reader for the simulator: data records (00), end of
// file (01), extended segment (02) and extended linear (04) addresses;
// start records (03, 05) are accepted and ignored.  Every line's length,
// hex digits and checksum are checked.
#include <cstdio>

#include "tests/vyksim/sim.h"

namespace vyksim {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool readHex(const std::string &text, std::vector<std::pair<uint32_t, uint8_t>> &bytes, std::string &error) {
  uint32_t base = 0;
  unsigned lineNo = 0;
  bool ended = false;
  size_t pos = 0;
  auto bad = [&](const char *what) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "line %u: %s", lineNo, what);
    error = buf;
    return false;
  };
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    if (ended) return bad("data after the end-of-file record");
    if (line[0] != ':') return bad("a record must start with ':'");
    if (line.size() < 11 || (line.size() - 1) % 2 != 0) return bad("bad record length");
    std::vector<uint8_t> rec;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      int hi = hexDigit(line[i]), lo = hexDigit(line[i + 1]);
      if (hi < 0 || lo < 0) return bad("bad hex digit");
      rec.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    uint32_t count = rec[0];
    if (rec.size() != count + 5) return bad("byte count does not match the record");
    uint8_t sum = 0;
    for (uint8_t b : rec) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) return bad("checksum mismatch");
    uint32_t offset = static_cast<uint32_t>(rec[1]) << 8 | rec[2];
    switch (rec[3]) {
      case 0x00:
        for (uint32_t i = 0; i < count; ++i) bytes.push_back({base + ((offset + i) & 0xFFFF), rec[4 + i]});
        break;
      case 0x01: ended = true; break;
      case 0x02:
        if (count != 2) return bad("bad extended segment address record");
        base = (static_cast<uint32_t>(rec[4]) << 8 | rec[5]) << 4;
        break;
      case 0x04:
        if (count != 2) return bad("bad extended linear address record");
        base = (static_cast<uint32_t>(rec[4]) << 8 | rec[5]) << 16;
        break;
      case 0x03:
      case 0x05: break;
      default: return bad("unknown record type");
    }
  }
  if (!ended) {
    ++lineNo;
    return bad("no end-of-file record");
  }
  return true;
}

}  // namespace vyksim
