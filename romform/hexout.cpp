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

enum class Format { Ubrof, Binary, TekExt, Motorola, Tekhex, Intel };

Format g_format = Format::Intel;
std::string g_line;

// ---- Intel HEX ----------------------------------------------------------------
uint32_t g_lastUpper = 0;

void intelLine(uint8_t type, uint16_t address, const uint8_t *data, size_t n) {
  g_line.clear();
  hex_appendIntel(g_line, type, address, data, n);
  g_line += '\n';
  g.out.append(g_line);
}

void intelExtended(uint8_t type, uint16_t value) {
  uint8_t v[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  intelLine(type, 0, v, 2);
}

void intelData(uint32_t address, const uint8_t *data, size_t n) {
  if (!g.intelLinear && address + n > 0x100000)
    msg_fatal(426, "Intel HEX (extended segment address)", static_cast<unsigned long long>(address + n),
        0x100000ull);
  uint32_t upper = address & 0xFFFF0000u;
  if (upper != g_lastUpper) {
    if (g.intelLinear)
      intelExtended(IHEX_EXT_LINEAR, static_cast<uint16_t>(address >> 16));
    else
      intelExtended(IHEX_EXT_SEGMENT, static_cast<uint16_t>(upper >> 4));
    g_lastUpper = upper;
  }
  intelLine(IHEX_DATA, static_cast<uint16_t>(address), data, n);
}

void intelEnd() {
  if (g_lastUpper != g.startSeg * 16) {
    if (g.intelLinear && g.startSeg == 0)
      intelExtended(IHEX_EXT_LINEAR, 0);
    else
      intelExtended(IHEX_EXT_SEGMENT, static_cast<uint16_t>(g.startSeg));
  }
  // The end record carries the start address; the final newline of the text
  // formats ends its line.
  g_line.clear();
  hex_appendIntel(g_line, IHEX_END, static_cast<uint16_t>(g.start), nullptr, 0);
  g.out.append(g_line);
}

// ---- Motorola S-records ------------------------------------------------------
void srecLine(char type, unsigned addrBytes, uint32_t address, const uint8_t *data, size_t n) {
  g_line.clear();
  hex_appendSrec(g_line, type, addrBytes, address, data, n);
  g_line += '\n';
  g.out.append(g_line);
}

void motorolaHeader() {
  // The length byte must hold the name: longer names are cut.
  std::string name = g.inName.substr(0, 252);
  srecLine('0', 2, 0, reinterpret_cast<const uint8_t *>(name.data()), name.size());
}

void motorolaData(uint32_t address, const uint8_t *data, size_t n) {
  if (address < 0x10000)
    srecLine('1', 2, address, data, n);
  else if (address < 0x1000000)
    srecLine('2', 3, address, data, n);
  else
    srecLine('3', 4, address, data, n);
}

void motorolaEnd() {
  uint32_t a = g.start;
  if (a < 0x10000)
    srecLine('9', 2, a, nullptr, 0);
  else if (a < 0x1000000)
    srecLine('8', 3, a, nullptr, 0);
  else
    srecLine('7', 4, a, nullptr, 0);
  g.out.data.pop_back();  // the end record has no newline of its own
}

// ---- TEKHEX -------------------------------------------------------------------
void tekCheckAddress(uint64_t end) {
  if (end > 0x10000) msg_fatal(426, "TEKHEX", static_cast<unsigned long long>(end), 0x10000ull);
}

unsigned digitSum(uint32_t v, int digits) {
  unsigned s = 0;
  for (int i = 0; i < digits; i++) s += (v >> (4 * i)) & 15;
  return s;
}

void tekData(uint32_t address, const uint8_t *data, size_t n) {
  tekCheckAddress(static_cast<uint64_t>(address) + n);
  g_line = "/";
  hex_appendDigits(g_line, address & 0xFFFF, 4);
  hex_appendDigits(g_line, static_cast<uint32_t>(n), 2);
  hex_appendDigits(g_line, (digitSum(address & 0xFFFF, 4) + digitSum(static_cast<uint32_t>(n), 2)) & 0xFF, 2);
  unsigned sum = 0;
  for (size_t i = 0; i < n; i++) {
    hex_appendDigits(g_line, data[i], 2);
    sum += digitSum(data[i], 2);
  }
  hex_appendDigits(g_line, sum & 0xFF, 2);
  g_line += '\n';
  g.out.append(g_line);
}

void tekEnd() {
  tekCheckAddress(static_cast<uint64_t>(g.start) + 1);
  g_line = "/";
  hex_appendDigits(g_line, g.start & 0xFFFF, 4);
  g_line += "00";
  hex_appendDigits(g_line, digitSum(g.start & 0xFFFF, 4) & 0xFF, 2);
  g.out.append(g_line);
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

void tekhex_ext_record(char type, const std::string &body) {
  if (type < '0' || type > '9') msg_fatal(416, static_cast<int>(static_cast<unsigned char>(type)));
  std::string len;
  hex_appendDigits(len, static_cast<uint32_t>(5 + body.size()), 2);
  unsigned sum = static_cast<unsigned>(tekCharValue(len[0]) + tekCharValue(len[1]) + (type - '0'));
  for (char c : body) {
    int v = tekCharValue(c);
    if (v < 0) msg_fatal(416, static_cast<int>(static_cast<unsigned char>(c)));
    sum += static_cast<unsigned>(v);
  }
  g_line = "%";
  g_line += len;
  g_line += type;
  hex_appendDigits(g_line, sum & 0xFF, 2);
  g_line += body;
  g_line += '\n';
  g.out.append(g_line);
}

void tekExtAddress(std::string &body, uint32_t a) {
  if (a < 0x10000) {
    body += '4';
    hex_appendDigits(body, a, 4);
  } else {
    body += '8';
    hex_appendDigits(body, a, 8);
  }
}

void tekExtData(uint32_t address, const uint8_t *data, size_t n) {
  std::string body;
  tekExtAddress(body, address);
  for (size_t i = 0; i < n; i++) hex_appendDigits(body, data[i], 2);
  tekhex_ext_record('6', body);
}

void tekExtEnd() {
  std::string body;
  tekExtAddress(body, g.start);
  tekhex_ext_record('8', body);
}

// ---- binary image -----------------------------------------------------------------
int64_t g_binDelta = 0;     // file position = address + delta
bool g_binAny = false;
uint64_t g_binLastEnd = 0;  // address after the last run

void writeGap(uint64_t from, uint64_t to, int64_t delta) {
  if (to <= from) return;
  g.out.checkSize(static_cast<uint64_t>(static_cast<int64_t>(to) + delta));
  std::string gap(static_cast<size_t>(to - from), '\0');
  for (uint64_t a = from; a < to; a++) gap[a - from] = static_cast<char>(image_gapByte(a));
  g.out.writeAt(static_cast<int64_t>(from) + delta, gap.data(), gap.size());
}

void binaryData(uint32_t address, const uint8_t *data, size_t n) {
  if (g_binAny && address > g_binLastEnd) writeGap(g_binLastEnd, address, g_binDelta);
  g.out.writeAt(static_cast<int64_t>(address) + g_binDelta, data, n);
  g_binAny = true;
  g_binLastEnd = std::max<uint64_t>(g_binLastEnd, static_cast<uint64_t>(address) + n);
}

void binaryEnd() {
  if (g.fillEnd) {
    uint64_t from = g_binAny ? g_binLastEnd : static_cast<uint64_t>(-g_binDelta);
    writeGap(from, g.fillEnd, g_binDelta);
  }
}

// ---- the data walk ------------------------------------------------------------------
void emit(uint32_t address, const uint8_t *data, size_t n) {
  switch (g_format) {
    case Format::Ubrof: ubrof_data(address, data, n); break;
    case Format::Binary: binaryData(address, data, n); break;
    case Format::TekExt: tekExtData(address, data, n); break;
    case Format::Motorola: motorolaData(address, data, n); break;
    case Format::Tekhex: tekData(address, data, n); break;
    case Format::Intel: intelData(address, data, n); break;
  }
}

unsigned formatMaximum() {
  switch (g_format) {
    case Format::Ubrof: return 255;
    case Format::Binary: return 1024;
    case Format::Tekhex: return 30;
    default: return 32;
  }
}

// The byte at an address beyond a page, for a record raised to the rounding:
// the byte of the adjacent following page (no longer written there), or 0xFF.
uint8_t roundingByte(uint64_t a) {
  ImagePage *p = image_find(static_cast<uint32_t>(a / PAGE_SIZE));
  if (!p) return 0xFF;
  p->written[a % PAGE_SIZE] = 0;
  return p->data[a % PAGE_SIZE];
}

void writeRecords() {
  const bool text = g_format != Format::Binary;
  unsigned maximum = formatMaximum();
  if (g.maxRecord && g.maxRecord < maximum) maximum = g.maxRecord;
  const uint32_t m = g.rounding;
  // A UBROF data record counts its bytes in one byte.
  if (m && g_format == Format::Ubrof) maximum -= maximum % m;
  std::vector<uint8_t> rec;
  for (ImagePage *p : image_sorted()) {
    if (!p->hasData()) continue;
    const uint64_t base = p->base(), pageEnd = base + PAGE_SIZE;
    uint64_t a = p->low;
    if (m) a &= ~static_cast<uint64_t>(m - 1);
    while (a < p->high) {
      if (text) {
        while (a < p->high && !p->written[a - base]) a++;
        if (a >= p->high) break;
      }
      size_t len = static_cast<size_t>(std::min<uint64_t>(p->high - a, maximum));
      if (text) {
        size_t k = 0;
        while (k < len && p->written[a - base + k]) k++;
        len = k;
      }
      if (m && len % m) len += m - len % m;
      rec.resize(len);
      for (size_t i = 0; i < len; i++) {
        uint64_t x = a + i;
        rec[i] = x < pageEnd ? p->data[x - base] : roundingByte(x);
      }
      emit(static_cast<uint32_t>(a), rec.data(), len);
      a += len;
    }
  }
}

uint64_t lowestAddress() {
  const auto &pages = image_sorted();
  for (ImagePage *p : pages)
    if (p->hasData()) return p->low;
  return 0;
}

}  // namespace

void motorola_symbol(std::string_view name, uint32_t value) {
  std::string line = "SA ";
  line.append(name);
  line += ' ';
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  line += buf;
  line += " 0 -17 1 1\n";
  g.out.append(line);
}

void sym_line(std::string_view name, uint32_t value) {
  std::string line;
  if (!g.xout) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04x ", value);
    line = buf;
  }
  line.append(name);
  line += '\n';
  g.sym.append(line);
}

void write_binary_range(uint64_t address, uint64_t length, int64_t offset) {
  const uint64_t end = address + length;
  bool any = false;
  uint64_t last = 0;
  for (ImagePage *p : image_sorted()) {
    if (!p->hasData()) continue;
    uint64_t from = std::max(p->low, address), to = std::min(p->high, end);
    if (from >= to) continue;
    if (any && g.fillGiven && from > last) writeGap(last, from, offset);
    g.out.writeAt(static_cast<int64_t>(from) + offset, p->data + (from - p->base()),
                  static_cast<size_t>(to - from));
    any = true;
    last = to;
  }
}

void write_image() {
  g_lastUpper = 0;
  g_binAny = false;
  g_binLastEnd = 0;
  g_binDelta = 0;

  // Early relocation table, checksums, segment descriptors.
  if (!(g.segExe || g.progP || (g.cpm86 && g.large))) write_relocations();
  image_checksums();
  seg_descriptors();

  // Page order and the default start address.
  image_sort();
  if (g.start == NO_START) g.start = static_cast<uint32_t>(lowestAddress());

  // The structured images and the data format.
  bool structured = true;
  if (g.segExe) {
    jr_write();
    image_release();
    return;
  } else if (g.coff) {
    g_binDelta = coff_prepare();
  } else if (g.xout) {
    g_binDelta = xout_prepare();
  } else if (g.dosMode()) {
    g_binDelta = g.cpm86 ? cpm_prepare() : dos_prepare();
  } else if (g.progN) {
    g_binDelta = progN_prepare();
  } else if (g.progP) {
    g_binDelta = progP_prepare();
  } else {
    structured = false;
  }
  if (structured || (!g.ubrof && g.binary)) {
    g_format = Format::Binary;
    if (!structured) {
      g.out.setLimit("binary image", BINARY_LIMIT);
      uint64_t base = g.binBaseSet ? g.binBase : lowestAddress();
      if (!g.binBaseSet && g.rounding) base &= ~static_cast<uint64_t>(g.rounding - 1);
      g_binDelta = -static_cast<int64_t>(base);
    }
  } else if (g.ubrof) {
    g_format = Format::Ubrof;
  } else if (g.tekhexExt) {
    g_format = Format::TekExt;
  } else if (g.motorola) {
    g_format = Format::Motorola;
  } else if (g.tekhex) {
    g_format = Format::Tekhex;
  } else {
    g_format = Format::Intel;
  }

  // Header, data records, end record.
  if (g_format == Format::Motorola) motorolaHeader();
  writeRecords();
  switch (g_format) {
    case Format::Ubrof: ubrof_end(); break;
    case Format::Binary: binaryEnd(); break;
    case Format::TekExt: tekExtEnd(); break;
    case Format::Motorola: motorolaEnd(); break;
    case Format::Tekhex: tekEnd(); break;
    case Format::Intel: intelEnd(); break;
  }

  // What follows the data.
  image_release();
  if (g.coff)
    coff_finish();
  else if (g.xout)
    xout_finish();
  else if (g.dosMode())
    dos_finish();
  else if (g.progP)
    prog_finish();

  // The final newline of the text formats.
  if (g_format != Format::Binary && g_format != Format::Ubrof) g.out.appendByte('\n');
}
