// UBROF records.  Multi-byte fields follow the object's byte order,
// reversed by -V.
#include "romform/ubrof.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "objfmt/objfile.h"
#include "romform/run.h"

namespace {

// Module names are at most 120 bytes and symbol names at most 246: longer
// names are cut to fit the records' length bytes.
constexpr size_t kModuleNameMax = 120;
constexpr size_t kSymbolNameMax = 246;

// check is false for records that carry the check value: their covered bytes have already been fed
// to the register by the caller.
void put(RunState &run, const std::vector<uint8_t> &rec, bool check = true) {
  if (check)
    for (uint8_t b : rec) run.ubrofCheck = ubrof_checkByte(run.ubrofCheck, b);
  run.out.append(rec.data(), rec.size());
}

void addr32(RunState &run, std::vector<uint8_t> &rec, uint32_t v) {
  uint8_t f[4];
  romform_headerOrder(run).put32(f, v);
  rec.insert(rec.end(), f, f + 4);
}

void val16(RunState &run, std::vector<uint8_t> &rec, uint16_t v) {
  uint8_t f[2];
  romform_headerOrder(run).put16(f, v);
  rec.insert(rec.end(), f, f + 2);
}

// Unlisted names give 0, which ubrof_symbol also uses to choose between the two kinds of global
// and of local symbol.
unsigned symbolClass(std::string_view psect) {
  if (psect == "text" || psect == "code") return 1;
  if (psect == "rbss" || psect == "rdata" || psect == "strings") return 2;
  if (psect == "data" || psect == "bss") return 3;
  if (psect == "rbit") return 5;
  return 0;
}

}  // namespace

// Takes the byte lowest bit first while the register shifts left. The top bit must be compared
// before the shift drops it. From 0, byte 0x80 changes nothing for seven steps and gives 0x8005 on
// the last.
uint16_t ubrof_checkByte(uint16_t reg, uint8_t byte) {
  for (int i = 0; i < 8; i++) {
    bool t = ((reg >> 15) & 1) != ((byte >> i) & 1);
    reg = static_cast<uint16_t>(reg << 1);
    if (t) reg ^= 0x8005;
  }
  return reg;
}

void ubrof_header(RunState &run) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_mon counts from 0, hence the 1 added; the year is counted from 1900, so 2024 is stored as
  // 124.
  uint8_t day = static_cast<uint8_t>(tm.tm_mday), month = static_cast<uint8_t>(tm.tm_mon + 1),
          year = static_cast<uint8_t>(tm.tm_year);
  run.ubrofCheck = 0;
  put(run, {0x4D, day, month, year});
  // The tag byte is covered by the check value, so it must pass through the register before the
  // value is taken.
  run.ubrofCheck = ubrof_checkByte(run.ubrofCheck, 0x3F);
  std::vector<uint8_t> check = {0x3F};
  val16(run, check, run.ubrofCheck);
  put(run, check, false);

  // A new run of the register starts here and goes on through symbols and data until ubrof_end
  // writes it.
  run.ubrofCheck = 0;
  std::string name = run.outName;
  size_t dot = name.rfind('.');
  // The last dot and what follows it are dropped: "l.hex" gives "l".
  if (dot != std::string::npos) name.erase(dot);
  if (name.size() > kModuleNameMax) name.resize(kModuleNameMax);
  // The byte order of the fields as written (with -V reversed).
  bool little = romform_headerOrder(run).order16[0] == 0;
  std::vector<uint8_t> rec = {0x01, 0x04, static_cast<uint8_t>(little ? 3 : 2), 0x10,
                              day,  month, year, static_cast<uint8_t>(name.size())};
  rec.insert(rec.end(), name.begin(), name.end());
  put(run, rec);
}

void ubrof_symbol(RunState &run, const ObjSymEntry &e) {
  unsigned cls = symbolClass(e.psect);
  uint8_t f = static_cast<uint8_t>(e.flags);
  uint8_t kind;
  if ((f & SYM_GLOBAL) && (f & SYM_TYPE_MASK) == SYM_EXTERN)
    kind = 5;
  else if (f & SYM_GLOBAL)
    kind = cls == 0 ? 1 : 2;
  else
    kind = cls == 0 ? 3 : 4;
  std::string name(e.name);
  // The '#' goes in before the cut, so the name still fits its limit.
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') name.insert(0, 1, '#');
  if (name.size() > kSymbolNameMax) name.resize(kSymbolNameMax);
  std::vector<uint8_t> rec = {0x4C, kind};
  val16(run, rec, static_cast<uint16_t>(cls));
  addr32(run, rec, e.value);
  rec.push_back(static_cast<uint8_t>(name.size()));
  rec.insert(rec.end(), name.begin(), name.end());
  rec.insert(rec.end(), {0, 0, 0});
  put(run, rec);
}

void ubrof_data(RunState &run, uint32_t address, const uint8_t *data, size_t n) {
  std::vector<uint8_t> rec = {0x51, 0x01};
  addr32(run, rec, address);
  put(run, rec);
  // The length is a single byte, so callers must pass at most 255 bytes.
  rec = {0x39, static_cast<uint8_t>(n)};
  rec.insert(rec.end(), data, data + n);
  put(run, rec);
}

void ubrof_end(RunState &run) {
  std::vector<uint8_t> rec = {0x3D, 0, 0};
  // Without a START record this is NO_START, 0xFFFFFFFF.
  addr32(run, rec, run.start);
  for (uint8_t b : rec) run.ubrofCheck = ubrof_checkByte(run.ubrofCheck, b);
  val16(run, rec, run.ubrofCheck);
  // The closing byte, like the check value before it, is not fed to the register.
  rec.push_back(0xFF);
  put(run, rec, false);
}
