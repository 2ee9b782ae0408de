// Value emission into TEXT and RELOC records.
#include "asm/emit.h"

#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "objfmt/objfile.h"
#include "objfmt/relexpr.h"

namespace {

constexpr size_t kHeader = 3;
constexpr size_t kMaxEntry = 512;

void putName(std::vector<uint8_t> &out, const char *name) {
  out.insert(out.end(), name, name + std::strlen(name));
  out.push_back(0);
}

// The expression's code: operator kinds are the relocation expressions'
// operator codes; a binary operator is its right operand, its left operand,
// then the operator.  False for a value that has no code.
// An undefined name that is neither global nor local is reported once and
// becomes an external reference, which the linker then resolves or reports.
void undefinedName(Symbol *sym) {
  if (!sym || !(sym->flags & SF_UNDEF) || (sym->flags & (SF_GLOBAL | SF_LOCAL))) return;
  msg(800, sym->s_name);
  sym->flags |= SF_GLOBAL;
}

bool encode(const ExprValue &v, bool top, ExprBuilder &b) {
  const uint32_t offs = static_cast<uint32_t>(static_cast<uint64_t>(v.v_offs) & 0xFFFFFFFFu);
  const bool addOffset = !top && v.v_offs != 0;
  if (v.isConst()) {
    b.constant(offs);
    return true;
  }
  if (expr_isUnaryKind(v.kind)) {
    if (!encode(*v.left, false, b)) return false;
    b.op(v.kind);
  } else if (expr_isBinaryKind(v.kind)) {
    if (!encode(*v.right, false, b) || !encode(*v.left, false, b)) return false;
    b.op(v.kind);
  } else {
    switch (v.kind) {
      case EK_PSECTREL: b.name(EX_PSECT, v.symbol->s_name); break;
      case EK_SYMREF:
        undefinedName(v.symbol);
        b.name(EX_SYM, v.symbol->s_name);
        break;
      case EK_PSECTREL | EK_SEGOF: b.name(EX_SEGPSECT, v.symbol->s_name); break;
      case EK_SYMREF | EK_SEGOF:
        undefinedName(v.symbol);
        b.name(EX_SEGSYM, v.symbol->s_name);
        break;
      case EK_DEFINED: b.name(EX_DEFINED, v.text ? v.text : ""); break;
      default: return false;
    }
  }
  if (addOffset) {
    b.constant(offs);
    b.op(EX_ADD);
  }
  return true;
}

// The code of most relocation expressions fits in this many bytes.
constexpr size_t kExprReserve = 64;

uint32_t unitBytes(const Symbol *psect) {
  uint8_t delta = psect && psect->s_psect ? psect->s_psect->p_delta : 1;
  return delta ? delta : 1;
}

}  // namespace

bool emit_exprCode(const ExprValue &e, std::vector<uint8_t> &code, bool withOffset) {
  ExprBuilder b;
  b.reserve(kExprReserve);
  if (!encode(e, !withOffset, b)) return false;
  code = b.end();
  return true;
}

void emit_flush(AsmContext &, ObjWriter &w) {
  if (!w.psect) return;
  if (w.sink && (!w.data.empty() || !w.relocs.empty())) {
    ObjBody text;
    text.u32(w.textOffset);
    text.str(w.psect->s_name);
    text.bytes(w.data.data(), w.data.size());
    if (!w.sink(REC_TEXT, text.span())) msg(804);
    if (!w.relocs.empty() && !w.sink(REC_RELOC, w.relocs)) msg(804);
  }
  w.data.clear();
  w.relocs.clear();
  w.textOffset = static_cast<uint32_t>(w.psect->s_psect->p_curr);
}

void emit_value(AsmContext &ctx, ObjWriter &w, Symbol *psect, uint64_t base, const ExprValue &e, uint32_t bits) {
  const uint32_t delta = unitBytes(psect);
  if (delta != 1 && delta != 2) {
    db_assert("psect delta is 1 or 2", __FILE__, __LINE__);
    return;
  }
  uint32_t nbytes;
  if (bits == 0) nbytes = delta;
  else if (delta == 1) nbytes = (bits + 7) / 8;
  else nbytes = ((bits + 15) / 16) * 2;
  if (w.fixups) {
    w.fixups->push_back(ListFixup{base, e, bits, delta});
    psect->s_psect->p_curr += nbytes;
    psect->s_psect->p_top = psect->s_psect->p_curr;
    return;
  }
  // A TEXT record's data and its RELOC entries are written out before
  // they would pass a record's size, and an entry of that size is refused:
  // at the first value each gets that room, so none grows through a run of
  // small allocations, and an object without values allocates none.
  if (w.data.capacity() == 0) [[unlikely]] {
    w.data.reserve(kRecordBuffer);
    w.relocs.reserve(kRecordBuffer);
    w.entry.reserve(kRecordBuffer);
  }
  if (w.psect != psect) {
    emit_flush(ctx, w);
    w.psect = psect;
    w.textOffset = static_cast<uint32_t>(psect->s_psect->p_curr);
  }
  if (w.lengthOf != psect->s_name) {
    w.lengthOf = psect->s_name;
    w.nameLength = std::strlen(psect->s_name);
  }
  const size_t used = kHeader + 4 + w.nameLength + 1 + w.data.size();
  if (used + nbytes + (delta == 2 ? 1 : 0) > kRecordBuffer) emit_flush(ctx, w);

  if (!e.isConst()) {
    std::vector<uint8_t> &entry = w.entry;
    entry.clear();
    const uint16_t at = static_cast<uint16_t>(w.data.size());
    entry.push_back(static_cast<uint8_t>(at & 0xFF));
    entry.push_back(static_cast<uint8_t>(at >> 8));
    const bool wholeBytes = bits % 8 == 0;
    const uint32_t size = wholeBytes ? bits / 8 : bits;
    if (size >= 16) msg(808);
    uint8_t type;
    const bool nameEntry = (e.kind == EK_PSECTREL || (e.kind == EK_SYMREF && (e.symbol->flags & SF_UNDEF))) &&
                           (bits >= 64 || (static_cast<uint64_t>(e.v_offs) >> bits) == 0);
    if (nameEntry) {
      type = e.kind == EK_PSECTREL ? 0x10 : 0x20;
      Symbol *sym = e.symbol;
      if (e.kind == EK_SYMREF) undefinedName(sym);
      type = static_cast<uint8_t>(type + (wholeBytes ? 0 : 0xC0) + (size & 0x0F));
      entry.push_back(type);
      putName(entry, sym->s_name);
    } else {
      type = static_cast<uint8_t>(0x30 + (wholeBytes ? 0 : 0xC0) + (size & 0x0F));
      entry.push_back(type);
      ExprBuilder &b = w.expr;
      b.clear();
      b.reserve(kExprReserve);
      if (!encode(e, true, b)) msg(846);
      const std::vector<uint8_t> &code = b.end();
      entry.insert(entry.end(), code.begin(), code.end());
    }
    if (entry.size() >= kMaxEntry) {
      msg(839);
    } else {
      if (kHeader + w.relocs.size() + entry.size() > kRecordBuffer) {
        // A full RELOC record goes out with its TEXT record first.
        emit_flush(ctx, w);
        entry[0] = 0;
        entry[1] = 0;
      }
      w.relocs.insert(w.relocs.end(), entry.begin(), entry.end());
    }
  }

  int64_t part = e.v_offs;
  const uint64_t mask = bits >= 64 ? ~0ull : (bits == 0 ? (1ull << (8 * nbytes)) - 1 : (1ull << bits) - 1);
  if (part >= 0 && (static_cast<uint64_t>(part) & ~mask) != 0)
    msg(1352, static_cast<unsigned long long>(part), static_cast<int>(bits));
  uint64_t value = base + (static_cast<uint64_t>(part) & mask);
  for (uint32_t i = 0; i < nbytes; ++i) {
    w.data.push_back(static_cast<uint8_t>(i < 8 ? (value >> (8 * i)) & 0xFF : 0));
    ++psect->s_psect->p_curr;
  }
  psect->s_psect->p_top = psect->s_psect->p_curr;
}

void emit_psect_size(AsmContext &ctx, ObjWriter &w, Symbol *psect) {
  PsectPart &p = *psect->s_psect;
  uint64_t size = p.size;
  if (p.pad) size = (size + p.pad - 1) / p.pad * p.pad;
  if (p.p_top >= size) return;
  emit_flush(ctx, w);
  if (!w.sink) return;
  ObjBody text;
  text.u32(static_cast<uint32_t>(size));
  text.str(psect->s_name);
  if (!w.sink(REC_TEXT, text.span())) msg(804);
}
