// The peephole rules of the 12/14-bit line, run by the optimiser driver
// (asm/optim.h) with -O.  Every rule keeps what the program computes: no
// instruction that a skip may skip is deleted or changed into something of
// another length, nothing reached through a label is removed, and volatile
// or unoptimisable nodes are left alone.  Page and bank selections are
// never dropped.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/target.h"
#include "asm/vyk/liveness.h"

namespace {

enum : int32_t {
  T_BITTEST = 267, T_SKIPDEC = 268, T_GOTO = 311, T_RETURN = 314, T_CALL = 315, T_RETLW = 316, T_MOVLW = 317,
  T_LJMP = 323, T_LCALL = 353, T_MOVWF = 355, T_CLRF = 356, T_FCALL = 359, T_BITCLR = 259,
};
constexpr int16_t V_RETURN = 6, V_BRA = 23;

bool isSkip(const OpNode *n) { return n && (n->op_type == T_BITTEST || n->op_type == T_SKIPDEC); }
bool isLabel(const OpNode *n) { return n->op_type == TK_NAME || n->op_type == TK_NUMBER; }
// Volatile, unoptimisable and in-line assembly (";#") lines, and jump-table
// entries, stay as written.
bool fixed(const OpNode *n) { return (n->op_flags & (NF_VOLATILE | NF_NOOPT | NF_COMPJUMP)) || vyk_protected(n); }
bool sentinel(const OpNode *n) { return !n || n->serial == 0 || n->op_type == 0; }

// The nearest instruction before `n` (other nodes passed over, labels too).
OpNode *prevInsn(OpNode *n) {
  for (OpNode *p = n->prev; !sentinel(p); p = p->prev)
    if (is_insn_kind(p->op_type) && !(p->op_flags & NF_NOEMIT)) return p;
  return nullptr;
}

bool followsSkip(OpNode *n) { return isSkip(prevInsn(n)); }

// The next node that is neither a label nor a node without effect on the
// code; a label in between is reported.
OpNode *nextInsn(OpNode *n, bool *labelBetween) {
  *labelBetween = false;
  for (OpNode *p = n->next; !sentinel(p); p = p->next) {
    if (isLabel(p)) {
      *labelBetween = true;
      continue;
    }
    if (is_insn_kind(p->op_type)) return p;
    if (p->op_type == TK_EQU || p->op_type == TK_SET) continue;
    return nullptr;  // a directive: the code beyond it is not looked at
  }
  return nullptr;
}

// The label node a jump names, when it is a label of this psect.
OpNode *jumpLabel(const OpNode *j) {
  if (j->op1.kind != EK_SYMREF || !j->op1.symbol || j->op1.v_offs != 0) return nullptr;
  OpNode *l = j->op1.symbol->labelNode;
  return l && l->op_psect == j->op_psect ? l : nullptr;
}

// The first instruction at or after a label (T*), labels passed over.
OpNode *firstReal(OpNode *label) {
  for (OpNode *p = label; !sentinel(p); p = p->next) {
    if (isLabel(p) || p->op_type == TK_EQU || p->op_type == TK_SET) continue;
    return is_insn_kind(p->op_type) && !(p->op_flags & NF_NOEMIT) ? p : nullptr;
  }
  return nullptr;
}

bool isJump(const OpNode *n) { return (n->op_type == T_GOTO && n->subop != V_BRA) || n->op_type == T_LJMP; }
bool isReturn(const OpNode *n) { return n->op_type == T_RETURN && n->subop == V_RETURN; }

void drop(AsmContext &ctx, OpNode *n) {
  node_unlink(n);
  node_free(ctx, n);
}

// Instructions that leave W as it was.  A write through an indirect
// register may reach WREG itself where W is a file register (the enhanced
// core's INDF0/INDF1, registers 0 and 1, with FSR pointing at WREG), and a
// symbolic operand may be such a register.
bool keepsW(AsmContext &ctx, const OpNode *n) {
  if (n->op_type != T_MOVWF && n->op_type != T_CLRF && n->op_type != T_BITCLR) return false;
  if (!is_emidrange(ctx)) return true;
  // A symbol that stands for a register number (an equ) is read as that
  // number; a relocatable object is RAM, never WREG or INDF.
  const ExprValue v = resolve_value(ctx, n->op1, n->op_psect);
  if (!v.isConst()) return true;
  const int64_t r = v.v_offs & 0x7F;
  return r != 0 && r != 1 && r != 9;
}

// An instruction on the indirect-address register FSR (register 4) of the
// devices that have one; the enhanced mid-range devices have FSR0/FSR1
// pairs elsewhere and are left out.
bool isFsr(AsmContext &ctx, const OpNode *n) {
  return !is_emidrange(ctx) && n->op1.isConst() && (n->op1.v_offs & 0x7F) == 4;
}

}  // namespace

namespace {


// A write to PCL (register 2), brw or callw: a computed jump into the
// table after it.
bool writesPcl(const OpNode *n) {
  if (n->op_type == 274 || n->op_type == 275) return true;
  const bool fileDest = n->dest == TK_F && n->op_type != T_BITTEST && n->op_type != T_SKIPDEC;
  return (fileDest || n->op_type == T_MOVWF) && n->form == FORM_REGISTER && n->op1.isConst() &&
         (n->op1.v_offs & 0x7F) == 2;
}

}  // namespace

namespace {

constexpr int32_t T_BITTEST_OP = 267, T_PAGESEL_OP = 324, T_BANKSEL_OP = 325;
constexpr int32_t T_ADDFSR_OP = 276, T_MOVIW_OP = 277, T_MOVWI_OP = 278;

bool isGoto(const OpNode *n) { return n && n->op_type == T_GOTO && n->subop != V_BRA; }

void invertTest(OpNode *t) { t->subop = t->subop == 6 ? 7 : 6; }

// Dropping a bit test drops its read: only of RAM or STATUS, where a read
// has no effect of its own.
bool quietTest(AsmContext &ctx, const OpNode *t) {
  return vyk_isRamOperand(ctx, t) || vyk_register(ctx, t) == 3;
}

// One word that goes on to the next instruction whatever the page and bank
// (an instruction a test may guard once inverted).
bool oneWord(const OpNode *n) {
  switch (n->op_type) {
    case T_LJMP: case T_FCALL: case T_LCALL: case T_PAGESEL_OP: case T_BANKSEL_OP: case T_ADDFSR_OP:
    case T_MOVIW_OP: case T_MOVWI_OP:
      return false;
    default:
      return !isSkip(n) && is_insn_kind(n->op_type);
  }
}

void dropJump(AsmContext &ctx, OpNode *j) {
  if (OpNode *l = jumpLabel(j)) node_del_ref(j, l);
  drop(ctx, j);
}

bool retest(AsmContext &ctx, OpNode *s, OpNode *g, OpNode *i);
bool fallenInto(const OpNode *l);
bool labelUnused(AsmContext &ctx, const OpNode *l);
bool bankBeforeTest(AsmContext &ctx, OpNode *s, OpNode *g, OpNode *x);

// The rules of a bit test `s` (btfsc/btfss) and the jumps after it.  True
// when one fired; `*resume` is where the walk goes on when `s` itself was
// deleted.
bool bitTestRules(AsmContext &ctx, OpNode *s, OpNode **resume) {
  *resume = nullptr;
  const bool afterSkip = followsSkip(s);
  bool label = false;
  OpNode *a = nextInsn(s, &label);
  if (!a || label || fixed(a) || vyk_protected(a)) return false;
  bool l2 = false;
  OpNode *b = nextInsn(a, &l2);
  // btfsc F,b ; return ; bcf F,b ; return: the bit is already clear where
  // the bcf runs (btfss and bsf likewise).
  if ((isReturn(a) || a->op_type == T_RETLW) && b && !l2 && b->op_type == T_BITCLR && !fixed(b) &&
      !vyk_protected(b) && b->subop == (s->subop == 6 ? 4 : 5) && vyk_isRamOperand(ctx, b) &&
      expr_equal(ctx, b->op1, s->op1) && expr_equal(ctx, b->op2, s->op2)) {
    bool l3 = false;
    OpNode *c = nextInsn(b, &l3);
    if (c && !fixed(c) && node_same(ctx, a, c)) {
      drop(ctx, b);
      return true;
    }
  }
  if (!isGoto(a) || !jumpLabel(a)) return false;
  OpNode *target = firstReal(jumpLabel(a));
  // btf? ; goto L ; goto L: the test decides nothing.  After a skip only
  // the test goes (both ways still reach L).
  if (b && isGoto(b) && !fixed(b) && expr_equal(ctx, a->op1, b->op1) && quietTest(ctx, s)) {
    *resume = afterSkip ? a : b;
    if (!afterSkip) dropJump(ctx, a);
    drop(ctx, s);
    return true;
  }
  if (afterSkip || !b || l2) return false;
  // btf? ; goto L ; goto M ; L:  ->  inverted btf? ; goto M ; L:
  if (isGoto(b) && !fixed(b) && target && firstReal(b->next) == target) {
    dropJump(ctx, a);
    invertTest(s);
    return true;
  }
  // btf? ; goto L ; I ; L:  ->  inverted btf? ; I ; L:  (I one word)
  if (oneWord(b) && !isJump(b) && target && firstReal(b->next) == target) {
    dropJump(ctx, a);
    invertTest(s);
    return true;
  }
  // btf? A ; goto L ; btf? B ; goto L  ->  inverted btf? A ; btf? B ; goto L
  if (b->op_type == T_BITTEST_OP && !fixed(b) && !vyk_protected(b)) {
    bool l3 = false;
    OpNode *c = nextInsn(b, &l3);
    if (c && !l3 && isGoto(c) && !fixed(c) && expr_equal(ctx, a->op1, c->op1)) {
      dropJump(ctx, a);
      invertTest(s);
      return true;
    }
  }
  // btf? F,b ; goto L ; I ; btf?' F,b ; J ; L:  ->  inverted first test
  if (retest(ctx, s, a, b)) return true;
  // btf? ; goto L ; return  ->  inverted btf? ; return ; goto L
  if ((isReturn(b) || b->op_type == T_RETLW) && !fixed(b) && !vyk_protected(b)) {
    node_unlink(b);
    node_link(s, b);
    invertTest(s);
    return true;
  }
  // btf? ; goto L ; X ; Y ; L: with X a bank bit  ->  X ; btf? ; goto L ; Y
  return bankBeforeTest(ctx, s, a, b);
}

// btfsc F,b ; goto L ... L: bsf F,b ; N: the bit is set where the jump
// goes, so it goes straight to N (btfss and bcf likewise).
bool pastKnownBit(AsmContext &ctx, OpNode *s) {
  if (followsSkip(s)) return false;
  bool label = false;
  OpNode *a = nextInsn(s, &label);
  if (!a || label || !isGoto(a) || fixed(a) || !jumpLabel(a)) return false;
  OpNode *t = firstReal(jumpLabel(a));
  if (!t || t->op_type != T_BITCLR || fixed(t) || vyk_protected(t) || t->subop != (s->subop == 6 ? 5 : 4) ||
      !vyk_isRamOperand(ctx, t) || !expr_equal(ctx, t->op1, s->op1) || !expr_equal(ctx, t->op2, s->op2))
    return false;
  OpNode *n = t->next;
  if (sentinel(n) || isSkip(prevInsn(n))) return false;
  OpNode *l = node_label_before(ctx, n);
  l->op_psect = t->op_psect;
  l->label->labelPsect = t->op_psect;
  node_del_ref(a, jumpLabel(a));
  expr_setSymRef(a->op1, l->label);
  return true;
}

}  // namespace

namespace {

constexpr int32_t T_MOVLP_OP = 273, T_CALLW_OP = 275, T_BRW_OP = 274;
constexpr size_t kTailWindow = 256;  // nodes a jump looks ahead for a twin

// Code-coverage information is present: code that coverage blocks count
// is not shared between two places.
bool coveragePresent(AsmContext &ctx) {
  for (Symbol *s : ctx.psects)
    if (s->s_name && (std::strcmp(s->s_name, "codecov_info") == 0 || std::strcmp(s->s_name, "codecov_info_hdr") == 0))
      return true;
  return false;
}

// An instruction that two places may share: one that goes on to the next
// one, selects no page or bank for a later transfer, and is no in-line
// assembly or volatile access.
bool shareable(AsmContext &ctx, const OpNode *n) {
  if (sentinel(n) || !is_insn_kind(n->op_type) || (n->op_flags & (NF_NOEMIT | NF_OWNPAGE)) || fixed(n) ||
      vyk_protected(n))
    return false;
  switch (n->op_type) {
    case T_GOTO: case T_LJMP: case T_CALL: case T_LCALL: case T_FCALL: case T_RETURN: case T_RETLW:
    case T_PAGESEL_OP: case T_BANKSEL_OP: case T_MOVLP_OP: case T_CALLW_OP: case T_BRW_OP:
      return false;
    default:
      break;
  }
  // A write of the page register or PCL.
  const int64_t r = vyk_register(ctx, n);
  const bool fileWrite = n->dest == TK_F || n->op_type == T_MOVWF || n->op_type == T_CLRF;
  return !(fileWrite && (r == 2 || r == 10));
}

// The longest run of equal instructions that ends with `p` on one side and
// `q` on the other (walked backwards, no label inside either run, the two
// runs apart); its first node on each side, or none.  The run may not end
// with a skip (it would skip different things), and its first node on the
// side that goes may not follow a skip.
size_t equalRuns(AsmContext &ctx, OpNode *p, OpNode *q, OpNode *stopP, OpNode **firstP, OpNode **firstQ) {
  size_t k = 0;
  std::vector<OpNode *> side;
  OpNode *fp = nullptr, *fq = nullptr;
  while (shareable(ctx, p) && shareable(ctx, q) && p != q && node_same(ctx, p, q)) {
    bool overlap = false;
    for (OpNode *x : side) overlap = overlap || x == q;
    if (overlap || q == stopP) break;
    side.push_back(p);
    fp = p;
    fq = q;
    ++k;
    if (k > 64) break;
    p = p->prev;
    q = q->prev;
  }
  if (!k || isSkip(side.front())) return 0;
  // Back off to a start that no skip guards on either side.
  while (k && (followsSkip(fp) || followsSkip(fq))) {
    --k;
    if (!k) return 0;
    fp = fp->next;
    fq = fq->next;
  }
  *firstP = fp;
  *firstQ = fq;
  return k;
}

// Replaces the run from `first` (k nodes) and the jump `j` after it by a
// jump to a label before `to`.
void shareRun(AsmContext &ctx, OpNode *first, size_t k, OpNode *j, OpNode *to) {
  OpNode *l = node_label_before(ctx, to);
  l->op_psect = to->op_psect;
  l->label->labelPsect = to->op_psect;
  OpNode *g = target_newJump(ctx, l->label);
  g->op_psect = first->op_psect;
  g->srcFile = first->srcFile;
  g->srcLine = first->srcLine;
  node_insert(ctx, first->prev, g);
  OpNode *n = first;
  for (size_t i = 0; i < k; ++i) {
    OpNode *after = n->next;
    drop(ctx, n);
    n = after;
  }
  dropJump(ctx, j);
}

// A jump whose run before it also stands before its target, or before a
// later jump to the same label: the run is kept once.  True when it
// applied (the jump is gone then).
bool tailMerge(AsmContext &ctx, OpNode *j, bool coverage) {
  if (!isGoto(j) || fixed(j) || followsSkip(j) || !jumpLabel(j)) return false;
  OpNode *target = jumpLabel(j);
  OpNode *firstP = nullptr, *firstQ = nullptr;
  // The same run directly before the target's labels.
  if (!coverage) {
    OpNode *q = target;
    while (!sentinel(q) && isLabel(q)) q = q->prev;
    if (size_t k = equalRuns(ctx, j->prev, q, j, &firstP, &firstQ)) {
      shareRun(ctx, firstP, k, j, firstQ);
      return true;
    }
  }
  // The same run before a later jump to the same label.
  size_t seen = 0;
  for (OpNode *m = j->next; !sentinel(m) && seen < kTailWindow; m = m->next, ++seen) {
    if (!isGoto(m) || fixed(m) || followsSkip(m) || !expr_equal(ctx, m->op1, j->op1)) continue;
    if (size_t k = equalRuns(ctx, j->prev, m->prev, j, &firstP, &firstQ)) {
      shareRun(ctx, firstP, k, j, firstQ);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// A transfer after which the flow does not go on: goto, ljmp, return,
// retlw (not one that a skip guards).
bool endsFlow(const OpNode *n) {
  return n && is_insn_kind(n->op_type) && (isGoto(n) || n->op_type == T_LJMP || n->op_type == T_RETURN ||
                                           n->op_type == T_RETLW) &&
         !followsSkip(const_cast<OpNode *>(n));
}

// goto L, where the block at L is reached only by jumps (the node before
// its labels ends the flow) and ends with a transfer before the next label:
// the block moves to the place of the jump, which goes.  True when it did.
bool pullBlock(AsmContext &ctx, OpNode *j) {
  if (!isGoto(j) || fixed(j) || followsSkip(j)) return false;
  OpNode *target = jumpLabel(j);
  if (!target) return false;
  // The run of labels that holds L, and the node before it.
  OpNode *first = target;
  while (!sentinel(first->prev) && isLabel(first->prev)) first = first->prev;
  // Not the block at the psect's start: a vector, or a psect that falls
  // through into this one, enters there.
  OpNode *before = first->prev;
  if (sentinel(before) || !endsFlow(before) || fixed(before) || (before->op_flags & NF_NOEMIT)) return false;
  // The block: labels, then instructions up to a transfer followed by a
  // label (or the end); nothing fixed, no directive, not the jump itself.
  OpNode *last = nullptr;
  size_t count = 0;
  for (OpNode *n = first; !sentinel(n); n = n->next) {
    if (n == j || (n->op_flags & NF_NOEMIT)) return false;
    if (isLabel(n)) {
      if (last) break;
      continue;
    }
    if (!is_insn_kind(n->op_type) || fixed(n) || vyk_protected(n)) return false;
    if (++count > 256) return false;
    if (endsFlow(n) && (sentinel(n->next) || isLabel(n->next))) {
      last = n;
      break;
    }
  }
  if (!last || count < 1) return false;
  // The jump may not lie inside the labels of the block either.
  for (OpNode *n = first; n != last->next; n = n->next)
    if (n == j) return false;
  // Move [first, last] after j.
  OpNode *prev = first->prev, *after = last->next;
  prev->next = after;
  after->prev = prev;
  OpNode *jnext = j->next;
  j->next = first;
  first->prev = j;
  last->next = jnext;
  jnext->prev = last;
  dropJump(ctx, j);
  return true;
}

}  // namespace


namespace {

// ---- jump tables padded by the code generator

bool plainLabelRef(const ExprValue &v) {
  return v.kind == EK_SYMREF && v.symbol && !v.left && !v.right && v.v_offs == 0;
}

// A jump-table entry `g` followed by a padding entry (";switch padding")
// that goes to the same place: `g` becomes a nop that runs into it.  When
// `g` goes to a label whose first instruction is one plain word followed
// by a jump to the padding entry's target, `g` becomes that word.  Either
// way each entry still takes one word and ends where it did.  True when
// one applied.
bool paddingRules(AsmContext &ctx, OpNode *g) {
  if (!isGoto(g) || (g->op_flags & NF_NOEMIT) || !plainLabelRef(g->op1)) return false;
  OpNode *pad = g->next;
  if (sentinel(pad) || !isGoto(pad) || (pad->op_flags & NF_NOEMIT) || !vyk_commentIs(pad, ";switch padding") ||
      !plainLabelRef(pad->op1))
    return false;
  if (g->op1.symbol == pad->op1.symbol) {
    if (OpNode *l = jumpLabel(g)) node_del_ref(g, l);
    g->op_type = 320;  // nop
    g->subop = 2;
    g->form = 0;
    g->op1 = ExprValue{};
    g->op_flags &= ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP | NF_OWNPAGE);
    g->trailingComment = ";switch padding";
    pad->trailingComment = nullptr;
    return true;
  }
  OpNode *l = jumpLabel(g);
  if (!l || sentinel(l->next)) return false;
  OpNode *i = l->next;
  if (!is_insn_kind(i->op_type) || (i->op_flags & NF_NOEMIT) || isSkip(i) || !oneWord(i) || isJump(i) ||
      i->op_type == T_CALL || i->op_type == T_RETURN || i->op_type == T_RETLW || i->op_type == 274 ||
      i->op_type == 275 || i->op_type == 273 || writesPcl(i) || vyk_countsWords(i->op1) || vyk_countsWords(i->op2) ||
      vyk_protected(i) || (i->op_flags & NF_VOLATILE))
    return false;
  OpNode *z = i->next;
  if (sentinel(z) || !isGoto(z) || !plainLabelRef(z->op1) || z->op1.symbol != pad->op1.symbol) return false;
  node_del_ref(g, l);
  g->op_type = i->op_type;
  g->subop = i->subop;
  g->dest = i->dest;
  g->form = i->form;
  g->op2Kind = i->op2Kind;
  g->macro = i->macro;
  g->op_flags = (g->op_flags & ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP | NF_OWNPAGE)) | (i->op_flags & NF_VOLATILE);
  expr_copy(ctx, g->op1, i->op1);
  expr_copy(ctx, g->op2, i->op2);
  pad->trailingComment = nullptr;
  // The code at L goes when the entry was its only way in.
  if (!fallenInto(l) && labelUnused(ctx, l)) {
    dropJump(ctx, z);
    drop(ctx, i);
    node_del_label(ctx, l);
  }
  return true;
}

// ---- labels nothing refers to

void nameSymbols(const ExprValue *v, std::unordered_set<const Symbol *> &named, int depth) {
  if (!v || depth > 64) return;
  if (v->symbol) named.insert(v->symbol);
  nameSymbols(v->left, named, depth + 1);
  nameSymbols(v->right, named, depth + 1);
}

// A jump or call whose operand is a label of its own psect.
bool ownJump(const OpNode *n, const Symbol *psect) {
  if (!is_insn_kind(n->op_type) || !plainLabelRef(n->op1) || !n->op1.symbol->labelNode) return false;
  switch (n->op_type) {
    case T_GOTO: case T_LJMP: case T_CALL: case T_LCALL: case T_FCALL:
      return n->op1.symbol->labelNode->op_psect == psect;
    default:
      return false;
  }
}

// Every symbol that a node names other than through a jump or call of the
// label's own psect: once per run, before any rule deletes a label (the
// rules only add jumps to labels of their own psect).
void collectNamedLabels(AsmContext &ctx) {
  if (ctx.namedLabelsKnown) return;
  ctx.namedLabelsKnown = true;
  for (Symbol *s : ctx.psects) {
    if (!s->s_psect || !s->s_psect->p_node.head) continue;
    const NodeList &l = s->s_psect->p_node;
    for (OpNode *n = l.head->next; !sentinel(n); n = n->next) {
      if (isLabel(n)) continue;
      if (!ownJump(n, s)) nameSymbols(&n->op1, ctx.namedLabels, 0);
      nameSymbols(&n->op2, ctx.namedLabels, 0);
      for (const ExprValue *d : n->data) nameSymbols(d, ctx.namedLabels, 0);
    }
  }
}

// Whether the code at label `l` is also entered without it: from the
// instruction before (which goes on to it), from another label directly
// before, or as the start of the psect.  A label that is the only way into
// the code after a transfer stays: hand-written code may enter there by an
// address computed elsewhere, and without the label the code would count
// as unreachable.
bool fallenInto(const OpNode *l) {
  for (const OpNode *p = l->prev;; p = p->prev) {
    if (sentinel(p) || isLabel(p)) return true;
    if ((p->op_flags & NF_NOEMIT) || p->op_type == TK_EQU || p->op_type == TK_SET) continue;
    if (!is_insn_kind(p->op_type)) return false;
    // The code before reaches the label only when it is reached itself:
    // back to a label or the psect's start with no transfer between.
    const bool transfer = isGoto(p) || p->op_type == T_LJMP || p->op_type == T_RETURN || p->op_type == T_RETLW ||
                          p->op_type == 274 || (p->op_type == T_GOTO && p->subop == V_BRA);
    if (transfer && !followsSkip(const_cast<OpNode *>(p))) return false;
  }
}

// A label that only jumps and calls of its own psect may name: not
// global, not named by an expression, data or another psect, not a name
// another module or directive may know (beginning with an underscore),
// not an end-of-function or coverage label.
bool deletableLabel(AsmContext &ctx, const OpNode *n) {
  const Symbol *sym = n->op_type == TK_NAME ? n->label : nullptr;
  collectNamedLabels(ctx);
  return sym && sym->s_name && sym->s_name[0] != '_' && sym->labelNode == n &&
         !(sym->flags & (SF_GLOBAL | SF_REFERENCED | SF_EXTERN)) &&
         !(n->op_flags & (NF_CPOS | NF_NOOPT | NF_NOEMIT | NF_VOLATILE)) && !(n->refs && !n->refs->empty()) &&
         !ctx.namedLabels.count(sym);
}

// Whether nothing refers to label `l` (a walk over its psect).
bool labelUnused(AsmContext &ctx, const OpNode *l) {
  if (!deletableLabel(ctx, l)) return false;
  const Symbol *psect = l->op_psect;
  if (!psect || !psect->s_psect) return false;
  const NodeList &nl = psect->s_psect->p_node;
  for (OpNode *n = nl.head->next; !sentinel(n); n = n->next)
    if (ownJump(n, psect) && n->op1.symbol == l->label) return false;
  return true;
}

// Labels of the psect that no jump, call or expression names, that are not
// global and that no other module or directive may know (names beginning
// with an underscore, end-of-function and coverage labels stay): they go,
// so that the rules that stop at a label see through.  True when one went.
bool dropUnusedLabels(AsmContext &ctx, Symbol *psect) {
  collectNamedLabels(ctx);
  NodeList &l = psect->s_psect->p_node;
  std::unordered_set<const Symbol *> jumpedTo;
  for (OpNode *n = l.head->next; !sentinel(n); n = n->next)
    if (ownJump(n, psect)) jumpedTo.insert(n->op1.symbol);
  bool changed = false;
  for (OpNode *n = l.head->next; !sentinel(n);) {
    OpNode *next = n->next;
    if (deletableLabel(ctx, n) && !jumpedTo.count(n->label) && fallenInto(n) && node_del_label(ctx, n)) {
      changed = true;
    }
    n = next;
  }
  return changed;
}

// ---- more bit-test rules

bool bankOrPageBitOp(AsmContext &ctx, const OpNode *n) {
  if (n->op_type != T_BITCLR || chip_arch(ctx) == 2 || chip_arch(ctx) == 4) return false;
  const int64_t r = vyk_register(ctx, n);
  if (is_emidrange(ctx)) return r == 8;
  return r == 3 && n->op2.isConst() && (n->op2.v_offs & 7) >= 5;
}

bool commonRegister(AsmContext &ctx, int64_t r) {
  if (is_emidrange(ctx)) return r >= 0 && r <= 11;
  return r == 0 || r == 2 || r == 3 || r == 4 || r == 10 || r == 11;
}

// btf? F,b ; goto L ; I ; btf?' F,b ; J ; L: (the second test of the
// opposite sense): inverted, the first test skips I and the second then
// skips J, as the jump did.  The tested register must read the same twice
// (RAM or STATUS, nothing volatile).
bool retest(AsmContext &ctx, OpNode *s, OpNode *g, OpNode *i) {
  if (!oneWord(i) || isJump(i) || fixed(i) || vyk_protected(i) || bankOrPageBitOp(ctx, i)) return false;
  if (!quietTest(ctx, s) || (s->op_flags & NF_VOLATILE)) return false;
  OpNode *s2 = i->next;
  if (sentinel(s2) || s2->op_type != T_BITTEST || s2->subop == s->subop || fixed(s2) || vyk_protected(s2) ||
      !expr_equal(ctx, s2->op1, s->op1) || !expr_equal(ctx, s2->op2, s->op2))
    return false;
  bool label = false;
  OpNode *j = nextInsn(s2, &label);
  OpNode *target = firstReal(jumpLabel(g));
  if (!j || label || !target || isSkip(j) || !oneWord(j) || firstReal(j->next) != target) return false;
  dropJump(ctx, g);
  invertTest(s);
  return true;
}

// btf? F,b ; goto L ; X ; Y ; L: with X a bank or page bit operation: X
// moves before the test (F a register of every bank), so that the jump
// then passes over one word.  Only where nothing at L reads the bank or
// page that X selects: X now also runs on the way that jumped.
bool bankBeforeTest(AsmContext &ctx, OpNode *s, OpNode *g, OpNode *x) {
  if (!bankOrPageBitOp(ctx, x) || fixed(x) || vyk_protected(x) || !commonRegister(ctx, vyk_register(ctx, s)))
    return false;
  if (!s->op1.isConst()) return false;
  bool label = false;
  OpNode *y = nextInsn(x, &label);
  OpNode *target = firstReal(jumpLabel(g));
  if (!y || label || !target || firstReal(y->next) != target) return false;
  if (isJump(y) || y->op_type == T_RETURN || y->op_type == T_RETLW || y->op_type == 274 || bankOrPageBitOp(ctx, y))
    return false;
  // STATUS bits 5 and 6 select the page on the 12-bit cores, the bank on
  // the others.
  if (nxtuse(ctx, is_vyk12_family(ctx) ? LR_BANK | LR_PAGE : LR_BANK, target)) return false;
  node_unlink(x);
  node_link(s->prev, x);
  return true;
}

// btfsc F,b ; goto L ; goto M ... btfss F,b ; goto M' ; L: with M and M'
// at the same place: the first test goes and its jump goes to the second
// test, which decides the same (likewise with the senses swapped).
bool oppositeTests(AsmContext &ctx, OpNode *s) {
  if (followsSkip(s) || !quietTest(ctx, s) || (s->op_flags & NF_VOLATILE)) return false;
  bool label = false;
  OpNode *g = nextInsn(s, &label);
  if (!g || label || !isGoto(g) || fixed(g) || !jumpLabel(g)) return false;
  OpNode *m = nextInsn(g, &label);
  if (!m || !isGoto(m) || fixed(m) || !jumpLabel(m)) return false;
  OpNode *l = jumpLabel(g);
  // The run of labels that holds L, and the instructions before it.
  OpNode *first = l;
  while (!sentinel(first->prev) && isLabel(first->prev)) first = first->prev;
  OpNode *m2 = first->prev;
  if (sentinel(m2) || !isGoto(m2) || fixed(m2) || !jumpLabel(m2) || m2 == m || m2 == g) return false;
  OpNode *s2 = m2->prev;
  if (sentinel(s2) || s2 == s || s2->op_type != T_BITTEST || s2->subop == s->subop || fixed(s2) ||
      vyk_protected(s2) || followsSkip(s2) || !expr_equal(ctx, s2->op1, s->op1) || !expr_equal(ctx, s2->op2, s->op2))
    return false;
  if (firstReal(jumpLabel(m)) != firstReal(jumpLabel(m2)) || !firstReal(jumpLabel(m))) return false;
  OpNode *to = node_label_before(ctx, s2);
  to->op_psect = s2->op_psect;
  to->label->labelPsect = s2->op_psect;
  node_del_ref(g, l);
  expr_setSymRef(g->op1, to->label);
  node_add_ref(g, to);
  drop(ctx, s);
  return true;
}

// ---- jumps

// goto L where more labels directly follow L: it names the last of them
// (the rules that compare labels then see one name).  True when it did.
bool lastLabel(OpNode *j) {
  if (!isJump(j) || fixed(j)) return false;
  OpNode *l = jumpLabel(j);
  if (!l) return false;
  OpNode *last = l;
  while (!sentinel(last->next) && last->next->op_type == TK_NAME && last->next->label &&
         !(last->next->op_flags & NF_NOEMIT))
    last = last->next;
  if (last == l) return false;
  node_del_ref(j, l);
  expr_setSymRef(j->op1, last->label);
  node_add_ref(j, last);
  return true;
}

// goto L ; K: ... L: B ; goto K: the block L: B moves between the jump and
// K, where it runs into K as its closing jump did; the closing jump stays
// in the block's old place, now to L, for the code that ran into L.  The
// jump before the block then goes to the label after it.  True when it
// applied.
bool rotateLoop(OpNode *j) {
  if (!isGoto(j) || fixed(j) || followsSkip(j)) return false;
  OpNode *l = jumpLabel(j);
  if (!l) return false;
  // K: one of the labels directly after the jump.
  std::vector<const Symbol *> ks;
  for (OpNode *k = j->next; !sentinel(k) && isLabel(k); k = k->next)
    if (k->op_type == TK_NAME && k->label) ks.push_back(k->label);
  if (ks.empty()) return false;
  // The block: the run of labels holding L, then up to the first jump
  // that no skip guards.
  OpNode *first = l;
  while (!sentinel(first->prev) && isLabel(first->prev)) first = first->prev;
  // A skip before the block would skip its closing jump instead.
  if (followsSkip(first)) return false;
  OpNode *close = nullptr;
  size_t count = 0;
  for (OpNode *n = first; !sentinel(n); n = n->next) {
    if (n == j || (n->op_flags & NF_NOEMIT)) return false;
    if (isLabel(n)) continue;
    if (!is_insn_kind(n->op_type) || fixed(n) || vyk_protected(n) || ++count > 256) return false;
    if (isSkip(n)) {
      // The skipped node goes with its skip; a skip that a skip guards
      // takes the node it guards along too (a label may stand between).
      OpNode *skipped = n;
      while (isSkip(skipped)) {
        skipped = skipped->next;
        while (!sentinel(skipped) && isLabel(skipped)) skipped = skipped->next;
        if (sentinel(skipped) || !is_insn_kind(skipped->op_type) || fixed(skipped) || skipped == j || ++count > 256)
          return false;
      }
      n = skipped;
      continue;
    }
    if (isJump(n)) {
      close = n;
      break;
    }
  }
  if (!close || count < 2 || !plainLabelRef(close->op1) || close->op1.symbol == l->label ||
      std::find(ks.begin(), ks.end(), close->op1.symbol) == ks.end())
    return false;
  // The block may not hold the jump's own place.
  for (OpNode *n = first; n != close->next; n = n->next)
    if (n == j || n == j->next) return false;
  // Cut [first, close) out; the closing jump stays where it was.
  OpNode *last = close->prev;
  OpNode *before = first->prev;
  before->next = close;
  close->prev = before;
  OpNode *after = j->next;
  j->next = first;
  first->prev = j;
  last->next = after;
  after->prev = last;
  if (OpNode *old = jumpLabel(close)) node_del_ref(close, old);
  expr_setSymRef(close->op1, l->label);
  node_add_ref(close, l);
  return true;
}

}  // namespace

bool target_peephole(AsmContext &ctx, Symbol *psect) {
  NodeList &l = psect->s_psect->p_node;
  if (!l.head) return false;
  // Relative jumps: the psect is left as it is.  The jump table after a
  // computed jump is never touched.
  for (OpNode *n = l.head->next; !sentinel(n); n = n->next) {
    if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) return false;
    if (!is_insn_kind(n->op_type) || !writesPcl(n)) continue;
    for (OpNode *t = n->next; !sentinel(t); t = t->next) {
      if (isLabel(t)) continue;
      if (!is_insn_kind(t->op_type)) continue;
      if (!(isJump(t) || isReturn(t) || t->op_type == T_RETLW || t->op_type == T_RETURN)) break;
      t->op_flags |= NF_NOOPT;
    }
  }
  bool changed = dropUnusedLabels(ctx, psect);
  const bool coverage = coveragePresent(ctx);
  for (OpNode *n = l.head->next; !sentinel(n);) {
    OpNode *next = n->next;
    // Padded jump tables (the entries are marked as a table, the rules
    // keep every entry one word).
    if (paddingRules(ctx, n)) changed = true;
    if (fixed(n) || (n->op_flags & NF_NOEMIT) || !is_insn_kind(n->op_type)) {
      n = next;
      continue;
    }
    if (n->op_type == T_BITTEST) {
      OpNode *resume = nullptr;
      if (bitTestRules(ctx, n, &resume)) {
        changed = true;
        n = resume ? resume : n->next;
        continue;
      }
      if (pastKnownBit(ctx, n)) changed = true;
      if (oppositeTests(ctx, n)) {
        changed = true;
        n = next;
        continue;
      }
    }
    if (lastLabel(n)) changed = true;
    bool label = false;
    OpNode *succ = nextInsn(n, &label);
    // A jump followed by the same jump (a label between): the first goes.
    if (isJump(n) && succ && label && !followsSkip(n) && !fixed(succ) && node_same(ctx, n, succ)) {
      dropJump(ctx, n);
      changed = true;
      n = next;
      continue;
    }
    if (tailMerge(ctx, n, coverage)) {
      changed = true;
      n = next;
      continue;
    }
    if (rotateLoop(n)) {
      changed = true;
      n = next;
      continue;
    }
    if (pullBlock(ctx, n)) {
      changed = true;
      n = next;
      continue;
    }
    // A jump to the label that directly follows it.
    if (isJump(n) && !followsSkip(n)) {
      OpNode *target = jumpLabel(n);
      bool onlyLabels = target != nullptr;
      bool reached = false;
      for (OpNode *p = n->next; onlyLabels && !sentinel(p); p = p->next) {
        if (p == target) {
          reached = true;
          break;
        }
        if (!isLabel(p)) onlyLabels = false;
      }
      if (reached) {
        drop(ctx, n);
        changed = true;
        n = next;
        continue;
      }
    }
    if (isJump(n)) {
      OpNode *target = jumpLabel(n);
      OpNode *t = target ? firstReal(target) : nullptr;
      // A jump to a return is that return (one word either way, so it may
      // follow a skip).
      if (t && !fixed(t) && (isReturn(t) || t->op_type == T_RETLW)) {
        n->op_type = t->op_type;
        n->subop = t->subop;
        n->op1 = t->op1;
        n->form = t->form;
        changed = true;
        n = next;
        continue;
      }
      // A jump to a jump of the same kind goes to its target at once.
      if (t && t != n && !fixed(t) && t->op_type == n->op_type && isJump(t)) {
        OpNode *m = jumpLabel(t);
        if (m && m != target && firstReal(m) != t && firstReal(m) != n) {
          n->op1 = t->op1;
          changed = true;
        }
      }
    }
    // Code after an unconditional jump or return is unreachable up to the
    // next label or directive.
    if ((isJump(n) || isReturn(n) || n->op_type == T_RETLW) && !followsSkip(n)) {
      for (OpNode *p = n->next; !sentinel(p) && is_insn_kind(p->op_type) && !fixed(p);) {
        OpNode *after = p->next;
        drop(ctx, p);
        changed = true;
        p = after;
      }
      next = n->next;
    }
    // A call directly followed by a return becomes a jump: the callee
    // returns to this function's caller.  A return reached through a
    // label stays for those who jump to it.
    // Not a long call in a function that a short call reaches: the long
    // jump would leave the callee's page selected for that caller.
    if ((n->op_type == T_CALL || n->op_type == T_LCALL || n->op_type == T_FCALL) && succ && isReturn(succ) &&
        !fixed(succ) && (n->op_type == T_CALL || !vyk_shortCalled(ctx, n->op_psect))) {
      n->op_type = n->op_type == T_CALL ? T_GOTO : T_LJMP;
      n->subop = 0;
      // After a skip the return stays: it is what runs when the jump is
      // skipped.
      if (!label && !followsSkip(n)) {
        next = succ->next;
        drop(ctx, succ);
      }
      changed = true;
      n = next;
      continue;
    }
    // W already holds the literal: a second movlw of the same value after
    // instructions that keep W is dropped, unless a label or a skip could
    // bring control to it another way or make it the skipped word.
    if (n->op_type == T_MOVLW && n->op1.isConst()) {
      OpNode *p = n;
      for (;;) {
        bool lab = false;
        OpNode *q = nextInsn(p, &lab);
        if (!q || lab || fixed(q)) break;
        if (q->op_type == T_MOVLW) {
          if (q->op1.isConst() && q->op1.v_offs == n->op1.v_offs && !isSkip(prevInsn(q))) {
            drop(ctx, q);
            changed = true;
          }
          break;
        }
        if (!keepsW(ctx, q) || isSkip(q)) break;
        p = q;
      }
      next = n->next;
    }
    // FSR already holds W: a second movwf FSR after instructions that keep
    // both W and FSR is dropped (FSR has no side effect on a write; other
    // registers may, so only FSR is treated so).
    if (n->op_type == T_MOVWF && isFsr(ctx, n)) {
      OpNode *p = n;
      for (;;) {
        bool lab = false;
        OpNode *q = nextInsn(p, &lab);
        if (!q || lab || fixed(q) || isSkip(q)) break;
        if (q->op_type == T_MOVWF && isFsr(ctx, q)) {
          if (!isSkip(prevInsn(q))) {
            drop(ctx, q);
            changed = true;
          }
          break;
        }
        // INDF too: through FSR it may be FSR itself.
        if (!keepsW(ctx, q) || isFsr(ctx, q) || (q->op1.isConst() && (q->op1.v_offs & 0x7F) == 0)) break;
        p = q;
      }
      next = n->next;
    }
    n = next;
  }
  return changed;
}

namespace {

constexpr int16_t V_BCF = 4;
constexpr int32_t T_MOVLB = 326;
constexpr uint32_t kStatus = 3;

// Volatile and unoptimisable lines stay as written (the jump-table mark of
// a psect's first lines does not concern bank selections).
bool kept(const OpNode *n) { return n->op_flags & (NF_VOLATILE | NF_NOOPT); }

bool onStatus(const OpNode *n) { return n->op1.isConst() && (n->op1.v_offs & 0x7F) == kStatus; }

bool hasComment(const OpNode *n, const char *text) {
  return n->trailingComment && std::strstr(n->trailingComment, text) != nullptr;
}

// From `s`, up to `bits` bcf STATUS,b nodes (none after a skip) clear the
// bank bits of `mask`; true when they clear all of them.
bool clearsBankBits(OpNode *s, uint32_t bits, uint32_t mask) {
  OpNode *n = s;
  for (uint32_t i = 0; i < bits && !sentinel(n); ++i, n = n->next) {
    if (n->op_type != T_BITCLR || n->subop != V_BCF || !onStatus(n) || !n->op2.isConst() || kept(n)) return false;
    if (followsSkip(n)) return false;
    mask &= ~(1u << (n->op2.v_offs & 7));
    if (!mask) return true;
  }
  return false;
}

// Replaces the run of bcf nodes from `s` (as many as cleared the mask) by
// one clrf STATUS at `keep`, deleting `s`.
void clearStatusAt(AsmContext &ctx, OpNode *s, OpNode *keep) {
  keep->op_type = T_CLRF;
  keep->subop = 3;
  keep->op2 = ExprValue{};
  keep->op2Kind = 0;
  keep->dest = TK_F;
  keep->form = FORM_REGISTER;
  keep->macro = nullptr;
  keep->op1 = s->op1;
  keep->trailingComment = ";select bank 0";
  drop(ctx, s);
}

uint32_t bankMask(uint32_t bits) { return ((1u << bits) - 1) << 5; }

// A function's entry clears the bank bits one by one: clrf STATUS does it
// in one word.
bool functionEntry(AsmContext &ctx, Symbol *psect, uint32_t bits) {
  NodeList &l = psect->s_psect->p_node;
  OpNode *first = l.head->next;
  if (sentinel(first) || first->op_type != TK_NAME || !first->label || !first->label->s_name) return false;
  const char *name = first->label->s_name;
  if (name[0] != '_' || std::strcmp(name, "_main") == 0) return false;
  OpNode *n = first->next;
  while (!sentinel(n) && (isLabel(n) || n->op_type == TK_SET || n->op_type == TK_EQU)) n = n->next;
  if (!sentinel(n) && n->op_type == T_MOVLW) n = n->next;
  if (sentinel(n) || sentinel(n->next)) return false;
  if (!clearsBankBits(n, bits, bankMask(bits))) return false;
  clearStatusAt(ctx, n, n->next);
  return true;
}

// Before a return where the carry is not used, the same.
bool carryUnused(AsmContext &ctx, Symbol *psect, uint32_t bits) {
  NodeList &l = psect->s_psect->p_node;
  for (OpNode *p = l.head->next; !sentinel(p); p = p->next) {
    if (p->op_type == T_CALL || p->op_type == T_FCALL) continue;
    OpNode *q = p->next;
    if (sentinel(q) || sentinel(q->next)) continue;
    OpNode *r = q->next;
    if (!(isReturn(r) || r->op_type == T_RETLW || r->op_type == T_RETURN)) continue;
    if (!hasComment(p, ";carry unused") && !hasComment(q, ";carry unused")) continue;
    if (!clearsBankBits(p, bits, bankMask(bits))) continue;
    clearStatusAt(ctx, p, q);
    return true;
  }
  return false;
}

// The bank bit k a node selects, as a mask of bits 0 to 2 (0 for none).
uint32_t selectsBank(AsmContext &ctx, const OpNode *n, uint32_t pageBits) {
  if (n->op_type == T_MOVLB) return 7;
  const bool emid = is_emidrange(ctx);
  if (!emid && n->op_type == T_BITCLR && onStatus(n) && n->op2.isConst()) {
    const int64_t k = n->op2.v_offs - 5;
    if (k < 0 || k > 2) return 0;
    if (k < 2 && static_cast<uint32_t>(k) >= pageBits) return 0;
    return 1u << k;
  }
  // A write of the bank-select register itself: STATUS, or BSR (8) on the
  // enhanced core.
  const bool fileDest = n->dest == TK_F || n->op_type == T_MOVWF || n->op_type == T_CLRF;
  if (fileDest && n->op_type != T_BITCLR && n->op_type != T_BITTEST && n->op_type != T_SKIPDEC && n->op1.isConst() &&
      (n->op1.v_offs & 0x7F) == (emid ? 8 : kStatus))
    return 7;
  return 0;
}

// A bank selection that the next instruction overwrites goes.
bool dropOverwritten(AsmContext &ctx, Symbol *psect, uint32_t pageBits) {
  bool changed = false;
  NodeList &l = psect->s_psect->p_node;
  for (OpNode *a = l.head->next; !sentinel(a);) {
    OpNode *b = a->next;
    if (sentinel(b) || kept(a) || followsSkip(a) || (a->op_flags & NF_NOEMIT)) {
      a = b;
      continue;
    }
    const uint32_t sa = selectsBank(ctx, a, pageBits), sb = selectsBank(ctx, b, pageBits);
    // Deleted only when the next instruction selects every bank bit it
    // selects: a whole-register write followed by one bit keeps the rest.
    if (sa && sb && (sa & sb) == sa) {
      drop(ctx, a);
      changed = true;
    }
    a = b;
  }
  return changed;
}

}  // namespace

bool target_bankRules(AsmContext &ctx, Symbol *psect) {
  if (!psect->s_psect->p_node.head) return false;
  const uint32_t bits = page_bits(ctx);
  bool changed = false;
  if (!ctx.opt.noBankop && !is_vyk12_family(ctx) && bits >= 2)
    changed = functionEntry(ctx, psect, bits) || carryUnused(ctx, psect, bits);
  if (!is_vyk12_family(ctx) && dropOverwritten(ctx, psect, bits)) changed = true;
  return changed;
}


