// Object file framing, name tables, body cursor and builder, record readers
// and the typed IDENT, TEXT, SYM and RELOC entries.
#include "objfmt/objfile.h"

#include <cstring>

#include "objfmt/relexpr.h"

namespace {
const char *const kRecordNames[] = {
    "",         "TEXT",     "PSECT",    "RELOC",     "SYM",     "START",   "END",
    "IDENT",    "XPSECT",   "SEGMENT",  "XSYM",      "SIGNAT",  "FNINFO",  "FNCONF",
    "SEGSTART", "PSECTLIM", "LISTRELOC", "LR_TEXT",  "LR_RELOC", "COND_EXPR", "DABS",
    "Unknown",  "FNALIGN",  "PSECTBOUND", "RECRANGE",
};
const char *const kRelocNames[] = {
    "RABS",  "RPSECT", "RNAME",  "COMPLEX", "RRABS",        "RRPSECT",        "RRNAME",
    "RCOMPLEX", "RSABS", "RSPSECT", "RSNAME", "Unknown",    "RELBITS RABS",   "RELBITS RPSECT",
    "RELBITS RNAME", "RELBITS COMPLEX",
};
const char *const kPsectFlagNames[] = {
    "GLOBAL", "PURE", "OVRLD", "ABS", "BIGSEG", "BASEPAGE", "BITSEG", "INPAGE", "NOTE",
};
const char *const kSymTypeNames[] = {
    "", "STACK", "COMM", "REG", "LINENO", "FILNAM", "EXTERN", "LOCAL", "REDIRECT",
};
const char *const kFnKindNames[] = {
    "", "FNCALL", "FNARG", "FNINDIR", "FNADDR", "FNSIZE", "FNROOT", "FNINDARG", "FNSIGARG",
    "FNBREAK",
};
}  // namespace

const char *obj_recordName(unsigned type) { return type <= REC_RECRANGE ? kRecordNames[type] : ""; }
const char *obj_relocKindName(unsigned kind) { return kRelocNames[kind & 15]; }
const char *obj_psectFlagName(unsigned bit) { return bit < 9 ? kPsectFlagNames[bit] : nullptr; }
const char *obj_symTypeName(unsigned type) { return type <= 8 ? kSymTypeNames[type] : nullptr; }
const char *obj_fnKindName(unsigned kind) {
  return kind >= 1 && kind <= 9 ? kFnKindNames[kind] : nullptr;
}

// ---- ObjCursor ----------------------------------------------------------------
void ObjCursor::seek(size_t pos) {
  if (pos > size_) {
    pos_ = size_;
    ok_ = false;
  } else {
    pos_ = pos;
  }
}

std::span<const uint8_t> ObjCursor::bytes(size_t n) {
  size_t have = remaining();
  if (n > have) {
    ok_ = false;
    n = have;
  }
  std::span<const uint8_t> s(data_ + pos_, n);
  pos_ += n;
  return s;
}

// ---- readers --------------------------------------------------------------------
ObjRead obj_checkHeader(uint8_t type, uint16_t length, unsigned maxBody) {
  if (type == 0 || type > OBJ_LAST_READABLE_TYPE) return ObjRead::BadType;
  if (length > maxBody) return ObjRead::TooLong;
  return ObjRead::Record;
}

ObjRead ObjReader::nextChecked(ObjRecord &rec) {
  rec = ObjRecord{};
  rec.fileOffset = pos_;
  size_t left = size_ - pos_;
  if (left == 0) return ObjRead::Eof;
  if (left < OBJ_HEADER_SIZE) {
    pos_ = size_;
    return ObjRead::ShortHeader;
  }
  rec.length = le16_get(data_ + pos_);
  rec.type = data_[pos_ + 2];
  ObjRead st = obj_checkHeader(rec.type, rec.length, maxBody_);
  if (st != ObjRead::Record) return st;
  pos_ += OBJ_HEADER_SIZE;
  left -= OBJ_HEADER_SIZE;
  if (left < rec.length) {
    rec.body = {data_ + pos_, left};
    pos_ = size_;
    return ObjRead::ShortBody;
  }
  rec.body = {data_ + pos_, rec.length};
  pos_ += rec.length;
  return ObjRead::Record;
}

ObjRead ObjStreamReader::next(ObjRecord &rec) {
  rec = ObjRecord{};
  rec.fileOffset = pos_;
  uint8_t head[OBJ_HEADER_SIZE];
  size_t got = std::fread(head, 1, sizeof head, f_);
  pos_ += got;
  if (got == 0) return ObjRead::Eof;
  if (got < OBJ_HEADER_SIZE) return ObjRead::ShortHeader;
  rec.length = le16_get(head);
  rec.type = head[2];
  ObjRead st = obj_checkHeader(rec.type, rec.length, maxBody_);
  if (st != ObjRead::Record) return st;
  buf_.assign(static_cast<size_t>(rec.length) + 1, 0);
  got = rec.length ? std::fread(buf_.data(), 1, rec.length, f_) : 0;
  pos_ += got;
  rec.body = {buf_.data(), got};
  return got < rec.length ? ObjRead::ShortBody : ObjRead::Record;
}

bool obj_appendRecord(std::vector<uint8_t> &image, uint8_t type, std::span<const uint8_t> body) {
  if (type == 0 || type > OBJ_LAST_READABLE_TYPE || body.size() > OBJ_MAX_BODY) return false;
  uint8_t head[OBJ_HEADER_SIZE];
  le16_put(head, static_cast<uint16_t>(body.size()));
  head[2] = type;
  image.insert(image.end(), head, head + OBJ_HEADER_SIZE);
  image.insert(image.end(), body.begin(), body.end());
  return true;
}

bool ObjFileWriter::record(uint8_t type, std::span<const uint8_t> body) {
  if (!ok_) return false;
  std::vector<uint8_t> img;
  if (!obj_appendRecord(img, type, body)) return fail();
  if (std::fwrite(img.data(), 1, img.size(), f_) != img.size()) return fail();
  written_ += img.size();
  return true;
}

bool ObjFileWriter::end() {
  const uint8_t zero[2] = {0, 0};
  return record(REC_END, std::span<const uint8_t>(zero, 2));
}

// ---- typed records ----------------------------------------------------------------
bool obj_parseIdent(std::span<const uint8_t> body, ObjIdent &id) {
  id = ObjIdent{};
  if (body.size() < 7) return false;
  for (int i = 0; i < 4; i++) id.order.order32[i] = id.rawOrder[i] = body[i];
  for (int i = 0; i < 2; i++) id.order.order16[i] = id.rawOrder[4 + i] = body[4 + i];
  ObjCursor c(body.subspan(6));
  std::string_view m = c.str();
  if (!c.ok()) return false;
  id.machine.assign(m);
  if (c.remaining() >= 2) {
    id.hasVersion = true;
    id.major = c.u8();
    id.minor = c.u8();
  }
  return true;
}

bool obj_buildIdent(ObjBody &body, const ByteOrder &order, std::string_view machine,
                    bool withVersion, uint8_t major, uint8_t minor) {
  bool ok = body.bytes(order.order32, 4) && body.bytes(order.order16, 2) && body.str(machine);
  if (ok && withVersion) ok = body.u8(major) && body.u8(minor);
  return ok;
}

bool obj_parseText(ObjCursor &c, ObjText &t) {
  t.offset = c.u32();
  t.psect = c.str();
  t.data = c.rest();
  return c.ok();
}

bool obj_putText(ObjBody &b, const ObjText &t) {
  ObjBody copy = b;
  if (!copy.u32(t.offset) || !copy.str(t.psect) || !copy.bytes(t.data) || copy.overflowed()) return false;
  b = copy;
  return true;
}

bool obj_nextSymSlow(ObjCursor &c, ObjSymEntry &e, bool xsym) {
  if (c.atEnd()) return false;
  e = ObjSymEntry{};
  e.value = c.u32();
  e.flags = c.u16();
  if (xsym) e.selector = c.u16();
  e.psect = c.str();
  e.name = c.str();
  return c.ok();
}

bool obj_putSym(ObjBody &b, const ObjSymEntry &e, bool xsym) {
  size_t need = 6 + (xsym ? 2 : 0) + e.psect.size() + 1 + e.name.size() + 1;
  if (!b.fits(need)) return false;
  b.u32(e.value);
  b.u16(e.flags);
  if (xsym) b.u16(e.selector);
  return b.str(e.psect) && b.str(e.name);
}

namespace {
// The entry reader; with `items`, a complex entry's expression is decoded
// into them by the same scan that finds its end.
ObjRelocRead readReloc(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown, std::vector<ExprItem> *items) {
  if (c.atEnd()) return ObjRelocRead::End;
  e = ObjRelocEntry{};
  e.offset = c.u16();
  uint8_t ks = c.u8();
  e.kind = ks >> 4;
  e.size = ks & 15;
  if (!c.ok()) return ObjRelocRead::Truncated;
  if (obj_relocIsComplex(e.kind)) {
    size_t start = c.pos();
    ExprScan s = items ? expr_decode(c, *items, allowUnknown) : expr_skip(c, allowUnknown);
    if (s != ExprScan::Ok) return ObjRelocRead::BadExpression;
    size_t end = c.pos();
    c.seek(start);
    e.expr = c.bytes(end - start);
  } else {
    e.name = c.str();
  }
  return c.ok() ? ObjRelocRead::Entry : ObjRelocRead::Truncated;
}
}  // namespace

ObjRelocRead obj_readRelocChecked(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown) {
  return readReloc(c, e, allowUnknown, nullptr);
}

ObjRelocRead expr_readRelocChecked(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown,
                                   std::vector<ExprItem> &items) {
  return readReloc(c, e, allowUnknown, &items);
}

bool obj_putReloc(ObjBody &b, const ObjRelocEntry &e) {
  bool complex = obj_relocIsComplex(e.kind);
  size_t need = 3 + (complex ? e.expr.size() : e.name.size() + 1);
  if (!b.fits(need)) return false;
  b.u16(e.offset);
  b.u8(static_cast<uint8_t>((e.kind << 4) | (e.size & 15)));
  return complex ? b.bytes(e.expr) : b.str(e.name);
}
