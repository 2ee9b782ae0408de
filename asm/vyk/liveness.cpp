// Liveness queries of the 12/14-bit optimiser (see liveness.h).  The walk
// goes forward from a node over labels, follows jumps to labels, splits at
// a jump that a skip may skip, looks into a called function, and stops at
// the first read (needed) or unconditional write (dead) of the resource.
#include "asm/vyk/liveness.h"

#include <cstring>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/vyk/tokens.h"

namespace {

// Nodes one path may walk, nested walks in all, and nesting depth: past
// any of them the answer is "needed".
constexpr int kPathNodes = 41;
constexpr int kTotalNodes = 400;
constexpr int kMaxDepth = 4;

// A directive that may place code or data: the walk does not go past it.
bool opaqueDirective(int32_t t) {
  return t == TK_DB || t == TK_DF || t == TK_DS || t == TK_ORG || t == TK_ALIGN || t == TK_CONFIG ||
         t == TK_DABS || t == TK_DLABS || t == TK_PSECT;
}

bool emitted(const OpNode *n) { return !(n->op_flags & NF_NOEMIT); }

// Registers present in every bank.
bool commonRegister(AsmContext &ctx, int64_t r) {
  if (r < 0) return false;
  if (is_emidrange(ctx)) return r <= 11;
  return r == 0 || r == 2 || r == 3 || r == 4 || r == 10 || r == 11;
}

bool isIndf(AsmContext &ctx, int64_t r) { return r == 0 || (r == 1 && is_emidrange(ctx)); }
bool isWreg(AsmContext &ctx, int64_t r) { return r == 9 && is_emidrange(ctx); }

// What one instruction does to the resources.
struct Effect {
  uint32_t reads = 0;
  uint32_t writes = 0;
  bool unknown = false;  // an instruction the walk does not follow: needed
};

// The resources behind a register operand that the instruction reads or
// writes as a whole (STATUS holds the flags, INDF may be anything,
// WREG is W, BSR the bank, PCLATH the page).
uint32_t registerResources(AsmContext &ctx, int64_t r) {
  if (r < 0) return 0;
  // Through INDF any register, W only where it has an address.
  if (isIndf(ctx, r)) return (is_emidrange(ctx) ? LR_W : 0) | LR_C | LR_Z | LR_BANK | LR_PAGE;
  if (r == kStatusRegister) return LR_C | LR_Z | LR_BANK | (is_vyk12_family(ctx) ? LR_PAGE : 0);
  if (isWreg(ctx, r)) return LR_W;
  if (r == 8 && is_emidrange(ctx)) return LR_BANK;
  if (r == 10 && !is_vyk12_family(ctx)) return LR_PAGE;
  if (r == 4 && is_vyk12_family(ctx)) return LR_BANK;  // FSR carries the bank bits there
  return 0;
}

Effect effectOf(AsmContext &ctx, const OpNode *n) {
  Effect e;
  const int64_t r = vyk_register(ctx, n);
  const bool toW = n->dest == TK_W;
  const bool hasRegister = n->form == FORM_REGISTER;
  // A register outside the common ones depends on the selected bank.
  if (hasRegister && !commonRegister(ctx, r)) e.reads |= LR_BANK;
  const uint32_t whole = hasRegister ? registerResources(ctx, r) : 0;
  auto fileOp = [&](uint32_t extraReads, uint32_t flags) {
    e.reads |= extraReads | whole;
    e.writes |= flags;
    if (toW) e.writes |= LR_W;
    else e.writes |= whole;
  };
  switch (n->op_type) {
    case T_SUBWF: fileOp(LR_W | (n->subop == 2 ? LR_C : 0), LR_C | LR_Z); break;
    case T_ADDWF: fileOp(LR_W | (n->subop == 16 ? LR_C : 0), LR_C | LR_Z); break;
    case T_LOGWF: fileOp(LR_W, LR_Z); break;
    case T_INCDEC: fileOp(0, LR_Z); break;
    case TK_MOVF: fileOp(0, LR_Z); break;
    case T_SWAPF: fileOp(0, 0); break;
    case T_ROTATE: fileOp(LR_C, LR_C); break;  // rlf/rrf shift the carry in
    case T_SHIFT: fileOp(0, LR_C | LR_Z); break;
    case T_SKIPDEC: fileOp(0, 0); break;
    case T_MOVWF:
      e.reads |= LR_W;
      e.writes |= whole;
      if (isIndf(ctx, r)) e.reads |= whole;
      break;
    case T_CLRF:
      e.writes |= LR_Z | whole;
      if (isIndf(ctx, r)) e.reads |= whole;
      break;
    case T_TRIS: e.reads |= LR_W; break;
    case T_BITCLR:
    case T_BITTEST: {
      const int64_t b = n->op2.isConst() ? n->op2.v_offs & 7 : -1;
      uint32_t bit = 0;
      if (r == kStatusRegister) {
        if (b < 0) bit = LR_C | LR_Z | LR_BANK | LR_PAGE;
        else if (b <= 1) bit = LR_C;
        else if (b == 2) bit = LR_Z;
        else if (b >= 5) bit = is_vyk12_family(ctx) ? LR_PAGE : LR_BANK;
      } else {
        bit = whole;
      }
      if (n->op_type == T_BITTEST) {
        e.reads |= bit;
      } else {
        // Setting or clearing one bit keeps the others: only zero, a
        // single flag, is written whole.
        if (r == kStatusRegister && b == 2) e.writes |= LR_Z;
        if (isIndf(ctx, r)) e.reads |= bit;
      }
      break;
    }
    case T_BARE:
      switch (n->subop) {
        case 0: e.writes |= LR_W | LR_Z; break;  // clrw
        case 1: case 2: case 255: case 4: break;  // clrwdt, nop, nop2, sleep
        case 3: e.reads |= LR_W; break;           // option
        default: e.unknown = true; break;          // reset
      }
      break;
    case T_LITERAL:
      e.reads |= LR_W;
      e.writes |= LR_W | LR_Z | (n->subop == 7 || n->subop == 8 ? LR_C : 0);
      break;
    case T_MOVLW: e.writes |= LR_W; break;
    case T_MOVLB: case T_BANKSEL: e.writes |= LR_BANK; break;
    case T_MOVLP: case T_PAGESEL: e.writes |= LR_PAGE; break;
    case T_ADDFSR: break;
    // moviw reads memory through FSR (that may be STATUS or WREG) and sets Z.
    case T_MOVIW: e.reads |= LR_C | LR_Z | LR_BANK; e.writes |= LR_W | LR_Z; break;
    case T_MOVWI: e.reads |= LR_W; break;
    default: e.unknown = true; break;
  }
  return e;
}


// The label node a jump or call names, when its operand is a label.
const OpNode *labelTarget(const OpNode *j) {
  if (j->op1.kind != EK_SYMREF || !j->op1.symbol || j->op1.v_offs != 0) return nullptr;
  return j->op1.symbol->labelNode;
}

struct Walk {
  AsmContext &ctx;
  int total = 0;

  // `res`: the resources still asked about on this path; `inCallee`: a
  // return goes back to a caller this walk cannot see.
  bool run(const OpNode *n, uint32_t res, bool conditional, int depth, bool inCallee) {
    if (depth > kMaxDepth) return true;
    for (int steps = 0; steps < kPathNodes; ++steps) {
      if (++total > kTotalNodes) return true;
      if (vyk_sentinel(n)) return true;  // the end of the psect: whatever follows may use it
      if (!emitted(n)) {
        n = n->next;
        continue;
      }
      if (!is_insn_kind(n->op_type)) {
        if (opaqueDirective(n->op_type)) return true;
        n = n->next;
        continue;
      }
      if (n->form == FORM_REGISTER && vyk_register(ctx, n) == 2 &&
          (n->dest == TK_F || n->op_type == T_MOVWF || n->op_type == T_CLRF) && n->op_type != T_BITTEST &&
          n->op_type != T_SKIPDEC)
        return true;  // a computed jump
      const bool cond = conditional;
      conditional = false;
      switch (n->op_type) {
        case T_GOTO:
        case T_LJMP: {
          if (res & LR_PAGE) return true;
          const OpNode *t = labelTarget(n);
          if (!t) return true;
          if (cond && run(n->next, res, false, depth + 1, inCallee)) return true;
          n = t;
          continue;
        }
        case T_CALL:
        case T_LCALL:
        case T_FCALL: {
          if (res & (LR_PAGE | LR_BANK)) return true;
          const OpNode *t = labelTarget(n);
          if (!t) return true;
          // Dead after the call only when the callee itself writes it
          // first on every path before it returns.
          if (run(t, res, false, depth + 1, true)) return true;
          if (!cond) return false;
          n = n->next;
          continue;
        }
        case T_RETURN:
        case T_RETLW: {
          // The caller re-selects its page after a long call; after a
          // short one it relies on the callee to leave it.
          uint32_t needed = res & (vyk_shortCalled(ctx, n->op_psect) ? ~0u : ~LR_PAGE);
          if (n->op_type == T_RETLW) needed &= ~LR_W;
          else if (n->subop == 6 && n->trailingComment && std::strstr(n->trailingComment, ";W free") && !inCallee)
            needed &= ~LR_W;
          if (needed || inCallee) return true;
          if (!cond) return false;
          n = n->next;
          continue;
        }
        case T_BRW:
        case T_CALLW:
          return true;
        default:
          break;
      }
      const Effect e = effectOf(ctx, n);
      if (e.unknown || (e.reads & res)) return true;
      // A write ends the question for what it writes; a write that a skip
      // may skip does not.
      if (!cond) {
        res &= ~e.writes;
        if (!res) return false;
      }
      if (vyk_isSkip(n)) conditional = true;
      n = n->next;
    }
    return true;
  }
};

}  // namespace

bool vyk_touchesW(AsmContext &ctx, const OpNode *n) {
  switch (n->op_type) {
    case T_GOTO: case T_LJMP: case T_CALL: case T_LCALL: case T_FCALL: case T_RETURN: case T_RETLW:
    case T_BRW: case T_CALLW:
      return true;
    default:
      break;
  }
  const Effect e = effectOf(ctx, n);
  return e.unknown || ((e.reads | e.writes) & LR_W);
}

bool vyk_sentinel(const OpNode *n) { return !n || n->serial == 0 || n->op_type == 0; }

bool vyk_isLabel(const OpNode *n) { return n->op_type == TK_NAME || n->op_type == TK_NUMBER; }

bool vyk_isSkip(const OpNode *n) { return n && (n->op_type == T_BITTEST || n->op_type == T_SKIPDEC); }

OpNode *vyk_prevInsn(const OpNode *n) {
  for (OpNode *p = n->prev; !vyk_sentinel(p); p = p->prev)
    if (is_insn_kind(p->op_type) && emitted(p)) return p;
  return nullptr;
}

OpNode *vyk_nextInsn(const OpNode *n, bool *labelBetween) {
  *labelBetween = false;
  for (OpNode *p = n->next; !vyk_sentinel(p); p = p->next) {
    if (!emitted(p)) continue;
    if (vyk_isLabel(p)) {
      *labelBetween = true;
      continue;
    }
    if (is_insn_kind(p->op_type)) return p;
    if (opaqueDirective(p->op_type)) return nullptr;
  }
  return nullptr;
}

bool vyk_commentIs(const OpNode *n, const char *text) {
  const char *c = n->trailingComment;
  if (!c) return false;
  while (*c == ' ' || *c == '\t') ++c;
  const size_t len = std::strlen(text);
  if (std::strncmp(c, text, len) != 0) return false;
  for (c += len; *c; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
  return true;
}

bool vyk_protected(const OpNode *n) {
  if (n->op_flags & (NF_VOLATILE | NF_NOOPT | NF_CPOS)) return true;
  return n->trailingComment && std::strncmp(n->trailingComment, ";#", 2) == 0;
}

int64_t vyk_register(AsmContext &ctx, const OpNode *n) {
  if (n->form != FORM_REGISTER || !n->op1.isConst()) return -1;
  return n->op1.v_offs & (is_vyk12_family(ctx) ? 0x1F : 0x7F);
}

bool vyk_isRamOperand(AsmContext &ctx, const OpNode *n) {
  if (n->form != FORM_REGISTER) return false;
  if (n->op1.kind == EK_SYMREF) return n->op1.symbol && !(n->op1.symbol->flags & SF_ABS) && !n->op1.left;
  const int64_t r = vyk_register(ctx, n);
  if (r < 0) return false;
  return is_vyk12_family(ctx) ? r >= 0x10 : r >= 0x20;
}

bool vyk_shortCalled(AsmContext &ctx, const Symbol *psect) {
  if (!ctx.shortCalledKnown) {
    ctx.shortCalledKnown = true;
    for (Symbol *s : ctx.psects) {
      if (!s->s_psect || !s->s_psect->p_node.head) continue;
      for (OpNode *n = s->s_psect->p_node.head->next; !vyk_sentinel(n); n = n->next)
        if (n->op_type == T_CALL && n->op1.symbol && n->op1.symbol->labelNode)
          ctx.shortCalled.insert(n->op1.symbol->labelNode->op_psect);
    }
  }
  return psect && ctx.shortCalled.count(psect);
}

bool nxtuse(AsmContext &ctx, uint32_t resources, const OpNode *start) {
  if (!resources) return false;
  Walk w{ctx};
  const OpNode *p = start && !vyk_sentinel(start) ? vyk_prevInsn(start) : nullptr;
  return w.run(start, resources, vyk_isSkip(p), 0, false);
}

bool node_same(AsmContext &ctx, const OpNode *a, const OpNode *b) {
  if (!a || !b || vyk_sentinel(a) || vyk_sentinel(b)) return false;
  if (!is_insn_kind(a->op_type) || a->op_type == T_MOVIW || a->op_type == T_MOVWI) return false;
  if (a->op_type != b->op_type || a->subop != b->subop || a->dest != b->dest || a->form != b->form) return false;
  if (a->op2Kind != b->op2Kind) return false;
  return expr_equal(ctx, a->op1, b->op1) && expr_equal(ctx, a->op2, b->op2);
}

namespace {
bool countsWordsAt(const ExprValue &v, int depth) {
  if (depth > 64) return true;
  if (v.kind == EK_HERE) return true;
  if (v.kind == EK_SYMREF && v.symbol && v.symbol->labelNode && v.v_offs != 0) return true;
  if ((v.kind == EK_FWDLABEL || v.kind == EK_BACKLABEL) && v.v_offs != 0) return true;
  return (v.left && countsWordsAt(*v.left, depth + 1)) || (v.right && countsWordsAt(*v.right, depth + 1));
}
}  // namespace

bool vyk_countsWords(const ExprValue &v) { return countsWordsAt(v, 0); }
