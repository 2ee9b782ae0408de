// The optimiser driver.
#include "asm/optim.h"

#include <algorithm>
#include <cstring>

#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/target.h"

namespace {
// A pass that still changes something after this many rounds stops: every
// rule shortens the code, so this is never reached on real input.
constexpr int kMaxPasses = 64;
constexpr int kMaxMerges = 1000;

bool isCode(const Symbol *s) {
  const PsectPart &p = *s->s_psect;
  return p.cls && p.cls->s_name && std::strcmp(p.cls->s_name, "CODE") == 0;
}

// A psect that may be merged with another.
bool mergeCandidate(const Symbol *s) {
  const PsectPart &p = *s->s_psect;
  return s->s_name && *s->s_name && !(s->flags & (SF_OVRLD | SF_ABS)) && !p.merged && p.reloc == 0 && isCode(s) &&
         p.merge == 1;
}

void chainSizes(AsmContext &ctx) {
  for (Symbol *s : ctx.psects) {
    uint64_t size = 0;
    // Bounded by the psect count: a "with" cycle cannot loop.
    const Symbol *q = s;
    for (size_t guard = 0; q && q->s_psect && guard <= ctx.psects.size(); ++guard, q = q->s_psect->with)
      size += q->s_psect->size;
    s->s_psect->chained = size;
  }
}

bool mintzl(const Symbol *s) { return s->s_psect->optim & PO_MINTZL; }

uint32_t peak(const Symbol *s) {
  uint32_t best = 0;
  for (const auto &e : s->s_psect->affinity) best = std::max(best, e.second);
  return best;
}

// Appends b's nodes to a and retires b.
void join(AsmContext &ctx, Symbol *a, Symbol *b) {
  NodeList &la = a->s_psect->p_node, &lb = b->s_psect->p_node;
  OpNode *first = lb.head->next, *last = lb.tail->prev;
  if (first != lb.tail) {
    OpNode *end = la.tail->prev;
    end->next = first;
    first->prev = end;
    last->next = la.tail;
    la.tail->prev = last;
    lb.head->next = lb.tail;
    lb.tail->prev = lb.head;
    for (OpNode *n = first; n != la.tail; n = n->next) {
      n->op_psect = a;
      if (n->op_type == TK_NAME && n->label && n->label->labelPsect == b) n->label->labelPsect = a;
    }
  }
  size_psect(ctx, a);
  for (Symbol *s : ctx.psects)
    if (s->s_psect && s->s_psect->with == b) s->s_psect->with = a;
  PsectPart &pb = *b->s_psect;
  pb.merge = 0;
  pb.merged = true;
  pb.size = 0;
  pb.chained = 0;
  pb.affinity.clear();
  auto it = std::find(ctx.psects.begin(), ctx.psects.end(), b);
  if (it != ctx.psects.end()) ctx.psects.erase(it);
  auto ct = std::find(ctx.codePsects.begin(), ctx.codePsects.end(), b);
  if (ct != ctx.codePsects.end()) ctx.codePsects.erase(ct);
  for (auto &group : ctx.mintzlGroups) {
    auto gt = std::find(group.second.begin(), group.second.end(), b);
    if (gt != group.second.end()) group.second.erase(gt);
  }
  chainSizes(ctx);
}

}  // namespace

bool merge_psects(AsmContext &ctx) {
  if (ctx.opt.noMerge || page_bits(ctx) == 0) return false;
  const uint64_t L = qdx_rom_reserve(ctx);
  std::vector<Symbol *> cands;
  uint64_t F = 0;
  for (Symbol *s : ctx.psects) {
    if (!s->s_name || !*s->s_name || !s->s_psect || !s->s_psect->p_node.head) continue;
    if (mergeCandidate(s)) {
      size_psect(ctx, s);
      if (!s->s_psect->affinity.empty()) cands.push_back(s);
    } else if (!(s->flags & (SF_OVRLD | SF_ABS)) && !s->s_psect->merged && psect_delta(s) == 2) {
      if (s->s_psect->chained < L) F = std::max(F, s->s_psect->chained);
    }
  }
  chainSizes(ctx);
  uint64_t B0 = L;
  if (L > 128 && is_vyk12_family(ctx)) B0 -= 128;
  const uint64_t C = B0 > F ? B0 - F : B0;
  const uint64_t H = C / 2, Q = C - C / 4;
  auto number = [](const Symbol *s) { return s->s_psect->number; };
  std::stable_sort(cands.begin(), cands.end(), [&](const Symbol *x, const Symbol *y) {
    if (mintzl(x) != mintzl(y)) return mintzl(x);
    if (mintzl(x) && x->s_psect->group != y->s_psect->group) return x->s_psect->group > y->s_psect->group;
    if (peak(x) != peak(y)) return peak(x) > peak(y);
    if (x->s_psect->chained != y->s_psect->chained) return x->s_psect->chained > y->s_psect->chained;
    return number(x) > number(y);
  });
  for (Symbol *a : cands) {
    std::vector<std::pair<Symbol *, uint32_t>> order = a->s_psect->affinity;
    std::stable_sort(order.begin(), order.end(), [&](const auto &x, const auto &y) {
      return x.second != y.second ? x.second > y.second : number(x.first) > number(y.first);
    });
    const uint64_t sa = a->s_psect->chained;
    for (const auto &e : order) {
      Symbol *b = e.first;
      if (b == a || !b->s_psect || !mergeCandidate(b)) continue;
      if (mintzl(a) != mintzl(b) || (mintzl(a) && a->s_psect->group != b->s_psect->group)) continue;
      if (a->s_psect->cls != b->s_psect->cls) continue;
      const uint64_t sb = b->s_psect->chained;
      const uint32_t s = static_cast<uint32_t>(sa + sb);
      if (s == 0 || s == static_cast<uint32_t>(sa) || s > C) continue;
      // Two small psects whose sum lands between a half and three quarters
      // of a page are left apart.
      if (sb <= H && sa <= H && s > H && s <= Q) continue;
      join(ctx, a, b);
      return true;
    }
  }
  return false;
}

namespace {

// The pass loop of one code psect: the register knowledge pass while it
// changes something, then the peephole rules likewise, then the bank
// rules, until a round changes nothing.
void optimisePsect(AsmContext &ctx, Symbol *p) {
  const uint32_t optim = p->s_psect->optim;
  if ((optim & PO_GIVEN) && !(optim & (PO_JUMP | PO_PEEP))) return;
  const bool registers = !(optim & PO_GIVEN) || (optim & PO_PEEP);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool changed = false;
    for (int r = 0; registers && r < kMaxPasses && target_registerPass(ctx, p); ++r) changed = true;
    while (target_peephole(ctx, p) && pass++ < kMaxPasses) changed = true;
    if (target_bankRules(ctx, p)) changed = true;
    if (!changed) break;
  }
}

}  // namespace

void optimise_psects(AsmContext &ctx) {
  // Small functions marked "inline" are copied into their callers first.
  if (!ctx.opt.optDebug && !ctx.opt.noInline) target_inlineFunctions(ctx);
  // The start-up code first: its fetches of initial values become literal
  // loads, then it is optimised like a text psect.
  for (Symbol *s : ctx.psects)
    if (s->s_psect && s->s_name && std::strcmp(s->s_name, "cinit") == 0) {
      target_optimiseCinit(ctx, s);
      optimisePsect(ctx, s);
    }
  for (Symbol *p : ctx.codePsects) optimisePsect(ctx, p);
  for (Symbol *s : ctx.psects) size_psect(ctx, s);
  chainSizes(ctx);
  for (int i = 0; i < kMaxMerges && merge_psects(ctx); ++i) {
  }
  // When optimising for space, repeated runs become calls of one routine;
  // the passes then run again and the psects are merged again.
  if (ctx.paAllowed && ctx.opt.optSpace && !ctx.opt.optDebug && !ctx.opt.noPa && target_abstract(ctx)) {
    for (Symbol *p : ctx.codePsects) optimisePsect(ctx, p);
    for (Symbol *s : ctx.psects) size_psect(ctx, s);
    chainSizes(ctx);
    for (int i = 0; i < kMaxMerges && merge_psects(ctx); ++i) {
    }
  }
  // Last, page selections that nothing reads any more.
  for (Symbol *s : ctx.psects)
    if (s->s_psect) target_removePagesels(ctx, s);
}
