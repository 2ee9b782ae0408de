// Known-state facts: what the code written so far is known to leave in
// machine state that instructions may keep (chiefly the bank- and
// page-select bits), bit by bit, with the per-function entry and exit
// facts that carry that knowledge across calls.  Which bit stands for
// which piece of state is the target's choice.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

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
};

// The current state of the code being written, and every function's facts.
struct KnownState {
  uint64_t known = 0;    // bits whose value is known
  uint64_t values = 0;   // their values (meaningless outside `known`)
  uint64_t used = 0;     // asked about or set since last cleared
  uint64_t changed = 0;  // set or forgotten since last cleared
  uint8_t factsUsed = 0;
  uint8_t recording = 1;  // call sites feed callee entry facts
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
