// Known-state facts: the current state, the meet of two states, and the
// flow of facts into and out of called functions.
#include "codegen/facts.h"

#include "codegen/core.h"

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
  const uint64_t kept = s.known & f.unchanged;
  const uint64_t fresh = f.exitMask & ~kept;
  s.known = kept | f.exitMask;
  s.values = (s.values & ~fresh) | (f.exitValues & fresh);
}
