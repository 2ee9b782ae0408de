// Inlining of small functions by the 12/14-bit optimiser (-O): a call of a
// function whose psect carries the "inline" flag is replaced by a copy of
// the function's body, from its entry label to its "__end_of" label, in
// which a return becomes a jump to the end of the copy and retlw k a movlw
// k and that jump.  A body that nothing outside it refers to any more is
// then dropped.
//
// What is left alone, so that the program computes the same: a call that a
// skip guards (the copy is more than one word), a body with data, a
// computed jump, a retfie, a jump out of the function or a retlw that a
// skip guards (it would become two instructions), a call after a page
// selection for the callee (the copy's jumps would take the callee's
// page); a call inside a copied body selects its page itself, since the
// copy may stand on another page.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "asm/target.h"
#include "asm/vyk/liveness.h"
#include "asm/vyk/tokens.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

bool emitted(const OpNode *n) { return !(n->op_flags & NF_NOEMIT); }
bool plainSymbol(const ExprValue &v) { return v.kind == EK_SYMREF && v.symbol && !v.left && !v.right; }
bool isEnd(const OpNode *n) {
  return n->op_type == TK_NAME && n->label && n->label->s_name && std::strncmp(n->label->s_name, "__end_of", 8) == 0;
}

// The label node a jump of the body names, when it is a label of `psect`.
OpNode *localLabel(const OpNode *j, const Symbol *psect) {
  if (!plainSymbol(j->op1) || j->op1.v_offs != 0) return nullptr;
  OpNode *l = j->op1.symbol->labelNode;
  return l && l->op_psect == psect ? l : nullptr;
}

// A directive that places code or data, or ends the function's shape.
bool placesData(int32_t t) {
  return t == TK_DB || t == TK_DF || t == TK_DS || t == TK_ORG || t == TK_ALIGN || t == TK_CONFIG ||
         t == TK_DABS || t == TK_DLABS || t == TK_PSECT;
}

// Whether the function of psect `f` with entry label `entry` may be copied
// into its callers: code only after the entry label, up to an "__end_of"
// label, whose jumps stay inside the copied part.
bool inlinable(AsmContext &ctx, Symbol *f, const OpNode *entry) {
  if ((f->flags & SF_NOTE) || is_vyk12_family(ctx) || !f->s_psect->p_node.head) return false;
  bool seenEntry = false, ended = false;
  std::vector<const OpNode *> labels{entry};
  std::vector<const OpNode *> targets;
  for (OpNode *n = f->s_psect->p_node.head->next; !vyk_sentinel(n) && !ended; n = n->next) {
    if (!emitted(n)) continue;
    if (n == entry) {
      seenEntry = true;
      continue;
    }
    if (isEnd(n)) {
      ended = true;
      continue;
    }
    if (vyk_isLabel(n)) {
      if (seenEntry) labels.push_back(n);
      continue;
    }
    if (!is_insn_kind(n->op_type)) {
      if (placesData(n->op_type)) return false;
      continue;
    }
    // Code before the entry label would not be copied.
    if (!seenEntry) return false;
    if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) return false;
    switch (n->op_type) {
      case T_GOTO: case T_LJMP: {
        const OpNode *l = localLabel(n, f);
        if (!l || (l->label->flags & SF_GLOBAL)) return false;
        targets.push_back(l);
        break;
      }
      case T_RETURN:
        if (n->subop != 6) return false;  // retfie
        break;
      case T_RETLW:
        if (vyk_isSkip(vyk_prevInsn(n))) return false;
        break;
      case T_BRW: case T_CALLW:
        return false;
      default: {
        const int64_t r = vyk_register(ctx, n);
        const bool fileWrite = n->op_type == T_MOVWF || n->op_type == T_CLRF ||
                               (n->dest == TK_F && n->op_type != T_BITTEST && n->op_type != T_SKIPDEC);
        if (fileWrite && r == 2) return false;
        break;
      }
    }
  }
  if (!ended || !seenEntry) return false;
  // A jump to a label outside the copied part would run the body itself,
  // whose return would then leave the caller.
  for (const OpNode *t : targets) {
    bool inside = false;
    for (const OpNode *l : labels) inside = inside || l == t;
    if (!inside) return false;
  }
  return true;
}

OpNode *newLabel(AsmContext &ctx, const char *name, Symbol *psect) {
  OpNode *l = node_new(ctx);
  l->op_type = TK_NAME;
  Symbol *s = sym_new_label(ctx);
  if (name) s->s_name = name;
  s->labelNode = l;
  s->labelPsect = psect;
  s->flags &= ~SF_UNDEF;
  l->label = s;
  l->op_psect = psect;
  return l;
}

OpNode *copyNode(AsmContext &ctx, const OpNode *from) {
  OpNode *c = node_new(ctx);
  const uint32_t serial = c->serial;
  *c = *from;
  c->serial = serial;
  c->next = c->prev = nullptr;
  c->op_comment = nullptr;
  node_copy_comments(c, from);
  c->refs = nullptr;
  c->skipJump = nullptr;
  c->cline = nullptr;
  c->op_flags &= ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP | NF_KEEPPAGE);
  expr_copy(ctx, c->op1, from->op1);
  expr_copy(ctx, c->op2, from->op2);
  return c;
}

// Replaces call `call` by a copy of the body of `f` from `entry`.
void inlineCall(AsmContext &ctx, OpNode *call, OpNode *entry, uint64_t instance) {
  Symbol *own = call->op_psect;
  OpNode *at = call;
  auto place = [&](OpNode *n) {
    n->op_psect = own;
    n->callDepth = call->callDepth;
    node_insert(ctx, at, n);
    at = n;
  };
  place(newLabel(ctx, cache_sprintf("iL%u", ctx.nextLabelNumber + 1), own));
  OpNode *exit = newLabel(ctx, nullptr, own);
  exit->label->s_name = cache_sprintf("iL%u", exit->label->labelNumber);
  // Copies of the body's labels, by the original label node.
  std::vector<std::pair<const OpNode *, OpNode *>> labels;
  std::vector<OpNode *> jumps;
  for (OpNode *n = entry->next; !vyk_sentinel(n) && !isEnd(n); n = n->next) {
    if (!emitted(n)) continue;
    if (vyk_isLabel(n)) {
      if (n->op_type != TK_NAME || !n->label) continue;
      OpNode *l = newLabel(ctx, cache_sprintf("i%lluL%s", static_cast<unsigned long long>(instance), n->label->s_name), own);
      labels.emplace_back(n, l);
      place(l);
      continue;
    }
    if (!is_insn_kind(n->op_type)) continue;
    if (n->op_type == T_RETURN || n->op_type == T_RETLW) {
      if (n->op_type == T_RETLW) {
        OpNode *m = copyNode(ctx, n);
        m->op_type = T_MOVLW;
        m->subop = 11;
        place(m);
      }
      OpNode *j = target_newJump(ctx, exit->label);
      j->srcFile = n->srcFile;
      j->srcLine = n->srcLine;
      place(j);
      continue;
    }
    OpNode *c = copyNode(ctx, n);
    // The copy may stand on another page than the body: its calls select
    // their page themselves.
    if (c->op_type == T_CALL) {
      c->op_type = T_FCALL;
      c->subop = 0x900;
    }
    place(c);
    if (c->op_type == T_GOTO || c->op_type == T_LJMP) jumps.push_back(c);
  }
  place(exit);
  // Jumps of the body go to the copies of their labels.
  for (OpNode *j : jumps) {
    const OpNode *target = j->op1.symbol->labelNode;
    if (target == entry) {
      // A jump back to the entry: to the copy's entry label.
      expr_setSymRef(j->op1, call->next->label);
      continue;
    }
    for (const auto &p : labels)
      if (p.first == target) expr_setSymRef(j->op1, p.second->label);
  }
  node_append_comments(call, call->next);
  node_unlink(call);
  node_free(ctx, call);
}

// Marks the psect of every label or psect an expression names.
void markNamed(const ExprValue *v, const Symbol *from, std::vector<const Symbol *> &named, int depth) {
  if (!v || depth > 64) return;
  if (v->symbol) {
    const Symbol *t = v->symbol->labelNode ? v->symbol->labelNode->op_psect : v->symbol;
    if (t && t != from) named.push_back(t);
  }
  markNamed(v->left, from, named, depth + 1);
  markNamed(v->right, from, named, depth + 1);
}

// The psects that a node of another psect refers to, or that hold a global
// label (another module may call it): one walk over the program.
std::vector<const Symbol *> referencedPsects(AsmContext &ctx) {
  std::vector<const Symbol *> named;
  for (Symbol *s : ctx.psects) {
    if (!s->s_psect || !s->s_psect->p_node.head) continue;
    for (OpNode *n = s->s_psect->p_node.head->next; !vyk_sentinel(n); n = n->next) {
      if (vyk_isLabel(n)) {
        if (n->op_type == TK_NAME && n->label && (n->label->flags & SF_GLOBAL)) named.push_back(s);
        continue;
      }
      markNamed(&n->op1, s, named, 0);
      markNamed(&n->op2, s, named, 0);
      for (const ExprValue *d : n->data) markNamed(d, s, named, 0);
    }
  }
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  return named;
}

// Whether the page register may have been set for the callee before
// `call`: a page selection between the start of its stretch of code (a
// label, a transfer) and the call.  The copy's jumps would then take the
// callee's page.
bool pageSetBefore(AsmContext &ctx, const OpNode *call) {
  for (const OpNode *p = call->prev; !vyk_sentinel(p); p = p->prev) {
    if (!emitted(p)) continue;
    if (vyk_isLabel(p)) return false;
    if (!is_insn_kind(p->op_type)) continue;
    switch (p->op_type) {
      case T_PAGESEL: case T_MOVLP:
        return true;
      case T_GOTO: case T_LJMP: case T_RETURN: case T_RETLW: case T_CALL: case T_LCALL: case T_FCALL:
        return false;
      default:
        break;
    }
    const bool fileWrite = p->op_type == T_MOVWF || p->op_type == T_CLRF ||
                           (p->dest == TK_F && p->op_type != T_BITTEST && p->op_type != T_SKIPDEC) ||
                           p->op_type == T_BITCLR;
    const int64_t r = vyk_register(ctx, p);
    if (fileWrite && (r == 10 || (r < 0 && !vyk_isRamOperand(ctx, p)))) return true;
  }
  return false;
}

// A function psect holding a label named with -B keeps its body.
bool keptByName(AsmContext &ctx, Symbol *f) {
  if (ctx.opt.keepInline.empty()) return false;
  const NodeList &l = f->s_psect->p_node;
  for (OpNode *n = l.head->next; !vyk_sentinel(n); n = n->next)
    if (n->op_type == TK_NAME && n->label && n->label->s_name &&
        std::find(ctx.opt.keepInline.begin(), ctx.opt.keepInline.end(), n->label->s_name) != ctx.opt.keepInline.end())
      return true;
  return false;
}

bool sameClass(const Symbol *a, const Symbol *b) {
  const PsectPart &x = *a->s_psect, &y = *b->s_psect;
  if ((x.optim & PO_MINTZL) != (y.optim & PO_MINTZL)) return false;
  return !(x.optim & PO_MINTZL) || x.group == y.group;
}

// A psect that procedural abstraction and merging take as code: a named,
// relocatable code psect that may be merged (or one marked split=1), not
// one whose optim= list leaves out "pa".
bool codePsect(const Symbol *s) {
  const PsectPart &p = *s->s_psect;
  if ((s->flags & SF_NOTE) || ((p.optim & PO_GIVEN) && !(p.optim & PO_PA))) return false;
  if (s->s_name && *s->s_name && !(s->flags & (SF_OVRLD | SF_ABS)) && !p.merged && p.reloc == 0 && p.cls &&
      p.cls->s_name && std::strcmp(p.cls->s_name, "CODE") == 0 && p.merge == 1)
    return true;
  return p.split == 1;
}

// Bytes of a call that selects its page (a long call with its selections).
uint64_t farCallBytes(AsmContext &ctx) {
  if (is_emidrange(ctx)) return 8;
  const uint32_t n = page_bits(ctx);
  return n <= 5 ? (n <= 1 ? 8 : 6 + 2 * n) : 6;
}

// -auto_inline: a call of a function whose psect is not marked "inline"
// is copied too when the whole psect is no longer than the long call
// itself would be; the function keeps its body for other callers.
// The verdict is kept per function (by its entry label).
bool autoInlineOk(AsmContext &ctx, const OpNode *call, Symbol *f, const OpNode *entry,
                  std::unordered_map<const OpNode *, bool> &verdicts) {
  if (!ctx.opt.autoInline || f->s_psect->inlineMark || !sameClass(f, call->op_psect)) return false;
  auto it = verdicts.find(entry);
  if (it != verdicts.end()) return it->second;
  bool ok = codePsect(f) && inlinable(ctx, f, entry);
  if (ok) {
    size_psect(ctx, f);
    const uint64_t size = f->s_psect->size;
    ok = (size ? size - 1 : 0) <= farCallBytes(ctx);
  }
  verdicts.emplace(entry, ok);
  return ok;
}

}  // namespace

void target_inlineFunctions(AsmContext &ctx) {
  if (is_vyk12_family(ctx)) return;
  std::vector<Symbol *> inlined;
  std::unordered_set<const Symbol *> inlinedSet, refused;
  std::unordered_map<const OpNode *, bool> verdicts;
  uint64_t instance = 0;
  for (Symbol *p : ctx.psects) {
    if (!p->s_psect || !p->s_psect->p_node.head || (p->flags & SF_NOTE)) continue;
    for (OpNode *n = p->s_psect->p_node.head->next; !vyk_sentinel(n);) {
      OpNode *next = n->next;
      const bool isCall = n->op_type == T_CALL || n->op_type == T_LCALL || n->op_type == T_FCALL;
      if (!isCall || !emitted(n) || vyk_protected(n) || !plainSymbol(n->op1) || n->op1.v_offs != 0) {
        n = next;
        continue;
      }
      OpNode *entry = n->op1.symbol->labelNode;
      Symbol *f = entry ? entry->op_psect : nullptr;
      if (!f || f == p || !f->s_psect) {
        n = next;
        continue;
      }
      const bool automatic = !f->s_psect->inlineMark && autoInlineOk(ctx, n, f, entry, verdicts);
      if (!automatic && (!f->s_psect->inlineMark || !sameClass(f, p))) {
        n = next;
        continue;
      }
      if (!inlinable(ctx, f, entry)) {
        if (refused.insert(f).second) {
          // At the entry label's line.
          int64_t line = entry->srcLine;
          msg_setPosition(entry->srcFile ? entry->srcFile : "", &line, nullptr, nullptr);
          msg(1433, n->op1.symbol->s_name);
          msg_setPosition(ctx.fileName, &ctx.physLine, nullptr, nullptr);
        }
        n = next;
        continue;
      }
      // A call that a skip guards is one word; the copy is not.  After a
      // page selection for the callee the copy's jumps would leave the page.
      if (vyk_isSkip(vyk_prevInsn(n)) || pageSetBefore(ctx, n)) {
        n = next;
        continue;
      }
      inlineCall(ctx, n, entry, ++instance);
      // A function copied on its own account keeps its body.
      if (!automatic && inlinedSet.insert(f).second) inlined.push_back(f);
      n = next;
    }
  }
  // Bodies that nothing refers to any more go (their labels stay).
  if (inlined.empty()) return;
  const std::vector<const Symbol *> named = referencedPsects(ctx);
  for (Symbol *f : inlined) {
    if (std::binary_search(named.begin(), named.end(), static_cast<const Symbol *>(f)) || keptByName(ctx, f)) continue;
    NodeList &l = f->s_psect->p_node;
    for (OpNode *n = l.head->next; !vyk_sentinel(n);) {
      OpNode *next = n->next;
      if (is_insn_kind(n->op_type)) {
        node_unlink(n);
        node_free(ctx, n);
      }
      n = next;
    }
  }
}
