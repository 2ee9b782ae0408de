// Typed object records: readers over a bounded cursor, writers into a body.
#include "objfmt/records.h"

#include "objfmt/relexpr.h"

namespace {
// Runs a writer on a copy of the body, so a failed append leaves it as it was.
template <class F> bool atomically(ObjBody &b, F f) {
  ObjBody copy = b;
  if (!f(copy) || copy.overflowed()) return false;
  b = copy;
  return true;
}
}  // namespace

bool obj_parsePsect(ObjCursor &c, ObjPsect &p) {
  p.flags = c.u16();
  p.name = c.str();
  return c.ok();
}
bool obj_putPsect(ObjBody &b, const ObjPsect &p) {
  return atomically(b, [&](ObjBody &x) { return x.u16(p.flags) && x.str(p.name); });
}

bool obj_parseXpsect(ObjCursor &c, ObjXpsect &x) {
  x = ObjXpsect{};
  x.size = c.u32();
  x.reloc = c.u16();
  x.selector = c.u16();
  x.space = c.u8();
  x.delta = c.u8();
  c.u8();
  x.type = c.u8();
  x.name = c.str();
  if (c.ok() && !c.atEnd()) {
    x.className = c.str();
    x.hasClass = true;
    if (c.ok() && !c.atEnd()) {
      x.with = c.str();
      x.hasWith = true;
    }
  }
  return c.ok();
}
bool obj_putXpsect(ObjBody &b, const ObjXpsect &x) {
  return atomically(b, [&](ObjBody &o) {
    return o.u32(x.size) && o.u16(x.reloc) && o.u16(x.selector) && o.u8(x.space) &&
           o.u8(x.delta) && o.u8(0) && o.u8(x.type) && o.str(x.name) && o.str(x.className) &&
           o.str(x.with);
  });
}

bool obj_parsePsectBound(ObjCursor &c, ObjPsectBound &p) {
  p = ObjPsectBound{};
  uint8_t at = c.u8();
  p.flags = c.u16();
  p.start = c.u32();
  p.end = c.u32();
  p.space = c.u8();
  p.delta = c.u8();
  if (!c.ok()) return false;
  c.seek(at);
  p.name = c.str();
  if (c.ok() && !c.atEnd()) {
    p.className = c.str();
    p.hasClass = true;
  }
  return c.ok();
}
bool obj_putPsectBound(ObjBody &b, const ObjPsectBound &p) {
  return atomically(b, [&](ObjBody &o) {
    return o.u8(OBJ_PSECTBOUND_NAME) && o.u16(p.flags) && o.u32(p.start) && o.u32(p.end) &&
           o.u8(p.space) && o.u8(p.delta) && o.str(p.name) && o.str(p.className);
  });
}

bool obj_parsePsectLim(ObjCursor &c, ObjPsectLim &p) {
  p.limit = c.u32();
  c.skip(12);
  p.name = c.str();
  return c.ok();
}
bool obj_putPsectLim(ObjBody &b, const ObjPsectLim &p) {
  static const uint8_t zeros[12] = {};
  return atomically(b, [&](ObjBody &o) { return o.u32(p.limit) && o.bytes(zeros, 12) && o.str(p.name); });
}

bool obj_parseSpaceLim(ObjCursor &c, ObjSpaceLim &s) {
  s.space = c.u8();
  s.limit = c.u32();
  return c.ok();
}
bool obj_putSpaceLim(ObjBody &b, const ObjSpaceLim &s) {
  return atomically(b, [&](ObjBody &o) { return o.u8(s.space) && o.u32(s.limit); });
}

bool obj_parseStart(ObjCursor &c, ObjStart &s) {
  s.offset = c.u32();
  s.psect = c.str();
  return c.ok();
}
bool obj_putStart(ObjBody &b, const ObjStart &s) {
  return atomically(b, [&](ObjBody &o) { return o.u32(s.offset) && o.str(s.psect); });
}

bool obj_nextSegment(ObjCursor &c, ObjSegment &s) {
  if (c.atEnd()) return false;
  s.size = c.u32();
  s.link = c.u32();
  s.selector = c.u16();
  c.u16();
  s.load = c.u32();
  s.name = c.str();
  return c.ok();
}
bool obj_putSegment(ObjBody &b, const ObjSegment &s) {
  return atomically(b, [&](ObjBody &o) {
    return o.u32(s.size) && o.u32(s.link) && o.u16(s.selector) && o.u16(0) && o.u32(s.load) &&
           o.str(s.name);
  });
}

bool obj_nextSignat(ObjCursor &c, ObjSignat &s) {
  if (c.atEnd()) return false;
  s.signature = c.u16();
  s.name = c.str();
  return c.ok();
}
bool obj_putSignat(ObjBody &b, const ObjSignat &s) {
  return atomically(b, [&](ObjBody &o) { return o.u16(s.signature) && o.str(s.name); });
}

ObjFnRead obj_nextFnInfo(ObjCursor &c, ObjFnInfo &e) {
  if (c.atEnd()) return ObjFnRead::End;
  e = ObjFnInfo{};
  e.kind = c.u8();
  switch (e.kind) {
    case FN_CALL:
    case FN_ARG:
    case FN_BREAK:
      e.first = c.str();
      e.second = c.str();
      break;
    case FN_INDIR:
    case FN_INDARG:
      e.first = c.str();
      e.group = c.u16();
      break;
    case FN_ADDR:
    case FN_ROOT:
      e.first = c.str();
      break;
    case FN_SIZE:
      e.first = c.str();
      e.localSize = c.u32();
      e.argSize = c.u32();
      break;
    case FN_SIGARG:
      e.group = c.u16();
      e.group2 = c.u16();
      break;
    default:
      return ObjFnRead::UnknownKind;
  }
  return c.ok() ? ObjFnRead::Entry : ObjFnRead::Truncated;
}
bool obj_putFnInfo(ObjBody &b, const ObjFnInfo &e) {
  return atomically(b, [&](ObjBody &o) {
    if (!o.u8(e.kind)) return false;
    switch (e.kind) {
      case FN_CALL:
      case FN_ARG:
      case FN_BREAK: return o.str(e.first) && o.str(e.second);
      case FN_INDIR:
      case FN_INDARG: return o.str(e.first) && o.u16(e.group);
      case FN_ADDR:
      case FN_ROOT: return o.str(e.first);
      case FN_SIZE: return o.str(e.first) && o.u32(e.localSize) && o.u32(e.argSize);
      case FN_SIGARG: return o.u16(e.group) && o.u16(e.group2);
      default: return false;
    }
  });
}

bool obj_parseFnConf(ObjCursor &c, ObjFnConf &f) {
  f = ObjFnConf{};
  f.psect = c.str();
  f.localPrefix = c.str();
  f.argPrefix = c.str();
  if (!c.ok()) return false;
  if (c.remaining() >= 2) {
    f.hasDepth = true;
    f.depth = c.u16();
  }
  return true;
}
bool obj_putFnConf(ObjBody &b, const ObjFnConf &f) {
  return atomically(b, [&](ObjBody &o) {
    return o.str(f.psect) && o.str(f.localPrefix) && o.str(f.argPrefix) && (!f.hasDepth || o.u16(f.depth));
  });
}

bool obj_nextDabs(ObjCursor &c, ObjDabs &d) {
  if (c.atEnd()) return false;
  d.space = c.u8();
  d.address = c.u32();
  d.size = c.u32();
  d.name = c.str();
  return c.ok();
}
bool obj_putDabs(ObjBody &b, const ObjDabs &d) {
  return atomically(b, [&](ObjBody &o) {
    return o.u8(d.space) && o.u32(d.address) && o.u32(d.size) && o.str(d.name);
  });
}

bool obj_parseFnAlign(ObjCursor &c, ObjFnAlign &f) {
  f = ObjFnAlign{};
  f.group = c.u16();
  while (c.ok() && !c.atEnd()) {
    std::string_view name = c.str();
    if (c.ok()) f.functions.push_back(name);
  }
  return c.ok();
}
bool obj_putFnAlignGroup(ObjBody &b, uint16_t group) {
  return atomically(b, [&](ObjBody &o) { return o.u16(group); });
}
bool obj_putFnAlignName(ObjBody &b, std::string_view name) {
  return atomically(b, [&](ObjBody &o) { return o.str(name); });
}

bool obj_parseListReloc(ObjCursor &c, ObjListReloc &l) {
  l.rlfFile = c.str();
  l.listFile = c.str();
  return c.ok();
}
bool obj_putListReloc(ObjBody &b, const ObjListReloc &l) {
  return atomically(b, [&](ObjBody &o) { return o.str(l.rlfFile) && o.str(l.listFile); });
}

bool obj_nextLrReloc(ObjCursor &c, ObjLrReloc &e) {
  if (c.atEnd()) return false;
  e = ObjLrReloc{};
  e.value = c.u32();
  e.offset = c.u8();
  e.kindSize = c.u8();
  e.digits = c.u8();
  if (!c.ok()) return false;
  size_t start = c.pos();
  std::vector<ExprItem> items;
  if (expr_decode(c, items) != ExprScan::Ok) return false;
  size_t end = c.pos();
  c.seek(start);
  e.expr = c.bytes(end - start);
  return c.ok();
}
bool obj_putLrReloc(ObjBody &b, const ObjLrReloc &e) {
  return atomically(b, [&](ObjBody &o) {
    return o.u32(e.value) && o.u8(e.offset) && o.u8(e.kindSize) && o.u8(e.digits) && o.bytes(e.expr);
  });
}

ObjField obj_relocField(const ObjRelocEntry &e, size_t dataSize, unsigned &bytes) {
  bytes = 0;
  if (e.kind == RELOC_BAD11 || e.kind == RELOC_RELBITS_RABS) return ObjField::BadKind;
  if (obj_relocIsBits(e.kind)) {
    if (e.size == 0) return ObjField::BadSize;
    bytes = (e.size + 7u) / 8u;
  } else if (e.size == 0 && e.kind == RELOC_COMPLEX) {
    return ObjField::Ok;  // a range check changes no bytes
  } else {
    if (e.size == 0 || e.size > 4) return ObjField::BadSize;
    bytes = e.size;
  }
  if (static_cast<size_t>(e.offset) + bytes > dataSize) return ObjField::OutOfRange;
  return ObjField::Ok;
}
