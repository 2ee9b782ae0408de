// Intel HEX and Motorola S-record images read into data blocks of the
// program model and written back from them.  Every record line is encoded
// and decoded by the shared hex codec; this file gives the records their
// meaning (extended addresses, end records, which types stop the reading).
#include <cctype>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/hexcodec.h"
#include "merrow/merrow.h"

namespace {

constexpr size_t HEX_LINE_MAX = 511;
// The writers put at most this many data bytes in one record; the last piece of a block may be
// shorter.
constexpr size_t PIECE = 16;

// One line without its line end; false at the end of the file.  Longer
// lines are cut to the line limit.
bool readLine(FILE *in, std::string &line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    // Set for a bare line end too, so a blank line comes back as true with empty text and is not
    // taken for the end of the file.
    any = true;
    if (c == '\n') break;
    // Characters past the limit are still read and dropped, so the next call starts at the next
    // line and not in the rest of this one.
    if (line.size() < HEX_LINE_MAX) line.push_back(static_cast<char>(c));
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return any;
}

// The first line without trailing line ends and white space.
std::string firstLine(FILE *in) {
  std::string line;
  // The result is not needed: at the end of the file the line stays empty, and both identify
  // functions refuse an empty line.
  readLine(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

bool allHex(const std::string &s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Expects a character that allHex has accepted; case does not matter, so 'a' and 'A' both give 10.
int digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10); }

HexStatus decode(const std::string &line, bool intel, HexRecord &rec) {
  size_t pos = 0;
  const auto *text = reinterpret_cast<const uint8_t *>(line.data());
  return intel ? hex_decodeIntel(text, line.size(), pos, rec) : hex_decodeSrec(text, line.size(), pos, rec);
}

}  // namespace

bool ihex_identify(MerrowContext &, FILE *in) {
  const std::string line = firstLine(in);
  if (line.empty() || line[0] != ':') return false;
  if ((line.size() - 1) % 2 != 0 || !allHex(line, 1)) return false;
  // The checksum byte brings the sum of a record's bytes to 0 modulo 256: ":00000001FF" adds up to
  // 0x01 + 0xFF = 0x100, whose low byte is 0.
  unsigned sum = 0;
  for (size_t i = 1; i + 1 < line.size(); i += 2) sum += static_cast<unsigned>(digit(line[i]) * 16 + digit(line[i + 1]));
  return (sum & 0xff) == 0;
}

bool ihex_read(MerrowContext &cx, FILE *in, const char *name) {
  std::string line;
  int number = 0;
  uint64_t ext = 0;
  while (readLine(in, line)) {
    ++number;
    HexRecord rec;
    if (line.empty() || line[0] != ':' || decode(line, true, rec) != HexStatus::Ok) {
      msg(635, name, number);
      return false;
    }
    switch (rec.type) {
      case IHEX_DATA: add_data(cx, ext + rec.address, rec.count, rec.data, 0); break;
      case IHEX_END: return true;
      case IHEX_EXT_SEGMENT:
      case IHEX_EXT_LINEAR:
        if (rec.count < 2) {
          msg(635, name, number);
          return false;
        }
        // The two bytes, high one first, become the base of the data records that follow: 08 00
        // gives 0x08000000 in a linear record and 0x8000 in a segment record.
        if (rec.checksumOk)
          ext = static_cast<uint64_t>((rec.data[0] << 8) | rec.data[1]) * (rec.type == IHEX_EXT_LINEAR ? 65536u : 16u);
        break;
      default: break;
    }
    if (!rec.checksumOk) {
      msg(636, name, number);
      return false;
    }
  }
  return true;
}

bool ihex_write(MerrowContext &cx, FILE *out, const char *) {
  std::string text;
  // Reading starts with base 0, as in ihex_read, so data below 0x10000 needs no extended address
  // record before it.
  uint32_t upper = 0;
  for (const DataBlock &d : cx.model.datablocks) {
    for (uint64_t off = 0; off < d.da_len; off += PIECE) {
      const uint64_t addr = d.da_addr + off;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(PIECE, d.da_len - off));
      // Address 0x12345678 gives 0x12340000 here: the extended record carries the bytes 12 34 and
      // the data record the low half 5678. The value is kept across blocks, so the extended record
      // is written when the upper half changes and not per piece.
      const uint32_t hi = static_cast<uint32_t>(addr & ~uint64_t{0xffff});
      if (hi != upper) {
        const uint8_t value[2] = {static_cast<uint8_t>(hi >> 24), static_cast<uint8_t>(hi >> 16)};
        hex_appendIntel(text, IHEX_EXT_LINEAR, 0, value, 2);
        text += '\n';
        upper = hi;
      }
      hex_appendIntel(text, IHEX_DATA, static_cast<uint16_t>(addr), d.da_bytes.data() + off, n);
      text += '\n';
    }
  }
  text += ":00000001FF\n";
  std::fwrite(text.data(), 1, text.size(), out);
  return true;
}

bool srec_identify(MerrowContext &, FILE *in) {
  const std::string line = firstLine(in);
  if (line.size() < 2 || line[0] != 'S' || !std::isdigit(static_cast<unsigned char>(line[1]))) return false;
  // 'S' and the type digit make two characters and the rest are byte pairs, so a whole record has
  // an even length.
  return line.size() % 2 == 0 && allHex(line, 1);
}

bool srec_read(MerrowContext &cx, FILE *in, const char *name) {
  std::string line;
  int number = 0;
  while (readLine(in, line)) {
    ++number;
    // A line that does not start like an S-record, a blank one included, ends the image without an
    // error; the data read before it is kept.
    if (line.size() < 2 || line[0] != 'S' || !std::isdigit(static_cast<unsigned char>(line[1]))) return true;
    const char type = line[1];
    if (type == '0') continue;
    if (type > '3') return true;  // S4 to S9 end the image
    HexRecord rec;
    if (decode(line, false, rec) != HexStatus::Ok) {
      msg(635, name, number);
      return false;
    }
    add_data(cx, rec.address, rec.count, rec.data, 0);
  }
  return true;
}

bool srec_write(MerrowContext &cx, FILE *out, const char *) {
  std::string text;
  for (const DataBlock &d : cx.model.datablocks) {
    for (uint64_t off = 0; off < d.da_len; off += PIECE) {
      const uint64_t addr = d.da_addr + off;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(PIECE, d.da_len - off));
      // Chosen per piece, so one output can mix types: 0xFFF0 gives S1, 0x10000 gives S2 and
      // 0x1000000 gives S3, the shortest address field that holds the address.
      const char type = addr >= 0x1000000 ? '3' : addr < 0x10000 ? '1' : '2';
      hex_appendSrec(text, type, hex_srecAddressBytes(type), static_cast<uint32_t>(addr), d.da_bytes.data() + off, n);
      text += "\r\n";
    }
  }
  std::fwrite(text.data(), 1, text.size(), out);
  return true;
}
