// Relocation layouts and program-image headers.  Header fields follow the
// object's byte order, reversed by -V, unless a layout says otherwise.
#include "romform/progimg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/alert.h"
#include "objfmt/objfile.h"
#include "romform/hexout.h"
#include "romform/image.h"
#include "romform/run.h"

namespace {

uint32_t g_relocPos = 0;      // where the relocation table goes
bool g_relocPosSet = false;   // replaced by a program-image header
bool g_dosTable = false;      // the table went into the DOS header

struct Bytes {
  std::vector<uint8_t> b;
  void u8(uint8_t v) { b.push_back(v); }
  void u16(uint16_t v) {
    uint8_t f[2];
    romform_headerOrder().put16(f, v);
    b.insert(b.end(), f, f + 2);
  }
  void u32(uint32_t v) {
    uint8_t f[4];
    romform_headerOrder().put32(f, v);
    b.insert(b.end(), f, f + 4);
  }
  void le16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

uint32_t lowest() {
  for (ImagePage *p : image_sorted())
    if (p->hasData()) return static_cast<uint32_t>(p->low);
  return 0;
}

void requireZeroStart() {
  if (lowest() != 0) msg_fatal(412);
}

// Extra paragraphs of the DOS and CP/M-86 headers.
void paragraphs(uint32_t &minExtra, uint32_t &maxExtra) {
  const uint32_t *sp = g.special;
  uint32_t top = g.exeParam ? sp[SP_Hbss] + g.exeParam : 0x10000;
  if (top >= 0x100000) top = 0xFFFF0;
  maxExtra = (top - sp[SP_Hdata] + 15) / 16 + 2;
  minExtra = std::min(maxExtra, (sp[SP_Hbss] + 0x1000 - sp[SP_Hdata]) / 16);
}

void dosTable() {
  g_relocPos = 80;
  g_dosTable = true;
  Bytes t;
  for (const RelocItem &r : g.relocs) {
    t.u16(static_cast<uint16_t>(r.address & 15));
    t.u16(static_cast<uint16_t>(r.address / 16));
  }
  g.out.writeAt(80, t.b.data(), t.b.size());
}

void segmentFixups() {
  if (g.relocs.size() > 7500) msg_fatal(428);
  std::vector<RelocItem> v = g.relocs;
  std::sort(v.begin(), v.end(), [](const RelocItem &a, const RelocItem &b) {
    return a.segWord != b.segWord ? a.segWord < b.segWord : a.address < b.address;
  });
  size_t ones = 0;
  while (ones < v.size() && v[ones].segWord == 1) ones++;
  if (!v.empty() && (ones == 0 || (ones < v.size() && v[ones].segWord != 2))) msg_fatal(429);
  Bytes t;
  t.le16(static_cast<uint16_t>(ones));
  for (size_t i = 0; i < v.size(); i++) {
    if (i == ones) t.le16(static_cast<uint16_t>(v.size() - ones));
    t.le16(static_cast<uint16_t>(v[i].address & 15));
    t.le16(static_cast<uint16_t>(v[i].address / 16));
  }
  if (ones == v.size()) t.le16(0);
  g.out.writeAt(static_cast<int64_t>(g_relocPos) + 128, t.b.data(), t.b.size());
}

void programRelocations() {
  std::vector<uint32_t> a;
  for (const RelocItem &r : g.relocs) a.push_back(r.address);
  std::sort(a.begin(), a.end());
  Bytes t;
  if (!a.empty()) {
    t.u32(a[0]);
    for (size_t i = 1; i < a.size(); i++) {
      uint32_t d = a[i] - a[i - 1];
      while (d > 254) {
        t.u8(1);
        d -= 254;
      }
      t.u8(static_cast<uint8_t>(d));
    }
  }
  t.u8(0);
  if (t.b.size() & 1) t.u8(0);
  g.out.writeAt(g_relocPos, t.b.data(), t.b.size());
}

void wordTable() {
  std::vector<uint8_t> t;
  auto le16 = [&](uint32_t v) {
    t.push_back(static_cast<uint8_t>(v));
    t.push_back(static_cast<uint8_t>(v >> 8));
  };
  le16(g.relocCount);
  for (const RelocItem &r : g.relocs) {
    le16(r.address & 0xFFFF);
    if (g.large) le16(r.address >> 16);
  }
  image_store(t.data(), g_relocPos, t.size());
}

}  // namespace

void special_textFallback() {
  uint32_t *sp = g.special;
  if (static_cast<int32_t>(sp[SP_Htext]) < static_cast<int32_t>(sp[SP_H_TEXT])) {
    sp[SP_Htext] = sp[SP_H_TEXT];
    sp[SP_Ltext] = sp[SP_L_TEXT];
    sp[SP_Btext] = sp[SP_B_TEXT];
  }
}

void write_relocations() {
  if (!g.reloc) return;
  if (!g_relocPosSet) g_relocPos = g.relocSymValue;
  if (g.large && g.relocSym == "Dos_hdr" && g.relocSymValue == 0)
    dosTable();
  else if (g.cpm86 && g.large)
    segmentFixups();
  else if (g.progP)
    programRelocations();
  else
    wordTable();
}

void prog_symbol(const ObjSymEntry &e) {
  KeptSymbol s;
  s.value = e.value;
  s.flags = e.flags;
  s.psect = std::string(e.psect);
  s.name = std::string(e.name);
  g.symbols.push_back(std::move(s));
}

int64_t dos_prepare() {
  g.out.setLimit("DOS executable", REAL_MODE_LIMIT);
  special_textFallback();
  requireZeroStart();
  const uint32_t *sp = g.special;
  uint32_t count = g.relocCount;
  uint32_t hs = 256;
  if (g_dosTable) hs = std::max<uint32_t>(256, ((count * 4 + 12) & ~15u) + 80);
  uint32_t textEnd = sp[SP_Htext] + sp[SP_Btext] - sp[SP_Ltext];
  uint32_t dataEnd = sp[SP_Hdata] + sp[SP_Bdata] - sp[SP_Ldata];
  uint64_t total = static_cast<uint64_t>(hs) + std::max(textEnd, dataEnd);
  g.out.extendTo(total);
  uint32_t minExtra, maxExtra;
  paragraphs(minExtra, maxExtra);
  Bytes h;
  h.u16(0x5A4D);
  h.u16(static_cast<uint16_t>(total % 512));
  h.u16(static_cast<uint16_t>((total + 511) / 512));
  h.u16(static_cast<uint16_t>(g_dosTable ? count : 0));
  h.u16(static_cast<uint16_t>(hs / 16));
  h.u16(static_cast<uint16_t>(minExtra));
  h.u16(static_cast<uint16_t>(maxExtra));
  h.u16(static_cast<uint16_t>((sp[SP_Bstack] ? sp[SP_Bstack] : sp[SP_Bdata]) / 16));
  h.u16(static_cast<uint16_t>(sp[SP_Bstack] ? sp[SP_Hstack] : sp[SP_Hbss] + 0x800));
  h.u16(0);
  h.u16(static_cast<uint16_t>(g.start));
  h.u16(0);
  h.u16(static_cast<uint16_t>(g_dosTable ? 80 : 0));
  h.zeros(72 - h.b.size());
  g.out.writeAt(0, h.b.data(), h.b.size());
  return hs;
}

int64_t cpm_prepare() {
  g.out.setLimit("CP/M-86 command file", REAL_MODE_LIMIT);
  special_textFallback();
  const uint32_t *sp = g.special;
  uint32_t minExtra, maxExtra;
  paragraphs(minExtra, maxExtra);
  Bytes h;
  uint16_t len1 = static_cast<uint16_t>((sp[SP_Bdata] + 15) / 16);
  h.u8(1);
  h.u16(len1);
  h.u16(0);
  h.u16(len1);
  h.u16(len1);
  uint16_t len2 =
      static_cast<uint16_t>((sp[SP_Bbss] - sp[SP_Bdata] + g.relocCount * 4u + 19) / 16);
  h.u8(2);
  h.u16(len2);
  h.u16(0);
  h.u16(static_cast<uint16_t>(minExtra + len2));
  h.u16(static_cast<uint16_t>(maxExtra + len2));
  h.zeros(110);
  g.out.writeAt(0, h.b.data(), h.b.size());
  return 128;
}

int64_t progP_prepare() {
  g.out.setLimit("program image", BINARY_LIMIT);
  special_textFallback();
  requireZeroStart();
  const uint32_t *sp = g.special;
  if (g.exeParam) {
    uint8_t f[4];
    romform_headerOrder().put32(f, g.exeParam);
    image_store(f, 2, 4);
    image_sort();
  }
  uint32_t nsyms = g.progSyms ? static_cast<uint32_t>(g.symbols.size()) : 0;
  Bytes h;
  h.u16(0x601A);
  h.u32(sp[SP_Htext]);
  h.u32(sp[SP_Lbss] - sp[SP_Htext]);
  h.u32(sp[SP_Hbss] - sp[SP_Lbss]);
  h.u32(nsyms * 14);
  h.zeros(10);
  g.out.writeAt(0, h.b.data(), h.b.size());
  g_relocPos = 28 + sp[SP_Hdata] + sp[SP_Bdata] + nsyms * 14;
  g_relocPosSet = true;
  return 28;
}

int64_t progN_prepare() {
  g.out.setLimit("program image", BINARY_LIMIT);
  special_textFallback();
  requireZeroStart();
  uint32_t *sp = g.special;
  if (sp[SP_Hdata] && !sp[SP_Hbss]) sp[SP_Hbss] = sp[SP_Hdata];
  Bytes h;
  h.u32(0x04100301);
  h.u32(32);
  h.u32(sp[SP_Htext]);
  h.u32(sp[SP_Hdata] - sp[SP_Ldata]);
  h.u32(sp[SP_Hbss] - sp[SP_Hdata]);
  h.u32(0);
  h.u32((g.exeParam ? g.exeParam : 0x10000) + sp[SP_Hbss]);
  h.u32(0);
  g.out.writeAt(0, h.b.data(), h.b.size());
  g_relocPos = sp[SP_Hdata] + 32 + sp[SP_Bdata];
  g_relocPosSet = true;
  return 32;
}

void dos_finish() {
  if (g.cpm86 && g.large) write_relocations();
}

void prog_finish() {
  const uint32_t *sp = g.special;
  if (g.progSyms && !g.progN) {
    Bytes t;
    for (const KeptSymbol &s : g.symbols) {
      uint8_t name[8] = {};
      for (size_t i = 0; i < 7 && i < s.name.size(); i++) name[i] = static_cast<uint8_t>(s.name[i]);
      t.b.insert(t.b.end(), name, name + 8);
      char c = s.psect.empty() ? '\0' : s.psect[0];
      t.u16(c == '_' || c == 't' ? 0xA200 : c == 'b' ? 0xA100 : c == 'd' ? 0xA400 : 0);
      t.u32(s.value);
    }
    g.out.writeAt(28 + static_cast<int64_t>(sp[SP_Hdata]) + sp[SP_Bdata], t.b.data(), t.b.size());
  }
  if (g.relocCount) write_relocations();
}

void progimg_reset() {
  g_relocPos = 0;
  g_relocPosSet = false;
  g_dosTable = false;
}
