// The instruction encoder of the 12/14-bit line: sizes and page-select
// marks for the sizing pass, and the words of every instruction with their
// relocations for the object writer.  The opcode bases are data, one
// column per architecture.
#include <cstdint>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emit.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/target.h"
#include "c/common/chipinfo.h"
#include "common/alert.h"

namespace {

// Column of an architecture in the opcode tables.
enum Arch : int { A12 = 0, A12E, A12IE, A14, A14E, A14EX, ARCH_COUNT };
constexpr int32_t NO = -1;

struct BaseRow {
  int16_t value;                 // the mnemonic's keyword value
  int32_t base[ARCH_COUNT];      // opcode base per architecture, NO where absent
};

// Instructions without a register operand, by keyword value.
constexpr BaseRow kBases[] = {
    {0, {0x040, 0x040, 0x040, 0x103, 0x103, 0x103}},        // clrw
    {1, {0x004, 0x004, 0x004, 0x064, 0x064, 0x064}},        // clrwdt
    {2, {0x000, 0x000, 0x000, 0x000, 0x000, 0x000}},        // nop
    {3, {0x002, 0x002, 0x002, NO, NO, NO}},                 // option
    {4, {0x003, 0x003, 0x003, 0x063, 0x063, 0x063}},        // sleep
    {5, {NO, NO, 0x01F, 0x009, 0x009, 0x009}},              // retfie
    {6, {NO, NO, 0x01E, 0x008, 0x008, 0x008}},              // return
    {7, {NO, NO, NO, 0x3E00, 0x3E00, 0x3E00}},              // addlw
    {8, {NO, NO, NO, 0x3C00, 0x3C00, 0x3C00}},              // sublw
    {9, {0xE00, 0xE00, 0xE00, 0x3900, 0x3900, 0x3900}},     // andlw
    {10, {0xD00, 0xD00, 0xD00, 0x3800, 0x3800, 0x3800}},    // iorlw
    {11, {0xC00, 0xC00, 0xC00, 0x3000, 0x3000, 0x3000}},    // movlw
    {12, {0xF00, 0xF00, 0xF00, 0x3A00, 0x3A00, 0x3A00}},    // xorlw
    {13, {0x800, 0x800, 0x800, 0x3400, 0x3400, 0x3400}},    // retlw
    {15, {NO, 0x010, 0x010, NO, 0x020, 0x140}},             // movlb
    {18, {NO, NO, NO, NO, 0x3700, 0x3700}},                 // asrf
    {19, {NO, NO, NO, NO, 0x3500, 0x3500}},                 // lslf
    {20, {NO, NO, NO, NO, 0x3600, 0x3600}},                 // lsrf
    {22, {NO, NO, NO, NO, 0x3180, 0x3180}},                 // movlp
    {23, {NO, NO, NO, NO, 0x3200, 0x3200}},                 // bra
    {24, {NO, NO, NO, NO, 0x00B, 0x00B}},                   // brw
    {25, {NO, NO, NO, NO, 0x00A, 0x00A}},                   // callw
    {26, {NO, NO, NO, NO, 0x001, 0x001}},                   // reset
    {27, {NO, NO, NO, NO, 0x3100, 0x3100}},                 // addfsr
    {28, {NO, NO, NO, NO, 0x010, 0x010}},                   // moviw
    {29, {NO, NO, NO, NO, 0x018, 0x018}},                   // movwi
};

// Token codes of the line's keyword table (keywords.txt).
enum : int32_t {
  T_SUBWF = 258, T_BITCLR = 259, T_MOVF = 264, T_SWAPF = 265, T_ROT = 266, T_BITTEST = 267, T_SKIPDEC = 268,
  T_LOGIC = 269, T_UNARY = 270, T_ADDWF = 271, T_SHIFT = 272, T_MOVLP = 273, T_BRW = 274, T_CALLW = 275,
  T_ADDFSR = 276, T_MOVIW = 277, T_MOVWI = 278, T_GOTO = 311, T_LITERAL = 312, T_RETURN = 314, T_CALL = 315,
  T_RETLW = 316, T_MOVLW = 317, T_BARE = 320, T_LJMP = 323, T_PAGESEL = 324, T_BANKSEL = 325, T_MOVLB = 326,
  T_LCALL = 353, T_TRIS = 354, T_MOVWF = 355, T_CLRF = 356, T_FCALL = 359, T_TRAP = 381, T_SETCNT = 382,
  T_QDXIRQ = 383, T_QDXRET = 384, T_QDXPUSH = 385, T_QDXPOP = 386,
};
constexpr int16_t V_NOP2 = 255, V_BRA = 23, V_ADDWFC = 16, V_SUBWFB = 2;

int archColumn(AsmContext &ctx) {
  switch (chip_arch(ctx)) {
    case ARCH_VYK12: return A12;
    case ARCH_VYK12E: return A12E;
    case ARCH_VYK12IE: return A12IE;
    case ARCH_VYK14: return A14;
    case ARCH_VYK14E: return A14E;
    case ARCH_VYK14EX: return A14EX;
    default: return A14;
  }
}

int32_t baseOf(AsmContext &ctx, int16_t value) {
  for (const BaseRow &r : kBases)
    if (r.value == value) return r.base[archColumn(ctx)];
  return NO;
}

bool is12(AsmContext &ctx) { return is_vyk12_family(ctx); }

bool isSkip(const OpNode *n) { return n && (n->op_type == T_BITTEST || n->op_type == T_SKIPDEC); }

// The first skip of the run of skips that ends with `skip`: a select
// sequence must stand before all of them, or an earlier skip would skip
// into it.
OpNode *firstSkip(OpNode *skip) {
  OpNode *first = skip;
  for (OpNode *p = skip->prev; p && p->serial; p = p->prev) {
    if (p->op_flags & NF_NOEMIT) continue;
    if (!is_insn_kind(p->op_type)) {
      if (p->op_type == TK_NAME || p->op_type == TK_NUMBER) break;  // a label: reached from elsewhere too
      continue;
    }
    if (!isSkip(p)) break;
    first = p;
  }
  return first;
}

bool isLongCall(const OpNode *n) { return n->op_type == T_LCALL || n->op_type == T_FCALL; }

// A branch is a `bra` node on an enhanced mid-range device without the
// errata option, when not optimising (with -O it is encoded as goto).
bool isBranch(AsmContext &ctx, const OpNode *n) {
  return n->op_type == T_GOTO && n->subop == V_BRA && is_emidrange(ctx) && !ctx.opt.noBra && !ctx.opt.optimise;
}

// Words of one page-select sequence.
uint64_t selectWords(AsmContext &ctx) {
  if (is_emidrange(ctx)) return 1;
  uint32_t bits = page_bits(ctx);
  if (!is12(ctx) && bits > 5) bits = 5;
  return bits;
}

// The literal field of movlb.
uint32_t bankSelectWidth(AsmContext &ctx) {
  switch (archColumn(ctx)) {
    case A12E: case A12IE: return 3;
    case A14E: return 5;
    case A14EX: return 6;
    default: return 0;
  }
}

uint64_t bankselWords(AsmContext &ctx) {
  const uint32_t banks = num_banks(ctx);
  if (banks <= 1) return 0;
  if (is_arch(ctx, ARCH_VYK12 | ARCH_VYK14)) return banks > 4 ? 3 : banks > 2 ? 2 : 1;
  return 1;
}

// Whether a jump's target is known to lie in the node's own psect.
bool staysInPsect(AsmContext &ctx, const OpNode *n) {
  if (page_bits(ctx) == 0) return true;
  // A pagesel before it was dropped: it selects its page itself.
  if (n->op_flags & NF_OWNPAGE) return false;
  Symbol *t = operand_psect(ctx, n->op1);
  return t && t == n->op_psect;
}

ExprValue constant(int64_t v) {
  ExprValue e;
  expr_setConst(e, v);
  return e;
}

ExprValue binary(AsmContext &ctx, uint8_t kind, const ExprValue &l, const ExprValue &r) {
  ExprValue e;
  e.kind = kind;
  e.left = ctx.newExpr(l);
  e.right = ctx.newExpr(r);
  e.flags = static_cast<uint8_t>(l.flags | r.flags);
  expr_simplify(ctx, e);
  return e;
}

ExprValue here(AsmContext &ctx, Symbol *psect) {
  ExprValue h;
  h.kind = EK_HERE;
  return resolve_value(ctx, h, psect);
}

ExprValue psectStart(Symbol *psect) {
  ExprValue v;
  v.kind = EK_PSECTREL;
  v.symbol = psect;
  return v;
}

void emit(AsmContext &ctx, ObjWriter &w, OpNode *n, uint64_t base, const ExprValue &e, uint32_t bits) {
  emit_value(ctx, w, n->op_psect, base, e, bits);
}

// The page-select sequence for a jump or call target.
void emitSelect(AsmContext &ctx, ObjWriter &w, OpNode *n, const ExprValue &target) {
  if (is_emidrange(ctx)) {
    ExprValue page = binary(ctx, EK_AND, binary(ctx, EK_SHR, target, constant(8)), constant(0x7F));
    emit(ctx, w, n, 0x3180, page, 7);
    return;
  }
  const uint32_t bits = static_cast<uint32_t>(selectWords(ctx));
  for (uint32_t i = bits; i >= 1; --i) {
    if (is12(ctx)) {
      ExprValue flag = binary(ctx, EK_AND, binary(ctx, EK_SHR, target, constant(i)), constant(0x100));
      emit(ctx, w, n, 0x4A3 + 0x20 * (i - 1), flag, 9);
    } else {
      ExprValue flag = binary(ctx, EK_AND, binary(ctx, EK_SHR, target, constant(i)), constant(0x400));
      emit(ctx, w, n, 0x118A + 0x80 * (i - 1), flag, 11);
    }
  }
}

// The bank-select sequence for a register address.
void emitBanksel(AsmContext &ctx, ObjWriter &w, OpNode *n, const ExprValue &address) {
  const uint32_t banks = num_banks(ctx);
  if (banks <= 1) return;
  if (is_arch(ctx, ARCH_VYK12 | ARCH_VYK14)) {
    const bool twelve = is12(ctx);
    const uint64_t flagBit = twelve ? 0x100 : 0x400;
    const uint32_t bits = twelve ? 9 : 11;
    struct Step {
      uint32_t minBanks;
      uint64_t base12, base14;
      int64_t shift;
    };
    const Step steps[] = {{5, 0x4E4, 0x1383, 1}, {3, 0x4C4, 0x1303, 2}, {2, 0x4A4, 0x1283, 3}};
    for (const Step &s : steps) {
      if (banks < s.minBanks) continue;
      ExprValue flag = binary(ctx, EK_AND, binary(ctx, EK_SHL, address, constant(s.shift)), constant(static_cast<int64_t>(flagBit)));
      emit(ctx, w, n, twelve ? s.base12 : s.base14, flag, bits);
    }
    return;
  }
  const uint32_t width = bankSelectWidth(ctx);
  const int64_t shift = is12(ctx) ? 5 : 7;
  ExprValue bank = binary(ctx, EK_AND, binary(ctx, EK_SHR, address, constant(shift)), constant((1 << width) - 1));
  emit(ctx, w, n, static_cast<uint64_t>(baseOf(ctx, 15)), bank, width);
}

// A register operand within a bank: constants lose their bank bits, a
// relocatable address is masked by the relocation expression.
ExprValue bankOffset(AsmContext &ctx, const ExprValue &f, uint32_t fbits) {
  const int64_t mask = (int64_t{1} << fbits) - 1;
  if (f.isConst()) return constant(f.v_offs & mask);
  return binary(ctx, EK_AND, f, constant(mask));
}

// Whether a constant fits an unsigned or signed field; message 1339 when not.
bool fitsWidth(const ExprValue &v, uint32_t width, bool isSigned) {
  if (!v.isConst()) return true;
  const int64_t k = v.v_offs;
  const bool ok = isSigned ? (k >= -(int64_t{1} << (width - 1)) && k < (int64_t{1} << (width - 1)))
                           : (k >= 0 && k < (int64_t{1} << width));
  if (!ok) msg(1339, width, isSigned ? "signed" : "unsigned");
  return ok;
}

// A signed field: the constant as its two's complement within the field.
ExprValue signedField(const ExprValue &v, uint32_t width) {
  if (!v.isConst()) return v;
  return constant(v.v_offs & ((int64_t{1} << width) - 1));
}

void emitJumpWord(AsmContext &ctx, ObjWriter &w, OpNode *n, const ExprValue &field) {
  if (is12(ctx)) emit(ctx, w, n, 0xA00, field, 9);
  else emit(ctx, w, n, 0x2800, field, 11);
}

void emitGoto(AsmContext &ctx, ObjWriter &w, OpNode *n) {
  ExprValue target = resolve_value(ctx, n->op1, n->op_psect);
  const int64_t mask = page_mask(ctx);
  if (n->op_flags & (NF_SELBEFORE | NF_SELAFTER | NF_CJMP)) {
    if (n->op_flags & NF_SELBEFORE) emitSelect(ctx, w, n, target);
    emitJumpWord(ctx, w, n, target.isConst() ? constant(target.v_offs & mask) : binary(ctx, EK_AND, target, constant(mask)));
    if (n->op_flags & NF_SELAFTER) emitSelect(ctx, w, n, here(ctx, n->op_psect));
    return;
  }
  if (target.isConst()) {
    emitJumpWord(ctx, w, n, constant(target.v_offs & (mask ? mask : 0x7FF)));
  } else if (page_bits(ctx)) {
    // Relative to the page the psect starts in: a target in another page
    // overflows the field at link time.
    ExprValue start = binary(ctx, EK_AND, psectStart(n->op_psect), constant(~mask & 0xFFFFFFFF));
    emitJumpWord(ctx, w, n, binary(ctx, EK_MINUS, target, start));
  } else {
    emitJumpWord(ctx, w, n, target);
  }
}

void emitBranch(AsmContext &ctx, ObjWriter &w, OpNode *n) {
  ExprValue target = resolve_value(ctx, n->op1, n->op_psect);
  ExprValue offset;
  if (target.isConst() && n->op1.isConst()) {
    if (target.v_offs < -256 || target.v_offs > 255) msg(1175);
    offset = constant(target.v_offs & 0x1FF);
  } else {
    const int64_t next = static_cast<int64_t>(n->address / psect_delta(n->op_psect)) + 1;
    ExprValue from;
    from.kind = EK_PSECTREL;
    from.symbol = n->op_psect;
    from.v_offs = next;
    offset = binary(ctx, EK_MINUS, target, from);
    if (offset.isConst()) {
      if (offset.v_offs < -256 || offset.v_offs > 255) msg(1175);
      offset = constant(offset.v_offs & 0x1FF);
    }
    // A relocatable offset goes into the field as it is: the linker
    // reports one that does not fit 9 bits instead of cutting it.
  }
  emit(ctx, w, n, 0x3200, offset, 9);
}

void emitCall(AsmContext &ctx, ObjWriter &w, OpNode *n) {
  ExprValue target = resolve_value(ctx, n->op1, n->op_psect);
  const bool twelve = is12(ctx);
  const int64_t mask = twelve ? page_mask(ctx) >> 1 : page_mask(ctx);
  const uint64_t base = twelve ? 0x900 : 0x2000;
  const uint32_t bits = twelve ? 8 : 11;
  if (isLongCall(n)) {
    if (n->op_flags & NF_SELBEFORE) emitSelect(ctx, w, n, target);
    emit(ctx, w, n, base, target.isConst() ? constant(target.v_offs & mask) : binary(ctx, EK_AND, target, constant(mask)), bits);
    if (n->op_flags & NF_SELAFTER) emitSelect(ctx, w, n, here(ctx, n->op_psect));
    return;
  }
  if (target.isConst()) {
    emit(ctx, w, n, base, constant(target.v_offs & (mask ? mask : (1 << bits) - 1)), bits);
  } else if (page_bits(ctx)) {
    ExprValue start = binary(ctx, EK_AND, psectStart(n->op_psect), constant(~(twelve ? page_mask(ctx) >> 1 : page_mask(ctx)) & 0xFFFFFFFF));
    emit(ctx, w, n, base, binary(ctx, EK_XOR, target, start), bits);
  } else {
    emit(ctx, w, n, base, target, bits);
  }
}

void emitFsrIndexed(AsmContext &ctx, ObjWriter &w, OpNode *n, uint64_t base, const ExprValue &k) {
  ExprValue v = resolve_value(ctx, k, n->op_psect);
  fitsWidth(v, 6, true);
  emit(ctx, w, n, base, signedField(v, 6), 6);
}

}  // namespace

namespace {

// Whether a jump or long call needs the page of its target selected.
bool needsSelect(AsmContext &ctx, const OpNode *n) {
  if (page_bits(ctx) == 0) return false;
  if (isLongCall(n)) return true;
  if (n->op_type != T_GOTO && n->op_type != T_LJMP) return false;
  if (isBranch(ctx, n)) return false;
  // Under -no_trans a goto stays as written, and an ljmp selects the
  // target's page wherever it goes.
  if (n->op_type == T_GOTO && (ctx.opt.noGotobits || ctx.opt.noTrans)) return false;
  if (n->op_type == T_LJMP && ctx.opt.noTrans) return true;
  return !staysInPsect(ctx, n);
}

// The instruction after a run of skips that begins at `skip` (labels and
// nodes that produce nothing passed over), or none.
OpNode *afterSkips(OpNode *skip) {
  for (OpNode *p = skip->next; p && p->serial; p = p->next) {
    if (p->op_flags & NF_NOEMIT) continue;
    if (!is_insn_kind(p->op_type)) continue;
    if (isSkip(p)) continue;
    return p;
  }
  return nullptr;
}

// Whether an instruction follows a skip (the nearest instruction before
// it, labels passed over).
bool followsSkip(const OpNode *prevInsn) { return isSkip(prevInsn); }

}  // namespace

uint64_t target_size(AsmContext &ctx, OpNode *n, OpNode *prevInsn) {
  switch (n->op_type) {
    case T_BANKSEL: return bankselWords(ctx);
    case T_PAGESEL:
      if (n->op_flags & NF_KEEPPAGE) return 0;
      n->op_flags |= NF_SELAFTER;
      return selectWords(ctx);
    case T_BITTEST:
    case T_SKIPDEC: {
      // A skip before a jump or long call that selects its page: the
      // select goes before the first skip of the run, so that every skip
      // still skips exactly one word.
      if (followsSkip(prevInsn) || firstSkip(n) != n) return 1;
      OpNode *j = afterSkips(n);
      if (!j || !needsSelect(ctx, j)) return 1;
      n->op_flags |= NF_SELBEFORE;
      n->skipJump = j;
      return 1 + selectWords(ctx);
    }
    case T_GOTO:
    case T_LJMP:
    case T_LCALL:
    case T_FCALL: {
      if (!needsSelect(ctx, n)) return 1;
      // The page selections a reference into another psect costs, for
      // psect merging: one for a jump, one or two for a call.
      const uint32_t weight = n->op_type == T_GOTO || n->op_type == T_LJMP || followsSkip(prevInsn) ? 1
                              : isLongCall(n)                                              ? 2
                                                                                           : 1;
      psect_addAffinity(n->op_psect, operand_psect(ctx, n->op1), weight);
      if (followsSkip(prevInsn)) {
        // The skip selected the target's page; this page is selected
        // again after the jump or call, on the path that skipped it too.
        n->op_flags |= NF_CJMP | NF_SELAFTER;
        return 1 + selectWords(ctx);
      }
      if (isLongCall(n) || (n->op_type == T_LJMP && ctx.opt.noTrans)) {
        n->op_flags |= NF_SELBEFORE | NF_SELAFTER;
        return 1 + 2 * selectWords(ctx);
      }
      n->op_flags |= NF_SELBEFORE;
      return 1 + selectWords(ctx);
    }
    case T_BRW:
      if (ctx.opt.noBra) {
        msg(1484);
        ctx.sizingReported = true;
      }
      return 1;
    default: return 1;
  }
}

void target_emit(AsmContext &ctx, ObjWriter &w, OpNode *n) {
  const uint32_t fbits = bank_offset_bits(ctx);
  const uint64_t d = n->dest == TK_W ? 0 : 1;
  Symbol *ps = n->op_psect;
  // A skip whose jump selects its page first.
  if (isSkip(n) && (n->op_flags & NF_SELBEFORE) && n->skipJump)
    emitSelect(ctx, w, n, resolve_value(ctx, n->skipJump->op1, ps));
  switch (n->op_type) {
    case T_SUBWF: case T_MOVF: case T_SWAPF: case T_ROT: case T_SKIPDEC: case T_LOGIC: case T_UNARY:
    case T_ADDWF: {
      ExprValue f = bankOffset(ctx, resolve_value(ctx, n->op1, ps), fbits);
      uint64_t base;
      if (n->op_type == T_ADDWF && n->subop == V_ADDWFC) base = 0x3D00 | d << fbits;
      else if (n->op_type == T_SUBWF && n->subop == V_SUBWFB) base = 0x3B00 | d << fbits;
      else base = (static_cast<uint64_t>(n->subop) | d) << fbits;
      emit(ctx, w, n, base, f, fbits);
      break;
    }
    case T_SHIFT: {
      ExprValue f = bankOffset(ctx, resolve_value(ctx, n->op1, ps), fbits);
      emit(ctx, w, n, static_cast<uint64_t>(baseOf(ctx, static_cast<int16_t>(n->subop))) | d << fbits, f, fbits);
      break;
    }
    case T_MOVWF: case T_CLRF: case T_TRIS: {
      ExprValue f = bankOffset(ctx, resolve_value(ctx, n->op1, ps), fbits);
      emit(ctx, w, n, static_cast<uint64_t>(n->subop) << fbits, f, fbits);
      break;
    }
    case T_BITCLR: case T_BITTEST: {
      ExprValue f = bankOffset(ctx, resolve_value(ctx, n->op1, ps), fbits);
      ExprValue b = resolve_value(ctx, n->op2, ps);
      if (b.isConst()) {
        if (b.v_offs < 0 || b.v_offs >= 8) msg(842);
        emit(ctx, w, n, (static_cast<uint64_t>(n->subop) << 3 | static_cast<uint64_t>(b.v_offs & 7)) << fbits, f, fbits);
      } else {
        ExprValue field = binary(ctx, EK_PLUS, binary(ctx, EK_SHL, binary(ctx, EK_AND, b, constant(7)), constant(fbits)), f);
        emit(ctx, w, n, static_cast<uint64_t>(n->subop) << (fbits + 3), field, fbits + 3);
      }
      break;
    }
    case T_LITERAL: case T_MOVLW: case T_RETLW:
      emit(ctx, w, n, static_cast<uint64_t>(baseOf(ctx, static_cast<int16_t>(n->subop))), resolve_value(ctx, n->op1, ps), 8);
      break;
    case T_MOVLB: {
      ExprValue k = resolve_value(ctx, n->op1, ps);
      const uint32_t width = bankSelectWidth(ctx);
      fitsWidth(k, width, false);
      emit(ctx, w, n, static_cast<uint64_t>(baseOf(ctx, 15)), k.isConst() ? constant(k.v_offs & ((1 << width) - 1)) : k, width);
      break;
    }
    case T_MOVLP: {
      // A 7-bit field: bit 7 of the word belongs to the opcode, and a value
      // of 0x80 or more would turn the word into another instruction.
      ExprValue k = resolve_value(ctx, n->op1, ps);
      fitsWidth(k, 7, false);
      emit(ctx, w, n, 0x3180, k.isConst() ? constant(k.v_offs & 0x7F) : k, 7);
      break;
    }
    case T_BARE: case T_RETURN: case T_BRW: case T_CALLW: {
      if (n->subop == V_NOP2) {
        if (is_emidrange(ctx) && !ctx.opt.noBra) {
          emit(ctx, w, n, 0x3200, constant(0), 0);
        } else {
          ExprValue next = here(ctx, ps);
          next.v_offs += 1;
          emitJumpWord(ctx, w, n, next.isConst() ? constant(next.v_offs & page_mask(ctx)) : binary(ctx, EK_AND, next, constant(page_mask(ctx))));
        }
        break;
      }
      const int32_t base = baseOf(ctx, static_cast<int16_t>(n->subop));
      if (base == NO) {
        msg(812, static_cast<unsigned>(n->op_type));
        emit(ctx, w, n, 0, constant(0), 0);
        break;
      }
      if (n->op_type == T_BRW && ctx.opt.noBra) msg(1484);
      emit(ctx, w, n, static_cast<uint64_t>(base), constant(0), 0);
      break;
    }
    case T_GOTO:
    case T_LJMP:
      if (isBranch(ctx, n)) emitBranch(ctx, w, n);
      else emitGoto(ctx, w, n);
      break;
    case T_CALL: case T_LCALL: case T_FCALL:
      emitCall(ctx, w, n);
      break;
    case T_ADDFSR: {
      const uint64_t fsr = static_cast<uint64_t>(n->op1.v_offs & 1);
      emitFsrIndexed(ctx, w, n, 0x3100 | fsr << 6, n->op2);
      break;
    }
    case T_MOVIW: case T_MOVWI: {
      const uint64_t base = static_cast<uint64_t>(baseOf(ctx, n->op_type == T_MOVIW ? 28 : 29));
      const uint64_t fsr = static_cast<uint64_t>(n->op2.v_offs & 1);
      if (n->form == FORM_FSRINC) {
        const int64_t mode = n->op1.v_offs;
        if (mode < 0 || mode > 3) msg(809, static_cast<int>(mode));
        emit(ctx, w, n, base | fsr << 2, constant(mode & 3), 2);
      } else {
        emitFsrIndexed(ctx, w, n, 0x3F00 | (base & 0x8) << 4 | fsr << 6, n->op1);
      }
      break;
    }
    case T_PAGESEL:
      if ((n->op_flags & NF_SELAFTER) && !(n->op_flags & NF_KEEPPAGE)) emitSelect(ctx, w, n, resolve_value(ctx, n->op1, ps));
      break;
    case T_BANKSEL:
      emitBanksel(ctx, w, n, resolve_value(ctx, n->op1, ps));
      break;
    case T_SETCNT: {
      ExprValue k = resolve_value(ctx, n->op1, ps);
      if (is_arch(ctx, ARCH_VYK14EX)) emit(ctx, w, n, 0x20, k, 5);
      else emit(ctx, w, n, 0x140, k, 6);
      break;
    }
    case T_TRAP: case T_QDXRET: case T_QDXPUSH: case T_QDXPOP:
      emit(ctx, w, n, static_cast<uint64_t>(n->subop), constant(0), 0);
      break;
    case T_QDXIRQ:
      emit(ctx, w, n, static_cast<uint64_t>(n->subop), constant(0), 0);
      break;
    default:
      msg(812, static_cast<unsigned>(n->op_type));
      emit(ctx, w, n, 0, constant(0), 0);
      break;
  }
}

OpNode *target_newJump(AsmContext &ctx, Symbol *label) {
  OpNode *j = node_new(ctx);
  // A goto gets its page selection when it leaves its psect, unless jumps
  // are kept as written; an ljmp always does.
  j->op_type = page_bits(ctx) && (ctx.opt.noGotobits || ctx.opt.noTrans) ? T_LJMP : T_GOTO;
  j->form = FORM_TARGET;
  expr_setSymRef(j->op1, label);
  j->op_flags &= ~(NF_NOLIST | NF_VOLATILE | NF_NOOPT | NF_COMPJUMP);
  return j;
}

uint64_t target_longJumpWords(AsmContext &ctx) { return 1 + selectWords(ctx); }

SplitKind target_splitKind(AsmContext &ctx, const OpNode *n) {
  if (isSkip(n)) return SPLIT_SKIP;
  if (isLongCall(n)) return SPLIT_LONGCALL;
  switch (n->op_type) {
    case T_CALL: case T_CALLW: return SPLIT_CALL;
    case T_RETURN: case T_RETLW: return SPLIT_RETURN;
    case T_GOTO:
      if (isBranch(ctx, n)) return SPLIT_RELJUMP;
      return page_bits(ctx) && (ctx.opt.noGotobits || ctx.opt.noTrans) ? SPLIT_FIXEDJUMP : SPLIT_JUMP;
    case T_LJMP: return SPLIT_JUMP;
    default: return SPLIT_NONE;
  }
}
