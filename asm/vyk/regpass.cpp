// The register knowledge pass of the 12/14-bit line, run by the optimiser
// driver (asm/optim.h) with -O before the peephole rules.  One walk over a
// code psect keeps what is known of W (a literal it holds, a RAM register
// it equals) and drops or shortens the instructions that this knowledge and
// the liveness queries (liveness.h) show to be redundant:
//
//   movlw k ; [bank selects] ; return   -> [bank selects] ; retlw k
//   movlw a ; addlw/sublw/andlw/iorlw/xorlw b (flags dead) -> movlw a op b
//   movlw k when W already holds k, or when W is dead after it -> gone
//   andlw/iorlw k twice                  -> once
//   movf R,w when W equals R (Z dead), or W and Z dead  -> gone
//   movwf R when W equals R              -> gone
//   movwf R when W is 0 (Z dead)          -> clrf R
//   movwf FSR / clrf FSR when FSR already holds that value -> gone
//   decf/incf R ; btfss STATUS,2 (Z dead) -> decfsz/incfsz R
//   call _f ; return                      -> goto _f (lcall/fcall: ljmp)
//   bit tests before a jump past one word or a return  -> inverted
//   incfsz R,f ; goto L1 ; goto L2 ; L1: subwf/addwf ; L2:  -> no jumps
//
// Every rule keeps what the program computes: no rule touches a protected
// or volatile node or an instruction that a skip may skip, knowledge is
// forgotten at every label, call and bank change, and a psect with a
// computed jump or a jump counted in words is left as it is.
#include <cstring>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/target.h"
#include "asm/vyk/liveness.h"
#include "asm/vyk/tokens.h"

namespace {


// A computed jump: a write to PCL, brw or callw.  The psect may hold a
// table whose entries are counted, so nothing in it changes length.
bool computedJump(AsmContext &ctx, const OpNode *n) {
  if (n->op_type == T_BRW || n->op_type == T_CALLW) return true;
  const bool fileWrite = n->op_type == T_MOVWF || n->op_type == T_CLRF ||
                         (n->dest == TK_F && n->op_type != T_BITTEST && n->op_type != T_SKIPDEC);
  return fileWrite && vyk_register(ctx, n) == 2;
}

bool isPlainReturn(const OpNode *n) { return n->op_type == T_RETURN && n->subop == 6; }

// A bank selection that neither reads W nor is a skip.
bool bankSelect(AsmContext &ctx, const OpNode *n) {
  if (n->op_type == T_MOVLB || n->op_type == T_BANKSEL) return true;
  return n->op_type == T_BITCLR && vyk_register(ctx, n) == (is_vyk12_family(ctx) ? 4 : kStatusRegister) &&
         n->op2.isConst() && (n->op2.v_offs & 7) >= 5;
}

bool plainSymbol(const ExprValue &v) { return v.kind == EK_SYMREF && v.symbol && !v.left && !v.right; }

struct Pass {
  explicit Pass(AsmContext &c) : ctx(c) {}
  AsmContext &ctx;
  bool changed = false;
  // What W is known to hold.
  bool lit = false;
  ExprValue litValue;
  bool copy = false;
  ExprValue copyReg;

  // What the file-select registers hold (FSR on the 14-bit cores, also
  // FSR0H, FSR1L, FSR1H on the enhanced one): a bit per known register.
  uint32_t fsrMask = 0;
  uint8_t fsrValue[4] = {0, 0, 0, 0};

  void forgetW() { lit = copy = false; }
  void forgetAll() {
    forgetW();
    fsrMask = 0;
  }
  int fsrIndex(int64_t r) {
    if (is_vyk12_family(ctx) || r < 4) return -1;
    if (r == 4) return 0;
    return is_emidrange(ctx) && r <= 7 ? static_cast<int>(r - 4) : -1;
  }
  bool fsrKnown(int i, uint8_t value) const { return i >= 0 && (fsrMask & (1u << i)) && fsrValue[i] == value; }
  void fsrSet(int i, uint8_t value) {
    if (i < 0) return;
    fsrMask |= 1u << i;
    fsrValue[i] = value;
  }
  void setLiteral(const ExprValue &v) {
    lit = true;
    litValue = v;
    copy = false;
  }
  bool litIs(int64_t value) const { return lit && litValue.isConst() && (litValue.v_offs & 0xFF) == value; }

  void drop(OpNode *n) {
    node_unlink(n);
    node_free(ctx, n);
    changed = true;
  }
  // A jump goes: its label no longer counts it among its references.
  void dropJump(OpNode *j, OpNode *label) {
    if (label) node_del_ref(j, label);
    drop(j);
  }

  // Whether the register that `n` names may be the register W equals.
  bool mayAlias(const OpNode *n) {
    const ExprValue &a = n->op1, &b = copyReg;
    const uint32_t mask = is_vyk12_family(ctx) ? 0x1F : 0x7F;
    if (a.isConst() && b.isConst()) return (a.v_offs & mask) == (b.v_offs & mask);
    if (plainSymbol(a) && plainSymbol(b)) return a.symbol == b.symbol && a.v_offs == b.v_offs;
    // A special register is never the RAM register of a copy.
    if (a.isConst() && plainSymbol(b)) return !(vyk_register(ctx, n) < (is_vyk12_family(ctx) ? 0x10 : 0x20));
    return true;
  }

  // A register is written (or may be, after a skip).
  void registerWritten(const OpNode *n) {
    const int64_t r = vyk_register(ctx, n);
    // A file-select register itself, or any of them through INDF or an
    // operand whose register is not known.
    const int fi = fsrIndex(r);
    if (fi >= 0) fsrMask &= ~(1u << fi);
    if (r == 0 || (r == 1 && is_emidrange(ctx)) || (!n->op1.isConst() && !plainSymbol(n->op1))) fsrMask = 0;
    // WREG is W, and on the enhanced core INDF may point at it.
    if ((r == 9 || r == 0 || r == 1) && is_emidrange(ctx)) {
      forgetW();
      return;
    }
    // INDF may be any register; STATUS, FSR and BSR select the bank.
    if (r == 0 || r == 1 || r == kStatusRegister || r == 4 || r == 8) copy = false;
    if (copy && mayAlias(n)) copy = false;
  }

  // The current node may change: it is neither protected nor one that a
  // skip may skip.
  static bool mayChange(const OpNode *n, bool cond) { return !cond && !vyk_protected(n); }

  OpNode *next(const OpNode *n, bool *label) { return vyk_nextInsn(n, label); }

  // The earliest node before which movlw `n` may stand instead: walking
  // back over instructions that neither read nor write W, select no bank,
  // transfer no control and are no skip's target; none when the node
  // before it is already such a stop.
  OpNode *hoistPoint(OpNode *n) {
    OpNode *point = nullptr;
    int budget = 64;
    for (OpNode *p = n->prev; !vyk_sentinel(p) && budget-- > 0; p = p->prev) {
      if (p->op_flags & NF_NOEMIT) break;
      if (!is_insn_kind(p->op_type) || p->op_type == T_MOVLW || p->op_type == T_BARE || p->dest == TK_W ||
          vyk_protected(p) || bankSelect(ctx, p) || bankRegisterWrite(p) || vyk_isSkip(vyk_prevInsn(p)) ||
          p->op_type == T_TRAP || p->op_type == T_SETCNT || p->op_type == T_PAGESEL || p->op_type == T_MOVLP ||
          vyk_touchesW(ctx, p))
        break;
      point = p;
    }
    return point;
  }

  // A write of the bank-select register (STATUS, or BSR on the enhanced
  // core; FSR on the 12-bit core).
  bool bankRegisterWrite(const OpNode *p) {
    const int64_t r = vyk_register(ctx, p);
    const int64_t bsr = is_vyk12_family(ctx) ? 4 : is_emidrange(ctx) ? 8 : kStatusRegister;
    const bool fileWrite = p->op_type == T_MOVWF || p->op_type == T_CLRF ||
                           (p->dest == TK_F && p->op_type != T_BITTEST && p->op_type != T_SKIPDEC);
    return (fileWrite || p->op_type == T_BITCLR) && (r == bsr || r == kStatusRegister || (r < 0 && !vyk_isRamOperand(ctx, p)));
  }

  // Each visit returns whether the node is still there.
  bool movlw(OpNode *n, bool cond) {
    // A load moves up to the earliest point it may stand; the walk goes on
    // from there with W known.
    if (mayChange(n, cond))
      if (OpNode *p = hoistPoint(n)) {
        OpNode *after = n->next;
        if (!vyk_sentinel(after)) node_append_comments(n, after);
        node_unlink(n);
        node_link(p->prev, n);
        changed = true;
        setLiteral(n->op1);
        // The walk visits the nodes it moved past once more: what it learnt
        // of the file-select registers from them would count them twice
        // (a clrf FSR0H seen as clearing a register already clear).
        fsrMask = 0;
        return true;
      }
    if (mayChange(n, cond)) {
      bool label = false;
      OpNode *s = next(n, &label);
      // Literal folding.
      if (s && !label && s->op_type == T_LITERAL && !vyk_protected(s) && n->op1.isConst() && s->op1.isConst()) {
        const uint32_t flags = s->subop == 7 || s->subop == 8 ? LR_C | LR_Z : LR_Z;
        const int64_t a = n->op1.v_offs, b = s->op1.v_offs;
        int64_t v = 0;
        bool known = true;
        switch (s->subop) {
          case 7: v = a + b; break;
          case 8: v = b - a; break;
          case 9: v = a & b; break;
          case 10: v = a | b; break;
          case 12: v = a ^ b; break;
          default: known = false; break;
        }
        if (known && !nxtuse(ctx, flags, s->next)) {
          expr_setConst(n->op1, v & 0xFF);
          drop(s);
          setLiteral(n->op1);
          return true;
        }
      }
      // A literal returned: retlw, also past one or two bank selections.
      OpNode *r = s;
      bool between = label;
      for (int i = 0; i < 2 && r && !between && bankSelect(ctx, r) && !vyk_protected(r); ++i) r = next(r, &between);
      if (r && !between && isPlainReturn(r) && !vyk_protected(r)) {
        r->op_type = T_RETLW;
        r->subop = 13;
        r->op1 = n->op1;
        r->form = n->form;
        r->dest = 0;
        drop(n);
        return false;
      }
      // W equals R: movlw k ; iorwf/andwf/xorwf/addwf R,w is the literal
      // operation on W.
      if (s && !label && copy && !vyk_protected(s) && s->dest == TK_W && expr_equal(ctx, copyReg, s->op1) &&
          ((s->op_type == T_LOGWF) || (s->op_type == T_ADDWF && s->subop == 14 && !is_vyk12_family(ctx)))) {
        const uint16_t op = s->op_type == T_ADDWF ? 7 : s->subop == 10 ? 9 : s->subop == 8 ? 10 : 12;
        s->op_type = T_LITERAL;
        s->subop = op;
        s->op1 = n->op1;
        s->form = n->form;
        s->dest = 0;
        drop(n);
        return false;
      }
      // W already holds the literal, or nothing reads it.
      if ((lit && expr_equal(ctx, litValue, n->op1)) || !nxtuse(ctx, LR_W, n->next)) {
        drop(n);
        return false;
      }
    }
    if (cond) forgetW();
    else setLiteral(n->op1);
    return true;
  }

  bool literal(OpNode *n, bool cond) {
    if (mayChange(n, cond) && (n->subop == 9 || n->subop == 10)) {
      bool label = false;
      OpNode *s = next(n, &label);
      if (s && !label && !vyk_protected(s) && node_same(ctx, n, s)) {
        drop(n);
        return false;
      }
    }
    const bool unchanged = n->op1.isConst() && (n->op1.v_offs & 0xFF) == 0 && n->subop != 8 && n->subop != 9;
    // addlw 0, iorlw 0, xorlw 0 change only the flags: gone when nothing
    // reads them, or when Z already reflects W (then only carry counts).
    if (unchanged && mayChange(n, cond)) {
      const uint32_t carry = n->subop == 7 ? LR_C : 0;
      if (!nxtuse(ctx, LR_Z | carry, n->next) || (zReflectsW(n) && !nxtuse(ctx, carry, n->next))) {
        drop(n);
        return false;
      }
    }
    if (unchanged) return true;
    if (!cond && n->subop == 9 && n->op1.isConst() && (n->op1.v_offs & 0xFF) == 0) {
      ExprValue zero;
      setLiteral(zero);
    } else {
      forgetW();
    }
    return true;
  }

  bool movf(OpNode *n, bool cond) {
    if (n->dest != TK_W) return true;  // movf R,f changes Z only
    const bool ram = vyk_isRamOperand(ctx, n);
    if (mayChange(n, cond) && ram) {
      // W equals S: movf R,w ; iorwf/andwf/xorwf S,w is that operation on R.
      bool label = false;
      OpNode *s = next(n, &label);
      if (s && !label && copy && !vyk_protected(s) && s->op_type == T_LOGWF && s->dest == TK_W &&
          expr_equal(ctx, copyReg, s->op1)) {
        s->op1 = n->op1;
        drop(n);
        return false;
      }
      if ((copy && expr_equal(ctx, copyReg, n->op1) && !nxtuse(ctx, LR_Z, n->next)) ||
          !nxtuse(ctx, LR_W | LR_Z, n->next)) {
        drop(n);
        return false;
      }
    }
    forgetW();
    if (!cond && ram && !(n->op_flags & NF_VOLATILE)) {
      copy = true;
      copyReg = n->op1;
    }
    return true;
  }

  bool movwf(OpNode *n, bool cond) {
    const bool ram = vyk_isRamOperand(ctx, n);
    const int fi = fsrIndex(vyk_register(ctx, n));
    const bool constW = lit && litValue.isConst();
    const uint8_t w = static_cast<uint8_t>(litValue.v_offs & 0xFF);
    if (mayChange(n, cond)) {
      if ((ram && copy && expr_equal(ctx, copyReg, n->op1)) || (constW && w != 0 && fsrKnown(fi, w))) {
        drop(n);
        return false;
      }
      if (litIs(0) && n->form == FORM_REGISTER && vyk_register(ctx, n) != kStatusRegister &&
          !nxtuse(ctx, LR_Z, n->next)) {
        n->op_type = T_CLRF;
        n->subop = 3;
        n->dest = TK_F;
        changed = true;
        registerWritten(n);
        return true;
      }
    }
    registerWritten(n);
    if (!cond && constW) fsrSet(fi, w);
    if (!cond && ram && !(n->op_flags & NF_VOLATILE)) {
      copy = true;
      copyReg = n->op1;
    }
    return true;
  }

  // decf/incf R ; btfss STATUS,2 -> decfsz/incfsz R, when nothing reads
  // Z after the guarded instruction.  True when it applied.
  bool skipForm(OpNode *n, bool cond) {
    if (!mayChange(n, cond) || (n->subop != 6 && n->subop != 20)) return false;
    bool label = false;
    OpNode *s = next(n, &label);
    if (!s || label || s->op_type != T_BITTEST || s->subop != 7 || vyk_protected(s)) return false;
    if (vyk_register(ctx, s) != kStatusRegister || !s->op2.isConst() || (s->op2.v_offs & 7) != 2) return false;
    bool label2 = false;
    OpNode *g = next(s, &label2);
    if (!g || nxtuse(ctx, LR_Z, g)) return false;
    n->op_type = T_SKIPDEC;
    n->subop = n->subop == 6 ? 22 : 30;
    drop(s);
    return true;
  }

  // Z already reflects W at `n`: the last instruction before it that
  // changes W or Z set Z from W's new value.  Shifts with a file
  // destination set Z from the register, so they end the search too.
  bool zReflectsW(const OpNode *n) {
    // Bounded: past this many nodes the answer is no.
    int budget = 64;
    for (const OpNode *p = n->prev; !vyk_sentinel(p) && budget-- > 0; p = p->prev) {
      if (p->op_flags & NF_NOEMIT) continue;
      if (!is_insn_kind(p->op_type)) {
        if (p->op_type == TK_EQU || p->op_type == TK_SET) continue;
        return false;  // a label or a directive: other paths may arrive
      }
      const bool toW = p->dest == TK_W;
      const int64_t r = vyk_register(ctx, p);
      const bool afterSkip = vyk_isSkip(vyk_prevInsn(p));
      switch (p->op_type) {
        case T_MOVLP: case T_ADDFSR: case T_MOVWI: case T_MOVLB: case T_PAGESEL: case T_BANKSEL:
          continue;
        case T_MOVWF:
          if (r == kStatusRegister || r == 0 || r == 1 || r == 9) return false;
          continue;
        case T_BARE:
          if (p->subop == 0) return !afterSkip;  // clrw
          if (p->subop == 1 || p->subop == 2 || p->subop == 255) continue;
          return false;
        case T_SWAPF: case T_ROTATE: case T_SKIPDEC:
          if (toW || r == kStatusRegister || r == 0 || r == 1 || r == 9) return false;
          continue;
        case T_SUBWF: case T_LOGWF: case T_INCDEC: case T_ADDWF: case TK_MOVF:
          return toW && !afterSkip;
        case T_LITERAL: case T_MOVIW:
          return !afterSkip;
        default:
          return false;  // shifts, calls, jumps, bit operations and the rest
      }
    }
    return false;
  }

  // The register operations with W known to be 0 (or 0xFF for andwf),
  // and one whose results nobody reads.  False when it deleted `n`.
  bool alu(OpNode *n, bool cond) {
    if (!mayChange(n, cond) || !vyk_isRamOperand(ctx, n)) return true;
    const bool toW = n->dest == TK_W;
    const bool andOp = n->op_type == T_LOGWF && n->subop == 10;
    const bool plain = (n->op_type == T_LOGWF && !andOp) || (n->op_type == T_SUBWF && n->subop == 4) ||
                       (n->op_type == T_ADDWF && n->subop == 14);
    const uint32_t carry = n->op_type == T_SUBWF || n->op_type == T_ADDWF ? LR_C : 0;
    // andwf R with W 0: R (or W) becomes 0.
    if (andOp && litIs(0) && !nxtuse(ctx, LR_Z, n->next)) {
      if (toW) {
        drop(n);
        return false;
      }
      n->op_type = T_CLRF;
      n->subop = 3;
      n->dest = TK_F;
      changed = true;
      return true;
    }
    // R combined with W's identity value.
    if ((plain && litIs(0)) || (andOp && litIs(0xFF))) {
      if (!toW && !nxtuse(ctx, LR_Z | carry, n->next)) {
        drop(n);
        return false;
      }
      if (toW && !nxtuse(ctx, LR_Z | carry, n->next)) {
        n->op_type = TK_MOVF;
        n->subop = 16;
        changed = true;
        return true;
      }
    }
    // A result in W that nothing reads.
    if (toW && !nxtuse(ctx, LR_W | LR_Z | carry, n->next)) {
      drop(n);
      return false;
    }
    // incf/decf/comf R,f ; movf R,f (or movf R,w with W dead): Z already
    // reflects R.
    if (n->op_type == T_INCDEC && !toW) {
      bool label = false;
      OpNode *s = next(n, &label);
      if (s && !label && s->op_type == TK_MOVF && !vyk_protected(s) && expr_equal(ctx, s->op1, n->op1) &&
          (s->dest != TK_W || !nxtuse(ctx, LR_W, s->next))) {
        drop(s);
      }
    }
    return true;
  }

  // call _f ; return -> goto _f: the callee returns to this function's
  // caller.  Only a call that no skip guards, to a function of a text
  // psect of the same merge class.
  void tailCall(OpNode *n, bool cond) {
    if (!mayChange(n, cond) || !plainSymbol(n->op1) || n->op1.v_offs != 0) return;
    const Symbol *target = n->op1.symbol;
    if (!target->s_name || target->s_name[0] != '_' || !target->labelNode) return;
    const Symbol *tp = target->labelNode->op_psect;
    const Symbol *own = n->op_psect;
    if (!tp || !tp->s_name || !std::strstr(tp->s_name, "text") || !tp->s_psect || !own || !own->s_psect) return;
    const PsectPart &a = *tp->s_psect, &b = *own->s_psect;
    if ((a.optim & PO_MINTZL) != (b.optim & PO_MINTZL)) return;
    if ((a.optim & PO_MINTZL) && a.group != b.group) return;
    bool label = false;
    OpNode *s = next(n, &label);
    if (!s || label || !isPlainReturn(s) || vyk_protected(s)) return;
    // A long jump leaves the callee's page selected when the callee
    // returns: not in a function that a short call reaches.
    if (n->op_type != T_CALL && vyk_shortCalled(ctx, own)) return;
    n->op_type = n->op_type == T_CALL ? T_GOTO : T_LJMP;
    n->subop = 0;
    changed = true;
  }

  // The first instruction at or after `p`, labels passed over.
  static OpNode *firstReal(OpNode *p) {
    for (; !vyk_sentinel(p); p = p->next) {
      if ((p->op_flags & NF_NOEMIT) || vyk_isLabel(p) || p->op_type == TK_EQU || p->op_type == TK_SET) continue;
      return is_insn_kind(p->op_type) ? p : nullptr;
    }
    return nullptr;
  }

  // The label node of a goto of this psect (not bra: its reach is short).
  static OpNode *gotoLabel(const OpNode *j) {
    if (j->op_type != T_GOTO || j->subop != 0 || !plainSymbol(j->op1) || j->op1.v_offs != 0) return nullptr;
    OpNode *l = j->op1.symbol->labelNode;
    return l && l->op_psect == j->op_psect ? l : nullptr;
  }

  // A one-word instruction that goes on to the next: what may stand
  // between a skip and what it skips once the skip is inverted.
  static bool simpleWord(const OpNode *n) {
    switch (n->op_type) {
      case T_GOTO: case T_LJMP: case T_CALL: case T_LCALL: case T_FCALL: case T_CALLW: case T_BRW:
      case T_RETURN: case T_RETLW: case T_PAGESEL: case T_BANKSEL: case T_BITTEST: case T_SKIPDEC:
        return false;
      default:
        return is_insn_kind(n->op_type);
    }
  }

  void invert(OpNode *test) { test->subop = test->subop == 6 ? 7 : 6; }

  // Bit tests before a jump or a return (only when no skip guards the
  // test itself, so no other skip's target moves):
  //   btfs? ; goto L ; L:             -> both go
  //   btfs? ; goto L ; retlw k ; L:   -> inverted test ; retlw k
  //   btfs? ; return ; I ; return     -> inverted test ; I ; return
  // False when the test was deleted.
  bool bitTest(OpNode *n, bool cond) {
    if (!mayChange(n, cond)) return true;
    bool label = false;
    OpNode *a = next(n, &label);
    if (!a || label || vyk_protected(a)) return true;
    if (OpNode *target = gotoLabel(a)) {
      OpNode *t = firstReal(target);
      // Deleting the test drops its read: only of RAM or STATUS, where a
      // read has no effect of its own.
      const bool quietRead = vyk_isRamOperand(ctx, n) || vyk_register(ctx, n) == kStatusRegister;
      if (t && quietRead && t == firstReal(a->next)) {
        dropJump(a, target);
        drop(n);
        return false;
      }
      bool label2 = false;
      OpNode *r = next(a, &label2);
      if (t && r && !label2 && r->op_type == T_RETLW && !vyk_protected(r) && firstReal(r->next) == t) {
        dropJump(a, target);
        invert(n);
        return true;
      }
      // btfs? F,b ; goto L ; movf R,w ; O ; L: -> movf R,w ; inverted
      // test ; O, when W and Z are dead at L (the movf now also runs on
      // the way that jumped) and the test reads neither.
      bool label3 = false;
      OpNode *o = r ? next(r, &label3) : nullptr;
      const int64_t tested = vyk_register(ctx, n);
      const bool quietTest = (n->op1.isConst() || plainSymbol(n->op1)) && tested != kStatusRegister &&
                             tested != 0 && tested != 1 && tested != 9;
      if (t && r && o && !label2 && !label3 && quietTest && r->op_type == TK_MOVF && r->dest == TK_W &&
          !vyk_protected(r) && !vyk_protected(o) && vyk_isRamOperand(ctx, r) &&
          (o->op_type == T_SUBWF || (o->op_type == T_LOGWF && o->subop == 8) || o->op_type == T_ADDWF ||
           o->op_type == T_MOVWF) &&
          firstReal(o->next) == t && !nxtuse(ctx, LR_W | LR_Z, t)) {
        dropJump(a, target);
        node_unlink(r);
        node_link(n->prev, r);
        invert(n);
        changed = true;
        forgetAll();
        return true;
      }
      if (t && sinkTest(n, a, target)) return true;
      return true;
    }
    if (isPlainReturn(a)) {
      bool l2 = false, l3 = false;
      OpNode *i = next(a, &l2);
      OpNode *r = i ? next(i, &l3) : nullptr;
      if (i && r && !l2 && !l3 && simpleWord(i) && !vyk_protected(i) && !vyk_protected(r) && node_same(ctx, a, r)) {
        drop(a);
        invert(n);
        return true;
      }
    }
    return true;
  }

  // A register present in every bank (a test of it reads the same
  // whatever bank the instructions around it select).
  bool commonRegister(int64_t r) const {
    if (is_emidrange(ctx)) return r >= 0 && r <= 11;
    return r == 0 || r == 2 || r == 3 || r == 4 || r == 10 || r == 11;
  }

  // Whether instruction `x` leaves the bit that test `s` reads as it was.
  // Only plain one-word instructions that go on to the next are known to;
  // anything else (a transfer, a skip, a bank or page selection, an
  // indirect move) counts as changing it.
  bool keepsTestedBit(const OpNode *s, const OpNode *x) {
    const int64_t sr = vyk_register(ctx, s);
    if (sr < 0 || !s->op2.isConst() || vyk_protected(x) || (x->op_flags & NF_VOLATILE)) return false;
    if (bankSelect(ctx, x)) return false;
    const bool emid = is_emidrange(ctx);
    // The flags each kind writes: carry (and digit carry), zero.
    bool carry = false, zero = false, fileWrite = false, wWrite = x->dest == TK_W;
    switch (x->op_type) {
      case T_MOVLW: wWrite = true; break;
      case T_LITERAL:
        wWrite = zero = true;
        carry = x->subop == 7 || x->subop == 8;
        break;
      case T_MOVWF: fileWrite = true; break;
      case T_CLRF: fileWrite = zero = true; break;
      case T_BARE:
        if (x->subop != 0 && x->subop != 2) return false;  // clrw, nop
        wWrite = zero = x->subop == 0;
        break;
      case T_SUBWF: case T_ADDWF: case T_SHIFT:
        carry = zero = true;
        fileWrite = x->dest != TK_W;
        break;
      case T_ROTATE:
        carry = true;
        fileWrite = x->dest != TK_W;
        break;
      case TK_MOVF: case T_LOGWF: case T_INCDEC:
        zero = true;
        fileWrite = x->dest != TK_W;
        break;
      case T_SWAPF: fileWrite = x->dest != TK_W; break;
      case T_BITCLR: fileWrite = true; break;
      default: return false;
    }
    if (sr == kStatusRegister) {
      const int64_t bit = s->op2.v_offs & 7;
      if ((bit <= 1 && carry) || (bit == 2 && zero)) return false;
    }
    if (wWrite && emid && sr == 9) return false;
    if (!fileWrite) return true;
    if (bankRegisterWrite(x)) return false;
    const int64_t xr = vyk_register(ctx, x);
    // A RAM register named by a symbol is none of the common registers.
    if (xr < 0) return plainSymbol(x->op1) && sr != 0 && sr != 1;
    // Through INDF any register may be written, and a test through INDF
    // may read any register.
    if (xr == 0 || sr == 0 || (emid && (xr == 1 || sr == 1))) return false;
    if (xr == 9 && emid && sr == 9) return false;
    if (xr != sr) return true;
    // bcf/bsf of another bit of the tested register keeps the tested one.
    return x->op_type == T_BITCLR && x->op2.isConst() && (x->op2.v_offs & 7) != (s->op2.v_offs & 7);
  }

  // btfs? F,b ; goto L ; A1 .. Ak ; X ... L: A1 .. Ak ; Y -> A1 .. Ak ;
  // btfs? F,b ; goto L' ; X ... L: A1 .. Ak ; L': Y, when each Ai is the
  // same on both sides and keeps the tested bit: the shared run is done
  // before the test.  No label may stand inside the run that the test
  // moves past (a jump there would then run the test again), and F is a
  // register of every bank.  True when it applied.
  bool sinkTest(OpNode *s, OpNode *g, OpNode *target) {
    if (!commonRegister(vyk_register(ctx, s)) || !s->op1.isConst() || !s->op2.isConst() ||
        (s->op_flags & NF_VOLATILE))
      return false;
    bool label = false, labelQ = false;
    OpNode *p = next(g, &label);
    OpNode *q = firstReal(target);
    OpNode *lastP = nullptr, *lastQ = nullptr;
    for (int k = 0; p && q && !label && k < 32; ++k) {
      if (p == s || p == g || q == s || q == g || p == q) break;
      if (vyk_protected(p) || vyk_protected(q) || !node_same(ctx, p, q) || !keepsTestedBit(s, p)) break;
      lastP = p;
      lastQ = q;
      p = next(p, &label);
      q = next(q, &labelQ);
    }
    if (!lastP) return false;
    OpNode *y = firstReal(lastQ->next);
    if (!y || y == s || y == g) return false;
    // The runs may not overlap: the moved test would land in the copy
    // that the jump runs.
    for (OpNode *m = g->next; m != lastP->next; m = m->next)
      if (m == lastQ) return false;
    OpNode *l = node_label_before(ctx, y);
    l->op_psect = y->op_psect;
    l->label->labelPsect = y->op_psect;
    node_del_ref(g, target);
    node_unlink(s);
    node_unlink(g);
    node_link(lastP, s);
    node_link(s, g);
    expr_setSymRef(g->op1, l->label);
    node_add_ref(g, l);
    changed = true;
    forgetAll();
    return true;
  }

  // incfsz R,f ; goto L1 ; goto L2 ; L1: I ; L2: -> incfsz R,f ; I ; L2:
  // (I a subwf or addwf: the carry of a multi-byte operation).
  void incSkip(OpNode *n, bool cond) {
    if (!mayChange(n, cond) || n->subop != 30 || n->dest == TK_W) return;
    bool l1 = false, l2 = false;
    OpNode *j1 = next(n, &l1);
    OpNode *j2 = j1 ? next(j1, &l2) : nullptr;
    if (!j1 || !j2 || l1 || l2 || vyk_protected(j1) || vyk_protected(j2)) return;
    OpNode *t1 = gotoLabel(j1), *t2 = gotoLabel(j2);
    if (!t1 || !t2) return;
    OpNode *i = firstReal(t1);
    if (!i || i != firstReal(j2->next) || (i->op_type != T_SUBWF && i->op_type != T_ADDWF)) return;
    if (firstReal(i->next) != firstReal(t2)) return;
    dropJump(j1, t1);
    dropJump(j2, t2);
  }

  // pagesel $ ";select current page" ; fcall fptable: the long call
  // selects the table's page itself, so the pagesel emits nothing.  Not
  // after a skip: the skip would then guard the call's own selection.
  void keepPage(OpNode *n, bool cond) {
    if (!mayChange(n, cond) || (n->op_flags & NF_KEEPPAGE) || !n->trailingComment ||
        !std::strstr(n->trailingComment, ";select current page") || vyk_isSkip(vyk_prevInsn(n)))
      return;
    bool label = false;
    OpNode *f = next(n, &label);
    if (!f || label || f->op_type != T_FCALL || !plainSymbol(f->op1) || f->op1.v_offs != 0 ||
        !f->op1.symbol->s_name || std::strcmp(f->op1.symbol->s_name, "fptable") != 0)
      return;
    n->op_flags |= NF_KEEPPAGE;
    changed = true;
  }

  // One node; false when it was deleted.
  bool visit(OpNode *n, bool cond) {
    switch (n->op_type) {
      case T_MOVLW: return movlw(n, cond);
      case T_LITERAL: return literal(n, cond);
      case TK_MOVF: return movf(n, cond);
      case T_MOVWF: return movwf(n, cond);
      case T_CLRF: {
        // A file-select register already 0 (clrf also sets Z).
        const int fi = fsrIndex(vyk_register(ctx, n));
        if (mayChange(n, cond) && fsrKnown(fi, 0) && !nxtuse(ctx, LR_Z, n->next)) {
          drop(n);
          return false;
        }
        registerWritten(n);
        if (!cond) fsrSet(fi, 0);
        if (vyk_register(ctx, n) == 9 && is_emidrange(ctx) && !cond) setLiteral(ExprValue{});
        return true;
      }
      case T_INCDEC:
        if (skipForm(n, cond)) return true;
        [[fallthrough]];
      case T_SUBWF: case T_LOGWF: case T_ADDWF:
        if (!alu(n, cond)) return false;
        [[fallthrough]];
      case T_SWAPF: case T_ROTATE: case T_SHIFT: case T_SKIPDEC:
        if (n->op_type == T_SKIPDEC) incSkip(n, cond);
        if (n->dest == TK_W) {
          forgetW();
        } else {
          // incf/decf of a known file-select register keeps it known.
          const int fi = fsrIndex(vyk_register(ctx, n));
          const bool known = fi >= 0 && (fsrMask & (1u << fi));
          const uint8_t old = known ? fsrValue[fi] : 0;
          registerWritten(n);
          if (known && !cond && n->op_type == T_INCDEC && (n->subop == 6 || n->subop == 20))
            fsrSet(fi, static_cast<uint8_t>(n->subop == 20 ? old + 1 : old - 1));
        }
        return true;
      case T_BITCLR: {
        const int64_t r = vyk_register(ctx, n);
        if (r == 9 && is_emidrange(ctx)) forgetW();
        registerWritten(n);
        return true;
      }
      case T_BITTEST:
        return bitTest(n, cond);
      case T_PAGESEL:
        keepPage(n, cond);
        return true;
      case T_GOTO: case T_LJMP: case T_MOVLP: case T_TRIS:
        return true;
      case T_ADDFSR:
        fsrMask = 0;
        return true;
      case T_MOVLB: case T_BANKSEL:
        copy = false;
        return true;
      case T_BARE:
        if (n->subop == 0) {  // clrw
          if (cond) forgetW();
          else setLiteral(ExprValue{});
        } else if (n->subop != 1 && n->subop != 2 && n->subop != 3 && n->subop != 4 && n->subop != 255) {
          forgetAll();
        }
        return true;
      case T_MOVIW:
        forgetW();
        fsrMask = 0;
        return true;
      case T_MOVWI:
        if (is_emidrange(ctx)) forgetW();
        copy = false;
        fsrMask = 0;
        return true;
      case T_CALL: case T_LCALL: case T_FCALL:
        tailCall(n, cond);
        forgetAll();
        return true;
      default:
        forgetAll();
        return true;
    }
  }
};

}  // namespace

bool target_registerPass(AsmContext &ctx, Symbol *psect) {
  NodeList &l = psect->s_psect->p_node;
  if (!l.head) return false;
  for (OpNode *n = l.head->next; !vyk_sentinel(n); n = n->next) {
    if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) return false;
    if (is_insn_kind(n->op_type) && computedJump(ctx, n)) return false;
  }
  Pass p(ctx);
  bool cond = false;
  for (OpNode *n = l.head->next; !vyk_sentinel(n);) {
    OpNode *after = n->next;
    if (n->op_flags & NF_NOEMIT) {
      n = after;
      continue;
    }
    if (!is_insn_kind(n->op_type)) {
      // A label may be reached from elsewhere; data or a directive ends
      // what is known too.  Conditional stays: a label between a skip and
      // the instruction it skips changes nothing about the skip.
      if (n->op_type != TK_EQU && n->op_type != TK_SET) p.forgetAll();
      n = after;
      continue;
    }
    const bool wasCond = cond;
    const bool alive = p.visit(n, wasCond);
    // A rule that deletes the current node keeps the nodes after it; one
    // that deletes a later node keeps the current one.
    cond = alive ? vyk_isSkip(n) : wasCond;
    n = alive ? n->next : after;
  }
  return p.changed;
}
