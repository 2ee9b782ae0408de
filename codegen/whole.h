// The state and operations of the whole-program pass: placement, frames, stack models, known-state facts, reports, switch planning, SDB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/model.h"
#include "codegen/switchplan.h"

struct CodeGen;

// s_track bits of the whole-program pass.
inline constexpr uint32_t TR_MEMORY = 0x2;          // a parameter or auto that needs a home in memory
inline constexpr uint32_t TR_INREG = 0x4;           // a parameter that arrives in a register
inline constexpr uint32_t TR_ADDRTAKEN = 0x100;
inline constexpr uint32_t TR_KEEP = 0x180;
inline constexpr uint32_t TR_NOSTACK = 0x800;       // excluded from stacking and frames
inline constexpr uint32_t TR_INITMOVED = 0x2000;
inline constexpr uint32_t TR_FRAMEPLACED = 0x2000000;
inline constexpr uint32_t TR_PLACED = 0x4000000;    // placed by the variable placement
inline constexpr uint32_t TR_STACKCALL = 0x8000000;
// A reentrant function of a target that keeps its working frame at fixed
// addresses and saves the frame of each activation on the software stack.
inline constexpr uint32_t TR_FRAMESAVE = 0x40000000;

// s_flags bits of the whole-program pass.
inline constexpr uint64_t SF_WRITTEN = 0x4;
inline constexpr uint64_t SF_CALLEDINDIRECT = 0x20;
inline constexpr uint64_t SF_DESCRIBED = 0x1000;
inline constexpr uint64_t SF_KEEPLABEL = 0x8000;
inline constexpr uint64_t SF_ATADDRESS = 0x100000;
inline constexpr uint64_t SF_NOINLINE = 0x40000000;
inline constexpr uint64_t SF_MOVED = 0x80000000ull;
inline constexpr uint64_t SF_COPY = 0x4000000;
inline constexpr uint64_t SF_COVERAGE = 0x800000000ull;

// Where a function's frame lies in one automatic space.
struct SpaceUsage {
  VarSpace *u_space = nullptr;
  uint32_t u_base = 0, u_temps = 0, u_params = 0, u_vars = 0;
  uint32_t end() const { return u_base + u_temps + u_params + u_vars; }
};

// The whole-program facts of one function (or of one level copy).
struct FuncFrame {
  std::vector<SpaceUsage> usage;
  uint32_t parsize = 0, parsavesize = 0, tempsize = 0, savesize = 0, stackinc = 0;
  uint32_t swOwn = 0, swCallees = 0;                  // software-stack bytes
  uint32_t hwOwn = 0, hwCallees = 0, hwRequired = 0, hwBase = 0, callDepth = 0;
  uint32_t refTotal = 0, paramAutoRefs = 0;
  uint16_t ointlevel = 0, donelevels = 0, laidout = 0;
  int copiesIndex = -1;                               // into WholeState::copies
  bool isCopy = false;
  SymbolRecord *source = nullptr;                     // a copy's source function
  uint32_t work = 0;
  // Bytes of temporaries that the callers above this function keep in the
  // temporaries' space (see mach_tempSpace): its own frame leaves room there.
  uint32_t tempsAbove = 0;
  uint32_t tempsKept = 0;  // its own temporaries' bytes kept there (0: they go to a bank)
};

// A level of interrupt code and its functions.
struct IntLevel {
  uint32_t i_level = 0;
  std::vector<SymbolRecord *> funcs;
  uint32_t swMax = 0, hwMax = 0;
};

// Working storage of one call-graph walk (callgraph_walk), kept from walk
// to walk so that a walk of a small graph allocates nothing.
struct CallWalkScratch {
  std::vector<CallRecord *> reach;                       // members in discovery order
  std::vector<std::pair<CallRecord *, uint32_t>> slots;  // open-addressed index of reach
  std::vector<uint32_t> part, low, num, indeg, depth, memberStart, members;
  std::vector<uint8_t> state;                            // seen, on the stack
  std::vector<uint32_t> stack;
  std::vector<std::pair<uint32_t, uint32_t>> work;
  std::vector<std::pair<uint32_t, uint32_t>> ready;      // a heap of (first member, part)
  std::vector<uint32_t> order;                           // members in visiting order
};

// Held by the run's context as CodeGen::whole.
struct WholeState {
  std::unordered_map<const SymbolRecord *, FuncFrame> facts;
  std::vector<std::vector<SymbolRecord *>> copies;  // per duplicated function, indexed by level
  std::vector<SymbolRecord *> relocated;
  std::vector<SymbolRecord *> absObjects;
  std::vector<IntLevel> levels;                     // index = level number (0 unused)
  uint32_t curLevel = 1;
  SymbolRecord *curFunc = nullptr;
  bool framePlacement = false, spacesReserved = false, spacesLinked = false, diagnostics = false;
  bool unusedChecked = false;
  uint32_t allocPass = 0;
  // Functions first called by code that generation made (the runtime's
  // helpers that a rewrite by pattern calls): generated in a later pass.
  std::vector<SymbolRecord *> lateCallees;
  uint32_t stackSize = 0;           // the data report's stack size
  uint32_t swTotal = 0, hwTotal = 0;
  std::vector<SpaceUsage> prevRoot; // the previous root's frames
  VarSpace *tempSpace = nullptr;    // where every frame's temporaries lie (null: anywhere)
  uint32_t tempReserve = 0;         // temporaries' bytes the roots placed later need there
  std::vector<SymbolRecord *> placementList;
  std::unordered_set<const SymbolRecord *> placementSet;
  std::unordered_set<const SymbolRecord *> warned2028;
  std::unordered_map<const SymbolRecord *, std::vector<SymbolRecord *>> usedby;
  std::unordered_map<const SymbolRecord *, uint32_t> uses;   // s_uses
  std::vector<SymbolRecord *> externVars;
  std::set<std::pair<const SymbolRecord *, const SymbolRecord *>> orderArcs;  // placement-order arcs
  std::unordered_set<const SymbolRecord *> initialised;
  std::unordered_set<const SymbolRecord *> persistent;   // moved by main's straight-line start  // objects with an initial value from the reader
  bool duplicatesNote = false;
  uint32_t undefint = 0;
  int32_t ivtbase = -3;
  // Switch planning.
  std::vector<const SwitchStrategy *> strategies;
  uint32_t switchSerial = 0;
  // The SDB file.
  FILE *sdb = nullptr;
  int sdbMode = 0;
  const char *sdbLastFile = nullptr;
  uint16_t sdbLastLine = 0;
  std::map<uint32_t, std::pair<const SymbolRecord *, uint32_t>> sdbStructs;
  // Code coverage.
  uint32_t ccovLabel = 0, ccovBit = 0;
  struct CoverageRecord {
    SymbolRecord *bit = nullptr;
    SymbolRecord *func = nullptr;
    std::vector<uint32_t> blocks;
  };
  std::vector<CoverageRecord> coverage;
  // Pointer flags.
  struct PointerFlag {
    uint32_t pf_id = 0;
    std::string name;
  };
  std::vector<PointerFlag *> masterList;
  std::vector<PointerFlag> flagRecords;
  uint32_t numBanks = 0;
  // Frame-saving functions: the auto each parameter is copied to on entry.
  std::unordered_map<const SymbolRecord *, SymbolRecord *> paramShadows;
  // The call-graph walks' storage, one per walk in progress (a visitor may
  // start another walk).
  std::deque<CallWalkScratch> walkScratch;
  uint32_t walkNesting = 0;
};

// ---- function facts ------------------------------------------------------------
FuncFrame &frame_of(CodeGen &cg, const SymbolRecord *func);
// The copy of a function that runs at the level mask (the function itself
// when it has no copies).
SymbolRecord *funcForLevel(CodeGen &cg, SymbolRecord *func, uint32_t levels);
bool func_isStacked(const SymbolRecord *f);
bool sym_isAbsExtern(const SymbolRecord *s);

// ---- absolute objects, space tree and weights -----------------------------------------
void varsCollectAbsolute(CodeGen &cg);
void varspaceReserveAbsolute(CodeGen &cg);
void varspaceLinkParents(CodeGen &cg);
void varspaceSumUsage(CodeGen &cg);
uint32_t typeUnitSize(const TypeRecord *type);
uint64_t varWeight(CodeGen &cg, SymbolRecord *sym, bool bySize);

// ---- variable placement -----------------------------------------------------------
// The "no space" answer of a non-final search.
VarSpace *noSpace();
bool spaceSuitsSym(CodeGen &cg, VarSpace *space, SymbolRecord *sym);
bool space_fits(const VarSpace *space, uint32_t n);
VarSpace *symAssignSpace(CodeGen &cg, SymbolRecord *sym, bool report);
void varsAllocate(CodeGen &cg, bool qualifiedOnly);
bool varsAllocatePass(CodeGen &cg, bool qualifiedOnly, bool relaxed);
// The objects the placement takes: globals and statics, in queue order.
std::vector<SymbolRecord *> alloc_candidates(CodeGen &cg);
// The objects the reports list (the variable lists once they exist).
std::vector<SymbolRecord *> report_globals(CodeGen &cg);
bool sym_isBit(const SymbolRecord *s);

// ---- frames and space usage ---------------------------------------------------------
SpaceUsage *usage_find(CodeGen &cg, SymbolRecord *f, VarSpace *space);
// `reserve` bytes of the temporaries' space stay free above the block.
VarSpace *usage_chooseSpace(CodeGen &cg, SymbolRecord *f, uint32_t size, const TypeRecord *type, uint32_t flags,
                            VarSpace *preferred, uint32_t reserve = 0);
void usage_setParams(CodeGen &cg, SymbolRecord *f, VarSpace *space, uint32_t size);
uint64_t auto_priority(const SymbolRecord *s);
bool auto_priorityBefore(CodeGen &cg, SymbolRecord *a, SymbolRecord *b);
void frame_allocAll(CodeGen &cg, SymbolRecord *root);
void levels_allocate(CodeGen &cg);

// ---- stack models, levels, duplication, parameter sizes ------------------------------------
void stack_models(CodeGen &cg);
void funcMakeStacked(CodeGen &cg, SymbolRecord *f);
void funcMakeReentrant(CodeGen &cg, SymbolRecord *f);
// A frame-saving function's body works on autos that copy its parameters on
// entry (callers of a nested activation overwrite the parameters).
void stack_shadowParams(CodeGen &cg, SymbolRecord *f);
bool int_isInterruptFunc(const SymbolRecord *s);
void int_collect(CodeGen &cg);
void int_addFunc(CodeGen &cg, SymbolRecord *f);
void levels_mark(CodeGen &cg);
std::string int_maskName(uint32_t mask);
// --undefints=: the action for interrupt vectors no function serves (0
// unknown, 1 ignore, 2 reset, 3 swbp, 4 selfjmp), chosen without case; an
// unknown word keeps the choice.  undefint_text is the chosen description.
uint32_t undefint_parse(CodeGen &cg, const char *word);
const char *undefint_text(const CodeGen &cg);
// --ivtinit=: -2 "none", -1 "default", else a hexadecimal address; a bad
// text keeps the value (-3 when never given).
int32_t ivtbase_parse(CodeGen &cg, const char *text);
uint32_t int_maskLevel(uint32_t mask);
bool int_isMain(const SymbolRecord *s);
bool int_isMultiBit(uint32_t mask);
// The record of an interrupt level (1 up), or null.
IntLevel *int_levelRecord(CodeGen &cg, uint32_t level);
// The highest level whose record lists the function; 0 for none.
uint32_t int_funcLevel(CodeGen &cg, const SymbolRecord *f);
// The functions of every level, level 1 first.
std::vector<SymbolRecord *> int_allFuncs(CodeGen &cg);
// The lowest and highest level bits of a duplicated function's full mask.
uint32_t int_lowestLevel(CodeGen &cg, const SymbolRecord *f);
uint32_t int_highestLevel(CodeGen &cg, const SymbolRecord *f);
// The prefix of level-specific names of the current function: "" for a
// stack-based or -B function and on the main line, else "i<level>".
std::string int_currentLevelName(CodeGen &cg);
void int_addLevelMask(CodeGen &cg, uint32_t mask);
void int_noteIndirectCalls(CodeGen &cg);
bool func_duplicate(CodeGen &cg);
void param_sizes(CodeGen &cg);
// The trees of a function rebuilt for generation: returns whose value no
// caller uses are replaced by their side effects (with a comment), and
// leading chains of more than five nested assignments are cut.
void rebuild_returns(CodeGen &cg, SymbolRecord *f);
// A function whose first parameter arrives in a register stores it into
// the parameter's home as its first statement.
void rebuild_paramEntry(CodeGen &cg, SymbolRecord *f);
void rebuild_shortenAssignments(CodeGen &cg, SymbolRecord *f);
// The level walk of the whole pass: main, then every interrupt level, with
// the current level set.
void whole_walkLevels(CodeGen &cg, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *), void *ctx,
                      bool calleesFirst = false);

// ---- unreferenced variables, references, call arcs ------------------------------------------
void ref_mark(CodeGen &cg, TreeNode *tree, SymbolRecord *func);
bool check_unused_vars(CodeGen &cg, std::vector<SymbolRecord *> &list, bool drop);
void func_countRefs(CodeGen &cg);
void dumpauto(CodeGen &cg, SymbolRecord *f, uint32_t depth, void *);
void usedby_add(CodeGen &cg, SymbolRecord *sym, SymbolRecord *f);
bool func_is_leaf(const SymbolRecord *f);
void callarcs_build(CodeGen &cg);
// The placement-order arcs of the calls in a call's arguments in one
// statement: also for statements whose calls appeared in generation (the
// runtime's helpers a rewrite calls).
void callarcs_addArgOrder(CodeGen &cg, SymbolRecord *func, TreeNode *root);
// main's straight-line start: globals it sets before any branch are not cleared at start-up.
void main_initScan(CodeGen &cg);
// Whether the arc from f to g only orders their frames (an argument call).
bool is_orderArc(const CodeGen &cg, const SymbolRecord *f, const SymbolRecord *g);
// Appends a statement to `out`, preceded by assignments to temporaries of
// the values that would not live through a call: a call's result needed
// after another call, an argument call made while the callee's parameter
// area is being filled and not ordered below it.  With `operands` every
// call used as an operand (and a called pointer that is no plain name) is
// read from a temporary too.  False when a conflict remains unmended.
bool hoist_calls(CodeGen &cg, TreeNode *stmt, std::vector<TreeNode *> &out, bool operands);

// ---- reports ---------------------------------------------------------------------
void hwstack_compute(CodeGen &cg);
bool fncall_lines(CodeGen &cg, SymbolRecord *root);
void whole_output(CodeGen &cg);

// ---- pointer flags -------------------------------------------------------------------
void ptrflags_init(CodeGen &cg, uint32_t banks);
const WholeState::PointerFlag *ptrflag(CodeGen &cg, uint32_t id);
// A set of pointer flags: the records held (a bank pair's record once).
struct FlagSet {
  std::set<const WholeState::PointerFlag *> flags;
};
// The operations on flag sets take flag ids (lists end with 0); an id
// without a record is an internal error (message 1501).
void flags_add(CodeGen &cg, FlagSet &set, uint32_t id);
void flags_addv(CodeGen &cg, FlagSet &set, const std::vector<uint32_t> &ids);
bool flags_has(CodeGen &cg, const FlagSet &set, uint32_t id);
bool flags_has_anyv(CodeGen &cg, const FlagSet &set, const std::vector<uint32_t> &ids);
bool flags_has_otherv(CodeGen &cg, const FlagSet &set, const std::vector<uint32_t> &ids);
bool flags_is(CodeGen &cg, const FlagSet &set, uint32_t id);
void flags_clear(CodeGen &cg, FlagSet &set, uint32_t id);
void flags_set_bank(CodeGen &cg, FlagSet &set, uint32_t bank);
void flags_set_all_banks(CodeGen &cg, FlagSet &set);
bool flags_has_bank(CodeGen &cg, const FlagSet &set, uint32_t bank);
uint32_t flags_bank_count(CodeGen &cg, const FlagSet &set);
bool flags_same_banks(CodeGen &cg, const FlagSet &a, const FlagSet &b);
FlagSet flags_keep(CodeGen &cg, const FlagSet &set, const std::vector<uint32_t> &ids);

// ---- switch planning ------------------------------------------------------------------
void switch_register(CodeGen &cg, const SwitchStrategy *strategy);
void switchSort(SwitchInfo &info);
bool switchChoose(CodeGen &cg, SwitchInfo &info, SwitchInfo &chosen);
bool switchSplit(CodeGen &cg, const SwitchInfo &info, SwitchInfo &top);
bool switchPlan(CodeGen &cg, SwitchInfo &info, SwitchInfo &plan);
void switchEmit(CodeGen &cg, SwitchInfo &plan);
void genSwitch(CodeGen &cg, TreeNode *tree);
const char *switch_kindName(uint32_t kind);

// ---- SDB file ----------------------------------------------------------------------
void sdbOpen(CodeGen &cg, const char *path);
void sdbHeader(CodeGen &cg);
void sdbLine(CodeGen &cg, const char *file, uint32_t line);
void sdbVar(CodeGen &cg, SymbolRecord *sym, bool withLine);
void sdbFunction(CodeGen &cg, SymbolRecord *f);
// The record of an enum tag, written when its members are read.
void sdbEnumRecord(CodeGen &cg, const SymbolRecord *tag);
std::string sdbTypeString(CodeGen &cg, const SymbolRecord *sym);

// ---- code coverage ---------------------------------------------------------------------
void coverage_instrument(CodeGen &cg);
void coverage_write(CodeGen &cg);
