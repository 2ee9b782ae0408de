// Reading the absolute object.  Every record is framed as the object format
// lays it down; a body that ends inside a field is a damaged object
// (message 425), as is a record that ends before its header does.
#include "romform/reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "objfmt/objfile.h"
#include "romform/coff.h"
#include "romform/hexout.h"
#include "romform/image.h"
#include "romform/progimg.h"
#include "romform/run.h"
#include "romform/segexe.h"
#include "romform/ubrof.h"

namespace {

// The order must match SpecialIndex, because captureSpecial uses the position here as the index
// into run.special: "__H_TEXT" stands at 7, which is SP_H_TEXT.
const char *const kSpecialNames[SP_COUNT] = {
    "__Htext", "__Hdata", "__Hbss",   "__Ldata",    "__Hstack",   "__Bstack",
    "__Bdata", "__H_TEXT", "__Bbss",  "__Ltext",    "__Lbss",     "__Btext",
    "large_code", "large_data", "is386", "atxsegadr_", "__L_TEXT", "__B_TEXT"};

[[noreturn]] void damaged(const ObjRecord &) { msg_fatal(425); }

// A later symbol of the same name replaces the earlier value. Entries start at 0, so a symbol that
// never appears looks the same as one whose value is 0.
void captureSpecial(RunState &run, std::string_view name, uint32_t value) {
  for (int i = 0; i < SP_COUNT; i++)
    if (name == kSpecialNames[i]) run.special[i] = value;
}


void doText(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  ObjText t;
  if (!obj_parseText(c, t)) damaged(rec);
  std::string name(t.psect);
  TRACE_ENTER("dotext", "%s 0x%X", name.c_str(), static_cast<unsigned>(t.offset));
  // Only names doPsect has already recorded are found, so a PSECT record has to come before the
  // text it excludes from the image.
  if (!name.empty() && run.notePsects.count(name)) {
    TRACEF("Skip note-psect: %s", name.c_str());
    TRACE_EXIT("dotext", "%s", "");
    return;
  }
  // Set even when the record carries no data, because doReloc adds its offsets to this address.
  run.textAddress = t.offset;
  if (!t.data.empty()) image_store(run, t.data.data(), t.offset, t.data.size());
  TRACE_EXIT("dotext", "%s", "");
}

void doPsect(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  uint16_t flags = c.u16();
  std::string_view name = c.str();
  if (!c.ok()) damaged(rec);
  std::string n(name);
  TRACE_ENTER("dopsect", "%s 0x%X", n.c_str(), static_cast<unsigned>(flags));
  // The insert inside the condition is what records the name; its result only keeps the trace to
  // the first sighting.
  if (!n.empty() && (flags & PSECT_NOTE) && run.notePsects.insert(n).second)
    TRACEF("Found note-psect: %s", n.c_str());
  TRACE_EXIT("dopsect", "%s", "");
}

uint16_t segmentWord(std::string_view name) {
  if (name == "text" || name == "_TEXT" || name == "ltext") return 1;
  if (name == "data" || name == "bss") return 2;
  return 0;
}

void doReloc(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  ObjRelocEntry e;
  // The loop ends both at the end of the body and on a damaged entry; the check of the cursor
  // after it tells the two apart.
  while (obj_nextReloc(c, e)) {
    uint32_t address = run.textAddress + e.offset;
    // Without -L the highest address accepted is 0xFFFE.
    if (!run.large && address >= 0xFFFF) msg_fatal(418);
    // Kind goes in the high four bits and size in the low four, so kind 8 with size 2 gives 0x82.
    uint8_t ks = static_cast<uint8_t>(e.kind << 4 | e.size);
    if (run.progP) {
      // With -P, entries other than kind 0, size 4 are passed over and do not count towards
      // relocCount.
      if (ks != 4) continue;
    } else if (!(ks == 2 || (ks == 0x82 && run.large))) {
      msg_fatal(419);
    }
    RelocItem item;
    item.address = address;
    if (run.cpm86 && run.large) item.segWord = segmentWord(e.name);
    bool inSegment = false;
    if (run.segExe && run.large) {
      for (SegmentEntry &s : run.segments) {
        // The segment is chosen by where the text record starts, not by the relocated field. With
        // base 0x1000, size 0x200, text at 0x1100 and offset 0x10, the address is 0x1110 and 0x110
        // is stored. Segments must already have been read for this to match. Subtracting the base
        // avoids a sum that could wrap.
        if (run.textAddress >= s.base && run.textAddress - s.base < s.size) {
          s.relocs.push_back(address - s.base);
          inSegment = true;
          break;
        }
      }
    }
    if (!inSegment && run.reloc) run.relocs.push_back(item);
    // The counter has 16 bits, so the test comes before the increment: 65535 relocations are
    // accepted and the next one is fatal.
    if (run.relocCount == 0xFFFF) msg_fatal(420);
    run.relocCount++;
  }
  if (!c.ok()) damaged(rec);
}

// A symbol kept for the symbol table written after the image.
void keepSymbol(RunState &run, const ObjSymEntry &e) {
  KeptSymbol s;
  s.value = e.value;
  s.flags = e.flags;
  s.psect = std::string(e.psect);
  s.name = std::string(e.name);
  run.symbols.push_back(std::move(s));
}

void doSym(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  ObjSymEntry e;
  while (obj_nextSym(c, e)) {
    if (e.name == run.relocSym) run.relocSymValue = e.value;
    captureSpecial(run, e.name, e.value);
    // Each symbol goes to at most one destination, and the order of the tests decides which when
    // several options are set.
    if (run.motorolaSyms)
      motorola_symbol(run, e.name, e.value);
    else if (run.ubrof)
      ubrof_symbol(run, e);
    else if (run.coff || (run.progP && run.progSyms))
      keepSymbol(run, e);  // the COFF and program-image symbol tables
    else if (run.segExe || run.xout)
      ;  // JR and x.out images take their symbols from XSYM records
    else if (run.symOpen)
      sym_line(run, e.name, e.value);
  }
  if (!c.ok()) damaged(rec);
}

void doXsym(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  ObjSymEntry e;
  while (obj_nextSym(c, e, true)) {
    // With -g alone the entries serve only to supply special values; no symbol is kept.
    captureSpecial(run, e.name, e.value);
    if (run.xout || run.segExe) seg_symbol(run, e);
  }
  if (!c.ok()) damaged(rec);
}

void doSegment(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  while (!c.atEnd()) {
    SegmentEntry s;
    s.size = c.u32();
    s.base = c.u32();
    s.selector = c.u16();
    c.skip(2);
    s.second = c.u32();
    std::string_view name = c.str();
    // Checked before the push, so an entry cut short never reaches run.segments.
    if (!c.ok()) damaged(rec);
    // The limit covers all SEGMENT records together: the 129th segment is fatal.
    if (run.segments.size() >= MAX_SEGMENTS) msg_fatal(421);
    // Any five-letter name ending in "text", such as "ltext", counts as code.
    if (name == "_TEXT" || name == "text" || (name.size() == 5 && name.substr(1) == "text")) {
      s.kind = 1;
      s.flags = 8;
    } else {
      s.kind = 2;
      // xout_prepare tests this bit to leave the stack out of its data and bss totals.
      if (name == "stack") s.flags = 16;
    }
    if (!run.xoutText.empty() && run.xoutText[0] == '3') s.flags |= 0x40;
    s.flags |= 0x8000;
    run.segments.push_back(std::move(s));
  }
}

void doIdent(RunState &run, const ObjRecord &rec) {
  ObjIdent id;
  if (!obj_parseIdent(rec.body, id)) damaged(rec);
  // Cursors for later records decode with this order, so IDENT has to precede any record with
  // multi-byte fields.
  run.order = id.order;
  run.machine = id.machine.substr(0, 127);
  // Written here because the header needs the byte order and must stand ahead of the symbol
  // records that doSym appends.
  if (run.ubrof) ubrof_header(run);
}

uint32_t startValue(RunState &run, const ObjRecord &rec) {
  ObjCursor c(rec.body, run.order);
  uint32_t v = c.u32();
  // The string is read and dropped so that a body ending inside it is still reported as damaged.
  c.str();
  if (!c.ok()) damaged(rec);
  return v;
}

}  // namespace

void read_object(RunState &run, FILE *in) {
  run.textAddress = 0;
  ObjStreamReader reader(in, OBJ_BUFFER_SIZE);
  ObjRecord rec;
  for (;;) {
    switch (reader.next(rec)) {
      case ObjRead::Eof:
      // Running out of input is an error even between records, since only an END record finishes
      // the loop normally.
      case ObjRead::ShortHeader: msg_fatal(422); return;
      case ObjRead::BadType: msg_fatal(423); return;
      case ObjRead::TooLong: msg_fatal(424); return;
      case ObjRead::ShortBody: msg_fatal(425); return;
      case ObjRead::Record: break;
    }
    switch (rec.type) {
      case REC_TEXT: doText(run, rec); break;
      case REC_PSECT: doPsect(run, rec); break;
      case REC_RELOC: doReloc(run, rec); break;
      case REC_SYM:
        if (run.needSymbols()) doSym(run, rec);
        break;
      case REC_START: run.start = startValue(run, rec); break;
      case REC_SEGSTART: run.startSeg = startValue(run, rec); break;
      case REC_IDENT: doIdent(run, rec); break;
      case REC_SEGMENT:
        if (run.segTable) doSegment(run, rec);
        break;
      case REC_XSYM:
        if (run.xout || run.segExe || run.segTable) doXsym(run, rec);
        break;
      case REC_END: return;
      default: break;  // XPSECT, SIGNAT, FNINFO, FNCONF and types 15 to 23
    }
  }
}
