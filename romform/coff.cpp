// COFF headers and tables.  The section bounds come from the symbols the
// linker defines for the psects; fields follow the object's byte order,
// reversed by -V.
#include "romform/coff.h"

#include <ctime>
#include <string>

#include "common/alert.h"
#include "objfmt/objfile.h"
#include "romform/headerbytes.h"
#include "romform/hexout.h"
#include "romform/progimg.h"
#include "romform/run.h"

namespace {

// File header, optional header and three section headers, 188 bytes in all. coff_prepare has to
// write exactly this many, since the text may start right behind them.
constexpr uint32_t kHeaderSize = 20 + 28 + 3 * 40;


uint32_t round4(uint32_t v) { return (v + 3) & ~3u; }

// The address is written twice, as the physical and the virtual address. The zeros are the
// relocation and line number fields.
void section(HeaderBytes &f, const char *name, uint32_t address, uint32_t size, uint32_t offset,
             uint32_t flags) {
  f.name8(name);
  f.u32(address);
  f.u32(address);
  f.u32(size);
  f.u32(offset);
  f.u32(0);
  f.u32(0);
  f.u16(0);
  f.u16(0);
  f.u32(flags);
}

}  // namespace

int64_t coff_prepare(RunState &run) {
  run.out.setLimit("COFF", BINARY_LIMIT);
  uint32_t *sp = run.special;
  special_textFallback(run);
  if (run.coffT && sp[SP_Bdata] == 0) sp[SP_Bdata] = sp[SP_Htext];
  uint32_t t = kHeaderSize;
  if (sp[SP_Btext]) {
    if (sp[SP_Btext] < kHeaderSize) msg_fatal(415);
    t = sp[SP_Btext];
  }
  uint32_t text = round4(sp[SP_Htext] - sp[SP_Ltext]);
  uint32_t data = round4(sp[SP_Hdata] - sp[SP_Ldata]);
  uint32_t bss = round4(sp[SP_Hbss] - sp[SP_Lbss]);
  // Added in 64 bits, so that checkSize sees the true sum before it is narrowed to 32.
  uint64_t d = static_cast<uint64_t>(sp[SP_Bdata]) + t;
  uint64_t s = d + data;
  run.out.checkSize(s);
  run.coffOut.symOffset = static_cast<uint32_t>(s);

  HeaderBytes f{romform_headerOrder(run), {}};
  f.u16(run.coffMagic);
  f.u16(3);
  f.u32(static_cast<uint32_t>(std::time(nullptr)));
  f.u32(run.coffOut.symOffset);
  // coff_finish writes one entry per symbol, so run.symbols must not change between the two calls.
  f.u32(static_cast<uint32_t>(run.symbols.size()));
  f.u16(28);
  f.u16(0x0207);
  f.u16(run.coffT ? 0x0107 : 0x010B);
  f.u16(0);
  f.u32(text);
  f.u32(data);
  f.u32(bss);
  f.u32(run.start);
  f.u32(sp[SP_Ltext]);
  f.u32(sp[SP_Ldata]);
  section(f, ".text", sp[SP_Ltext], text, t, 0x20);
  section(f, ".data", sp[SP_Ldata], data, static_cast<uint32_t>(d), 0x40);
  section(f, ".bss", sp[SP_Lbss], bss, 0, 0x80);
  run.out.writeAt(0, f.b.data(), f.b.size());
  // Zero when SP_Btext is set, because t then equals it; otherwise 188, just past the headers.
  return static_cast<int64_t>(t) - static_cast<int64_t>(sp[SP_Btext]);
}

void coff_finish(RunState &run) {
  HeaderBytes f{romform_headerOrder(run), {}};
  // Offsets count from the table's own four-byte length: "main" is at 4 and the next name at 9.
  uint32_t offset = 4;
  std::string strings;
  for (const KeptSymbol &s : run.symbols) {
    // Four zero bytes in the name field say that a string table offset follows.
    f.u32(0);
    f.u32(offset);
    f.u32(s.value);
    // The first letter of the psect picks the section; -1 marks an absolute symbol and 0 an
    // undefined one.
    int16_t section = -1;
    char c = s.psect.empty() ? '\0' : s.psect[0];
    if (c == '_' || c == 't')
      section = 1;
    else if (c == 'd')
      section = 2;
    else if (c == 'b')
      section = 3;
    else if (c == '\0' && (s.flags & 6))
      section = 0;
    f.u16(static_cast<uint16_t>(section));
    f.u16(0);
    f.b.push_back(2);
    f.b.push_back(0);
    strings += s.name;
    strings += '\0';
    offset += static_cast<uint32_t>(s.name.size() + 1);
  }
  // The total includes these four bytes, so a table without names has length 4.
  f.u32(offset);
  f.b.insert(f.b.end(), strings.begin(), strings.end());
  run.out.writeAt(run.coffOut.symOffset, f.b.data(), f.b.size());
}
