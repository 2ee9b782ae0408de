// Relocation in pass 2: the value of every RELOC entry (plain kinds and
// relocation expressions) is added to its field in the current TEXT image
// with the field's width and byte order, the result's range is checked,
// and with -R, -L or -LM entries are kept in the output.  Also the
// COND_EXPR records of every pass and the rewriting of assembler listings
// named by LISTRELOC records.
#include <cstdio>
#include <cstring>

#include "binder/binder.h"
#include "common/alert.h"
#include "objfmt/records.h"
#include "objfmt/fieldfit.h"
#include "objfmt/relexpr.h"

namespace binder {

// The relocation entry being applied.
struct RelocWork {
  std::string relocName;          // name of the entry being applied
  const char *relocKind = nullptr;  // "symbol" or "psect"
  LinkSymbol *lastRef = nullptr;  // last psect or symbol an expression named
  bool reportsOff = false;
  // The expression being evaluated and what it asks of the link: made once
  // and kept from one expression to the next (a link evaluates one for
  // most fields of compiled code).
  std::vector<ExprItem> items;
  ExprEnv env;
  bool envMade = false;
};
RelocWork *state_new(RelocWork *) { return new RelocWork(); }
void state_free(RelocWork *s) { delete s; }

namespace {

// Address of this module's part of a psect.
uint32_t partAddress(LinkSymbol *ps) {
  PartRef r = psect_part(ps);
  uint32_t a = r.link();
  if (!(r.flags & PSECT_OVRLD)) a += r.rec->ps_size;
  return a;
}

LinkSymbol *psectOf(LinkSymbol *s) { return s && s->sy_psect && s->sy_psect->ps ? s->sy_psect : nullptr; }

bool allocFailed(LinkSymbol *s) {
  if (!s) return false;
  if (s->kind() == 0) s = psectOf(s);
  return s && (s->sy_state & ST_ALLOCFAIL);
}

LinkSymbol *findSymbol(Link &lk, std::string_view name) {
  LinkSymbol *s = sym_lookup(lk, name, 0);
  return s ? s : sym_enter(lk, name, SF_GLOBAL);
}

LinkSymbol *findPsect(Link &lk, std::string_view name) { return sym_psectOwn(lk, name); }
uint32_t deltaOf(LinkSymbol *ps) { return psect_part(ps).root->ps->delta(); }

// Adds value to the field at `offset` (from the image start) of a code
// image; img/imgLen is the current TEXT image or a listing's 4-byte field.
void apply(Link &lk, uint8_t *img, size_t imgLen, uint32_t offset, uint8_t kindByte, int64_t value,
           uint32_t psflags, LinkSymbol *ref, bool named) {
  FieldShape f = field_shape(kindByte);
  if (img == lk.text.buf + lk.text.start) {
    size_t fieldStart = lk.text.start + offset;
    if (fieldStart > lk.text.tnext) lk.text.tnext = std::min(fieldStart, lk.text.start + lk.text.length);
  }
  if (uint64_t(offset) + f.bytes > imgLen) {
    msg(508, static_cast<int>(offset), static_cast<int>(imgLen), static_cast<int>(lk.text.nameLen + 5));
    return;
  }
  if (f.bytes == 0 || f.bytes > 4) {
    msg(509, static_cast<unsigned>(kindByte));
    return;
  }
  uint8_t *field = img + offset;
  uint32_t raw = lk.byteOrder.getN(field, f.bytes);
  int64_t result = field_signExtend(raw, f.mask) + value;
  uint32_t stored = static_cast<uint32_t>((uint64_t(result) & f.mask) | (raw & ~f.mask));
  lk.byteOrder.putN(field, f.bytes, stored);
  if (lk.reloc->reportsOff) return;
  int64_t tested = result;
  if (f.bytes == 1 && (psflags & (PSECT_BASEPAGE | PSECT_BITSEG))) tested = result & 0xFF;
  if (field_fits(tested, f.mask)) return;
  if (allocFailed(ref)) return;
  line_at(lk, offset);
  FieldOverflow o;
  if (named) {
    o.refKind = lk.reloc->relocKind;
    o.refName = lk.reloc->relocName;
  }
  o.value = result;
  o.bytes = f.bytes;
  o.address = lk.text.link + offset;
  o.delta = lk.text.delta;
  o.library = lk.pos.library;
  o.file = lk.pos.file;
  o.record = lk.pos.record;
  o.offset = offset;
  field_reportOverflow(o);
}

// What an expression asks of the link: the values of the psects and
// symbols it names (each noted as the last one named, for the range
// messages) and whether a symbol is defined.
void makeEnv(Link &lk, ExprEnv &env) {
  env.psect = [&lk](std::string_view n) {
    LinkSymbol *ps = findPsect(lk, n);
    lk.reloc->lastRef = ps;
    return partAddress(ps) / deltaOf(ps);
  };
  env.symbol = [&lk](std::string_view n) {
    LinkSymbol *s = findSymbol(lk, n);
    lk.reloc->lastRef = s;
    LinkSymbol *ps = psectOf(s);
    return ps ? s->sy_value / ps->ps->delta() : s->sy_value;
  };
  env.defined = [&lk](std::string_view n) { return sym_lookup(lk, n, 0) != nullptr; };
  env.segPsect = [&lk](std::string_view n) {
    LinkSymbol *ps = findPsect(lk, n);
    lk.reloc->lastRef = ps;
    LinkSymbol *root = psect_part(ps).root;
    root->sy_flags |= 0x800;
    return root->ps->ps_selector;
  };
  env.segSym = [&lk](std::string_view n) {
    LinkSymbol *s = findSymbol(lk, n);
    lk.reloc->lastRef = s;
    LinkSymbol *ps = psectOf(s);
    if (!ps) return 0u;
    ps->sy_flags |= 0x800;
    return ps->ps->ps_selector;
  };
}

// The evaluation of the expression decoded into the relocation state's items.
bool evaluateItems(Link &lk, uint32_t offset, uint8_t kindByte, uint32_t &value) {
  lk.reloc->relocName.clear();
  lk.reloc->lastRef = nullptr;
  const std::vector<ExprItem> &items = lk.reloc->items;
  uint32_t fieldAddr = lk.text.link + offset;
  ExprEnv &env = lk.reloc->env;
  if (!lk.reloc->envMade) {
    lk.reloc->envMade = true;
    makeEnv(lk, env);
  }
  env.fieldAddress = fieldAddr;
  unsigned bits = kindByte >= 0xC0 ? (kindByte & 15) : (kindByte & 15) * 8;
  env.rangeBits = bits >= 1 && bits <= 31 ? bits : 0;
  ExprResult r;
  switch (expr_evaluate(items, env, r)) {
    case ExprEval::Ok:
      if (r.isRangeCheck) return false;
      value = r.value;
      return true;
    case ExprEval::RangeFailed: {
      line_at(lk, offset);
      std::string key(r.key.substr(0, 255));
      msg(478, key, static_cast<unsigned long>(fieldAddr), static_cast<unsigned long>(lk.text.link),
          static_cast<int>(offset), static_cast<unsigned long>(r.rangeValue),
          static_cast<unsigned long>(r.rangeLimit));
      return false;
    }
    case ExprEval::BadRange: msg(511); return false;
    case ExprEval::Unknown: msg(512, static_cast<unsigned>(r.badCode)); return false;
    case ExprEval::Underflow:
    case ExprEval::DivideByZero: msg(513); return false;
  }
  return false;
}

// Evaluates an expression for a field at `offset`; false when it gives no
// value (a range check, or an error that was reported).
bool evaluate(Link &lk, std::span<const uint8_t> code, uint32_t offset, uint8_t kindByte, uint32_t &value) {
  lk.reloc->relocName.clear();
  lk.reloc->lastRef = nullptr;
  ObjCursor c(code, lk.byteOrder);
  ExprScan sc = expr_decode(c, lk.reloc->items, true);
  if (sc != ExprScan::Ok) {
    msg(513);
    return false;
  }
  return evaluateItems(lk, offset, kindByte, value);
}

void keepEntry(Link &lk, uint16_t offset, uint8_t kindByte, const std::string &name) {
  ObjBody b(lk.byteOrder);
  ObjRelocEntry e;
  e.kind = kindByte >> 4;
  e.size = kindByte & 15;
  e.name = name;
  size_t need = 3 + name.size() + 1;
  uint8_t *q = out_begin(lk, REC_RELOC, need);
  if (!q) return;
  e.offset = static_cast<uint16_t>(offset - lk.text.written);
  obj_putReloc(b, e);
  std::memcpy(q, b.data(), b.size());
}

// Relocatable output (-R): an expression goes to the output as it is, but
// each psect operand (and each operand naming a symbol of this module) is
// rewritten as the psect the code now lies in plus this module's offset in
// it, so that the next link evaluates it with the joined psect.  Only an
// expression that cannot be carried (its rewritten form does not fit a
// record) is refused with 510.
void carryExpression(Link &lk, std::span<const uint8_t> code, uint16_t offset, uint8_t kb) {
  ObjCursor c(code, lk.byteOrder);
  std::vector<ExprItem> items;
  if (expr_decode(c, items, true) != ExprScan::Ok) {
    msg(513);
    return;
  }
  std::vector<uint8_t> out;
  auto constant = [&](uint32_t v) {
    uint8_t b[4];
    lk.byteOrder.put32(b, v);
    out.push_back(EX_CONST);
    out.insert(out.end(), b, b + 4);
  };
  auto named = [&](uint8_t op, std::string_view n) {
    out.push_back(op);
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0);
  };
  auto psectPlus = [&](uint8_t op, LinkSymbol *ps, uint32_t units) {
    PartRef r = psect_part(ps);
    if (units) constant(units);
    named(op, r.root->sy_name);
    if (units) out.push_back(EX_ADD);
  };
  bool ranged = false;
  for (const ExprItem &it : items) {
    switch (it.code) {
      case EX_CONST: constant(it.value); break;
      case EX_PSECT:
      case EX_RELPSECT: {
        LinkSymbol *ps = findPsect(lk, it.name);
        psectPlus(it.code, ps, partAddress(ps) / deltaOf(ps));
        break;
      }
      case EX_SYM:
      case EX_RELSYM: {
        LinkSymbol *s = sym_lookup(lk, it.name, 0);
        bool local = s && lk.pos.module && lk.pos.module->syms.find(it.name) &&
                     s->type() != SYM_EXTERN && psectOf(s);
        if (local) {
          LinkSymbol *ps = psectOf(s);
          psectPlus(it.code == EX_SYM ? EX_PSECT : EX_RELPSECT, ps, s->sy_value / deltaOf(ps));
        } else {
          named(it.code, it.name);
        }
        break;
      }
      case EX_SEGPSECT: named(it.code, psect_part(findPsect(lk, it.name)).root->sy_name); break;
      default:
        if (expr_hasName(it.code)) named(it.code, it.name);
        else out.push_back(it.code);
        if (it.code == EX_RANGE) ranged = true;
        break;
    }
  }
  if (!ranged) out.push_back(EX_END);
  size_t need = 3 + out.size();
  uint8_t *q = need <= OBJ_MAX_BODY ? out_begin(lk, REC_RELOC, need) : nullptr;
  if (!q) {
    msg(510);
    return;
  }
  uint16_t o = static_cast<uint16_t>(offset - lk.text.written);
  q[0] = 0;
  q[1] = 0;
  lk.byteOrder.put16(q, o);
  q[2] = kb;
  std::memcpy(q + 3, out.data(), out.size());
}

}  // namespace

// RELOC, pass 2: entry { offset, kind-and-size, name or expression }
void rec_reloc2(Link &lk, std::span<const uint8_t> body) {
  if (!lk.text.current) return;
  ObjCursor c(body, lk.byteOrder);
  uint8_t *img = lk.text.buf + lk.text.start;
  size_t imgLen = lk.text.length;
  ObjRelocEntry entry;
  for (;;) {
    // A complex entry's expression is decoded as it is read, for the
    // evaluation below.
    ObjRelocRead r = expr_readReloc(c, entry, true, lk.reloc->items);
    if (r == ObjRelocRead::BadExpression) msg(513);
    if (r != ObjRelocRead::Entry) break;
    const uint16_t offset = entry.offset;
    const uint8_t kb = static_cast<uint8_t>(entry.kind << 4 | entry.size);
    const unsigned kind = entry.kind;
    if (obj_relocIsComplex(kind)) {
      std::span<const uint8_t> code = entry.expr;
      if (lk.opt.relocatable) {
        carryExpression(lk, code, offset, kb);
        continue;
      }
      uint32_t v;
      if (evaluateItems(lk, offset, kb, v)) {
        int64_t val = static_cast<int32_t>(v);
        if (kind == RELOC_RCOMPLEX) val -= int64_t(lk.text.link) + offset;
        apply(lk, img, imgLen, offset, kb, val, 0, lk.reloc->lastRef, false);
      }
      continue;
    }
    lk.reloc->relocName.assign(entry.name);
    LinkSymbol *ps = nullptr, *sym = nullptr;
    bool psectKind = kind == RELOC_RPSECT || kind == RELOC_RRABS || kind == RELOC_RRPSECT ||
                     kind == RELOC_RSPSECT || kind == RELOC_RELBITS_RPSECT;
    bool nameKind = kind == RELOC_RNAME || kind == RELOC_RRNAME || kind == RELOC_RSNAME ||
                    kind == RELOC_RELBITS_RNAME;
    lk.reloc->relocKind = nameKind ? "symbol" : "psect";
    // The entry's own view of the name: where it lies in the module lets
    // the lookup take what pass 0 found there.
    if (psectKind) ps = findPsect(lk, entry.name);
    if (nameKind) {
      sym = findSymbol(lk, entry.name);
      ps = psectOf(sym);
    }
    if (kind == RELOC_BAD11 || kind == RELOC_RELBITS_RABS) {
      msg(514, static_cast<unsigned>(kb));
      continue;
    }
    if (!lk.opt.relocatable) {
      uint32_t d = ps ? deltaOf(ps) : 1;
      int64_t here = int64_t(offset) + lk.text.link;
      uint32_t flags = ps ? ps->sy_flags : 0;
      LinkSymbol *ref = sym ? sym : ps;
      switch (kind) {
        case RELOC_RABS:
        case RELOC_RSABS: apply(lk, img, imgLen, offset, kb, 0, 0, nullptr, true); break;
        case RELOC_RPSECT:
        case RELOC_RELBITS_RPSECT:
          if (ps) apply(lk, img, imgLen, offset, kb, partAddress(ps) / d, flags, ref, true);
          break;
        case RELOC_RNAME:
        case RELOC_RELBITS_RNAME:
          if (ps) apply(lk, img, imgLen, offset, kb, sym->sy_value / d, flags, ref, true);
          break;
        case RELOC_RRABS:
        case RELOC_RRPSECT:
          if (ps) apply(lk, img, imgLen, offset, kb, int64_t(partAddress(ps) / d) - here, flags, ref, true);
          break;
        case RELOC_RRNAME:
          if (ps) apply(lk, img, imgLen, offset, kb, int64_t(sym->sy_value / d) - here, flags, ref, true);
          break;
        case RELOC_RSPSECT:
        case RELOC_RSNAME:
          if (ps) {
            LinkSymbol *root = psect_part(ps).root;
            root->sy_flags |= 0x800;
            apply(lk, img, imgLen, offset, kb, root->ps->ps_selector, flags, ref, true);
          }
          break;
      }
      if (ps && !(ps->sy_flags & PSECT_ABS) && (lk.opt.keepRelocations || (lk.opt.keepSegmentRelocations && kind >= 8)))
        keepEntry(lk, offset, static_cast<uint8_t>(kb & 0x8F), ps->sy_name);
      continue;
    }
    // Relocatable output: references to defined symbols become references
    // to their psects (the field gets the symbol's offset from this
    // module's part); then every psect reference gets this module's offset
    // in the joined psect, so that the field becomes relative to the start
    // of the joined psect.  The RELBITS kinds, which the assemblers write
    // for instruction fields, are treated like their byte kinds.
    uint8_t okb = kb;
    std::string oname(entry.name);
    LinkSymbol *eps = ps;
    if (nameKind && sym && sym->type() != SYM_EXTERN && ps) {
      bool abs = (sym->sy_flags & PSECT_ABS) || (ps->sy_flags & PSECT_ABS);
      unsigned nk = (kind & ~0x3u) | (abs ? 0u : 1u);
      okb = static_cast<uint8_t>((nk << 4) | (kb & 15));
      oname = ps->sy_name;
      uint32_t part = (ps->sy_flags & PSECT_OVRLD) ? 0 : psect_part(ps).rec->ps_size;
      apply(lk, img, imgLen, offset, kb, (int64_t(sym->sy_value) - part) / deltaOf(ps), ps->sy_flags, sym, true);
    }
    unsigned ok = okb >> 4;
    if (ok != RELOC_RABS) keepEntry(lk, offset, okb, oname);
    switch (ok) {
      case RELOC_RABS: case RELOC_RNAME: case RELOC_RRNAME: case RELOC_RSABS:
      case RELOC_RSPSECT: case RELOC_RSNAME: case RELOC_RELBITS_RNAME:
        apply(lk, img, imgLen, offset, kb, 0, 0, nullptr, true);
        break;
      case RELOC_RPSECT: case RELOC_RRABS: case RELOC_RRPSECT: case RELOC_RELBITS_RPSECT:
        if (eps) {
          PartRef r = psect_part(eps);
          uint32_t part = (r.flags & PSECT_OVRLD) ? 0 : r.rec->ps_size;
          apply(lk, img, imgLen, offset, kb, part / r.root->ps->delta(), r.flags, eps, true);
        }
        break;
      default: msg(514, static_cast<unsigned>(kb)); break;
    }
  }
  lk.reloc->relocName.clear();
}

// COND_EXPR (every pass): a value of 0 skips the rest of the module.
void rec_condexpr(Link &lk, std::span<const uint8_t> body) {
  bool saved = lk.reloc->reportsOff;
  uint32_t v;
  if (evaluate(lk, body, 0, 0x04, v) && v == 0) lk.pos.skip = true;
  lk.reloc->reportsOff = saved;
}

// LISTRELOC, pass 2: the assembler listing named by the record is written
// again from its relocatable listing with every field's final value.
void rec_listreloc2(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjListReloc names;
  if (!obj_parseListReloc(c, names)) return;  // a truncated record names no listing
  std::string rlf(names.rlfFile), lst(names.listFile);
  if (lk.opt.relocatable || lk.opt.noListingRewrite) return;
  std::vector<uint8_t> image;
  if (!io_readFile(rlf, image)) {
    size_t slash = lk.pos.file.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : lk.pos.file.substr(0, slash + 1);
    if (dir.empty() || !io_readFile(dir + rlf, image)) {
      msg(524, rlf);
      return;
    }
    lst = dir + lst;
  }
  text_flush(lk);
  out_flush(lk);
  std::string tmp = lst + ".tmp";
  FILE *out = std::fopen(tmp.c_str(), "w");
  if (!out) {
    msg(524, lst);
    return;
  }
  std::string savedFile = lk.pos.file;
  uint32_t savedRecord = lk.pos.record;
  lk.pos.file = rlf;
  lk.pos.record = 0;
  lk.reloc->reportsOff = true;
  std::string text;
  ObjReader reader(image, OBJ_MAX_BODY);
  ObjRecord rec;
  bool suppress = false;
  while (reader.next(rec) == ObjRead::Record) {
    lk.pos.record++;
    if (rec.type == REC_IDENT) continue;
    if (rec.type == REC_COND_EXPR) {
      uint32_t v = 0;
      bool has = evaluate(lk, rec.body, 0, 0x04, v);
      suppress = has ? v != 0 : suppress;
      continue;
    }
    if (rec.type == REC_LR_TEXT) {
      if (!suppress) text.append(reinterpret_cast<const char *>(rec.body.data()), rec.body.size());
      continue;
    }
    if (rec.type != REC_LR_RELOC) break;
    if (suppress) continue;
    ObjCursor e(rec.body, lk.byteOrder);
    uint8_t field[4];
    std::memcpy(field, e.bytes(4).data(), 4);
    uint8_t off = e.u8(), kb = e.u8(), digits = e.u8();
    std::span<const uint8_t> code = e.rest();
    if (!e.ok() || off > 3) continue;
    uint32_t v;
    if (evaluate(lk, code, off, kb, v)) {
      int64_t val = static_cast<int32_t>(v);
      if ((kb >> 4) == RELOC_RCOMPLEX) val -= int64_t(lk.text.link) + off;
      apply(lk, field, 4, off, kb, val, 0, nullptr, false);
    }
    uint32_t v32 = lk.byteOrder.get32(field);
    uint32_t v16 = lk.byteOrder.get16(field);
    char buf[16] = "";
    switch (digits) {
      case 1: std::snprintf(buf, sizeof buf, "%1.1X", field[0] & 0xF); break;
      case 2: std::snprintf(buf, sizeof buf, "%2.2X", field[0]); break;
      case 3: std::snprintf(buf, sizeof buf, "%3.3X", v16 & 0xFFF); break;
      case 4: std::snprintf(buf, sizeof buf, "%4.4X", v16); break;
      case 5: std::snprintf(buf, sizeof buf, "%5.5X", v32 & 0xFFFFF); break;
      case 6: std::snprintf(buf, sizeof buf, "%6.6X", v32 & 0xFFFFFF); break;
      case 7: std::snprintf(buf, sizeof buf, "%7.7X", v32 & 0xFFFFFFF); break;
      case 8: std::snprintf(buf, sizeof buf, "%8.8X", v32); break;
      default: break;
    }
    text += buf;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), lst.c_str()) != 0) {
    std::remove(tmp.c_str());
    lk.pos.file = savedFile;
    lk.pos.record = savedRecord;
    lk.reloc->reportsOff = false;
    msg_fatal(413, "list file");
  }
  lk.pos.file = savedFile;
  lk.pos.record = savedRecord;
  lk.reloc->reportsOff = false;
}

}  // namespace binder
