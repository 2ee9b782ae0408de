// Text records and binary images.  Hex digits are upper case, every line
// ends with a single line feed.
#include "romform/hexout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/hexcodec.h"
#include "romform/coff.h"
#include "romform/image.h"
#include "romform/progimg.h"
#include "romform/run.h"
#include "romform/segexe.h"
#include "romform/ubrof.h"

namespace {



// ---- Intel HEX ----------------------------------------------------------------

void intelLine(RunState &run, uint8_t type, uint16_t address, const uint8_t *data, size_t n) {
  // The line buffer is shared by the text formats through run.hex, so each record has to start by
  // emptying it.
  run.hex.line.clear();
  hex_appendIntel(run.hex.line, type, address, data, n);
  run.hex.line += '\n';
  run.out.append(run.hex.line);
}

void intelExtended(RunState &run, uint8_t type, uint16_t value) {
  // The value goes out high byte first, whatever the byte order of the object.
  uint8_t v[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  intelLine(run, type, 0, v, 2);
}

void intelData(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  // A 16-bit segment with a 16-bit offset is held to the first megabyte here; linear records have
  // no such limit.
  if (!run.intelLinear && address + n > 0x100000)
    msg_fatal(426, "Intel HEX (extended segment address)", static_cast<unsigned long long>(address + n),
        0x100000ull);
  // The record itself holds 16 address bits, so the upper half is announced whenever it changes.
  // For 0x12345 upper is 0x10000, sent as 0x0001 in a linear record or as segment 0x1000, and the
  // data record carries 0x2345. lastUpper starts at 0, so data in the first 64K needs no such
  // record.
  uint32_t upper = address & 0xFFFF0000u;
  if (upper != run.hex.lastUpper) {
    if (run.intelLinear)
      intelExtended(run, IHEX_EXT_LINEAR, static_cast<uint16_t>(address >> 16));
    else
      intelExtended(run, IHEX_EXT_SEGMENT, static_cast<uint16_t>(upper >> 4));
    run.hex.lastUpper = upper;
  }
  intelLine(run, IHEX_DATA, static_cast<uint16_t>(address), data, n);
}

void intelEnd(RunState &run) {
  // The end record holds just the low 16 bits of the start address, so the base in force must
  // first be made that of the start segment. With startSeg 0x1000 that base is 0x10000; if the
  // last data was there already, nothing is sent.
  if (run.hex.lastUpper != run.startSeg * 16) {
    if (run.intelLinear && run.startSeg == 0)
      intelExtended(run, IHEX_EXT_LINEAR, 0);
    else
      intelExtended(run, IHEX_EXT_SEGMENT, static_cast<uint16_t>(run.startSeg));
  }
  // The end record carries the start address; the final newline of the text
  // formats ends its line.
  run.hex.line.clear();
  hex_appendIntel(run.hex.line, IHEX_END, static_cast<uint16_t>(run.start), nullptr, 0);
  run.out.append(run.hex.line);
}

// ---- Motorola S-records ------------------------------------------------------
void srecLine(RunState &run, char type, unsigned addrBytes, uint32_t address, const uint8_t *data, size_t n) {
  run.hex.line.clear();
  hex_appendSrec(run.hex.line, type, addrBytes, address, data, n);
  run.hex.line += '\n';
  run.out.append(run.hex.line);
}

void motorolaHeader(RunState &run) {
  // The length byte must hold the name: longer names are cut.
  std::string name = run.inName.substr(0, 252);
  // The count byte covers two address bytes, the name and a checksum byte, so 252 + 3 = 255 is the
  // most it can hold.
  srecLine(run, '0', 2, 0, reinterpret_cast<const uint8_t *>(name.data()), name.size());
}

void motorolaData(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  // The shortest address that fits is chosen record by record, so one file can mix the types:
  // 0x1234 goes out as S1 and 0x12345 as S2.
  if (address < 0x10000)
    srecLine(run, '1', 2, address, data, n);
  else if (address < 0x1000000)
    srecLine(run, '2', 3, address, data, n);
  else
    srecLine(run, '3', 4, address, data, n);
}

void motorolaEnd(RunState &run) {
  uint32_t a = run.start;
  // S9, S8 and S7 are the end records with two, three and four address bytes; the choice follows
  // the start address, not the data.
  if (a < 0x10000)
    srecLine(run, '9', 2, a, nullptr, 0);
  else if (a < 0x1000000)
    srecLine(run, '8', 3, a, nullptr, 0);
  else
    srecLine(run, '7', 4, a, nullptr, 0);
  // srecLine has just added a line feed, and write_image adds the closing one for every text
  // format. Without this step the output would end in an empty line.
  run.out.data.pop_back();  // the end record has no newline of its own
}

// ---- TEKHEX -------------------------------------------------------------------
void tekCheckAddress(uint64_t end) {
  // The end is exclusive, so 0x10000 is still allowed: such a record has its last byte at 0xFFFF.
  if (end > 0x10000) msg_fatal(426, "TEKHEX", static_cast<unsigned long long>(end), 0x10000ull);
}

// TEKHEX sums hex digits, not bytes: 0x1234 over four digits gives 1 + 2 + 3 + 4 = 10.
unsigned digitSum(uint32_t v, int digits) {
  unsigned s = 0;
  for (int i = 0; i < digits; i++) s += (v >> (4 * i)) & 15;
  return s;
}

// There are two checksums, one over address and count and one over the data. Bytes 12 34 at 0x0100
// give digit sums of 1 + 2 = 3 and 10, so the line is /0100020312340A.
void tekData(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  tekCheckAddress(static_cast<uint64_t>(address) + n);
  run.hex.line = "/";
  hex_appendDigits(run.hex.line, address & 0xFFFF, 4);
  hex_appendDigits(run.hex.line, static_cast<uint32_t>(n), 2);
  hex_appendDigits(run.hex.line, (digitSum(address & 0xFFFF, 4) + digitSum(static_cast<uint32_t>(n), 2)) & 0xFF, 2);
  unsigned sum = 0;
  for (size_t i = 0; i < n; i++) {
    hex_appendDigits(run.hex.line, data[i], 2);
    sum += digitSum(data[i], 2);
  }
  hex_appendDigits(run.hex.line, sum & 0xFF, 2);
  run.hex.line += '\n';
  run.out.append(run.hex.line);
}

void tekEnd(RunState &run) {
  // One is added to turn the start address into an exclusive end, so 0xFFFF passes and 0x10000 is
  // refused.
  tekCheckAddress(static_cast<uint64_t>(run.start) + 1);
  run.hex.line = "/";
  hex_appendDigits(run.hex.line, run.start & 0xFFFF, 4);
  // The count of zero marks the end record. It adds nothing to the digit sum, and no data checksum
  // follows.
  run.hex.line += "00";
  hex_appendDigits(run.hex.line, digitSum(run.start & 0xFFFF, 4) & 0xFF, 2);
  run.out.append(run.hex.line);
}

// ---- extended TEKHEX ------------------------------------------------------------
int tekCharValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c == '$') return 36;
  if (c == '%') return 37;
  if (c == '.') return 38;
  if (c == '_') return 39;
  if (c >= 'a' && c <= 'z') return c - 'a' + 40;
  return -1;
}

// The length counts all characters after the percent sign: two for itself, one type, two checksum,
// then the body, which may thus have at most 250. The checksum adds the character values of
// length, type and body. Byte 12 at 0x100 has the body 4010012, so the length is 12 (0C), the sum
// 0 + 12 + 6 + 8 = 26 (1A), and the line %0C61A4010012.
void tekhex_ext_record(RunState &run, char type, const std::string &body) {
  if (type < '0' || type > '9') msg_fatal(416, static_cast<int>(static_cast<unsigned char>(type)));
  std::string len;
  hex_appendDigits(len, static_cast<uint32_t>(5 + body.size()), 2);
  unsigned sum = static_cast<unsigned>(tekCharValue(len[0]) + tekCharValue(len[1]) + (type - '0'));
  for (char c : body) {
    int v = tekCharValue(c);
    if (v < 0) msg_fatal(416, static_cast<int>(static_cast<unsigned char>(c)));
    sum += static_cast<unsigned>(v);
  }
  run.hex.line = "%";
  run.hex.line += len;
  run.hex.line += type;
  hex_appendDigits(run.hex.line, sum & 0xFF, 2);
  run.hex.line += body;
  run.hex.line += '\n';
  run.out.append(run.hex.line);
}

void tekExtAddress(std::string &body, uint32_t a) {
  // The leading digit tells how many address digits follow.
  if (a < 0x10000) {
    body += '4';
    hex_appendDigits(body, a, 4);
  } else {
    body += '8';
    hex_appendDigits(body, a, 8);
  }
}

void tekExtData(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  std::string body;
  tekExtAddress(body, address);
  for (size_t i = 0; i < n; i++) hex_appendDigits(body, data[i], 2);
  tekhex_ext_record(run, '6', body);
}

void tekExtEnd(RunState &run) {
  std::string body;
  tekExtAddress(body, run.start);
  tekhex_ext_record(run, '8', body);
}

// ---- binary image -----------------------------------------------------------------

void writeGap(RunState &run, uint64_t from, uint64_t to, int64_t delta) {
  // The range is given in image addresses with an exclusive end, and delta turns them into file
  // offsets. An empty or backward range writes nothing.
  if (to <= from) return;
  // Checked before the string is allocated, so an oversized gap is reported without first asking
  // for that much memory.
  run.out.checkSize(static_cast<uint64_t>(static_cast<int64_t>(to) + delta));
  std::string gap(static_cast<size_t>(to - from), '\0');
  for (uint64_t a = from; a < to; a++) gap[a - from] = static_cast<char>(image_gapByte(run, a));
  run.out.writeAt(static_cast<int64_t>(from) + delta, gap.data(), gap.size());
}

void binaryData(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  // The first record has no gap before it; each later one fills from the highest end so far.
  if (run.hex.binAny && address > run.hex.binLastEnd) writeGap(run, run.hex.binLastEnd, address, run.hex.binDelta);
  run.out.writeAt(static_cast<int64_t>(address) + run.hex.binDelta, data, n);
  run.hex.binAny = true;
  // The maximum keeps the end from moving back when a record lies below one already written, as
  // can happen after rounding.
  run.hex.binLastEnd = std::max<uint64_t>(run.hex.binLastEnd, static_cast<uint64_t>(address) + n);
}

void binaryEnd(RunState &run) {
  if (run.fillEnd) {
    // Without data the fill starts at the address that maps to file offset 0: a delta of -0x100
    // gives 0x100. A positive delta turns into a huge value here, and writeGap then does nothing.
    uint64_t from = run.hex.binAny ? run.hex.binLastEnd : static_cast<uint64_t>(-run.hex.binDelta);
    writeGap(run, from, run.fillEnd, run.hex.binDelta);
  }
}

// ---- the data walk ------------------------------------------------------------------
void emit(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  switch (run.hex.format) {
    case HexFormat::Ubrof: ubrof_data(run, address, data, n); break;
    case HexFormat::Binary: binaryData(run, address, data, n); break;
    case HexFormat::TekExt: tekExtData(run, address, data, n); break;
    case HexFormat::Motorola: motorolaData(run, address, data, n); break;
    case HexFormat::Tekhex: tekData(run, address, data, n); break;
    case HexFormat::Intel: intelData(run, address, data, n); break;
  }
}

unsigned formatMaximum(RunState &run) {
  switch (run.hex.format) {
    case HexFormat::Ubrof: return 255;
    case HexFormat::Binary: return 1024;
    case HexFormat::Tekhex: return 30;
    default: return 32;
  }
}

// The byte at an address beyond a page, for a record raised to the rounding:
// the byte of the adjacent following page (no longer written there), or 0xFF.
uint8_t roundingByte(RunState &run, uint64_t a) {
  ImagePage *p = image_find(run, static_cast<uint32_t>(a / PAGE_SIZE));
  if (!p) return 0xFF;
  // Clearing the mark keeps the text formats from sending the byte again when the walk comes to
  // that page, which relies on pages being visited in ascending order.
  p->written[a % PAGE_SIZE] = 0;
  return p->data[a % PAGE_SIZE];
}

void writeRecords(RunState &run) {
  const bool text = run.hex.format != HexFormat::Binary;
  unsigned maximum = formatMaximum(run);
  // The user's record length can lower the format's maximum but not raise it.
  if (run.maxRecord && run.maxRecord < maximum) maximum = run.maxRecord;
  const uint32_t m = run.rounding;
  // A UBROF data record counts its bytes in one byte.
  if (m && run.hex.format == HexFormat::Ubrof) maximum -= maximum % m;
  std::vector<uint8_t> rec;
  for (ImagePage *p : image_sorted(run)) {
    if (!p->hasData()) continue;
    const uint64_t base = p->base(), pageEnd = base + PAGE_SIZE;
    uint64_t a = p->low;
    // The mask needs m to be a power of two: with m = 4 a low of 0x103 becomes 0x100.
    if (m) a &= ~static_cast<uint64_t>(m - 1);
    while (a < p->high) {
      if (text) {
        while (a < p->high && !p->written[a - base]) a++;
        if (a >= p->high) break;
      }
      size_t len = static_cast<size_t>(std::min<uint64_t>(p->high - a, maximum));
      if (text) {
        // A text record stops at the first unwritten byte. The skip above ended on a written one,
        // so at least one byte is taken and the walk moves on. A binary image keeps the whole
        // stretch, unwritten bytes included.
        size_t k = 0;
        while (k < len && p->written[a - base + k]) k++;
        len = k;
      }
      // A length of 5 with m = 4 becomes 8. The added bytes come from the page data whether
      // written or not, or from roundingByte past the page end.
      if (m && len % m) len += m - len % m;
      rec.resize(len);
      for (size_t i = 0; i < len; i++) {
        uint64_t x = a + i;
        rec[i] = x < pageEnd ? p->data[x - base] : roundingByte(run, x);
      }
      emit(run, static_cast<uint32_t>(a), rec.data(), len);
      a += len;
    }
  }
}

// Depends on the page order, since the first page with data must be the lowest. An empty image
// gives 0.
uint64_t lowestAddress(RunState &run) {
  const auto &pages = image_sorted(run);
  for (ImagePage *p : pages)
    if (p->hasData()) return p->low;
  return 0;
}

}  // namespace

void motorola_symbol(RunState &run, std::string_view name, uint32_t value) {
  std::string line = "SA ";
  line.append(name);
  line += ' ';
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  line += buf;
  line += " 0 -17 1 1\n";
  run.out.append(line);
}

void sym_line(RunState &run, std::string_view name, uint32_t value) {
  std::string line;
  // With xout the line holds the name alone; otherwise the value comes first with at least four
  // digits, so 5 is written as 0005.
  if (!run.xout) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04x ", value);
    line = buf;
  }
  line.append(name);
  line += '\n';
  run.sym.append(line);
}

// Copies the part of the image that lies in the range to file position address + offset. Holes
// between pages are filled only when a fill was given, and nothing is written before the first
// data or after the last.
void write_binary_range(RunState &run, uint64_t address, uint64_t length, int64_t offset) {
  const uint64_t end = address + length;
  bool any = false;
  uint64_t last = 0;
  for (ImagePage *p : image_sorted(run)) {
    if (!p->hasData()) continue;
    uint64_t from = std::max(p->low, address), to = std::min(p->high, end);
    if (from >= to) continue;
    if (any && run.fillGiven && from > last) writeGap(run, last, from, offset);
    run.out.writeAt(static_cast<int64_t>(from) + offset, p->data + (from - p->base()),
                  static_cast<size_t>(to - from));
    any = true;
    last = to;
  }
}

void write_image(RunState &run) {
  run.hex.lastUpper = 0;
  run.hex.binAny = false;
  run.hex.binLastEnd = 0;
  run.hex.binDelta = 0;

  // Early relocation table, checksums, segment descriptors.
  if (!(run.segExe || run.progP || (run.cpm86 && run.large))) write_relocations(run);
  image_checksums(run);
  seg_descriptors(run);

  // Page order and the default start address.
  image_sort(run);
  // Needs the sorted pages, and must come before the prepare steps, as coff_prepare puts run.start
  // in its header.
  if (run.start == NO_START) run.start = static_cast<uint32_t>(lowestAddress(run));

  // The structured images and the data format.
  bool structured = true;
  // The order of these tests is the precedence when several options are set. The segmented
  // executable is written whole by jr_write and skips the record walk.
  if (run.segExe) {
    jr_write(run);
    image_release(run);
    return;
  } else if (run.coff) {
    // Each prepare step returns what must be added to an image address to get its file offset.
    run.hex.binDelta = coff_prepare(run);
  } else if (run.xout) {
    run.hex.binDelta = xout_prepare(run);
  } else if (run.dosMode()) {
    run.hex.binDelta = run.cpm86 ? cpm_prepare(run) : dos_prepare(run);
  } else if (run.progN) {
    run.hex.binDelta = progN_prepare(run);
  } else if (run.progP) {
    run.hex.binDelta = progP_prepare(run);
  } else {
    structured = false;
  }
  if (structured || (!run.ubrof && run.binary)) {
    run.hex.format = HexFormat::Binary;
    if (!structured) {
      run.out.setLimit("binary image", BINARY_LIMIT);
      uint64_t base = run.binBaseSet ? run.binBase : lowestAddress(run);
      // The base is rounded down like the first record in writeRecords. With low 0x103 and
      // rounding 4 that record starts at 0x100; an unrounded base would put it at file offset -3.
      if (!run.binBaseSet && run.rounding) base &= ~static_cast<uint64_t>(run.rounding - 1);
      run.hex.binDelta = -static_cast<int64_t>(base);
    }
  } else if (run.ubrof) {
    run.hex.format = HexFormat::Ubrof;
  } else if (run.tekhexExt) {
    run.hex.format = HexFormat::TekExt;
  } else if (run.motorola) {
    run.hex.format = HexFormat::Motorola;
  } else if (run.tekhex) {
    run.hex.format = HexFormat::Tekhex;
  } else {
    run.hex.format = HexFormat::Intel;
  }

  // Header, data records, end record.
  if (run.hex.format == HexFormat::Motorola) motorolaHeader(run);
  writeRecords(run);
  switch (run.hex.format) {
    case HexFormat::Ubrof: ubrof_end(run); break;
    case HexFormat::Binary: binaryEnd(run); break;
    case HexFormat::TekExt: tekExtEnd(run); break;
    case HexFormat::Motorola: motorolaEnd(run); break;
    case HexFormat::Tekhex: tekEnd(run); break;
    case HexFormat::Intel: intelEnd(run); break;
  }

  // What follows the data.
  image_release(run);
  if (run.coff)
    coff_finish(run);
  else if (run.xout)
    xout_finish(run);
  else if (run.dosMode())
    dos_finish(run);
  else if (run.progP)
    prog_finish(run);

  // The final newline of the text formats.
  if (run.hex.format != HexFormat::Binary && run.hex.format != HexFormat::Ubrof) run.out.appendByte('\n');
}
