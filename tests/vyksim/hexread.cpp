// The simulator's Intel HEX reader: one record a line, decoded by the
// shared codec (common/hexcodec.h); this file gives the records their
// meaning.  Data records (00), end of file (01), extended segment (02) and
// extended linear (04) addresses; start records (03, 05) are accepted and
// ignored.  A line that is not exactly one well-formed record with a good
// checksum is refused with its line number.
#include <cstdio>

#include "common/hexcodec.h"
#include "tests/vyksim/sim.h"

namespace vyksim {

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
    HexRecord rec;
    size_t at = 0;
    auto *p = reinterpret_cast<const uint8_t *>(line.data());
    if (hex_decodeIntel(p, line.size(), at, rec) != HexStatus::Ok) return bad("bad record (a bad hex digit or too short)");
    if (at != line.size()) return bad("more characters than the record's byte count");
    if (!rec.checksumOk) return bad("checksum mismatch");
    switch (rec.type) {
      case IHEX_DATA:
        for (uint32_t i = 0; i < rec.count; ++i) bytes.push_back({base + ((rec.address + i) & 0xFFFF), rec.data[i]});
        break;
      case IHEX_END: ended = true; break;
      case IHEX_EXT_SEGMENT:
        if (rec.count != 2) return bad("bad extended segment address record");
        base = (static_cast<uint32_t>(rec.data[0]) << 8 | rec.data[1]) << 4;
        break;
      case IHEX_EXT_LINEAR:
        if (rec.count != 2) return bad("bad extended linear address record");
        base = (static_cast<uint32_t>(rec.data[0]) << 8 | rec.data[1]) << 16;
        break;
      case IHEX_START_SEGMENT:
      case IHEX_START_LINEAR: break;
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
