// Two whole-psect rewrites of the 12/14-bit optimiser, run by the driver
// (asm/optim.h) with -O:
//
//   - the initial-value fetches of the start-up code: fcall __pidata+i
//     ";fetch initializer" calls a retlw of the idata table only to load W;
//     movlw with that retlw's value does it in one word and no call, and
//     the retlw goes from the table;
//   - page selections that nothing reads: on the enhanced core a pagesel
//     followed only by code that selects its page itself (ljmp, fcall) or
//     leaves the function is dropped, and the jumps and calls after it are
//     marked so that they select their page themselves.
#include <cstring>
#include <vector>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/target.h"
#include "asm/vyk/liveness.h"
#include "asm/vyk/tokens.h"

namespace {

bool emitted(const OpNode *n) { return !(n->op_flags & NF_NOEMIT); }

bool plainSymbol(const ExprValue &v) { return v.kind == EK_SYMREF && v.symbol && !v.left && !v.right; }

// A fetch of one initial value: its target symbol and offset.
bool isFetch(AsmContext &ctx, OpNode *n, Symbol **sym, int64_t *offset) {
  if (n->op_type != T_FCALL || !emitted(n) || vyk_protected(n) || !vyk_commentIs(n, ";fetch initializer")) return false;
  ExprValue v;
  expr_copy(ctx, v, n->op1);
  expr_simplify(ctx, v);
  if (!plainSymbol(v) || !v.symbol->labelNode) return false;
  const Symbol *ps = v.symbol->labelNode->op_psect;
  if (!ps || !ps->s_name || std::strncmp(ps->s_name, "idata", 5) != 0) return false;
  *sym = v.symbol;
  *offset = v.v_offs;
  return true;
}

// The retlw nodes of an idata table whose labels all stand before its first
// value, or nothing when the table holds anything else.
std::vector<OpNode *> tableValues(Symbol *psect) {
  std::vector<OpNode *> values;
  NodeList &l = psect->s_psect->p_node;
  for (OpNode *n = l.head->next; !vyk_sentinel(n); n = n->next) {
    if (!emitted(n) || n->op_type == TK_EQU || n->op_type == TK_SET) continue;
    if (vyk_isLabel(n) && values.empty()) continue;
    // Placement (org, align) and listing directives hold no value.
    if (!vyk_isLabel(n) && !is_insn_kind(n->op_type) && n->data.empty() && n->op_type != TK_DS &&
        n->op_type != TK_DABS && n->op_type != TK_DLABS)
      continue;
    if (n->op_type != T_RETLW || vyk_protected(n)) return {};
    values.push_back(n);
  }
  return values;
}

bool namesPsect(const ExprValue *v, const Symbol *psect, int depth) {
  if (!v || depth > 64) return false;
  if (v->symbol && (v->symbol == psect || (v->symbol->labelNode && v->symbol->labelNode->op_psect == psect)))
    return true;
  return namesPsect(v->left, psect, depth + 1) || namesPsect(v->right, psect, depth + 1);
}

// The nodes of this assembly that refer to the table other than the fetches:
// a table that someone else reads keeps its values.
bool readElsewhere(AsmContext &ctx, const Symbol *table, const std::vector<OpNode *> &fetches) {
  for (Symbol *s : ctx.psects) {
    if (!s->s_psect || !s->s_psect->p_node.head) continue;
    NodeList &l = s->s_psect->p_node;
    for (OpNode *n = l.head->next; !vyk_sentinel(n); n = n->next) {
      if (vyk_isLabel(n) || n->op_type == TK_EQU || n->op_type == TK_SET) continue;
      bool fetch = false;
      for (OpNode *f : fetches) fetch = fetch || f == n;
      if (fetch) continue;
      if (namesPsect(&n->op1, table, 0) || namesPsect(&n->op2, table, 0)) return true;
      for (const ExprValue *d : n->data)
        if (namesPsect(d, table, 0)) return true;
    }
  }
  return false;
}

}  // namespace

bool target_optimiseCinit(AsmContext &ctx, Symbol *cinit) {
  NodeList &l = cinit->s_psect->p_node;
  if (!l.head) return false;
  bool changed = false;
  for (OpNode *n = l.head->next; !vyk_sentinel(n); n = n->next) {
    Symbol *sym = nullptr;
    int64_t offset = 0;
    if (!isFetch(ctx, n, &sym, &offset)) continue;
    Symbol *table = sym->labelNode->op_psect;
    const std::vector<OpNode *> values = tableValues(table);
    // The run of fetches from this table: each is followed by one node
    // (the store of the value).
    std::vector<OpNode *> run;
    OpNode *last = n;
    for (OpNode *f = n; !vyk_sentinel(f);) {
      Symbol *s2 = nullptr;
      int64_t o2 = 0;
      if (!isFetch(ctx, f, &s2, &o2) || s2 != sym) break;
      run.push_back(f);
      last = f;
      bool label = false;
      OpNode *store = vyk_nextInsn(f, &label);
      if (!store || label) break;
      OpNode *after = vyk_nextInsn(store, &label);
      if (!after || label) break;
      f = after;
    }
    // Each fetch must read the value the rewrite gives it: the k-th fetch
    // names the table's start plus k, and the run reads the whole table
    // (the values that stay would move), which no other code reads.
    bool ok = !values.empty() && run.size() == values.size() && sym->labelNode->op_psect == table;
    for (size_t k = 0; ok && k < run.size(); ++k) {
      Symbol *s2 = nullptr;
      int64_t o2 = 0;
      ok = isFetch(ctx, run[k], &s2, &o2) && o2 == static_cast<int64_t>(k);
    }
    if (!ok || readElsewhere(ctx, table, run)) {
      n = last;
      continue;
    }
    for (size_t k = 0; k < run.size(); ++k) {
      OpNode *f = run[k], *r = values[k];
      f->op_type = T_MOVLW;
      f->subop = 11;
      f->form = r->form;
      f->dest = 0;
      f->op1 = r->op1;
      f->op2 = ExprValue{};
      f->op2Kind = 0;
      f->op_flags &= ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP);
      node_clear_comments(r);
      r->trailingComment = nullptr;
      node_unlink(r);
      node_free(ctx, r);
    }
    changed = true;
    n = last;
  }
  return changed;
}

namespace {

// Whether the page that a pagesel selects may still be read after it: by a
// goto or call (which take their page from the page register), a computed
// jump, or a read of the page register; an ljmp or fcall selects its page
// itself once marked, a return leaves with a whole address.  The walk goes
// straight on; a jump or call after a skip, a directive that may hold code,
// the end of the psect and a long stretch all count as a read.
bool pageRead(AsmContext &ctx, const OpNode *start) {
  int budget = 64;
  for (const OpNode *n = start; budget-- > 0; n = n->next) {
    if (vyk_sentinel(n)) return true;
    if (!emitted(n) || vyk_isLabel(n) || n->op_type == TK_EQU || n->op_type == TK_SET) continue;
    if (!is_insn_kind(n->op_type)) return true;
    const bool afterSkip = vyk_isSkip(vyk_prevInsn(n));
    switch (n->op_type) {
      case T_PAGESEL: case T_MOVLP:
        if (!afterSkip) return false;
        continue;
      case T_LJMP: case T_FCALL: case T_RETURN: case T_RETLW:
        if (afterSkip) return true;
        return false;
      case T_GOTO:  // with -O a bra is encoded as goto too
      case T_CALL: case T_LCALL: case T_CALLW: case T_BRW:
        return true;
      default:
        break;
    }
    // The page register itself, PCL, or through INDF anything; a register
    // named by a symbol that is not RAM may be any of them.
    const int64_t r = vyk_register(ctx, n);
    if (n->form == FORM_REGISTER && !vyk_isRamOperand(ctx, n) && (r < 0 || r == 10 || r == 2 || r == 0 || r == 1))
      return true;
  }
  return true;
}

bool pageselPsect(const Symbol *s) {
  const char *n = s->s_name;
  return n && std::strstr(n, "text") && std::strncmp(n, "swtext", 6) != 0 && std::strncmp(n, "string", 6) != 0;
}

}  // namespace

bool target_removePagesels(AsmContext &ctx, Symbol *psect) {
  if (!is_emidrange(ctx) || !pageselPsect(psect) || !psect->s_psect->p_node.head) return false;
  NodeList &l = psect->s_psect->p_node;
  bool changed = false;
  for (OpNode *p = l.head->next; !vyk_sentinel(p);) {
    OpNode *next = p->next;
    // A pagesel that a skip may skip stays: without it the skip would skip
    // the next instruction instead.
    if (p->op_type != T_PAGESEL || !emitted(p) || vyk_protected(p) || (p->op_flags & NF_KEEPPAGE) ||
        vyk_isSkip(vyk_prevInsn(p)) || pageRead(ctx, p->next)) {
      p = next;
      continue;
    }
    for (OpNode *m = next; !vyk_sentinel(m); m = m->next) {
      m->op_flags |= NF_OWNPAGE;
      if (m->op_type == T_LJMP || m->op_type == T_FCALL || m->op_type == T_RETLW || m->op_type == T_RETURN) break;
    }
    if (!vyk_sentinel(next)) node_append_comments(p, next);
    node_unlink(p);
    node_free(ctx, p);
    changed = true;
    p = next;
  }
  return changed;
}
