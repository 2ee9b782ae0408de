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

const char *const kSpecialNames[SP_COUNT] = {
    "__Htext", "__Hdata", "__Hbss",   "__Ldata",    "__Hstack",   "__Bstack",
    "__Bdata", "__H_TEXT", "__Bbss",  "__Ltext",    "__Lbss",     "__Btext",
    "large_code", "large_data", "is386", "atxsegadr_", "__L_TEXT", "__B_TEXT"};

[[noreturn]] void damaged(const ObjRecord &rec) {
  msg_fatal(425);
  (void)rec;
  std::abort();
}

void captureSpecial(std::string_view name, uint32_t value) {
  for (int i = 0; i < SP_COUNT; i++)
    if (name == kSpecialNames[i]) g.special[i] = value;
}

uint32_t g_textAddress = 0;

void doText(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  ObjText t;
  if (!obj_parseText(c, t)) damaged(rec);
  std::string name(t.psect);
  TRACE_ENTER("dotext", "%s 0x%X", name.c_str(), static_cast<unsigned>(t.offset));
  if (!name.empty() && g.notePsects.count(name)) {
    TRACEF("Skip note-psect: %s", name.c_str());
    TRACE_EXIT("dotext", "%s", "");
    return;
  }
  g_textAddress = t.offset;
  if (!t.data.empty()) image_store(t.data.data(), t.offset, t.data.size());
  TRACE_EXIT("dotext", "%s", "");
}

void doPsect(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  uint16_t flags = c.u16();
  std::string_view name = c.str();
  if (!c.ok()) damaged(rec);
  std::string n(name);
  TRACE_ENTER("dopsect", "%s 0x%X", n.c_str(), static_cast<unsigned>(flags));
  if (!n.empty() && (flags & PSECT_NOTE) && g.notePsects.insert(n).second)
    TRACEF("Found note-psect: %s", n.c_str());
  TRACE_EXIT("dopsect", "%s", "");
}

uint16_t segmentWord(std::string_view name) {
  if (name == "text" || name == "_TEXT" || name == "ltext") return 1;
  if (name == "data" || name == "bss") return 2;
  return 0;
}

void doReloc(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  ObjRelocEntry e;
  while (obj_nextReloc(c, e)) {
    uint32_t address = g_textAddress + e.offset;
    if (!g.large && address >= 0xFFFF) msg_fatal(418);
    uint8_t ks = static_cast<uint8_t>(e.kind << 4 | e.size);
    if (g.progP) {
      if (ks != 4) continue;
    } else if (!(ks == 2 || (ks == 0x82 && g.large))) {
      msg_fatal(419);
    }
    RelocItem item;
    item.address = address;
    if (g.cpm86 && g.large) item.segWord = segmentWord(e.name);
    bool inSegment = false;
    if (g.segExe && g.large) {
      for (SegmentEntry &s : g.segments) {
        if (g_textAddress >= s.base && g_textAddress - s.base < s.size) {
          s.relocs.push_back(address - s.base);
          inSegment = true;
          break;
        }
      }
    }
    if (!inSegment && g.reloc) g.relocs.push_back(item);
    if (g.relocCount == 0xFFFF) msg_fatal(420);
    g.relocCount++;
  }
  if (!c.ok()) damaged(rec);
}

void doSym(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  ObjSymEntry e;
  while (obj_nextSym(c, e)) {
    if (e.name == g.relocSym) g.relocSymValue = e.value;
    captureSpecial(e.name, e.value);
    if (g.motorolaSyms)
      motorola_symbol(e.name, e.value);
    else if (g.ubrof)
      ubrof_symbol(e);
    else if (g.coff)
      coff_symbol(e);
    else if (g.progP && g.progSyms)
      prog_symbol(e);
    else if (g.segExe || g.xout)
      ;  // JR and x.out images take their symbols from XSYM records
    else if (g.symOpen)
      sym_line(e.name, e.value);
  }
  if (!c.ok()) damaged(rec);
}

void doXsym(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  ObjSymEntry e;
  while (obj_nextSym(c, e, true)) {
    captureSpecial(e.name, e.value);
    if (g.xout || g.segExe) seg_symbol(e);
  }
  if (!c.ok()) damaged(rec);
}

void doSegment(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  while (!c.atEnd()) {
    SegmentEntry s;
    s.size = c.u32();
    s.base = c.u32();
    s.selector = c.u16();
    c.skip(2);
    s.second = c.u32();
    std::string_view name = c.str();
    if (!c.ok()) damaged(rec);
    if (g.segments.size() >= MAX_SEGMENTS) msg_fatal(421);
    if (name == "_TEXT" || name == "text" || (name.size() == 5 && name.substr(1) == "text")) {
      s.kind = 1;
      s.flags = 8;
    } else {
      s.kind = 2;
      if (name == "stack") s.flags = 16;
    }
    if (!g.xoutText.empty() && g.xoutText[0] == '3') s.flags |= 0x40;
    s.flags |= 0x8000;
    g.segments.push_back(std::move(s));
  }
}

void doIdent(const ObjRecord &rec) {
  ObjIdent id;
  if (!obj_parseIdent(rec.body, id)) damaged(rec);
  g.order = id.order;
  g.machine = id.machine.substr(0, 127);
  if (g.ubrof) ubrof_header();
}

uint32_t startValue(const ObjRecord &rec) {
  ObjCursor c(rec.body, g.order);
  uint32_t v = c.u32();
  c.str();
  if (!c.ok()) damaged(rec);
  return v;
}

}  // namespace

void read_object(FILE *in) {
  g_textAddress = 0;
  ObjStreamReader reader(in, OBJ_BUFFER_SIZE);
  ObjRecord rec;
  for (;;) {
    switch (reader.next(rec)) {
      case ObjRead::Eof:
      case ObjRead::ShortHeader: msg_fatal(422); return;
      case ObjRead::BadType: msg_fatal(423); return;
      case ObjRead::TooLong: msg_fatal(424); return;
      case ObjRead::ShortBody: msg_fatal(425); return;
      case ObjRead::Record: break;
    }
    switch (rec.type) {
      case REC_TEXT: doText(rec); break;
      case REC_PSECT: doPsect(rec); break;
      case REC_RELOC: doReloc(rec); break;
      case REC_SYM:
        if (g.needSymbols()) doSym(rec);
        break;
      case REC_START: g.start = startValue(rec); break;
      case REC_SEGSTART: g.startSeg = startValue(rec); break;
      case REC_IDENT: doIdent(rec); break;
      case REC_SEGMENT:
        if (g.segTable) doSegment(rec);
        break;
      case REC_XSYM:
        if (g.xout || g.segExe || g.segTable) doXsym(rec);
        break;
      case REC_END: return;
      default: break;  // XPSECT, SIGNAT, FNINFO, FNCONF and types 15 to 23
    }
  }
}
