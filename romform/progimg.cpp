// Relocation layouts and program-image headers.  Header fields follow the
// object's byte order, reversed by -V, unless a layout says otherwise.
#include "romform/progimg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/alert.h"
#include "objfmt/objfile.h"
#include "romform/headerbytes.h"
#include "romform/hexout.h"
#include "romform/image.h"
#include "romform/run.h"

namespace {



// Builds the headers and relocation tables of DOS, CP/M-86 and program images from the addresses
// in run.special. Each prepare function sets the size limit, writes its header at file position 0
// and returns the header's length; the finish functions add what follows the image.
// write_relocations picks one of four table layouts from the option flags. For a DOS table it must
// run before dos_prepare, which sizes the header by the prog.dosTable flag set there. The pages
// must already be sorted, since the lowest address is taken from the sorted list.
uint32_t lowest(RunState &run) {
  for (ImagePage *p : image_sorted(run))
    if (p->hasData()) return static_cast<uint32_t>(p->low);
  return 0;
}

// An image without data passes too, because lowest then returns 0.
void requireZeroStart(RunState &run) {
  if (lowest(run) != 0) msg_fatal(412);
}

// Extra paragraphs of the DOS and CP/M-86 headers.
void paragraphs(RunState &run, uint32_t &minExtra, uint32_t &maxExtra) {
  const uint32_t *sp = run.special;
  // With Hdata 0x2000, Hbss 0x3000 and no parameter, top is 0x10000, maxExtra is 0xE00 + 2 = 0xE02
  // and minExtra is 0x2000 / 16 = 0x200. The cap below keeps top under 1 MB.
  uint32_t top = run.exeParam ? sp[SP_Hbss] + run.exeParam : 0x10000;
  if (top >= 0x100000) top = 0xFFFF0;
  maxExtra = (top - sp[SP_Hdata] + 15) / 16 + 2;
  minExtra = std::min(maxExtra, (sp[SP_Hbss] + 0x1000 - sp[SP_Hdata]) / 16);
}

void dosTable(RunState &run) {
  run.prog.relocPos = 80;
  run.prog.dosTable = true;
  HeaderBytes t{romform_headerOrder(run), {}};
  // Each entry is an offset and a paragraph: address 0x12345 gives 5 and 0x1234.
  for (const RelocItem &r : run.relocs) {
    t.u16(static_cast<uint16_t>(r.address & 15));
    t.u16(static_cast<uint16_t>(r.address / 16));
  }
  run.out.writeAt(80, t.b.data(), t.b.size());
}

void segmentFixups(RunState &run) {
  if (run.relocs.size() > 7500) msg_fatal(428);
  std::vector<RelocItem> v = run.relocs;
  std::sort(v.begin(), v.end(), [](const RelocItem &a, const RelocItem &b) {
    return a.segWord != b.segWord ? a.segWord < b.segWord : a.address < b.address;
  });
  size_t ones = 0;
  while (ones < v.size() && v[ones].segWord == 1) ones++;
  // After sorting, a non-empty list must start with segWord 1, and the first other value must be
  // 2.
  if (!v.empty() && (ones == 0 || (ones < v.size() && v[ones].segWord != 2))) msg_fatal(429);
  HeaderBytes t{romform_headerOrder(run), {}};
  t.le16(static_cast<uint16_t>(ones));
  for (size_t i = 0; i < v.size(); i++) {
    // The second count goes where its group begins. If there is no second group the loop never
    // gets here, so a zero count is added after it; an empty list yields two zero counts.
    if (i == ones) t.le16(static_cast<uint16_t>(v.size() - ones));
    t.le16(static_cast<uint16_t>(v[i].address & 15));
    t.le16(static_cast<uint16_t>(v[i].address / 16));
  }
  if (ones == v.size()) t.le16(0);
  // relocPos is counted from the end of the 128-byte header that cpm_prepare writes.
  run.out.writeAt(static_cast<int64_t>(run.prog.relocPos) + 128, t.b.data(), t.b.size());
}

void programRelocations(RunState &run) {
  std::vector<uint32_t> a;
  for (const RelocItem &r : run.relocs) a.push_back(r.address);
  std::sort(a.begin(), a.end());
  HeaderBytes t{romform_headerOrder(run), {}};
  if (!a.empty()) {
    t.u32(a[0]);
    for (size_t i = 1; i < a.size(); i++) {
      uint32_t d = a[i] - a[i - 1];
      // Gaps are single bytes, and a 1 stands for a step of 254: from 0x10 to 0x13C is 300,
      // written as 1, 46. The addresses are sorted first so that no gap is negative.
      while (d > 254) {
        t.u8(1);
        d -= 254;
      }
      t.u8(static_cast<uint8_t>(d));
    }
  }
  t.u8(0);
  if (t.b.size() & 1) t.u8(0);
  run.out.writeAt(run.prog.relocPos, t.b.data(), t.b.size());
}

void wordTable(RunState &run) {
  std::vector<uint8_t> t;
  auto le16 = [&](uint32_t v) {
    t.push_back(static_cast<uint8_t>(v));
    t.push_back(static_cast<uint8_t>(v >> 8));
  };
  le16(run.relocCount);
  for (const RelocItem &r : run.relocs) {
    le16(r.address & 0xFFFF);
    if (run.large) le16(r.address >> 16);
  }
  // Unlike the other tables, this one goes into the image at an address, so it must be stored
  // before the pages are written out. A page created here is missing from the sorted list until
  // image_sort runs again.
  image_store(run, t.data(), run.prog.relocPos, t.size());
}

}  // namespace

void special_textFallback(RunState &run) {
  uint32_t *sp = run.special;
  // The comparison is signed. All three values move together, so that H + B - L still describes
  // one segment; a second call changes nothing.
  if (static_cast<int32_t>(sp[SP_Htext]) < static_cast<int32_t>(sp[SP_H_TEXT])) {
    sp[SP_Htext] = sp[SP_H_TEXT];
    sp[SP_Ltext] = sp[SP_L_TEXT];
    sp[SP_Btext] = sp[SP_B_TEXT];
  }
}

void write_relocations(RunState &run) {
  if (!run.reloc) return;
  // progP_prepare and progN_prepare place the table themselves; otherwise the symbol's value is
  // its position.
  if (!run.prog.relocPosSet) run.prog.relocPos = run.relocSymValue;
  if (run.large && run.relocSym == "Dos_hdr" && run.relocSymValue == 0)
    dosTable(run);
  else if (run.cpm86 && run.large)
    segmentFixups(run);
  else if (run.progP)
    programRelocations(run);
  else
    wordTable(run);
}

int64_t dos_prepare(RunState &run) {
  run.out.setLimit("DOS executable", REAL_MODE_LIMIT);
  special_textFallback(run);
  requireZeroStart(run);
  const uint32_t *sp = run.special;
  uint32_t count = run.relocCount;
  uint32_t hs = 256;
  // The table starts at 80 and the header stays a multiple of 16. Up to 44 entries fit in 256
  // bytes; 50 need (200 + 12) & ~15 = 208, plus 80 = 288.
  if (run.prog.dosTable) hs = std::max<uint32_t>(256, ((count * 4 + 12) & ~15u) + 80);
  uint32_t textEnd = sp[SP_Htext] + sp[SP_Btext] - sp[SP_Ltext];
  uint32_t dataEnd = sp[SP_Hdata] + sp[SP_Bdata] - sp[SP_Ldata];
  uint64_t total = static_cast<uint64_t>(hs) + std::max(textEnd, dataEnd);
  // Makes the file as long as the header says, even if no page covers its last bytes.
  run.out.extendTo(total);
  uint32_t minExtra, maxExtra;
  paragraphs(run, minExtra, maxExtra);
  HeaderBytes h{romform_headerOrder(run), {}};
  h.u16(0x5A4D);
  // A total of 1000 gives 488 bytes in the last block and 2 blocks.
  h.u16(static_cast<uint16_t>(total % 512));
  h.u16(static_cast<uint16_t>((total + 511) / 512));
  h.u16(static_cast<uint16_t>(run.prog.dosTable ? count : 0));
  h.u16(static_cast<uint16_t>(hs / 16));
  h.u16(static_cast<uint16_t>(minExtra));
  h.u16(static_cast<uint16_t>(maxExtra));
  h.u16(static_cast<uint16_t>((sp[SP_Bstack] ? sp[SP_Bstack] : sp[SP_Bdata]) / 16));
  h.u16(static_cast<uint16_t>(sp[SP_Bstack] ? sp[SP_Hstack] : sp[SP_Hbss] + 0x800));
  h.u16(0);
  h.u16(static_cast<uint16_t>(run.start));
  h.u16(0);
  h.u16(static_cast<uint16_t>(run.prog.dosTable ? 80 : 0));
  // Stops at 72, so a table already written at 80 survives.
  h.zeros(72 - h.b.size());
  run.out.writeAt(0, h.b.data(), h.b.size());
  return hs;
}

int64_t cpm_prepare(RunState &run) {
  run.out.setLimit("CP/M-86 command file", REAL_MODE_LIMIT);
  special_textFallback(run);
  const uint32_t *sp = run.special;
  uint32_t minExtra, maxExtra;
  paragraphs(run, minExtra, maxExtra);
  HeaderBytes h{romform_headerOrder(run), {}};
  uint16_t len1 = static_cast<uint16_t>((sp[SP_Bdata] + 15) / 16);
  h.u8(1);
  h.u16(len1);
  h.u16(0);
  h.u16(len1);
  h.u16(len1);
  // The 19 is 4 bytes for the two counts of segmentFixups plus 15 for rounding up: 0x100 bytes and
  // 3 relocations give 287 / 16 = 17 paragraphs.
  uint16_t len2 =
      static_cast<uint16_t>((sp[SP_Bbss] - sp[SP_Bdata] + run.relocCount * 4u + 19) / 16);
  h.u8(2);
  h.u16(len2);
  h.u16(0);
  h.u16(static_cast<uint16_t>(minExtra + len2));
  h.u16(static_cast<uint16_t>(maxExtra + len2));
  h.zeros(110);
  run.out.writeAt(0, h.b.data(), h.b.size());
  return 128;
}

int64_t progP_prepare(RunState &run) {
  run.out.setLimit("program image", BINARY_LIMIT);
  special_textFallback(run);
  requireZeroStart(run);
  const uint32_t *sp = run.special;
  if (run.exeParam) {
    uint8_t f[4];
    romform_headerOrder(run).put32(f, run.exeParam);
    image_store(run, f, 2, 4);
    // image_store may have created the first page, so the list is sorted again.
    image_sort(run);
  }
  uint32_t nsyms = run.progSyms ? static_cast<uint32_t>(run.symbols.size()) : 0;
  HeaderBytes h{romform_headerOrder(run), {}};
  h.u16(0x601A);
  h.u32(sp[SP_Htext]);
  h.u32(sp[SP_Lbss] - sp[SP_Htext]);
  h.u32(sp[SP_Hbss] - sp[SP_Lbss]);
  h.u32(nsyms * 14);
  h.zeros(10);
  run.out.writeAt(0, h.b.data(), h.b.size());
  // The table follows the symbols, which prog_finish writes at 14 bytes each: 8 of name, 2 of type
  // and 4 of value.
  run.prog.relocPos = 28 + sp[SP_Hdata] + sp[SP_Bdata] + nsyms * 14;
  run.prog.relocPosSet = true;
  return 28;
}

int64_t progN_prepare(RunState &run) {
  run.out.setLimit("program image", BINARY_LIMIT);
  special_textFallback(run);
  requireZeroStart(run);
  uint32_t *sp = run.special;
  // Without this the bss size below would wrap below zero; with it the size is 0.
  if (sp[SP_Hdata] && !sp[SP_Hbss]) sp[SP_Hbss] = sp[SP_Hdata];
  HeaderBytes h{romform_headerOrder(run), {}};
  h.u32(0x04100301);
  h.u32(32);
  h.u32(sp[SP_Htext]);
  h.u32(sp[SP_Hdata] - sp[SP_Ldata]);
  h.u32(sp[SP_Hbss] - sp[SP_Hdata]);
  h.u32(0);
  h.u32((run.exeParam ? run.exeParam : 0x10000) + sp[SP_Hbss]);
  h.u32(0);
  run.out.writeAt(0, h.b.data(), h.b.size());
  run.prog.relocPos = sp[SP_Hdata] + 32 + sp[SP_Bdata];
  run.prog.relocPosSet = true;
  return 32;
}

void dos_finish(RunState &run) {
  if (run.cpm86 && run.large) write_relocations(run);
}

void prog_finish(RunState &run) {
  const uint32_t *sp = run.special;
  if (run.progSyms && !run.progN) {
    HeaderBytes t{romform_headerOrder(run), {}};
    for (const KeptSymbol &s : run.symbols) {
      uint8_t name[8] = {};
      // At most seven characters are copied, so the eighth byte stays zero.
      for (size_t i = 0; i < 7 && i < s.name.size(); i++) name[i] = static_cast<uint8_t>(s.name[i]);
      t.b.insert(t.b.end(), name, name + 8);
      // Only the first letter of the psect name chooses the type word, so "data" gives 0xA400 and
      // an unknown or empty name gives 0.
      char c = s.psect.empty() ? '\0' : s.psect[0];
      t.u16(c == '_' || c == 't' ? 0xA200 : c == 'b' ? 0xA100 : c == 'd' ? 0xA400 : 0);
      t.u32(s.value);
    }
    run.out.writeAt(28 + static_cast<int64_t>(sp[SP_Hdata]) + sp[SP_Bdata], t.b.data(), t.b.size());
  }
  if (run.relocCount) write_relocations(run);
}

