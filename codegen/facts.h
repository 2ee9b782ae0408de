// Known-state facts: what the code written so far is known to leave in
// machine state that instructions may keep (chiefly the bank- and
// page-select bits), bit by bit, with the per-function entry and exit
// facts that carry that knowledge across calls.  Which bit stands for
// which piece of state is the target's choice.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct CodeGen;
struct SymbolRecord;
struct TreeNode;

// The facts of one function.
struct FuncFacts {
  uint64_t entryMask = 0, entryValues = 0;  // what holds on entry
  uint64_t blockSet = 0, blockForgot = 0;   // written by the block analysis; the unchanged mask comes from them
  uint64_t exitMask = 0, exitValues = 0;    // what holds when it returns
  uint64_t unchanged = 0;                   // bits it (with its callees) leaves as they were
  bool entryRecorded = false;               // a call site of this pass was recorded
  bool entryFixed = false;                  // set by facts_set_func (main, interrupt entries)
  uint64_t fixedMask = 0, fixedValues = 0;  // what facts_set_func gave
  // The entry the function's code is generated with: the entry facts of
  // the last settled facts pass (nothing before the first one).
  uint64_t useMask = 0, useValues = 0;
  // The last dry run of the function's code started from these facts and
  // read nothing but its own blocks and them (its block facts settled, no
  // call, no switch, no label or message given out): until something is
  // placed, another dry run from the same facts measures the same and is
  // skipped.
  bool dryRepeatable = false;
  uint64_t dryMask = 0, dryValues = 0;
};

// The current state of the code being written, and every function's facts.
struct KnownState {
  uint64_t known = 0;    // bits whose value is known
  uint64_t values = 0;   // their values (meaningless outside `known`)
  uint64_t used = 0;     // asked about or set since last cleared
  uint64_t changed = 0;  // set or forgotten since last cleared
  uint8_t factsUsed = 0;
  uint8_t recording = 0;  // call sites feed callee entry facts (only during the facts passes)
  // The facts passes did not settle: nothing is assumed at any entry or
  // after any call.
  bool disabled = false;
  std::unordered_map<const SymbolRecord *, FuncFacts> funcs;
};

// The driver phase from which call sites are recorded.
constexpr uint32_t kFactsPhase = 5;

void facts_set(CodeGen &cg, uint64_t mask, uint64_t values);
void facts_forget(CodeGen &cg, uint64_t mask);
bool facts_known(CodeGen &cg, uint64_t mask);
uint64_t facts_value(CodeGen &cg, uint64_t mask);
// The bits known in both states with equal values, and the first values.
std::pair<uint64_t, uint64_t> facts_meet(uint64_t mask1, uint64_t values1, uint64_t mask2, uint64_t values2);
FuncFacts &facts_of(CodeGen &cg, const SymbolRecord *func);
void facts_set_func(CodeGen &cg, const SymbolRecord *func, uint64_t mask, uint64_t values);
void facts_note_entry(CodeGen &cg, const SymbolRecord *func, uint64_t mask, uint64_t values);
// Around a call: the state at the call feeds the callee's entry facts; the
// callee's exit facts and unchanged bits come back.
void facts_to_callees(CodeGen &cg, const TreeNode *call);
void facts_from_callees(CodeGen &cg, const TreeNode *call);
// The state a function's code starts from: its settled entry facts.
std::pair<uint64_t, uint64_t> facts_startOf(CodeGen &cg, const SymbolRecord *func);
// The facts passes: every function of the generation list is generated
// again (output suppressed) with the entry facts its call sites gave in
// the pass before, until no function's entry or exit facts change (at
// most five passes; when they do not settle, no facts cross calls).
// Returns the functions whose code needs more temporaries than their
// frames hold.
std::vector<SymbolRecord *> facts_passes(CodeGen &cg);
