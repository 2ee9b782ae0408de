// UBROF, the relocatable object format of another toolchain: merrow
// recognises such a file and prints its records with a running CRC check;
// it reads nothing of it into the program model and writes nothing.
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "common/alert.h"
#include "merrow/merrow.h"

namespace {

// Checks the signature of a UBROF stream and prints its records in file order. The reader's byte
// method is the one place that takes bytes from the file, so CRC, byte count and position stay in
// step whichever helper is used. ubrof_dump loops over tag bytes, decodes the body that each tag
// implies, and carries segment and address from origin records to the data records after them. A
// CRC record is compared with the running sum and starts a new one. End of file is remembered in
// eof, which the loop tests after a record.
struct UbrofReader {
  UbrofReader(FILE *f, bool keep) : in(f), keepHistory(keep) {}
  FILE *in;
  bool keepHistory;
  uint16_t crc = 0;
  std::vector<uint8_t> history;
  unsigned long count = 0;
  unsigned long position = 0;
  bool eof = false;

  void feed(uint8_t b) {
    for (int bit = 0; bit < 8; ++bit) {
      // Bits enter lowest first while the register shifts left. With crc 0 and byte 0x01, the
      // first step gives 0x8005 and the second 0x800F. The local in hides the stream member of the
      // same name.
      const bool in = (b >> bit) & 1, top = (crc >> 15) & 1;
      crc = static_cast<uint16_t>(crc << 1);
      if (in != top) crc ^= 0x8005;
    }
    // The history serves the hex dump after a CRC mismatch and stops growing at 4096 bytes, while
    // count goes on.
    if (keepHistory && history.size() < 4096) history.push_back(b);
    ++count;
  }
  int byte() {
    const int c = std::fgetc(in);
    if (c == EOF) {
      eof = true;
      return -1;
    }
    ++position;
    feed(static_cast<uint8_t>(c));
    return c;
  }
  // Stops at the first missing byte and returns false; bytes already stored in out stay there, so
  // callers that ignore the result zero the buffer first.
  bool bytes(uint8_t *out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      const int c = byte();
      if (c < 0) return false;
      out[i] = static_cast<uint8_t>(c);
    }
    return true;
  }
  // The high byte comes first in the file, whatever the host's order: 01 02 gives 0x0102. A short
  // read is reported and returns 0xFFFF; u32 returns 0 in that case.
  uint32_t u16() {
    uint8_t b[2];
    if (!bytes(b, 2)) return msg(1045, 2u), 0xFFFFu;
    return static_cast<uint32_t>(b[0]) << 8 | b[1];
  }
  uint32_t u32() {
    uint8_t b[4];
    if (!bytes(b, 4)) return msg(1045, 4u), 0u;
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
  }
  // A string is one length byte followed by that many characters without a terminator, so it has
  // at most 255. A length of 0 is valid and gives an empty string.
  bool string(std::string &s) {
    const int n = byte();
    if (n < 0) return msg(1045, 1u), msg(1046), false;
    s.resize(static_cast<size_t>(n));
    if (!bytes(reinterpret_cast<uint8_t *>(s.data()), static_cast<uint32_t>(n))) return msg(1045, static_cast<unsigned>(n)), msg(1046), false;
    return true;
  }
  // Starts a new CRC block. position is left alone, because it counts from the start of the file.
  void reset() {
    crc = 0;
    history.clear();
    count = 0;
  }
};

void hexDump(unsigned long addr, const uint8_t *b, size_t n) {
  for (size_t i = 0; i < n; i += 16) {
    std::printf("%04lX:", addr + i);
    const size_t k = std::min<size_t>(16, n - i);
    for (size_t j = 0; j < k; ++j) std::printf(" %02X", b[i + j]);
    // Pads a short last row, three columns for each missing byte, so that the text column lines
    // up. For 20 bytes, the second row has 4 values and 12 gaps.
    for (size_t j = k; j < 16; ++j) std::printf("   ");
    std::printf(" ");
    for (size_t j = 0; j < k; ++j) std::putchar(b[i + j] >= 0x20 && b[i + j] < 0x7F ? b[i + j] : '.');
    std::printf("\n");
  }
}

// The stamp is second, minute, hour, day, month, year. The sixth byte is an offset from 1900 and
// has no range to test.
bool badStamp(const uint8_t *t) { return t[0] > 59 || t[1] > 59 || t[2] >= 24 || t[3] > 31 || t[4] > 12; }

}  // namespace

bool ubrof_identify(MerrowContext &, FILE *in) {
  // Reads up to seven bytes and does not seek back, so the stream is left after them. No history
  // is kept, since nothing is dumped here.
  UbrofReader r(in, false);
  const int first = r.byte();
  if (first < 0) return msg(1044), false;
  if (first != 0xA5) return false;
  uint8_t t[6];
  if (!r.bytes(t, 6)) return msg(1044), false;
  return !badStamp(t);
}

bool ubrof_read(MerrowContext &, FILE *, const char *) { return true; }
bool ubrof_write(MerrowContext &, FILE *, const char *) { return true; }

bool ubrof_dump(MerrowContext &cx, FILE *in) {
  const bool verbose = cx.opt.opt_verbose >= 1;
  UbrofReader r(in, true);
  const int first = r.byte();
  if (first < 0) return msg(1044), true;
  if (first != 0xA5) return msg(1047), false;
  uint8_t t[6];
  if (!r.bytes(t, 6)) return msg(1044), msg(1048), false;
  if (badStamp(t)) return msg(1048), false;
  std::printf("UBROF file: %d/%d/%d %02d:%02d:%02d ", t[5] + 1900, t[4], t[3], t[2], t[1], t[0]);
  unsigned segment = 0;
  unsigned long address = 0;
  for (;;) {
    // These are taken before the tag is read, because a CRC record's value covers the bytes up to
    // its own tag and not the tag itself.
    const unsigned long tagAt = r.position;
    const uint16_t crcBefore = r.crc;
    const unsigned long countBefore = r.count;
    const int tag = r.byte();
    if (tag < 0) return msg(1044), false;
    std::string s;
    switch (tag) {
      // Once the header has been accepted, this tag is the one way to a true result.
      case 0xFF: return true;
      case 0x01: case 0x02: {
        const int kind = r.byte();
        if (kind < 0) return msg(1044), false;
        if (kind == 0) {
          uint8_t b[3] = {};
          r.bytes(b, 3);
          std::printf("Segment: ");
          if (b[0] || b[1] || b[2]) std::printf("%02X %02X %02X %02X ", b[0], b[1], b[2], 0);
          if (!r.string(s)) return false;
          std::printf("\"%s\" ", s.c_str());
          const int flags = r.byte();
          std::printf("flags 0x%X\nStart\tLength\n", flags < 0 ? 0 : flags);
          const int n = r.byte();
          // A count of 0 is a valid segment without parts and ends the record normally; a negative
          // one means the file ended.
          if (n <= 0) {
            std::printf("\n");
            if (n < 0) return msg(1044), false;
            break;
          }
          for (int i = 0; i < n; ++i) {
            const unsigned long start = r.u32(), len = r.u32();
            std::printf("0x%04lX\t0x%04lX\n", start, len);
          }
          std::printf("\n");
        } else {
          const int flags = r.byte(), language = r.byte();
          uint8_t d[3];
          if (flags < 0 || language < 0 || !r.bytes(d, 3)) return msg(1044), msg(1051), false;
          if (d[0] > 31 || d[1] > 12) return msg(1051), false;
          if (!r.string(s)) return false;
          std::printf("Program: \"%s\" %d/%d/%d ", s.c_str(), d[2] + 1900, d[1], d[0]);
          std::printf(" version %d, language 0x%0X, ", kind, language);
          if (language == 0x10) std::printf("(C) ");
          else if (language == 0) std::printf("(Assembler) ");
          // Bits 1 and 2 choose the width and bit 0 the bit order. Flags of 5 give w = 4, so "32
          // bit" and "normal bit order" are both printed.
          const int w = flags & 6;
          std::printf("%s", w == 2 ? "16 bit " : w == 4 ? "32 bit " : w == 6 ? "segmented  " : "8 bit ");
          if (flags & 1) std::printf("normal bit order");
          std::printf("\n");
        }
        break;
      }
      case 0x39: {
        const int n = r.byte();
        if (n < 0) return msg(1044), false;
        std::vector<uint8_t> data(static_cast<size_t>(n));
        if (!r.bytes(data.data(), static_cast<uint32_t>(n))) return msg(1045, static_cast<unsigned>(n)), false;
        std::printf("Data: %d bytes in seg %d at 0x%lX\n", n, static_cast<int>(segment), address);
        if (verbose) hexDump(address, data.data(), data.size());
        // Data records carry no address of their own, so the next one continues here: after an
        // origin of 0x100 and 16 bytes, it starts at 0x110.
        address += static_cast<unsigned long>(n);
        break;
      }
      case 0x3F: {
        const uint32_t value = r.u16();
        if (value != crcBefore) {
          msg(1049, countBefore, static_cast<unsigned>(crcBefore));
          // By now the history also holds the tag and the two CRC bytes, and countBefore cuts them
          // off. After 100 covered bytes it holds 103 and 100 are shown; after 5000 it holds 4096
          // and all of those are shown.
          if (verbose) hexDump(0, r.history.data(), std::min<size_t>(r.history.size(), countBefore));
          return false;
        }
        if (verbose) std::printf("CRC matched at %lX\n", tagAt);
        // Done after the CRC bytes have been read, so that the next block's sum begins with the
        // next tag.
        r.reset();
        break;
      }
      case 0x47: {
        const uint32_t line = r.u16(), seg = r.u16(), end = r.u16();
        const int flags = r.byte();
        const uint32_t value = r.u16();
        std::printf("Statement: line %u", line);
        if (end != line) std::printf("-%u", end);
        std::printf(" seg %X flags ", seg);
        std::printf("%X %X\n", flags < 0 ? 0 : flags, value);
        break;
      }
      case 0x4A: {
        // Nothing of this record is printed, but its fields must still be read to reach the next
        // tag and to keep the CRC right. The string is present just when the byte is 0x11.
        r.u16();
        const int b = r.byte();
        if (b == 0x11 && !r.string(s)) return false;
        break;
      }
      case 0x4C: {
        // Both tables are indexed by the file's own codes, which start at 1. The range tests below
        // keep the null entry 0 and codes past the end from being used.
        static const char *const types[] = {nullptr, "public/abs ", "public/reloc ", "local/abs ", "local/reloc ", "external "};
        static const char *const segs[] = {nullptr, "CODE ", "DATA ", "XDATA ", "IDATA ", "BIT ", "REGISTER ", "CONST "};
        const int type = r.byte();
        const uint32_t segType = r.u16(), addr = r.u32();
        if (!r.string(s)) return false;
        uint8_t x[3] = {};
        r.bytes(x, 3);
        std::printf("Symbol; ");
        if (type >= 1 && type <= 5) std::printf("%s", types[type]);
        else std::printf("type?? 0x%02X ", type < 0 ? 0 : type);
        if (segType >= 1 && segType <= 7) std::printf("%s", segs[segType]);
        else std::printf("segment 0x%X ", segType);
        std::printf("addr = 0x%lX ", static_cast<unsigned long>(addr));
        std::printf(" \"%s\"", s.c_str());
        if (x[0] || x[1] || x[2]) std::printf(" %02X %02X %02X", x[0], x[1], x[2]);
        std::printf("\n");
        break;
      }
      case 0x51: {
        const int seg = r.byte();
        // Origin sets the address and segment that later data records use, until the next origin.
        address = r.u32();
        segment = seg < 0 ? 0 : static_cast<unsigned>(seg);
        if (verbose) std::printf("Origin 0x%lX in segment %d\n", address, static_cast<int>(segment));
        break;
      }
      case 0x52: {
        uint8_t b[5] = {};
        r.bytes(b, 5);
        if (!r.string(s)) return false;
        uint8_t d[6];
        if (!r.bytes(d, 6)) return msg(1044), msg(1050), false;
        if (badStamp(d)) return msg(1050), false;
        std::printf("Debug record: ");
        // The pattern 00 B9 00 00 00 is taken as the usual one and left out; other values are
        // printed.
        if (!(b[0] == 0 && b[1] == 0xB9 && b[2] == 0 && b[3] == 0 && b[4] == 0))
          std::printf("%02X %02X %02X %02X %02X ", b[0], b[1], b[2], b[3], b[4]);
        std::printf("\"%s\" ", s.c_str());
        std::printf("modified %d/%d/%d %02d:%02d:%02d\n", d[5] + 1900, d[4], d[3], d[2], d[1], d[0]);
        break;
      }
      case 0x53: {
        uint8_t b[2] = {};
        r.bytes(b, 2);
        std::printf("Aux record: 0x%02X ", b[0]);
        std::printf("0x%02X\n", b[1]);
        break;
      }
      case 0x54: {
        uint8_t b[2] = {};
        r.bytes(b, 2);
        if (!r.string(s)) return false;
        std::printf("Translator: 0x%02X ", b[0]);
        std::printf("0x%02X ", b[1]);
        std::printf("\"%s\"\n", s.c_str());
        break;
      }
      case 0xBD: {
        static const uint8_t expected[13] = {0x00, 0x00, 0x05, 0xBA, 0x02, 0xBE, 0xFF, 0xBF, 0x02, 0xC0, 0xFF, 0xC1, 0x05};
        const int version = r.byte();
        uint8_t b[13] = {};
        r.bytes(b, 13);
        std::printf("UBROF version %d\n", version < 0 ? 0 : version);
        // A difference from the expected bytes is printed but does not stop the dump.
        if (std::memcmp(b, expected, 13) != 0) {
          std::printf("Funny BD record; should be:\nBD 06 ");
          for (uint8_t e : expected) std::printf("%02X ", e);
          std::printf("but was:\nBD %02X ", version < 0 ? 0 : version);
          for (uint8_t e : b) std::printf("%02X ", e);
          std::printf("\n");
        }
        break;
      }
      case 0xC0: {
        uint8_t b[6] = {};
        r.bytes(b, 6);
        std::printf("C0 record: %02X %02X %02X %02X %02X %02X\n", b[0], b[1], b[2], b[3], b[4], b[5]);
        break;
      }
      // Records have no general length field, so an unknown tag cannot be skipped and the dump has
      // to end.
      default: return msg(1052), false;
    }
    // Catches short reads whose results were not tested above, as in the 0x53 and 0xC0 records,
    // which print zeros for missing bytes.
    if (r.eof) return msg(1044), false;
  }
}
