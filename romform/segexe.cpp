// Segment tables, the JR segmented image and x.out.  Fields follow the
// object's byte order, reversed by -V.
#include "romform/segexe.h"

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


// The symbol table of the segmented formats: the 8-byte entries and the
// names, in reading order.

uint64_t imageEnd(RunState &run) {
  // Searched from the last page backwards, since trailing pages without data do not extend the
  // image. An image without data gives 0.
  const auto &pages = image_sorted(run);
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if ((*it)->hasData()) return (*it)->high;
  return 0;
}

// Rounds up to a multiple of 16: 17 becomes 32, while 16 and 0 stay as they are.
uint32_t round16(uint32_t v) { return (v + 15) & ~15u; }

// The part of a segment that lies below the image end e. Base 0x100 and size 0x80 with e at 0x140
// give 0x40; a base at or beyond e gives 0.
uint32_t fileLength(const SegmentEntry &s, uint64_t e) {
  if (e <= s.base) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(s.size, e - s.base));
}

}  // namespace

void seg_symbol(RunState &run, const ObjSymEntry &e) {
  uint16_t kind;
  if (e.psect.empty())
    kind = 1;
  else if (e.psect == "_TEXT" || e.psect == "text" || e.psect == "ltext")
    kind = 2;
  else if (e.psect == "bss" || e.psect == "lbss")
    kind = 4;
  else
    kind = 3;
  // A global bss symbol thus gets 0x24.
  if (e.flags & SYM_GLOBAL) kind += 0x20;
  HeaderBytes b{romform_headerOrder(run), {}};
  b.u16(kind);
  b.u16(e.selector);
  b.u32(e.value);
  run.seg.entries.push_back(std::move(b.b));
  // Entries and names grow together, and xout_finish pairs them by index.
  run.seg.names.emplace_back(e.name);
  // Eight bytes of entry, the name and its zero byte: a five-letter name adds 14. xout_prepare
  // reports this total before the symbols are written.
  run.seg.symbolBytes += 8 + e.name.size() + 1;
}

void seg_descriptors(RunState &run) {
  uint32_t at = run.special[SP_atxsegadr_];
  // An address of 0 means the program has no place for the table, and nothing is stored.
  if (!run.segTable || !at || run.segments.empty()) return;
  for (size_t i = 0; i < run.segments.size(); i++) {
    const SegmentEntry &s = run.segments[i];
    HeaderBytes d{romform_headerOrder(run), {}};
    d.u32(s.base);
    d.u32(s.size);
    d.u16(s.selector);
    d.u16(s.kind == 1 ? 1 : 0);
    // Each descriptor takes 12 bytes, so the third lands at +24. The table becomes part of the
    // image and must be stored before the image is written out. Sizes and kinds are taken as they
    // stand, and jr_write and xout_prepare later round the sizes.
    image_store(run, d.b.data(), static_cast<uint32_t>(at + 12 * i), d.b.size());
  }
}

void jr_write(RunState &run) {
  run.out.setLimit("segmented executable", BINARY_LIMIT);
  const bool is386 = run.special[SP_is386] != 0;
  const uint32_t width = is386 ? 4 : 2;
  const uint64_t e = imageEnd(run);
  std::vector<uint32_t> lengths;
  for (SegmentEntry &s : run.segments) {
    s.size = round16(s.size);
    lengths.push_back(fileLength(s, e));
    // The comparison uses the rounded size, so a segment whose data stops short of the 16-byte
    // boundary at the end of the image also becomes kind 3.
    if (lengths.back() < s.size) s.kind = 3;
  }
  const uint32_t n = static_cast<uint32_t>(run.segments.size());
  // The header and each segment record take 28 bytes: two segments give 84.
  const uint32_t hs = 28 + 28 * n;

  // Segment records, then each segment's data and relocation offsets.
  HeaderBytes recs{romform_headerOrder(run), {}};
  uint64_t relocBefore = 0;
  for (size_t i = 0; i < n; i++) {
    const SegmentEntry &s = run.segments[i];
    // Relocation offsets follow each segment's data and push later segments along. If the first
    // segment has three 2-byte offsets, a second one at base 0x100 goes to 256 + 84 + 6 = 346.
    uint64_t pos = s.base + static_cast<uint64_t>(hs) + relocBefore;
    run.out.checkSize(pos);
    uint32_t rbytes = static_cast<uint32_t>(s.relocs.size()) * width;
    recs.u16(s.kind);
    recs.u16(s.selector);
    recs.u32(static_cast<uint32_t>(pos));
    recs.u32(lengths[i]);
    recs.u32(s.size);
    recs.u32(rbytes);
    recs.u32(static_cast<uint32_t>(s.relocs.size()));
    recs.u32(0);
    // The last argument is file position minus image address, so the data lands exactly at pos.
    write_binary_range(run, s.base, lengths[i], static_cast<int64_t>(hs + relocBefore));
    HeaderBytes r{romform_headerOrder(run), {}};
    for (uint32_t off : s.relocs) width == 4 ? r.u32(off) : r.u16(off);
    run.out.writeAt(static_cast<int64_t>(pos + lengths[i]), r.b.data(), r.b.size());
    relocBefore += rbytes;
  }
  run.out.writeAt(28, recs.b.data(), recs.b.size());

  // Symbol table at the end: entries, then names.
  uint64_t symOffset = run.out.size();
  // The offset above is the size of the output so far, so the records, data and relocations must
  // already be written.
  HeaderBytes st{romform_headerOrder(run), {}};
  // All entries come first and all names after them, whereas xout_finish puts each name right
  // behind its entry.
  for (const auto &en : run.seg.entries) st.b.insert(st.b.end(), en.begin(), en.end());
  for (const std::string &nm : run.seg.names) {
    st.b.insert(st.b.end(), nm.begin(), nm.end());
    st.b.push_back(0);
  }
  run.out.writeAt(static_cast<int64_t>(symOffset), st.b.data(), st.b.size());

  // Used only if no segment is still kind 1: a start of 0x00120034 then gives selector 0x12.
  // Otherwise the first such segment supplies it.
  uint16_t entrySel = static_cast<uint16_t>(run.start >> 16);
  for (const SegmentEntry &s : run.segments)
    if (s.kind == 1) {
      entrySel = s.selector;
      break;
    }
  uint16_t flags = 4;
  if (run.special[SP_large_code]) flags += 2;
  // Added to the initial 4, this makes 8, so the flags run from 4 to 11.
  if (is386) flags += 4;
  if (run.special[SP_large_data]) flags += 1;
  HeaderBytes h{romform_headerOrder(run), {}};
  h.u16(0x524A);  // "JR"
  h.u16(hs);
  h.u16(n);
  h.u16(0);
  h.u16(run.start & 0xFFFF);
  h.u16(entrySel);
  h.u16(flags);
  h.u16(run.exeParam);
  h.u32(static_cast<uint32_t>(symOffset));
  h.u32(static_cast<uint32_t>(run.seg.entries.size()));
  h.u32(0);
  // The header goes out last because it holds the symbol offset, known only once everything before
  // it is placed.
  run.out.writeAt(0, h.b.data(), h.b.size());
}

// x.out layout: a 32-byte header, a 64-byte extended header, the segment
// table at offset 96 (24-byte records), the image, the symbols.
constexpr uint32_t kXoutSegTable = 96;
// Four 16-bit and four 32-bit fields make 8 + 16 = 24 bytes.
constexpr uint32_t kXoutRecord = 24;

int64_t xout_prepare(RunState &run) {
  run.out.setLimit("x.out executable", BINARY_LIMIT);
  const std::string &t = run.xoutText;
  const bool largeCode = !t.empty() && t[0] == 'l';
  const bool largeData = t.size() > 1 && t[1] == 'l';
  const bool is386 = run.special[SP_is386] != 0;
  const uint64_t e = imageEnd(run);
  const uint32_t n = static_cast<uint32_t>(run.segments.size());
  // The extra record describes the symbols. Two segments give 96 + 3 * 24 = 168, which is also the
  // file offset returned for image address 0.
  const uint32_t tableEnd = kXoutSegTable + (n + 1) * kXoutRecord;

  uint32_t text = 0, data = 0, bss = 0;
  uint16_t eseg = 0;
  bool esegFound = false;
  HeaderBytes table{romform_headerOrder(run), {}};
  uint64_t prevPos = tableEnd, lastPos = tableEnd, lastSize = 0;
  for (SegmentEntry &s : run.segments) {
    s.size = round16(s.size);
    uint32_t len = fileLength(s, e);
    uint16_t attr = s.flags;
    if (len < s.size) attr |= 4;
    if (s.kind == 1) {
      text += s.size;
      if (!esegFound) {
        eseg = s.selector;
        esegFound = true;
      }
    } else if (s.kind == 2 && !(s.flags & 16)) {
      // Computed in 64 bits so that base plus size cannot wrap. A segment across the image end is
      // split: base 0x100, size 0x100 and an end at 0x180 count 0x80 as data and 0x80 as bss.
      uint64_t end = static_cast<uint64_t>(s.base) + s.size;
      if (end <= e)
        data += s.size;
      else if (s.base >= e)
        bss += s.size;
      else {
        data += static_cast<uint32_t>(e - s.base);
        bss += static_cast<uint32_t>(end - e);
      }
    }
    // A base of 0 takes the position of the record before it; for the first record that is
    // tableEnd, the same as adding 0.
    uint64_t pos = s.base ? static_cast<uint64_t>(tableEnd) + s.base : prevPos;
    run.out.checkSize(pos);
    prevPos = lastPos = pos;
    lastSize = s.size;
    table.u16(s.kind);
    table.u16(attr);
    table.u16(s.selector);
    table.u16(0);
    table.u32(static_cast<uint32_t>(pos));
    table.u32(len);
    table.u32(s.size);
    table.u32(s.second);
  }
  // Room is left for the whole size of the last listed segment, not just its stored bytes.
  // Position 424 and size 32 end at 456, which rounds up to 464.
  run.seg.symbolPos = static_cast<uint32_t>((lastPos + lastSize + 15) & ~static_cast<uint64_t>(15));
  run.out.checkSize(static_cast<uint64_t>(run.seg.symbolPos) + run.seg.symbolBytes);
  table.u16(3);
  table.u16(1);
  table.u16(0);
  table.u16(0);
  table.u32(run.seg.symbolPos);
  table.u32(static_cast<uint32_t>(run.seg.symbolBytes));
  table.u32(0);
  table.u32(0);

  HeaderBytes h{romform_headerOrder(run), {}};
  h.u16(0x0206);
  h.u16(64);
  h.u32(text);
  h.u32(data);
  h.u32(bss);
  h.u32(static_cast<uint32_t>(run.seg.symbolBytes));
  h.u32(0);
  h.u32(0);
  h.u8(is386 ? 0x4A : 0x69);
  h.u8(0x64);
  // Both bits are clear in 0xD807, so adding sets them: large code and large data together give
  // 0xD867.
  h.u16(0xD807 + (largeCode ? 0x40 : 0) + (largeData ? 0x20 : 0));
  // extended header
  h.zeros(20);  // text and data relocation sizes, bases, stack size
  h.u32(kXoutSegTable);
  h.u32((n + 1) * kXoutRecord);
  h.zeros(8);   // machine-dependent table position and size
  h.u8(0);
  h.u8(0);
  h.u8(1);      // operating-system type
  h.u8(2);      // and version
  h.u16(eseg);
  h.u16(0);
  // The fields so far take 76 bytes; zeros fill up to the segment table at 96.
  h.zeros(kXoutSegTable - h.b.size());
  run.out.writeAt(0, h.b.data(), h.b.size());
  run.out.writeAt(kXoutSegTable, table.b.data(), table.b.size());
  return tableEnd;
}

// Position and byte count were fixed by xout_prepare, so no symbol may be added between the two
// calls.
void xout_finish(RunState &run) {
  HeaderBytes s{romform_headerOrder(run), {}};
  for (size_t i = 0; i < run.seg.entries.size(); i++) {
    s.b.insert(s.b.end(), run.seg.entries[i].begin(), run.seg.entries[i].end());
    s.b.insert(s.b.end(), run.seg.names[i].begin(), run.seg.names[i].end());
    s.b.push_back(0);
  }
  run.out.writeAt(run.seg.symbolPos, s.b.data(), s.b.size());
}
