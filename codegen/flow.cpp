// The per-function flow optimiser: liveness and constant propagation over
// the tracked variables of one function's blocks: its parameters and
// autos, and the globals and statics that it alone uses.
// Reads of a variable whose value is a known constant become that
// constant, a variable possibly read before it is set is reported (748),
// and a store whose value nothing reads is dropped (keeping its source's
// effects).  The analysis is bounded by a budget of 2000 block-variable
// pairs per function.
//
// Everything here errs towards doing nothing: a variable whose address is
// taken, or of a struct type, is never replaced or dropped (a pointer may
// read or write it behind the analysis), a function with inline assembly
// is left alone, and a block or record left out by the budget counts as
// reading every variable on entry and knowing no constant on exit.
//
// A global or static is tracked only when one function names it, its
// address is taken nowhere in the program (no pointer may reach it), it is
// neither volatile nor qualified otherwise, nor absolute, extern, an
// aggregate or a bit, nor named by inline assembly, and the function is
// neither an interrupt function nor run at more than one level (nor
// stack-based, where it may be).  Every call in the function counts as a
// read and a possible store of each tracked global (the callee may come
// back into the function), and the value is live when the function
// returns, so a store is dropped only when the function stores the global
// again on every path before any read, call or return.
//
// Blocks with the same statements and the same successor are merged: jumps
// to the later one reach the earlier one, and the later one, no longer
// reached, is dropped by the next linking pass.
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "codegen/whole.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

constexpr uint32_t kBudget = 2000;
// The globals and statics one function may have tracked.
constexpr size_t kMaxGlobals = 64;
// t_flag of a tree in which a read became a constant; F_COMPILER of a
// constant the compiler made (no constant-condition warnings for it).
constexpr uint32_t kReplaced = 0x40, kCompilerConst = 0x40;

uint32_t arity(const TreeNode *n) { return kOperators[n->t_op].props & ARITY; }

const char *symName(const SymbolRecord *s) {
  if (!s) return "";
  return s->s_basename ? s->s_basename : s->s_realname ? s->s_realname : "";
}

// The variables of a function that the analysis may not touch: those whose
// address is taken (a pointer may reach them), and every variable when the
// function holds inline assembly.
struct Exclusions {
  std::unordered_set<const SymbolRecord *> syms;
  bool all = false;
};

Exclusions exclusions(FuncBlocks &fb) {
  Exclusions ex;
  for (BasicBlock *b : fb.f_blocks)
    for (TreeNode *t : b->b_trees)
      tree_walk(t, [&](TreeNode *n) {
        if (n->t_op == OP_ASM) ex.all = true;
        if (n->t_op == OP_ADDR && n->t_left && n->t_left->t_op == OP_ID) ex.syms.insert(n->t_left->t_sym);
      });
  return ex;
}

bool excluded(const Exclusions &ex, const SymbolRecord *s) {
  if (ex.all || ex.syms.count(s)) return true;
  const TypeRecord *t = typeUnqual(s->s_type);
  return !t || t->t_item == T_STRUCT || t->t_item == T_ARRAY;
}

// ---- rescan --------------------------------------------------------------------------------

// The liveness iteration starts from "dead at exit" and only clears it.
// A global's value stays live when the function returns: it starts dead
// only in blocks that lead somewhere in the function.
void resetRecord(const BasicBlock *bp, VarRef *r) {
  r->v_count = 0;
  r->v_first = -1;
  r->v_last = 32767;
  r->v_firstset = -1;
  r->v_lastset = 32767;
  r->v_refflags = 0;
  const bool dead = r->v_kind == uint32_t{STOR_AUTO} || !bp->b_succ.empty();
  r->v_exitflags = dead ? uint32_t{VR_DEADOUT} : 0u;
}

// A call, or an operator spelt "CALL..." (the spelling's first four bytes
// tested in place: this runs for every node of every rescan).
bool isCall(const TreeNode *n) {
  if (n->t_op == OP_CALL || n->t_op == OP_CALLASSIGN) return true;
  const char *s = kOperators[n->t_op].spelling;
  return s[0] == 'C' && s[1] == 'A' && s[2] == 'L' && s[3] == 'L';
}

// One reference on an existing record (a variable without a record in
// this block is ignored).  `node` is the assigning node of a set.
void noteRef(BasicBlock *bp, SymbolRecord *sym, TreeNode *node, bool maybe) {
  VarRef *r = bp->b_reftab.find(sym);
  if (!r) return;
  if (r->v_skip & V_SKIP) return;
  const int16_t index = static_cast<int16_t>(bp->b_curtree);
  // A set of part of the variable (a narrower store) is a maybe set, and
  // only a whole store kills the value that reached the block.
  const bool definite = node && !maybe && tree_size(node) == typeSizeof(sym->s_type);
  if (r->v_count++ == 0) {
    r->v_first = index;
    if (node && node->t_op == OP_ASSIGN && definite) r->v_refflags |= VR_KILL;
  }
  r->v_last = index;
  if (!node) {
    r->v_refflags |= VR_READ;
    return;
  }
  r->v_lastset = index;
  const bool assign = node->t_op == OP_ASSIGN;
  if (definite) {
    if (!(r->v_refflags & VR_SET)) {
      r->v_firstset = index;
      r->v_refflags |= VR_SET;
    }
    const TypeRecord *t = typeUnqual(sym->s_type);
    if (assign && node->t_right && node->t_right->t_op == OP_CONST && node->t_left && node->t_left->t_op == OP_ID &&
        !(t && t->t_item == T_STRUCT)) {
      r->v_exitflags |= VR_OUTCONST;
      r->v_outconst = node->t_right->t_val;
    } else {
      r->v_exitflags &= ~VR_OUTCONST;
    }
  } else {
    if (!(r->v_refflags & VR_MAYSET)) r->v_firstset = index;
    r->v_refflags &= ~VR_SET;
    r->v_refflags |= VR_MAYSET;
    r->v_exitflags &= ~VR_OUTCONST;
  }
  if (!assign) r->v_refflags |= VR_READ;
}

// The rescan's visitor: right operand and call arguments, the node, the
// left operand; `maybe` inside operands that run conditionally.
void rescanVisit(BasicBlock *bp, const std::vector<SymbolRecord *> &globals, TreeNode *n, bool maybe,
                 uint32_t depth) {
  if (!n || depth > 4000) return;
  const uint32_t a = arity(n);
  const uint32_t props = kOperators[n->t_op].props;
  if ((props & SIDEFX) && !(props & CTLOP) && (a == UNARY || a == BINARY) && n->t_left) {
    TreeNode *dst = n->t_left;
    if (dst->t_op == OP_ID && dst->t_sym) {
      if (a == BINARY) rescanVisit(bp, globals, n->t_right, maybe, depth + 1);
      noteRef(bp, dst->t_sym, n, maybe);
      return;
    }
    if (dst->t_op == OP_BITFIELD && dst->t_left && dst->t_left->t_op == OP_ID && dst->t_left->t_sym) {
      if (a == BINARY) rescanVisit(bp, globals, n->t_right, maybe, depth + 1);
      // A plain store into a bit-field leaves the other bits: a maybe set.
      noteRef(bp, dst->t_left->t_sym, n, maybe || n->t_op == OP_ASSIGN);
      return;
    }
  }
  const bool condRight = n->t_op == OP_ANDAND || n->t_op == OP_OROR || n->t_op == OP_QUEST;
  if (a == BINARY) rescanVisit(bp, globals, n->t_right, maybe || condRight, depth + 1);
  for (TreeNode *arg : n->t_args) rescanVisit(bp, globals, arg, maybe, depth + 1);
  if (n->t_op == OP_ID && n->t_sym) noteRef(bp, n->t_sym, nullptr, false);
  // A call may read and store every tracked global (after its arguments).
  if (isCall(n))
    for (SymbolRecord *g : globals) noteRef(bp, g, n, true);
  if (a == UNARY || a == BINARY) rescanVisit(bp, globals, n->t_left, maybe, depth + 1);
}

void rescanBlock(BasicBlock *bp, const std::vector<SymbolRecord *> &globals) {
  for (VarRef *r : bp->b_refs)
    if (!(r->v_skip & V_SKIP)) resetRecord(bp, r);
  for (size_t i = 0; i < bp->b_trees.size() && i < 32767; ++i) {
    bp->b_curtree = static_cast<uint16_t>(i);
    rescanVisit(bp, globals, bp->b_trees[i], false, 0);
  }
}

VarRef *recordOf(BasicBlock *b, const SymbolRecord *s) { return b->b_reftab.find(s); }

bool skipped(const BasicBlock *b, const VarRef *r) { return (b->b_flags & B_SKIP) || !r || (r->v_skip & V_SKIP); }

// Whether the statements a changed tree became fit where it stood: no
// labels or switches, and a jump or branch only as the block's last
// statement where a branch stood.
bool fitsInPlace(const std::vector<TreeNode *> &list, bool lastBranch) {
  for (size_t i = 0; i < list.size(); ++i) {
    const uint32_t op = list[i]->t_op;
    if (op == OP_LABEL || op == OP_ENDLABEL || op == OP_SWITCH) return false;
    if ((op == OP_JUMP || op == OP_JUMPEND || op == OP_CBRANCH) && !(lastBranch && i + 1 == list.size())) return false;
  }
  return true;
}

void freeAll(CodeGen &cg, std::vector<TreeNode *> &list) {
  for (TreeNode *t : list) free_tree(cg, t);
  list.clear();
}

// ---- flow iteration ------------------------------------------------------------------------

// The sweeps' view of the records: every record of every block in the
// order a sweep visits them (blocks, their records), the records of its
// variable in the block's predecessors (-1 for one the analysis does not
// see) and, the other way round, the records that read each one.  The
// sweeps change flags only, never the blocks' records, arcs or what is left
// out, so the graph is made once for all of them.
//
// A record's step reads only its own flags and those of its predecessors'
// records, and each of its changes disables itself, so a step whose inputs
// did not change since its last run does nothing: a sweep runs only the
// steps marked pending (every one in the first sweep), in the same order,
// and reaches exactly the flags a full sweep reaches, sweep by sweep.
struct FlowGraph {
  std::vector<BasicBlock *> block;  // per record: its block
  std::vector<VarRef *> rec;        // per record (a predecessor's record
                                    // outside the blocks' lists follows them)
  size_t swept = 0;                 // records the sweeps visit
  std::vector<uint32_t> predStart;  // per swept record: its range in pred
  std::vector<int32_t> pred;
  std::vector<uint32_t> readerStart;  // per record: its range in reader
  std::vector<uint32_t> reader;
  std::vector<uint64_t> pending;  // one bit per record
};

FlowGraph flowGraph(const FuncBlocks &fb) {
  FlowGraph g;
  const size_t n = fb.f_blocks.size();
  std::vector<uint32_t> start;  // per block: the index of its first record
  start.reserve(n);
  size_t records = 0, arcs = 0;
  for (const BasicBlock *b : fb.f_blocks) {
    records += b->b_refs.size();
    arcs += b->b_refs.size() * b->b_pred.size();
  }
  g.block.reserve(records);
  g.rec.reserve(records);
  g.pred.reserve(arcs);
  for (BasicBlock *b : fb.f_blocks) {
    start.push_back(static_cast<uint32_t>(g.rec.size()));
    for (VarRef *r : b->b_refs) {
      g.block.push_back(b);
      g.rec.push_back(r);
    }
  }
  g.swept = g.rec.size();
  // A block's place in the list: its number when that still holds, else
  // found in a table made on first need (-1 for a block not in the list).
  std::unordered_map<const BasicBlock *, uint32_t> placeOf;
  auto place = [&](const BasicBlock *p) -> int64_t {
    if (p->b_index < n && fb.f_blocks[p->b_index] == p) return p->b_index;
    if (placeOf.empty())
      for (size_t k = 0; k < n; ++k) placeOf.emplace(fb.f_blocks[k], static_cast<uint32_t>(k));
    auto it = placeOf.find(p);
    return it == placeOf.end() ? -1 : int64_t{it->second};
  };
  std::unordered_map<const VarRef *, uint32_t> extra;
  // The index of a predecessor's record: usually at the same place in its
  // block's list as the reader's record (every block lists the tracked
  // variables in one order).
  auto indexOf = [&](const BasicBlock *p, size_t at, VarRef *pr) -> uint32_t {
    if (const int64_t pi = place(p); pi >= 0) {
      const std::vector<VarRef *> &refs = p->b_refs;
      if (at < refs.size() && refs[at] == pr) return start[pi] + static_cast<uint32_t>(at);
      auto it = std::find(refs.begin(), refs.end(), pr);
      if (it != refs.end()) return start[pi] + static_cast<uint32_t>(it - refs.begin());
    }
    auto [it, fresh] = extra.try_emplace(pr, static_cast<uint32_t>(g.rec.size()));
    if (fresh) {
      g.block.push_back(nullptr);
      g.rec.push_back(pr);
    }
    return it->second;
  };
  g.predStart.reserve(g.swept + 1);
  for (size_t bi = 0; bi < n; ++bi) {
    const BasicBlock *b = fb.f_blocks[bi];
    for (size_t at = 0; at < b->b_refs.size(); ++at) {
      g.predStart.push_back(static_cast<uint32_t>(g.pred.size()));
      const SymbolRecord *sym = b->b_refs[at]->v_sym;
      for (BasicBlock *p : b->b_pred) {
        // A block's list holds its table's records, so the record at the
        // reader's place, when it is of the variable, is the table's.
        VarRef *pr = at < p->b_refs.size() && p->b_refs[at]->v_sym == sym ? p->b_refs[at] : recordOf(p, sym);
        g.pred.push_back(skipped(p, pr) ? -1 : static_cast<int32_t>(indexOf(p, at, pr)));
      }
    }
  }
  g.predStart.push_back(static_cast<uint32_t>(g.pred.size()));
  // Readers by counting: a record's readers in sweep order.
  const size_t total = g.rec.size();
  g.readerStart.assign(total + 1, 0);
  for (int32_t k : g.pred)
    if (k >= 0) ++g.readerStart[k + 1];
  for (size_t k = 0; k < total; ++k) g.readerStart[k + 1] += g.readerStart[k];
  g.reader.resize(g.readerStart[total]);
  std::vector<uint32_t> fill(g.readerStart.begin(), g.readerStart.end() - 1);
  for (size_t i = 0; i < g.swept; ++i)
    for (uint32_t e = g.predStart[i]; e < g.predStart[i + 1]; ++e)
      if (g.pred[e] >= 0) g.reader[fill[g.pred[e]]++] = static_cast<uint32_t>(i);
  g.pending.assign((total + 63) / 64, 0);
  std::fill(g.pending.begin(), g.pending.begin() + static_cast<ptrdiff_t>(g.swept / 64), ~uint64_t{0});
  if (g.swept % 64) g.pending[g.swept / 64] = (uint64_t{1} << (g.swept % 64)) - 1;
  return g;
}

// A record changed: its own step and its readers' steps run again.
void touch(FlowGraph &g, uint32_t k) {
  g.pending[k / 64] |= uint64_t{1} << (k % 64);
  for (uint32_t e = g.readerStart[k]; e < g.readerStart[k + 1]; ++e)
    g.pending[g.reader[e] / 64] |= uint64_t{1} << (g.reader[e] % 64);
}

// The first pending record at or after `from` (g.swept when none is).
size_t nextPending(const FlowGraph &g, size_t from) {
  for (size_t w = from / 64; w * 64 < g.swept; ++w) {
    const uint64_t bits = g.pending[w] & (from > w * 64 ? ~uint64_t{0} << (from % 64) : ~uint64_t{0});
    if (bits) return std::min(g.swept, w * 64 + static_cast<size_t>(std::countr_zero(bits)));
  }
  return g.swept;
}

// One sweep over the pending records; true when a flag changed.
bool flowSweep(FuncBlocks &fb, FlowGraph &g) {
  bool changed = false;
  const BasicBlock *entry = fb.f_blocks.front();
  for (size_t i = nextPending(g, 0); i < g.swept; i = nextPending(g, i + 1)) {
    g.pending[i / 64] &= ~(uint64_t{1} << (i % 64));
    BasicBlock *b = g.block[i];
    VarRef *r = g.rec[i];
    const uint32_t self = static_cast<uint32_t>(i);
    const uint32_t first = g.predStart[i], end = g.predStart[i + 1];
    if (skipped(b, r)) {
      // Left out by the budget: the variable may be read on entry.
      for (uint32_t e = first; e < end; ++e) {
        if (g.pred[e] < 0) continue;
        VarRef *pr = g.rec[g.pred[e]];
        if (!(pr->v_exitflags & VR_DEADOUT)) continue;
        pr->v_exitflags &= ~VR_DEADOUT;
        if (!(pr->v_refflags & VR_SET)) pr->v_refflags &= ~VR_KILL;
        touch(g, static_cast<uint32_t>(g.pred[e]));
        changed = true;
      }
      continue;
    }
    // Dead at entry: neither read nor killed here, and dead at exit.
    if (!(r->v_refflags & (VR_READ | VR_KILL)) && (r->v_exitflags & VR_DEADOUT)) {
      r->v_refflags |= VR_KILL;
      touch(g, self);
      changed = true;
    }
    // A constant passes through a block that does not set the variable.
    if ((r->v_refflags & VR_INCONST) && !(r->v_refflags & (VR_SET | VR_MAYSET)) && !(r->v_exitflags & VR_OUTCONST)) {
      r->v_exitflags |= VR_OUTCONST;
      r->v_outconst = r->v_inconst;
      touch(g, self);
      changed = true;
    }
    bool candidate = false, dropped = false, firstPred = true;
    int64_t value = 0;
    for (uint32_t e = first; e < end; ++e) {
      if (g.pred[e] < 0) {
        // A predecessor the analysis does not see knows no constant.
        dropped = true;
        continue;
      }
      VarRef *pr = g.rec[g.pred[e]];
      if ((pr->v_exitflags & VR_DEADOUT) && !(r->v_refflags & VR_KILL)) {
        pr->v_exitflags &= ~VR_DEADOUT;
        if (!(pr->v_refflags & VR_SET)) pr->v_refflags &= ~VR_KILL;
        touch(g, static_cast<uint32_t>(g.pred[e]));
        changed = true;
      }
      if (b->b_pred[e - first] == b && !(r->v_refflags & VR_SET)) continue;
      if (firstPred) {
        firstPred = false;
        if ((pr->v_exitflags & VR_OUTCONST) && !(r->v_refflags & VR_INCONST)) {
          candidate = true;
          value = pr->v_outconst;
        }
      } else if (candidate && (!(pr->v_exitflags & VR_OUTCONST) || pr->v_outconst != value)) {
        candidate = false;
      }
    }
    // The entry block is also entered from the caller, where nothing is known.
    if (b == entry) dropped = true;
    if (candidate && !dropped) {
      r->v_refflags |= VR_INCONST;
      r->v_inconst = value;
      touch(g, self);
      changed = true;
    }
  }
  return changed;
}

// ---- constant replacement --------------------------------------------------------------------

bool replaceIn(CodeGen &cg, TreeNode *n, const SymbolRecord *var, int64_t value, uint32_t depth);

// The ID of the variable becomes the constant, cut to the node's type.
void toConst(CodeGen &cg, TreeNode *id, int64_t value) {
  id->t_op = OP_CONST;
  id->t_sym = nullptr;
  id->t_val = value;
  id->t_nlevel = 0;
  id->t_flag |= kCompilerConst;
  const_truncate(cg, id->t_type, id);
}

bool replaceIn(CodeGen &cg, TreeNode *n, const SymbolRecord *var, int64_t value, uint32_t depth) {
  if (!n || depth > 4000) return false;
  if (n->t_op == OP_ADDR) return false;
  if (n->t_op == OP_ID) {
    if (n->t_sym != var) return false;
    toConst(cg, n, value);
    return true;
  }
  const uint32_t a = arity(n);
  if (a == NULLARY && n->t_args.empty()) return false;
  bool any = false;
  for (TreeNode *arg : n->t_args) any |= replaceIn(cg, arg, var, value, depth + 1);
  if (a == BINARY) any |= replaceIn(cg, n->t_right, var, value, depth + 1);
  TreeNode *l = n->t_left;
  if (a != UNARY && a != BINARY) return any;
  if (l && l->t_op == OP_ID && l->t_sym == var) {
    // A store to the variable keeps its destination (the ranges replaced
    // hold no store to it; this is a guard).
    const uint32_t props = kOperators[n->t_op].props;
    if (((props & SIDEFX) && !(props & CTLOP)) || n->t_op == OP_CALL) return any;
    n->t_flag |= kReplaced;
    toConst(cg, l, value);
    return true;
  }
  if (n->t_op == OP_CALL && l && l->t_op == OP_ID) return any;
  return replaceIn(cg, l, var, value, depth + 1) || any;
}

// ---- globals used by one function -------------------------------------------------------

// The program-wide facts, made again when the function list grew (level
// copies and late library functions).
const FlowProgram &flowProgram(CodeGen &cg) {
  FlowProgram &fp = cg.emit.flowProgram;
  if (fp.funcCount == cg.funcList.size()) return fp;
  fp.funcCount = cg.funcList.size();
  fp.soleUser.clear();
  fp.addrTaken.clear();
  auto addr = [&](TreeNode *n) {
    if (n->t_op == OP_ADDR && n->t_left && n->t_left->t_op == OP_ID && n->t_left->t_sym)
      fp.addrTaken[n->t_left->t_sym] = true;
  };
  for (SymbolRecord *f : cg.funcList) {
    if (!f->s_func) continue;
    for (TreeNode *t : f->s_func->f_trees)
      tree_walk(t, [&](TreeNode *n) {
        addr(n);
        if (n->t_op != OP_ID || !n->t_sym) return;
        // try_emplace makes no map node for a name already seen.
        auto [it, fresh] = fp.soleUser.try_emplace(n->t_sym, f);
        if (!fresh && it->second != f) it->second = nullptr;
      });
  }
  // Initialisers (a pointer initialised with an object's address).
  for (auto &entry : cg.data.syms)
    for (std::vector<TreeNode *> &record : entry.second.init)
      for (TreeNode *t : record) tree_walk(t, addr);
  return fp;
}

bool globalCandidate(CodeGen &cg, const FlowProgram &prog, const SymbolRecord *func, const SymbolRecord *g) {
  if (g->s_storage != STOR_EXTERN && g->s_storage != STOR_STATIC) return false;
  if (g->s_class != SC_VAR || g->s_discarded) return false;
  const TypeRecord *t = typeUnqual(g->s_type);
  if (!t || t->t_item == T_FTN || t->t_item == T_STRUCT || t->t_item == T_ARRAY) return false;
  if (t->t_item == T_BASIC && t->t_arith == ARITH_BIT) return false;
  // Volatile, const, persistent, EEPROM and every other qualifier: left alone.
  if (typeQuals(g->s_type) != 0) return false;
  if ((g->s_track & TR_VOLATILE) || (g->s_flags & (0x18080 | SF_FAKE))) return false;
  if (g->s_space && g->s_space->v_kind != 1) return false;
  auto user = prog.soleUser.find(g);
  if (user == prog.soleUser.end() || user->second != func) return false;
  if (prog.addrTaken.count(g)) return false;
  auto d = cg.data.syms.find(g);
  return d == cg.data.syms.end() || !d->second.addrTaken;
}

// ---- identical blocks ------------------------------------------------------------------------

uint64_t treeHash(const TreeNode *n, uint32_t depth) {
  if (!n || depth > 64) return 0;
  uint64_t h = n->t_op * 0x9E3779B97F4A7C15ull;
  if (n->t_op == OP_CONST) h ^= static_cast<uint64_t>(n->t_val) * 0xC2B2AE3D27D4EB4Full;
  if (n->t_op == OP_ID) h ^= reinterpret_cast<uintptr_t>(n->t_sym);
  const uint32_t a = arity(n);
  if (a == UNARY || a == BINARY) h = h * 31 + treeHash(n->t_left, depth + 1);
  if (a == BINARY) h = h * 37 + treeHash(n->t_right, depth + 1);
  for (const TreeNode *arg : n->t_args) h = h * 41 + treeHash(arg, depth + 1);
  return h;
}

// Whether two statement trees do the same: every node alike in operator,
// type, value, symbol, text and flags (the rewriter's equality ignores
// types, which tells *(char *)p from *(int *)p no apart).
bool sameTree(const TreeNode *a, const TreeNode *b, uint32_t depth) {
  if (!a || !b) return a == b;
  if (depth > 4000) return false;
  if (a->t_op != b->t_op || a->t_flag != b->t_flag || a->t_val != b->t_val || a->t_sym != b->t_sym ||
      a->t_funptr != b->t_funptr || a->t_swkind != b->t_swkind || a->t_args.size() != b->t_args.size())
    return false;
  if (std::memcmp(&a->t_fval, &b->t_fval, sizeof a->t_fval) != 0) return false;
  if ((a->t_text == nullptr) != (b->t_text == nullptr) || (a->t_text && std::strcmp(a->t_text, b->t_text) != 0))
    return false;
  if (a->t_type != b->t_type && !(a->t_type && b->t_type && type_same(a->t_type, b->t_type))) return false;
  for (size_t i = 0; i < a->t_args.size(); ++i)
    if (!sameTree(a->t_args[i], b->t_args[i], depth + 1)) return false;
  const uint32_t k = arity(a);
  if ((k == UNARY || k == BINARY) && !sameTree(a->t_left, b->t_left, depth + 1)) return false;
  return k != BINARY || sameTree(a->t_right, b->t_right, depth + 1);
}

// A later block with the statements and the successor of an earlier one
// becomes its alias.  The first block (entered from the caller) and the
// last one (the function's end) are never merged.
bool mergeBlocks(FuncBlocks &fb) {
  const size_t n = fb.f_blocks.size();
  if (n <= 2) return false;
  std::unordered_map<uint64_t, std::vector<BasicBlock *>> seen;
  bool merged = false;
  for (size_t j = 0; j + 1 < n; ++j) {
    BasicBlock *b = fb.f_blocks[j];
    uint64_t h = reinterpret_cast<uintptr_t>(b->b_next) * 0x9E3779B97F4A7C15ull + b->b_trees.size();
    for (const TreeNode *t : b->b_trees) h = h * 1099511628211ull + treeHash(t, 0);
    // A block the budget left out stays in the function even when nothing
    // reaches it: it is not merged away.
    if (j == 0 || fb.aliasMap.count(b) || (b->b_flags & B_SKIP)) continue;
    std::vector<BasicBlock *> &same = seen[h];
    BasicBlock *to = nullptr;
    for (BasicBlock *i : same) {
      if (i->b_next != b->b_next || i->b_trees.size() != b->b_trees.size()) continue;
      bool equal = true;
      for (size_t k = 0; equal && k < b->b_trees.size(); ++k) equal = sameTree(i->b_trees[k], b->b_trees[k], 0);
      if (equal) {
        to = i;
        break;
      }
    }
    if (to) {
      fb.aliasMap[b] = to;
      merged = true;
    } else {
      same.push_back(b);
    }
  }
  return merged;
}

}  // namespace

void flow_globals(CodeGen &cg, SymbolRecord *func, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  fb.globals.clear();
  // Code that may run at two levels at once, or interrupt code: no globals.
  if (int_isInterruptFunc(func) || std::popcount(static_cast<uint32_t>(func->s_levels | fp->f_levels)) > 1 ||
      (func->s_track & (TR_STACKED | TR_REENTRANT)))
    return;
  const FlowProgram &prog = flowProgram(cg);
  // At most kMaxGlobals of them, the first named: every block keeps a
  // record per tracked variable, so a function naming thousands of globals
  // would cost blocks times globals.
  std::unordered_set<const SymbolRecord *> seen;
  for (TreeNode *t : fp->f_trees)
    tree_walk(t, [&](TreeNode *n) {
      if (n->t_op != OP_ID || !n->t_sym || fb.globals.size() >= kMaxGlobals) return;
      SymbolRecord *g = n->t_sym;
      if (!seen.insert(g).second) return;
      if (globalCandidate(cg, prog, func, g)) fb.globals.push_back(g);
    });
}

bool repltree(CodeGen &cg, TreeNode *tree, const SymbolRecord *var, int64_t value) {
  return replaceIn(cg, tree, var, value, 0);
}

bool flow_pass(CodeGen &cg, FuncRecord *fp, const RefileFn &refile) {
  FuncBlocks &fb = func_blocks(cg, fp);
  const size_t n = fb.f_blocks.size();
  if (n == 0) return false;
  const Exclusions ex = exclusions(fb);
  if (ex.all) return false;

  // Budget and rescan.
  for (BasicBlock *b : fb.f_blocks) {
    b->b_flags = 0;
    if (b->b_refs.size() * n <= kBudget) {
      rescanBlock(b, fb.globals);
    } else if (n < kBudget) {
      const size_t keep = kBudget / n;
      for (size_t i = keep; i < b->b_refs.size(); ++i) b->b_refs[i]->v_skip |= V_SKIP;
      rescanBlock(b, fb.globals);
    } else {
      b->b_flags |= B_SKIP;
    }
  }

  // The flags only grow or only shrink, so the sweeps end; the bound is
  // a guard.
  const size_t maxSweeps = 4 * kBudget + 16;
  FlowGraph graph = flowGraph(fb);
  for (size_t i = 0; i < maxSweeps && flowSweep(fb, graph); ++i) {
  }

  const bool trace = kvdebug_tracing();
  if (trace) kvdebug_printLine("func_constReplace(%s)", cg.emit.curFunc ? symName(cg.emit.curFunc) : "");
  bool changed = false;
  // Per block: which trees a replacement touched, and each tree as it was
  // (kept until its new form is known to fit); the arrays serve every
  // block in turn.
  std::vector<bool> touched;
  std::vector<TreeNode *> orig;
  for (size_t bi = 0; bi < n; ++bi) {
    BasicBlock *b = fb.f_blocks[bi];
    if (b->b_flags & B_SKIP) {
      if (trace) kvdebug_printLine("\tskipped: B_SKIP");
      continue;
    }
    if (b->b_trees.empty()) {
      if (trace) kvdebug_printLine("\tskipped: no trees");
      continue;
    }
    touched.assign(b->b_trees.size(), false);
    orig.assign(b->b_trees.size(), nullptr);
    bool anyTouched = false;
    auto keepOrig = [&](size_t i) {
      if (!orig[i]) orig[i] = copy_tree(cg, b->b_trees[i]);
    };
    for (VarRef *r : b->b_refs) {
      if (trace) kvdebug_printLine("\tvariable: %s", symName(r->v_sym));
      if (excluded(ex, r->v_sym)) {
        if (trace) kvdebug_printLine("\t\tskipped: T_ADDR");
        continue;
      }
      if (r->v_skip & V_SKIP) {
        if (trace) kvdebug_printLine("\t\tskipped: V_SKIP");
        continue;
      }
      const int last = std::min<int>(r->v_last, static_cast<int>(b->b_trees.size()) - 1);
      // After the last set, which stored a constant.
      if ((r->v_exitflags & VR_OUTCONST) && (r->v_refflags & VR_SET) && !(r->v_refflags & VR_MAYSET) &&
          r->v_lastset < last) {
        for (int i = r->v_lastset + 1; i <= last; ++i) {
          keepOrig(i);
          const bool did = repltree(cg, b->b_trees[i], r->v_sym, r->v_outconst);
          if (trace) kvdebug_printLine("\t\trepltree() => %d", did ? 1 : 0);
          if (did) {
            b->b_trees[i]->t_flag |= kReplaced;
            touched[i] = anyTouched = true;
          }
        }
        r->v_last = r->v_lastset;
      }
      // Before the first set, with a constant on entry.
      if ((r->v_refflags & VR_INCONST) && (r->v_refflags & VR_READ) && !(r->v_refflags & VR_KILL) &&
          r->v_first >= 0) {
        int end;
        if (r->v_refflags & (VR_SET | VR_MAYSET)) {
          end = r->v_firstset;
        } else {
          end = static_cast<int>(b->b_trees.size());
          r->v_firstset = static_cast<int16_t>(end);
        }
        for (int i = r->v_first; i < end && i < static_cast<int>(b->b_trees.size()); ++i) {
          keepOrig(i);
          const bool did = repltree(cg, b->b_trees[i], r->v_sym, r->v_inconst);
          if (trace) kvdebug_printLine("\t\trepltree() => %d", did ? 1 : 0);
          if (did) touched[i] = anyTouched = true;
        }
      }
    }
    if (!anyTouched) {
      // Nothing replaced: the block keeps its trees.
      for (TreeNode *o : orig)
        if (o) free_tree(cg, o);
      continue;
    }
    // The changed trees are lowered, optimised and selected again.
    std::vector<TreeNode *> kept;
    for (size_t i = 0; i < b->b_trees.size(); ++i) {
      TreeNode *t = b->b_trees[i];
      if (!touched[i]) {
        kept.push_back(t);
        if (orig[i]) free_tree(cg, orig[i]);
        continue;
      }
      const bool lastBranch = i + 1 == b->b_trees.size() && t->t_op == OP_CBRANCH;
      std::vector<TreeNode *> list;
      fb.refileUncovered = false;
      refile(t, list);
      if (fb.refileUncovered || !fitsInPlace(list, lastBranch)) {
        // Not a shape this block can hold, or one no pattern covers: the
        // tree stays as it was (and is not a change).
        freeAll(cg, list);
        fb.refileUncovered = false;
        refile(orig[i], list);
        orig[i] = nullptr;
        if (fb.refileUncovered)
          for (TreeNode *u : list) select_statement(cg, fp, u);
        fb.refileUncovered = false;
        kept.insert(kept.end(), list.begin(), list.end());
        continue;
      }
      changed = true;
      free_tree(cg, orig[i]);
      for (TreeNode *s : list) {
        if (s->t_op == OP_JUMP && lastBranch && s->t_left && s->t_left->t_op == OP_CONST) {
          // A branch that is always taken: the block leads to its target.
          if (BasicBlock *to = resolve_block(cg, fp, s->t_left->t_val)) {
            b->b_next = to;
            free_tree(cg, s);
            continue;
          }
        }
        kept.push_back(s);
      }
    }
    b->b_trees = std::move(kept);
  }
  // Identical blocks: the jumps reach the earlier one from the next pass on.
  if (mergeBlocks(fb)) changed = true;
  return changed;
}

void flow_finish(CodeGen &cg, FuncRecord *fp, const RefileFn &refile) {
  FuncBlocks &fb = func_blocks(cg, fp);
  if (fb.f_blocks.empty()) return;
  const Exclusions ex = exclusions(fb);
  for (BasicBlock *b : fb.f_blocks) {
    if (b->b_flags & B_SKIP) continue;
    const int lastIndex = static_cast<int>(b->b_trees.size()) - 1;
    for (VarRef *r : b->b_refs) {
      if (r->v_skip & V_SKIP) continue;
      if ((r->v_refflags & VR_KILL) && (r->v_refflags & VR_READ) && !(r->v_refflags & (VR_SET | VR_MAYSET)) &&
          r->v_first >= 0 && r->v_first <= lastIndex) {
        const TreeNode *t = b->b_trees[r->v_first];
        if (t->t_file) cg.rd.srcFile = t->t_file;
        cg.rd.srcLine = t->t_line;
        msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
        msg_once(748, symName(r->v_sym));
      }
      if (r->v_last > lastIndex) r->v_last = static_cast<int16_t>(lastIndex);
    }
    // Dead stores: the only reference, a plain store, dead at exit.
    std::vector<std::vector<TreeNode *>> lists(b->b_trees.size());
    std::vector<bool> replaced(b->b_trees.size(), false);
    bool any = false;
    for (VarRef *r : b->b_refs) {
      if ((r->v_skip & V_SKIP) || excluded(ex, r->v_sym)) continue;
      if ((r->v_refflags & (VR_KILL | VR_SET)) != (VR_KILL | VR_SET) || !(r->v_exitflags & VR_DEADOUT) ||
          r->v_count != 1 || r->v_firstset < 0 || r->v_firstset > lastIndex)
        continue;
      const size_t i = static_cast<size_t>(r->v_firstset);
      TreeNode *t = b->b_trees[i];
      if (replaced[i] || t->t_op != OP_ASSIGN || !t->t_left || t->t_left->t_op != OP_ID || t->t_left->t_sym != r->v_sym)
        continue;
      if (t->t_file) cg.rd.srcFile = t->t_file;
      cg.rd.srcLine = t->t_line;
      msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
      // The source's effects stay, as statements of their own.
      std::vector<TreeNode *> effects, list;
      tree_to_list(cg, copy_tree(cg, t->t_right), effects);
      fb.refileUncovered = false;
      for (TreeNode *e : effects) refile(e, list);
      if (fb.refileUncovered || !fitsInPlace(list, false)) {
        fb.refileUncovered = false;
        freeAll(cg, list);
        continue;
      }
      for (TreeNode *e : list) {
        e->t_line = t->t_line;
        e->t_file = t->t_file;
      }
      lists[i] = std::move(list);
      free_tree(cg, t);
      replaced[i] = true;
      r->v_count = 0;
      any = true;
    }
    if (!any) continue;
    std::vector<TreeNode *> trees;
    for (size_t i = 0; i < b->b_trees.size(); ++i) {
      if (!replaced[i]) trees.push_back(b->b_trees[i]);
      else trees.insert(trees.end(), lists[i].begin(), lists[i].end());
    }
    b->b_trees = std::move(trees);
  }
}
