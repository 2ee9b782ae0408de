// Procedural abstraction of the 12/14-bit optimiser (-O with --opt=space):
// a run of instructions that occurs several times in the code psects is
// kept once, as a routine that ends with a return, and every occurrence
// becomes a long call of it, when that saves words.
//
// A run qualifies only where the routine computes exactly what the run did:
// no label inside it (nothing jumps into it), no transfer, call, page or
// bank-register write, no read of PCL or PCLATH (the routine stands
// elsewhere), not after a skip (the call is more than one word), not ending
// with a skip, after no page selection in its stretch of code (the call
// selects its own page and then the current one again), and only where the
// code generator's call-stack count says a level is free for the call.
#include <algorithm>
#include <cstring>
#include <unordered_map>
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
#include "common/stringcache.h"

namespace {

constexpr size_t kLongest = 20;  // instructions of one run at most

bool emitted(const OpNode *n) { return !(n->op_flags & NF_NOEMIT); }

// The psects whose code takes part: text psects of class CODE whose
// optim= list, when given, names pa.
bool takesPart(const Symbol *s) {
  const PsectPart &p = *s->s_psect;
  if ((s->flags & SF_NOTE) || ((p.optim & PO_GIVEN) && !(p.optim & PO_PA))) return false;
  return p.cls && p.cls->s_name && std::strcmp(p.cls->s_name, "CODE") == 0 && p.p_node.head;
}

// An instruction a routine may hold.
bool eligible(AsmContext &ctx, const OpNode *n) {
  if (!emitted(n) || !is_insn_kind(n->op_type) || vyk_protected(n) || (n->op_flags & (NF_OWNPAGE | NF_COMPJUMP)))
    return false;
  if (n->callDepth < 1) return false;  // no free stack level known
  switch (n->op_type) {
    case T_GOTO: case T_LJMP: case T_CALL: case T_LCALL: case T_FCALL: case T_CALLW: case T_BRW:
    case T_RETURN: case T_RETLW: case T_BARE: case T_TRAP: case T_SETCNT: case T_PAGESEL: case T_MOVLP:
    case T_BANKSEL: case T_MOVIW: case T_MOVWI: case T_ADDFSR: case T_TRIS:
      return false;
    default:
      break;
  }
  if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) return false;
  if (n->form == FORM_REGISTER) {
    const int64_t r = vyk_register(ctx, n);
    if (r == 2 || r == 10) return false;
    if (r < 0 && !vyk_isRamOperand(ctx, n)) return false;
  }
  return true;
}

// A page selection (or a short call, after which the page register holds
// the callee's page) between the start of the stretch of code and `n`.
bool pageSetBefore(AsmContext &ctx, const OpNode *n) {
  for (const OpNode *p = n->prev; !vyk_sentinel(p); p = p->prev) {
    if (!emitted(p)) continue;
    if (vyk_isLabel(p)) return false;
    if (!is_insn_kind(p->op_type)) continue;
    switch (p->op_type) {
      case T_PAGESEL: case T_MOVLP: case T_CALL: case T_CALLW:
        return true;
      case T_GOTO: case T_LJMP: case T_RETURN: case T_RETLW: case T_LCALL: case T_FCALL:
        return false;
      default:
        break;
    }
    const bool fileWrite = p->op_type == T_MOVWF || p->op_type == T_CLRF || p->op_type == T_BITCLR ||
                           (p->dest == TK_F && p->op_type != T_BITTEST && p->op_type != T_SKIPDEC);
    if (fileWrite && vyk_register(ctx, p) == 10) return true;
  }
  return false;
}

uint64_t nodeKey(AsmContext &ctx, const OpNode *n) {
  uint64_t h = static_cast<uint64_t>(n->op_type) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<uint64_t>(n->subop) << 20) ^ (static_cast<uint64_t>(n->dest) << 40) ^ n->form;
  h = h * 0x100000001B3ull ^ expr_hash(ctx, n->op1);
  h = h * 0x100000001B3ull ^ expr_hash(ctx, n->op2);
  return h;
}

// A run of eligible instructions of one stretch (no label between).
struct Run {
  std::vector<OpNode *> nodes;
  std::vector<uint64_t> keys;
  std::vector<bool> used;
};

bool endsFlow(const OpNode *n) {
  return n->op_type == T_GOTO || n->op_type == T_LJMP || n->op_type == T_RETURN || n->op_type == T_RETLW;
}

// The last instruction of a psect, when the flow cannot go on past it (a
// routine may then be appended).
bool closedAtEnd(const Symbol *s) {
  for (OpNode *p = s->s_psect->p_node.tail->prev; !vyk_sentinel(p); p = p->prev) {
    if (!emitted(p) || vyk_isLabel(p) || !is_insn_kind(p->op_type)) continue;
    return endsFlow(p) && !vyk_isSkip(vyk_prevInsn(p));
  }
  return false;
}

OpNode *newLabel(AsmContext &ctx, Symbol *psect) {
  OpNode *l = node_new(ctx);
  l->op_type = TK_NAME;
  Symbol *s = sym_new_label(ctx);
  s->s_name = cache_sprintf("PL%u", s->labelNumber);
  s->labelNode = l;
  s->labelPsect = psect;
  s->flags &= ~SF_UNDEF;
  l->label = s;
  l->op_psect = psect;
  return l;
}

OpNode *newCall(AsmContext &ctx, Symbol *label, const OpNode *at) {
  OpNode *c = node_new(ctx);
  c->op_type = T_FCALL;
  c->subop = 0x900;
  c->form = FORM_TARGET;
  expr_setSymRef(c->op1, label);
  c->op_psect = at->op_psect;
  c->srcFile = at->srcFile;
  c->srcLine = at->srcLine;
  c->callDepth = at->callDepth;
  c->trailingComment = ";call to abstracted procedure";
  return c;
}

}  // namespace

bool target_abstract(AsmContext &ctx) {
  if (is_vyk12_family(ctx)) return false;
  // What a call costs in words: the call and its two page selections.
  const size_t callWords = 2 * static_cast<size_t>(target_longJumpWords(ctx)) - 1;
  std::vector<Run> runs;
  for (Symbol *s : ctx.codePsects) {
    if (!takesPart(s)) continue;
    bool psectOk = true;
    for (OpNode *n = s->s_psect->p_node.head->next; psectOk && !vyk_sentinel(n); n = n->next)
      if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) psectOk = false;
    if (!psectOk) continue;
    Run cur;
    auto close = [&]() {
      if (cur.nodes.size() > callWords) {
        cur.used.assign(cur.nodes.size(), false);
        runs.push_back(std::move(cur));
      }
      cur = Run{};
    };
    for (OpNode *n = s->s_psect->p_node.head->next; !vyk_sentinel(n); n = n->next) {
      if (!emitted(n) || n->op_type == TK_EQU || n->op_type == TK_SET) continue;
      if (!eligible(ctx, n)) {
        close();
        continue;
      }
      cur.nodes.push_back(n);
      cur.keys.push_back(nodeKey(ctx, n));
    }
    close();
  }
  bool changed = false;
  struct Site {
    size_t run, at;
  };
  for (size_t len = kLongest; len > callWords; --len) {
    // Occurrences by the hash of their keys.
    std::unordered_map<uint64_t, std::vector<Site>> byKey;
    for (size_t r = 0; r < runs.size(); ++r) {
      const Run &run = runs[r];
      for (size_t i = 0; i + len <= run.nodes.size(); ++i) {
        uint64_t h = len;
        for (size_t k = 0; k < len; ++k) h = h * 0x100000001B3ull ^ run.keys[i + k];
        byKey[h].push_back({r, i});
      }
    }
    std::vector<uint64_t> order;
    for (const auto &e : byKey)
      if (e.second.size() > 1) order.push_back(e.first);
    std::sort(order.begin(), order.end());
    for (uint64_t h : order) {
      const std::vector<Site> &sites = byKey[h];
      // The occurrences equal to the first valid one, none overlapping.
      std::vector<Site> chosen;
      for (const Site &s : sites) {
        Run &run = runs[s.run];
        bool ok = true;
        for (size_t k = 0; ok && k < len; ++k) ok = !run.used[s.at + k];
        if (!ok) continue;
        OpNode *first = run.nodes[s.at], *last = run.nodes[s.at + len - 1];
        if (vyk_isSkip(vyk_prevInsn(first)) || vyk_isSkip(last) || pageSetBefore(ctx, first)) continue;
        if (!chosen.empty()) {
          const Run &r0 = runs[chosen[0].run];
          for (size_t k = 0; ok && k < len; ++k) ok = node_same(ctx, r0.nodes[chosen[0].at + k], run.nodes[s.at + k]);
          // Overlap with an occurrence already chosen: the sites come in
          // order, so only the last one chosen can overlap.
          const Site &c = chosen.back();
          if (c.run == s.run && s.at < c.at + len) ok = false;
        }
        if (ok) chosen.push_back(s);
      }
      const size_t m = chosen.size();
      // Words before: m runs; after: m calls, the routine and its return.
      if (m < 2 || m * len <= m * callWords + len + 1) continue;
      // The routine goes at the end of a psect that holds an occurrence and
      // that the flow cannot run off.
      Symbol *home = nullptr;
      for (const Site &c : chosen)
        if (!home && closedAtEnd(runs[c.run].nodes[c.at]->op_psect)) home = runs[c.run].nodes[c.at]->op_psect;
      if (!home) continue;
      OpNode *label = newLabel(ctx, home);
      NodeList &hl = home->s_psect->p_node;
      node_insert(ctx, hl.tail->prev, label);
      for (size_t idx = 0; idx < m; ++idx) {
        Run &run = runs[chosen[idx].run];
        OpNode *first = run.nodes[chosen[idx].at];
        node_insert(ctx, first->prev, newCall(ctx, label->label, first));
        for (size_t k = 0; k < len; ++k) {
          OpNode *n = run.nodes[chosen[idx].at + k];
          run.used[chosen[idx].at + k] = true;
          node_unlink(n);
          if (idx == 0) {
            // The first occurrence becomes the routine's body.
            n->op_psect = home;
            n->op_flags &= ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP);
            node_link(hl.tail->prev, n);
          } else {
            node_free(ctx, n);
          }
        }
      }
      OpNode *ret = node_new(ctx);
      ret->op_type = T_RETURN;
      ret->subop = 6;
      ret->op_psect = home;
      node_link(hl.tail->prev, ret);
      changed = true;
    }
  }
  return changed;
}
