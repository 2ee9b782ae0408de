// Trial selection and registers for variables: the measuring selection of
// statements before any code is written (which registers each block and
// each function uses), the allocation of tracked variables to registers
// over ranges of blocks when the target offers a register, and the loads,
// stores and location records of variables held in registers.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "codegen/model.h"

struct CodeGen;
struct BasicBlock;

// A variable held in one register over a set of blocks of its function.
struct LiveRange {
  SymbolRecord *variable = nullptr;
  std::vector<BasicBlock *> blocks;   // each block's VarRef has VR_INRANGE
  RegisterSet candidates;             // registers still possible for the whole range
  uint16_t uses = 0;                  // the variable's references over the blocks
  uint16_t benefit = 0;               // uses times the variable's size
  int16_t net = 0;                    // benefit minus cost; the sort key
  uint16_t cost = 0;                  // bytes of loads and stores at the range's edges
  uint32_t reg = 0;                   // the register chosen (0: none)
  uint32_t preferred = 0;             // register class to try first
  uint8_t changed = 0;                // 1: the block set changed since the candidates
  FuncRecord *owner = nullptr;
  uint32_t serial = 0;
};

// The ranges of one function: being formed, and finished.
struct FuncRanges {
  std::vector<std::unique_ptr<LiveRange>> forming, finished;
};

// Held by the run's context as CodeGen::trial.
struct TrialState {
  // Registers held by parameters and live ranges while a statement is tried.
  RegisterSet held;
  // A trial is running: loads and stores write no records or comments.
  bool inTrial = false;
  uint32_t rangeSerial = 0;
  std::unordered_map<const FuncRecord *, FuncRanges> ranges;
  // Blocks, allowed sets and variables for which no register was found.
  std::set<std::tuple<const BasicBlock *, uint64_t, const SymbolRecord *>> failed;
  // The SDB location records of each function's code (a variable loaded
  // into or stored from a register, register 0 for its home in memory),
  // written inside the function's SDB block after its variables.
  struct PendingLoc {
    SymbolRecord *sym;
    const char *file;
    uint32_t line;
    uint32_t reg;
  };
  std::unordered_map<const SymbolRecord *, std::vector<PendingLoc>> sdbPending;
};

// s_track location of a variable held in a register.
bool sym_inReg(const SymbolRecord *sym);
// The variable is in register reg (s_reg) / no longer in a register.
void symSetRegLoc(SymbolRecord *sym, uint32_t reg);
void symClearRegLoc(SymbolRecord *sym);
// Before a statement is written: a statement that stores a parameter from
// the register it arrived in gets the -S comment of the store.
void params_noteEntryStore(CodeGen &cg, const TreeNode *tree);
// The parameters that arrive in a register are held there while the
// function's statements are first selected.
void params_enterRegs(SymbolRecord *func);
// After the entry code: each parameter that arrived in a register and is
// still needed is stored to its memory home unless a range keeps it.
void params_prologue(CodeGen &cg, FuncRecord *fp);

// Selects one statement tree without emitting it, with the registers held
// by parameters and live ranges reserved.  A parameter of `params` or a
// live range through `block` whose register the tree lacks gives it up and
// the tree is tried again.  0 on success; a failure is reported once per
// place (1466 when registers were lacking, else 712).
int trial_select(CodeGen &cg, FuncRecord *fp, TreeNode *tree, const std::vector<SymbolRecord *> *params,
                 BasicBlock *block, bool report = true);
// Tries every tree of a block under the registers of the live ranges and
// sets b_regs; with a variable, whether it still has its register at the end.
bool block_trial(CodeGen &cg, BasicBlock *bp, SymbolRecord *var);
// A register for the variable in one block (0: none).
uint32_t range_tryBlock(CodeGen &cg, BasicBlock *bp, SymbolRecord *var, const RegisterSet &allowed);
void range_refresh(CodeGen &cg, LiveRange &range);
void range_free(CodeGen &cg, LiveRange &range);
// Drops every range of the function (a new generation of it starts).
void ranges_reset(CodeGen &cg, FuncRecord *fp);
// Gives tracked variables registers over ranges of blocks, where the
// target offers one for the whole range.
void ranges_allocate(CodeGen &cg, FuncRecord *fp);
// Tries every block of the function: the blocks' b_regs and the function's
// used-register set before any code is written.
void blocks_trialAll(CodeGen &cg, FuncRecord *fp);

// The registers of a block's variables at its entry (loads, the -S note
// and SDB record of a variable that takes a register) and at its exit
// (stores of the variables the block changed).
void block_enterRegs(CodeGen &cg, BasicBlock *bp, int mode);
void block_leaveRegs(CodeGen &cg, BasicBlock *bp);

// The tree that loads a variable into a register (EMPTY when it is already
// there) and the tree that stores it back; outside a trial both write the
// line and location records of the SDB file and, with -S, a comment.
TreeNode *emitLoadReg(CodeGen &cg, SymbolRecord *sym, uint32_t reg);
TreeNode *emitStoreReg(CodeGen &cg, SymbolRecord *sym, uint32_t reg);
// The SDB location record of a variable: 0 where it is on entry (a
// parameter in its entry register), 1 where it is, 2 after a store, 3
// after a load.
void sdbSymLoc(CodeGen &cg, SymbolRecord *sym, int mode);
// The location records of a function's code, in the order the code made
// them, each after its line record.
void sdbLocReplay(CodeGen &cg, const SymbolRecord *func);
