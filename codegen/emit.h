// The state and operations of selected-tree emission, inline assembly and
// source-text records, basic blocks and variable references, block
// emission, the function writer and the function information file.
//
// Per-function generation cuts a function's statement trees into basic
// blocks (BasicBlock, with one VarRef per tracked variable), links them into
// a flow graph, selects every tree and generates the blocks with output
// suppressed to measure the function and learn its bank and register facts;
// the function writer then replays the same blocks with output on, behind
// the function's header comment block.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codegen/facts.h"
#include "codegen/model.h"

struct CodeGen;

// Bank and register facts of a block: which facts are known and their
// values (the current ones are the expander's KnownState).
struct KnownFacts {
  uint64_t mask = 0, values = 0;
  bool operator==(const KnownFacts &o) const { return mask == o.mask && values == o.values; }
  bool operator!=(const KnownFacts &o) const { return !(*this == o); }
};

// A bit stays known when both sides know it with the same value.
inline KnownFacts meet_facts(const KnownFacts &a, const KnownFacts &b) {
  const auto [mask, values] = facts_meet(a.mask, a.values, b.mask, b.values);
  return {mask, values & mask};
}

// v_refflags bits.
enum : uint32_t {
  VR_KILL = 0x1,
  VR_INCONST = 0x2,
  VR_LOAD = 0x4,
  VR_ENTRYMOVE = 0x8,
  VR_READ = 0x10,
  VR_SET = 0x20,
  VR_MAYSET = 0x80,
};
// v_exitflags bits.
enum : uint32_t { VR_DEADOUT = 0x1, VR_OUTCONST = 0x2, VR_STORE = 0x4, VR_INRANGE = 0x10, VR_STORED = 0x40 };
// v_skip bits.
enum : uint32_t { V_SKIP = 0x2 };

// One tracked variable's references within one block.
struct VarRef {
  SymbolRecord *v_sym = nullptr;
  int64_t v_inconst = 0;
  int64_t v_outconst = 0;
  int32_t v_benefit = 0;
  uint32_t v_reg = 0;
  uint16_t v_count = 0;
  int16_t v_first = 0, v_last = 0, v_firstset = -1, v_lastset = -1;
  uint32_t v_kind = 0;
  uint32_t v_refflags = 0;
  uint32_t v_exitflags = 0;
  uint32_t v_skip = 0;
};

// A block's records by variable: an open-addressed table of pointer keys
// in one array (a block holds a record for every tracked variable, so the
// tables are filled to a known size).  Only looked up, never walked, so
// nothing depends on the order of its slots.
class VarRefTable {
 public:
  VarRef *find(const SymbolRecord *sym) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(sym);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot &s = slots_[i];
      if (s.key == sym) return s.ref;
      if (!s.key) return nullptr;
    }
  }
  // The record held for sym, and whether it is `r`, just added.
  std::pair<VarRef *, bool> try_emplace(const SymbolRecord *sym, VarRef *r) {
    if (VarRef *held = find(sym)) return {held, false};
    if (2 * (count_ + 1) > slots_.size()) grow(count_ + 1);
    size_t i = home(sym);
    while (slots_[i].key) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {sym, r};
    ++count_;
    return {r, true};
  }
  size_t size() const { return count_; }
  // Room for n records without a further resize.
  void reserve(size_t n) {
    if (2 * n > slots_.size()) grow(n);
  }

 private:
  struct Slot {
    const SymbolRecord *key = nullptr;
    VarRef *ref = nullptr;
  };
  size_t home(const SymbolRecord *sym) const {
    const uint64_t h = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(sym)) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  void grow(size_t n) {
    size_t size = 8;
    while (size < 2 * n) size *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    for (const Slot &s : old)
      if (s.key) {
        size_t i = home(s.key);
        while (slots_[i].key) i = (i + 1) & (size - 1);
        slots_[i] = s;
      }
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// b_flags bits.
enum : uint32_t { B_SKIP = 1, B_REMOVED = 4, B_JUMPWRITTEN = 8 };

struct BasicBlock {
  std::vector<TreeNode *> b_trees;
  std::vector<BasicBlock *> b_succ, b_pred;  // sets, in the order arcs were added
  BasicBlock *b_next = nullptr;
  std::vector<VarRef *> b_refs;
  VarRefTable b_reftab;
  KnownFacts entry, exit, propExit;
  uint64_t unchanged = ~uint64_t{0};
  RegisterSet b_regs;
  FuncRecord *b_func = nullptr;
  uint32_t b_index = 0;
  int64_t b_label = 0;
  uint16_t b_curtree = 0;
  uint64_t b_lineno = 0;
  const char *b_file = nullptr;
  const char *labelNote = nullptr;
  const char *jumpNote = nullptr;
  uint64_t b_lastline = 0;
  uint32_t b_flags = 0;
  std::vector<std::unique_ptr<VarRef>> refStore;  // owns the records of b_refs
  std::vector<std::unique_ptr<VarRef[]>> refChunks;  // owns the records blocks_finish adds
};

// The blocks of one function and what generation learnt about it.
struct FuncBlocks {
  std::vector<BasicBlock *> f_blocks;
  BasicBlock *f_curblk = nullptr;
  bool hasContent = false;             // the open block has statements
  RegisterSet openRegs;                // registers of the open block's trees
  std::map<int64_t, BasicBlock *> labelMap;
  std::unordered_map<BasicBlock *, BasicBlock *> aliasMap;
  std::vector<SymbolRecord *> tracked;
  std::vector<std::unique_ptr<BasicBlock>> store;  // owns every block made since the last reset
  RegisterSet usedRegs;
  // The facts at entry and after the entry code (the exit facts and the
  // unchanged mask are the function's FuncFacts).
  KnownFacts entryFacts, prologueFacts;
  uint32_t tempSize = 0;      // bytes of the temporary area the dry run used
  bool generated = false;
  // Globals and statics that the flow optimiser may track in this function
  // like its autos (chosen before its blocks are formed).
  std::vector<SymbolRecord *> globals;
  // Set when a tree the optimiser changed came back without a cover: the
  // optimiser then keeps the tree as it was.
  bool refileUncovered = false;
};

// What the flow optimiser knows of the whole program: the one function
// that names each global or static (null when several do), and the objects
// whose address is taken anywhere.  Made again when functions are added.
struct FlowProgram {
  size_t funcCount = SIZE_MAX;
  std::unordered_map<const SymbolRecord *, const SymbolRecord *> soleUser;
  std::unordered_map<const SymbolRecord *, bool> addrTaken;
};

// Held by the run's context as CodeGen::emit.
struct EmitState {
  // Per-function records, by function record.
  std::unordered_map<const FuncRecord *, std::unique_ptr<FuncBlocks>> funcs;
  SymbolRecord *curFunc = nullptr;
  bool factsChanged = false;   // a block's facts changed in the last propagation
  bool psectPending = false;   // a psect switch waits for the next statement
  bool lineEveryStmt = false;  // file/line records for every statement
  bool forceFileLine = false;
  // Directive state of emitFileLine.
  const char *lastFile = nullptr;
  int64_t lastLine = -1;
  bool fileLineActive = false;
  // Inline assembly and source text.
  bool sourceSeen = false;     // a source-text record was read
  bool asmWritten = false;     // inline assembly was written since the last psect line
  const char *pendingNote = nullptr;  // the next statement's note
  struct RefName {
    const char *name;
    uint32_t count;
  };
  std::unordered_map<std::string, RefName> refNames;  // names inline assembly refers to
  // The function writer.
  std::unordered_map<const SymbolRecord *, uint32_t> writtenLevels;
  std::unordered_map<const SymbolRecord *, uint32_t> endLine;
  uint32_t levelMask = 1;      // the interrupt-level mask being written
  struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, FileCloser> funcInfo;  // the function information file (--funcdat=)
  FlowProgram flowProgram;
};

// ---- operations used by other areas (defined in emission) -----------------------
// Writes one selected statement tree.
void emit_tree(CodeGen &cg, TreeNode *tree);
// Writes a selected subtree, operands in the order the selector recorded.
void emit_tree_node(CodeGen &cg, TreeNode *node);
// Writes the post templates of a node's levels, top level first.
void emit_post(CodeGen &cg, TreeNode *node);
// Writes "file" and "line" directives for a source position.
void emitFileLine(CodeGen &cg, uint32_t line, const char *file, bool force);

// ---- inline assembly and source-text records ------------------------------------
struct IcodeStream;
// Reads the rest of a "[;" record: a source-text record (null; the text is
// written at once or becomes the next statement's note) or inline assembly
// (a "[;" node).
TreeNode *read_inline_asm(CodeGen &cg, IcodeStream &st);
// Writes an inline-assembly node's text.
void emit_inline_asm(CodeGen &cg, TreeNode *node);

// ---- basic blocks and variable references ------------------------------------------
// The blocks of a function (made on first use).
FuncBlocks &func_blocks(CodeGen &cg, FuncRecord *fp);
void block_open(CodeGen &cg, FuncRecord *fp);
void block_close(CodeGen &cg, FuncRecord *fp);
// Discards every block of a function.
void blocks_reset(CodeGen &cg, FuncRecord *fp);
// Files one statement tree into the function's blocks.
void block_add_tree(CodeGen &cg, FuncRecord *fp, TreeNode *tree);
// Selects a statement tree made after block formation (712 when nothing
// covers it, unless `report` is false); its registers join the function's.
// False when nothing covers it.
bool select_statement(CodeGen &cg, FuncRecord *fp, TreeNode *tree, bool report = true);
// After the last tree: drops an empty open block and completes every
// block's reference records.
void blocks_finish(CodeGen &cg, FuncRecord *fp);
void varref_note(CodeGen &cg, BasicBlock *bp, SymbolRecord *sym, TreeNode *node, bool maybe);
BasicBlock *resolve_block(CodeGen &cg, FuncRecord *fp, int64_t label);
// The closing jumps turned into b_next links (once, after formation).
void blocks_link_jumps(CodeGen &cg, FuncRecord *fp);
// One linking pass (arcs, conditional branches to the next block, label
// forwarding); true when it made progress.
bool blocks_link(CodeGen &cg, FuncRecord *fp);
// Removes the blocks the first block cannot reach; true when any went.
bool blocks_remove_unreachable(CodeGen &cg, FuncRecord *fp);

// ---- the per-function flow optimiser (flow.cpp) ------------------------------------------
// Lowers, optimises and selects again a statement tree that the optimiser
// changed, appending the statements it became (none when it vanished).
using RefileFn = std::function<void(TreeNode *, std::vector<TreeNode *> &)>;
// One pass of liveness and constant propagation with the replacement of
// reads by constants; true when a read was replaced.
bool flow_pass(CodeGen &cg, FuncRecord *fp, const RefileFn &refile);
// After the block loop: warning 748 and the removal of dead stores.
void flow_finish(CodeGen &cg, FuncRecord *fp, const RefileFn &refile);
// Replaces the reads of a variable in a tree by a constant; true when any was.
bool repltree(CodeGen &cg, TreeNode *tree, const SymbolRecord *var, int64_t value);
// Chooses the globals and statics the optimiser tracks in a function
// (FuncBlocks::globals): those it alone uses, that no pointer, inline
// assembly or other interrupt level can reach.
void flow_globals(CodeGen &cg, SymbolRecord *func, FuncRecord *fp);

// ---- block emission and block facts -----------------------------------------------------
// Generates the function's blocks: mode 0 writes, any other mode is a dry run.
void emit_blocks(CodeGen &cg, FuncRecord *fp, int mode);
// What an emission gives out that a repeat of it would give out again:
// labels and messages.  Two marks that are the same around an emission
// say it gave out none.
struct EmitMark {
  uint64_t labels = 0;
  int64_t nextLabel = 0;
  uint32_t errors = 0, warnings = 0;
  bool operator==(const EmitMark &o) const {
    return labels == o.labels && nextLabel == o.nextLabel && errors == o.errors && warnings == o.warnings;
  }
};
EmitMark emit_mark(CodeGen &cg);
// Carries the block facts from block to block until they settle, emitting
// the blocks again (a dry run) from each new set of entry facts; `quiet`
// says the emission just made, from the blocks' present entry facts, gave
// out nothing (see EmitMark).  False when the facts had not settled after
// its last pass.
bool blocks_propagate(CodeGen &cg, FuncRecord *fp, bool quiet);

// ---- per-function generation and the function writer ------------------------------------
// From statement trees to selected, measured blocks.
void func_generate(CodeGen &cg, SymbolRecord *sym);
// Generates a generated function's blocks again with output suppressed,
// from its current entry facts (a visitor of the facts passes); true when
// its code now needs more temporaries than its frame holds.
bool func_regen(CodeGen &cg, SymbolRecord *sym);
// Writes one function: header comment block, psect, size symbol, label, code.
void func_write(CodeGen &cg, SymbolRecord *sym, uint32_t depth);
// Writes every generated function, callers first.
void write_functions(CodeGen &cg);
// The HTML report's row of one function: its name, then its parameters,
// autos, return value and registers (nothing for a function not written).
void func_htmlSummary(CodeGen &cg, SymbolRecord *sym);
// The function information file: opened (truncated) when the option names
// one; nothing is reported when it cannot be opened.
void funcinfo_open(CodeGen &cg);
void funcinfo_close(CodeGen &cg);
// Writes to the assembly output and the function information file.
void func_printf(CodeGen &cg, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The 16-bit value of a function's "signat" directive.
uint16_t signat_value(CodeGen &cg, const SymbolRecord *sym);
