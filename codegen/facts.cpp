// Known-state facts: the current state, the meet of two states, and the
// flow of facts into and out of called functions.
#include "codegen/facts.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/whole.h"

namespace {
KnownState &ks(CodeGen &cg) { return cg.tmpl.facts; }

// The function a call node names (null for a call through a pointer).
const SymbolRecord *calledFunction(const TreeNode *call) {
  if (call->t_funptr) return call->t_funptr;
  const TreeNode *f = call->t_left;
  if (f && f->t_op == OP_ID && f->t_sym) return f->t_sym;
  return nullptr;
}

bool isCall(const TreeNode *t) { return t && (t->t_op == OP_CALL || t->t_op == tmplop::CALLZAP); }
}  // namespace

void facts_set(CodeGen &cg, uint64_t mask, uint64_t values) {
  KnownState &s = ks(cg);
  s.known |= mask;
  s.values = (s.values & ~mask) | (values & mask);
  s.used |= mask;
  s.changed |= mask;
  s.factsUsed = 1;
}

void facts_forget(CodeGen &cg, uint64_t mask) {
  KnownState &s = ks(cg);
  s.known &= ~mask;
  s.used |= mask;
  s.changed |= mask;
  s.factsUsed = 1;
}

bool facts_known(CodeGen &cg, uint64_t mask) {
  KnownState &s = ks(cg);
  s.used |= mask;
  s.factsUsed = 1;
  return (s.known & mask) == mask;
}

uint64_t facts_value(CodeGen &cg, uint64_t mask) {
  KnownState &s = ks(cg);
  s.factsUsed = 1;
  return s.values & s.known & mask;
}

std::pair<uint64_t, uint64_t> facts_meet(uint64_t mask1, uint64_t values1, uint64_t mask2, uint64_t values2) {
  return {mask1 & mask2 & ~(values1 ^ values2), values1};
}

FuncFacts &facts_of(CodeGen &cg, const SymbolRecord *func) { return ks(cg).funcs[func]; }

void facts_set_func(CodeGen &cg, const SymbolRecord *func, uint64_t mask, uint64_t values) {
  KnownState &s = ks(cg);
  s.used |= mask;
  s.factsUsed = 1;
  FuncFacts &f = s.funcs[func];
  f.entryMask = mask;
  f.entryValues = values;
  f.entryFixed = true;
  f.fixedMask = mask;
  f.fixedValues = values;
}

void facts_note_entry(CodeGen &cg, const SymbolRecord *func, uint64_t mask, uint64_t values) {
  KnownState &s = ks(cg);
  s.factsUsed = 1;
  if (cg.phase < kFactsPhase || !func) return;
  // Below level 2 an ordinary compiled-stack callee never relies on its
  // callers' state.
  if (cg.opt.optLevel < 2 && !(cg.opt.stackModel & STACK_REENTRANT) && !(func->s_track & TR_STACKED)) mask = values = 0;
  FuncFacts &f = s.funcs[func];
  if (!f.entryRecorded) {
    f.entryMask = mask;
    f.entryValues = values;
    f.entryRecorded = true;
  } else {
    f.entryMask = facts_meet(f.entryMask, f.entryValues, mask, values).first;
  }
}

void facts_to_callees(CodeGen &cg, const TreeNode *call) {
  KnownState &s = ks(cg);
  if (!s.recording || s.factsUsed != 1 || !isCall(call)) return;
  // A call through a pointer reaches the targets of the pointer's point
  // record; without one nothing is recorded.
  if (const SymbolRecord *f = calledFunction(call)) facts_note_entry(cg, f, s.known, s.values);
}

void facts_from_callees(CodeGen &cg, const TreeNode *call) {
  KnownState &s = ks(cg);
  if (s.factsUsed != 1 || !isCall(call)) return;
  const SymbolRecord *callee = calledFunction(call);
  if (!callee) return;
  const FuncFacts &f = s.funcs[callee];
  s.changed |= ~f.unchanged;
  if (s.disabled) {
    s.known = 0;
    return;
  }
  const uint64_t kept = s.known & f.unchanged;
  const uint64_t fresh = f.exitMask & ~kept;
  s.known = kept | f.exitMask;
  s.values = (s.values & ~fresh) | (f.exitValues & fresh);
}

namespace {

// Whether every way into the function is a call site the facts passes
// see: a function whose address is taken, an interrupt function, one
// that has copies per interrupt level (their calls name the original)
// and one called through the jump table start from nothing known (or
// from what facts_set_func fixed).
bool entryFromCallSites(CodeGen &cg, const SymbolRecord *f) {
  if (f->s_track & (TR_ADDRTAKEN | TR_NOSTACK)) return false;
  if (int_isInterruptFunc(f)) return false;
  const FuncFrame &fr = frame_of(cg, f);
  if (fr.isCopy || fr.copiesIndex >= 0) return false;
  return true;
}

// The generation list callees first, so that a caller is generated after
// the exit facts of what it calls.
std::vector<SymbolRecord *> calleesFirst(CodeGen &cg) {
  std::vector<SymbolRecord *> order;
  std::unordered_set<const SymbolRecord *> inList(cg.genList.begin(), cg.genList.end()), seen;
  std::vector<std::pair<SymbolRecord *, size_t>> stack;
  for (SymbolRecord *root : cg.genList) {
    if (!seen.insert(root).second) continue;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      auto &[f, next] = stack.back();
      const CallRecord *c = f->s_calls;
      if (c && next < c->c_callees.size()) {
        SymbolRecord *g = c->c_callees[next++]->c_sym;
        if (g && inList.count(g) && seen.insert(g).second) stack.push_back({g, 0});
        continue;
      }
      order.push_back(f);
      stack.pop_back();
    }
  }
  return order;
}

}  // namespace

std::pair<uint64_t, uint64_t> facts_startOf(CodeGen &cg, const SymbolRecord *func) {
  KnownState &s = ks(cg);
  if (s.disabled || !func) return {0, 0};
  auto it = s.funcs.find(func);
  if (it == s.funcs.end()) return {0, 0};
  return {it->second.useMask, it->second.useValues & it->second.useMask};
}

namespace {

std::vector<SymbolRecord *> passes(CodeGen &cg, const std::vector<SymbolRecord *> &order) {
  KnownState &s = ks(cg);
  std::vector<SymbolRecord *> grown;
  auto regenAll = [&] {
    for (SymbolRecord *f : order)
      if (func_regen(cg, f) && std::find(grown.begin(), grown.end(), f) == grown.end()) grown.push_back(f);
  };
  constexpr int kFactsPasses = 5;
  for (int pass = 0; pass < kFactsPasses; ++pass) {
    for (SymbolRecord *f : order) {
      FuncFacts &ff = s.funcs[f];
      ff.entryRecorded = false;
      ff.entryMask = ff.entryValues = 0;
    }
    std::unordered_map<const SymbolRecord *, std::pair<uint64_t, uint64_t>> exits;
    for (SymbolRecord *f : order) {
      const FuncFacts &ff = s.funcs[f];
      exits[f] = {ff.exitMask, ff.exitValues & ff.exitMask};
    }
    s.recording = 1;
    regenAll();
    s.recording = 0;
    // The entries the next pass starts from, and whether anything moved.
    bool changed = false;
    for (SymbolRecord *f : order) {
      FuncFacts &ff = s.funcs[f];
      uint64_t mask = 0, values = 0;
      if (entryFromCallSites(cg, f) && ff.entryRecorded) {
        mask = ff.entryMask;
        values = ff.entryValues & mask;
        if (ff.entryFixed) std::tie(mask, values) = facts_meet(ff.fixedMask, ff.fixedValues, mask, values);
      } else if (ff.entryFixed && !ff.entryRecorded) {
        mask = ff.fixedMask;
        values = ff.fixedValues & mask;
      }
      values &= mask;
      if (mask != ff.useMask || values != (ff.useValues & ff.useMask)) changed = true;
      ff.useMask = ff.entryMask = mask;
      ff.useValues = ff.entryValues = values;
      if (exits[f] != std::make_pair(ff.exitMask, ff.exitValues & ff.exitMask)) changed = true;
    }
    if (!changed) return grown;
  }
  // Not settled: nothing crosses a call or a function entry, and every
  // function is generated once more on that footing.
  s.disabled = true;
  for (SymbolRecord *f : order) {
    FuncFacts &ff = s.funcs[f];
    ff.useMask = ff.useValues = ff.entryMask = ff.entryValues = 0;
  }
  regenAll();
  return grown;
}

}  // namespace

std::vector<SymbolRecord *> facts_passes(CodeGen &cg) {
  KnownState &s = ks(cg);
  std::vector<SymbolRecord *> grown;
  if (s.factsUsed == 1 && !s.disabled) grown = passes(cg, calleesFirst(cg));
  // What is placed next changes the code: no dry run made so far stands
  // for a later one.
  for (auto &[f, ff] : s.funcs) ff.dryRepeatable = false;
  return grown;
}
