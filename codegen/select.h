// The state and operations of the code selector: memo of failed matches, depth, register tables and classes, predicates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// ---- register tables of a device line ---------------------------------------
// One register of the line's table.  Single registers carry their own class
// mask bits; a composite register lists its components (part 0 first) and
// its mask is the union of theirs.
// The table holds no pointers (the name is in the record, the components
// an offset into the table's list of components), so a position-independent
// program's loader has nothing to write in it at start.
struct RegisterInfo {
  char name[12];           // the assembler spelling ("" for entry 0)
  uint8_t kind;            // preference rank (low 7 bits); 128 and up: not in pragma lists
  uint16_t parts;          // offset in RegisterTables::parts of the components ending in 0; 0 for a single register
  uint64_t mask;           // class mask of a single register (0 for a composite)
};

// A line's register as its table is written: the name and the components'
// list by pointer.  register_data turns the rows into RegisterInfo records
// and one list of components at compile time.
struct RegisterRow {
  const char *name;
  uint8_t kind;
  uint64_t mask;
  const uint16_t *parts;
};
template <size_t N, size_t W> struct RegisterData {
  RegisterInfo regs[N];
  uint16_t parts[W];  // parts[0] is 0: the empty list
};
// The words of the components' list of rows[0..n).
constexpr size_t register_partWords(const RegisterRow *rows, size_t n) {
  size_t words = 1;
  for (size_t i = 0; i < n; ++i)
    if (rows[i].parts)
      for (const uint16_t *p = rows[i].parts;; ++p) {
        ++words;
        if (!*p) break;
      }
  return words;
}
template <size_t N, size_t W> constexpr RegisterData<N, W> register_data(const RegisterRow *rows) {
  RegisterData<N, W> d{};
  size_t w = 1;
  for (size_t i = 0; i < N; ++i) {
    const RegisterRow &row = rows[i];
    size_t k = 0;
    for (const char *s = row.name; s && *s; ++s) d.regs[i].name[k++] = *s;  // a longer name fails to compile
    d.regs[i].name[k] = 0;
    d.regs[i].kind = row.kind;
    d.regs[i].mask = row.mask;
    if (row.parts) {
      d.regs[i].parts = static_cast<uint16_t>(w);
      for (const uint16_t *p = row.parts;; ++p) {
        d.parts[w++] = *p;
        if (!*p) break;
      }
    }
  }
  return d;
}

// The register numbering of a line: registers 1 to lastReg, classes
// firstClass to lastClass (member lists in preference order, ending in 0),
// temporaries from tempBase (tempBase itself is a temporary of the node's
// size; tempBase + k after allocation is byte k of the temporary area).
struct RegisterTables {
  uint32_t lastReg;
  uint32_t firstClass, lastClass;
  uint32_t tempBase;
  uint32_t allReg;                      // the register standing for every register
  const RegisterInfo *regs;             // regs[0 .. lastReg]
  const uint16_t *const *classes;       // classes[c - firstClass]
  const uint16_t *parts;                // the components' lists the records' offsets point into
  // The components of register n ending in 0, or null for a single register.
  const uint16_t *partsOf(uint32_t n) const { return regs[n].parts ? parts + regs[n].parts : nullptr; }
};

// Match results of the selector: 0 success, else a set of these bits.
enum : uint32_t {
  MATCH_SHAPE = 1,  // no pattern fits the shape, conditions or predicates
  MATCH_NEED = 2,   // registers are missing; the need set names them
  MATCH_HARD = 4,   // registers are unavailable in a way freeing cannot mend
};

// TreeNode t_flag bit of the selector: evaluate the left operand first.
enum : uint32_t { TN_LEFTFIRST = 0x80000, TN_NOLEFTFIRST = 0x100 };

struct MatchMemoKey {
  uint64_t serial;
  uint32_t goal;
  RegisterSet allowed, reserved, wanted;
  bool operator==(const MatchMemoKey &o) const {
    return serial == o.serial && goal == o.goal && allowed == o.allowed && reserved == o.reserved &&
           wanted == o.wanted;
  }
};
struct MatchMemoHash {
  size_t operator()(const MatchMemoKey &k) const {
    size_t h = std::hash<uint64_t>()(k.serial * 31 + k.goal);
    h ^= k.allowed.hash() + 0x9E3779B9u + (h << 6) + (h >> 2);
    h ^= k.reserved.hash() + 0x9E3779B9u + (h << 6) + (h >> 2);
    h ^= k.wanted.hash() + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
  }
};
// A remembered failure: its result, and for a result with MATCH_NEED the
// registers that were missing.
struct MatchMemoEntry {
  uint32_t result;
  RegisterSet need;
};

// The selector's per-selection tables: open addressing over a power of two
// of slots, at most half full.  Clearing starts a new generation, so the
// slots stay allocated from one selection to the next (a selection makes
// hundreds of entries and the next one starts empty).  Only looked up,
// never walked: what the selector does cannot depend on the slots' order.
template <class K, class V, class Hash>
class SelectTable {
 public:
  void clear() {
    count_ = 0;
    if (++gen_ == 0) {  // the generations went round: mark every slot free
      for (Slot &s : slots_) s.gen = 0;
      gen_ = 1;
    }
  }
  V *find(const K &k) {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(k);; i = (i + 1) & mask_) {
      Slot &s = slots_[i];
      if (s.gen != gen_) return nullptr;
      if (s.key == k) return &s.value;
    }
  }
  // The entry of k, default-made when new.  Valid until the next insertion.
  V &operator[](const K &k) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    for (size_t i = home(k);; i = (i + 1) & mask_) {
      Slot &s = slots_[i];
      if (s.gen != gen_) {
        s.gen = gen_;
        s.key = k;
        s.value = V{};
        ++count_;
        return s.value;
      }
      if (s.key == k) return s.value;
    }
  }

 private:
  struct Slot {
    K key{};
    V value{};
    uint32_t gen = 0;
  };
  size_t home(const K &k) const { return static_cast<size_t>((Hash()(k) * 0x9E3779B97F4A7C15ull) >> shift_); }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t n = old.empty() ? 16 : 2 * old.size();
    slots_.assign(n, Slot{});
    mask_ = n - 1;
    shift_ = 64 - static_cast<uint32_t>(__builtin_ctzll(n));
    const uint32_t was = gen_;
    gen_ = 1;
    count_ = 0;
    for (Slot &s : old)
      if (s.gen == was) (*this)[s.key] = s.value;
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0, count_ = 0;
  uint32_t shift_ = 64, gen_ = 1;
};
struct NodeAddressHash {
  size_t operator()(const TreeNode *t) const { return reinterpret_cast<uintptr_t>(t) >> 4; }
};

// Held by the run's context as CodeGen::sel.
struct SelectState {
  // Registers and classes: the line's tables, the class lists as the
  // target edited them, and caches of the sets of numbers and masks.
  const RegisterTables *tables = nullptr;
  std::vector<std::vector<uint32_t>> classLists;
  std::vector<uint64_t> masks;           // class mask per register or class number
  std::vector<RegisterSet> setOf;        // set per register or class number
  std::vector<int8_t> hasTemp;           // per class: -1 not yet known
  std::unordered_map<uint64_t, RegisterSet> maskSets;
  // The allocatable registers (every register less the target's
  // exclusions), the free registers of the function being generated and
  // the registers it already uses.
  RegisterSet allocatable, freeRegs, funcUsed;
  // The temporary area of the current statement: next offset and maximum.
  uint32_t tempOffset = 0, tempMax = 0;
  // Registers each generated function may destroy, for its callers.
  std::unordered_map<const SymbolRecord *, RegisterSet> calleeRegs;
  // The function whose code is being selected, and whether the rewrite
  // loop runs (predicates read both).
  SymbolRecord *func = nullptr;
  bool inRewrite = false;

  // The selector: the need set of the last failure, the registers the
  // template expander named, the call flag, the memo, depth and counters.
  RegisterSet need, templateSet;
  bool callFlag = false;
  SelectTable<MatchMemoKey, MatchMemoEntry, MatchMemoHash> memo;
  // Successes of the same selection: the stamp at which the match ended.
  // A success still stands while no node of its subtree was matched again
  // since (each match of a node stamps it on entry).
  SelectTable<MatchMemoKey, uint64_t, MatchMemoHash> wins;
  SelectTable<const TreeNode *, uint64_t, NodeAddressHash> stamped;
  uint64_t stamp = 0;
  uint32_t depth = 0;
  bool depthReported = false;
  uint32_t lastTemplateReg = 0;
  uint64_t selections = 0;    // select_tree calls
  uint64_t matchCalls = 0;    // match_patterns calls
  uint64_t memoHits = 0;      // failures answered from the memo
  uint64_t winHits = 0;       // successes answered from the memo
};

// ---- operations used by other areas (defined in the selector) ----------------
// Selects towards the code goal with the current function's free registers
// and emits the tree; message 712 when nothing covers it.
void gen_tree(CodeGen &cg, TreeNode *tree);
// Selects a tree towards any goal within the allowed registers; 0 on success.
int select_tree(CodeGen &cg, TreeNode *tree, uint32_t goal, const RegisterSet &allowed);

// ---- the code selector ----------------------------------------------------------
uint32_t match_patterns(CodeGen &cg, TreeNode *node, uint32_t goal, RegisterSet allowed, RegisterSet reserved,
                        RegisterSet wanted);
// The result register of the node's top level.
uint32_t result_reg(CodeGen &cg, TreeNode *node);
// Fills t_value and t_clobber from the top level's pattern.
void set_node_regs(CodeGen &cg, TreeNode *node);
// t_value of a node, from its children when it has no selected level.
RegisterSet subtree_regs(CodeGen &cg, const TreeNode *node);
// The registers a level's operand templates name; the last one named is
// left in SelectState::lastTemplateReg.
RegisterSet template_regs(CodeGen &cg, TreeNode *node, uint32_t level);
// t_named and t_height over a tree.
void mark_named_regs(CodeGen &cg, TreeNode *node);
// Adds the registers the calls of a tree may destroy.
void call_regs_visitor(CodeGen &cg, RegisterSet &set, TreeNode *node);
// The wanted set of an operand from the caller's wanted set and a class.
RegisterSet merge_regclass(CodeGen &cg, const RegisterSet &wanted, uint32_t regclass);
// Makes a tree's source position the current one for messages.
void select_setPosition(CodeGen &cg, const TreeNode *tree);
// The result register of a node's top level as stored (0 for none).
uint32_t top_ret(const TreeNode *node);

// ---- pattern records ----------------------------------------------------------
// Whether a pattern's predicate words (or its constant range) hold for a node.
bool pattern_accepts(CodeGen &cg, uint32_t pattern, TreeNode *node);

// ---- registers and classes ------------------------------------------------------
// The line's tables with the class lists as the target left them (made on
// first use from target_reg_tables()).
const RegisterTables &reg_tables(CodeGen &cg);
bool reg_isReal(CodeGen &cg, uint32_t n);      // a register 1 to lastReg
bool reg_isClass(CodeGen &cg, uint32_t n);     // a class
bool reg_isTemp(CodeGen &cg, uint32_t n);      // a temporary (tempBase and up)
uint64_t reg_mask(CodeGen &cg, uint32_t n);
// The components of a register (empty for a single register).
std::vector<uint32_t> reg_parts(CodeGen &cg, uint32_t n);
uint32_t reg_kind(CodeGen &cg, uint32_t n);
const std::vector<uint32_t> &class_members(CodeGen &cg, uint32_t c);
RegisterSet regset_of(CodeGen &cg, uint32_t n);
RegisterSet regset_of_mask(CodeGen &cg, uint64_t mask);
// The registers of a set that are real (no temporaries).
RegisterSet regset_real(CodeGen &cg, const RegisterSet &set);
void regset_add_leaves(CodeGen &cg, RegisterSet &set, uint32_t r);
bool regs_overlap(const RegisterSet &a, const RegisterSet &b);
bool reg_overlaps(CodeGen &cg, const RegisterSet &set, uint32_t n);
bool regset_isEmpty(const RegisterSet &set);
// Whether n is in the set or all of n's registers are (temporaries always).
bool reg_available(CodeGen &cg, const RegisterSet &set, uint32_t n);
int class_has_temp(CodeGen &cg, uint32_t n);
int class_drop_temps(CodeGen &cg, uint32_t c);
int class_remove_reg(CodeGen &cg, uint32_t c, uint32_t r);
uint32_t pick_reg(CodeGen &cg, const RegisterSet &free, uint32_t n);
uint32_t pick_reg_in(CodeGen &cg, const RegisterSet &free, uint32_t n, const RegisterSet &wanted);
uint32_t alloc_reg(CodeGen &cg, const RegisterSet &free, const RegisterSet &near, const RegisterSet &wanted, uint32_t n,
                   bool cheapest);
// A temporary of n's size (n = tempBase: the node's size) in the statement's
// temporary area; the result is tempBase + its offset.
uint32_t alloc_temp(CodeGen &cg, const TreeNode *node, uint32_t n);
// Starts the temporary area of a new statement.
void temp_reset(CodeGen &cg);
// The set of a pragma register list; warning 749 for unknown names.
RegisterSet parse_reg_list(CodeGen &cg, const char *text);
std::string reg_name(CodeGen &cg, uint64_t n);
std::string regset_name(CodeGen &cg, const RegisterSet &set);

// ---- predicates -----------------------------------------------------------------
// Whether predicate id holds for a node (0 for a null node); the ids the
// generic evaluator does not answer go to target_pred.
bool pred_eval(CodeGen &cg, TreeNode *node, uint32_t id);
bool pred_unsigned(const TreeNode *node);
bool pred_unsbyte(const TreeNode *node);
bool pred_llong(const TreeNode *node);
// The name of a predicate id ("" outside the table).
const char *pred_name(uint32_t id);
// The byte size of a node's type (0 without a type).
uint32_t node_size(const TreeNode *node);
