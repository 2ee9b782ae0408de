// The per-function flow optimiser: liveness and constant propagation over
// the tracked variables (parameters and autos) of one function's blocks.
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
#include <algorithm>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/rewrite.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

constexpr uint32_t kBudget = 2000;
constexpr uint32_t kOpBitfield = 86, kOpAndAnd = 10, kOpOrOr = 76, kOpQuest = 57;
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

void resetRecord(VarRef *r) {
  r->v_count = 0;
  r->v_first = -1;
  r->v_last = 32767;
  r->v_firstset = -1;
  r->v_lastset = 32767;
  r->v_refflags = 0;
  r->v_exitflags = r->v_kind == uint32_t{STOR_AUTO} ? uint32_t{VR_DEADOUT} : 0u;
}

// One reference on an existing record (a variable without a record in
// this block is ignored).  `node` is the assigning node of a set.
void noteRef(BasicBlock *bp, SymbolRecord *sym, TreeNode *node, bool maybe) {
  auto it = bp->b_reftab.find(sym);
  if (it == bp->b_reftab.end()) return;
  VarRef *r = it->second;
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
void rescanVisit(BasicBlock *bp, TreeNode *n, bool maybe, uint32_t depth) {
  if (!n || depth > 4000) return;
  const uint32_t a = arity(n);
  const uint32_t props = kOperators[n->t_op].props;
  if ((props & SIDEFX) && !(props & CTLOP) && (a == UNARY || a == BINARY) && n->t_left) {
    TreeNode *dst = n->t_left;
    if (dst->t_op == OP_ID && dst->t_sym) {
      if (a == BINARY) rescanVisit(bp, n->t_right, maybe, depth + 1);
      noteRef(bp, dst->t_sym, n, maybe);
      return;
    }
    if (dst->t_op == kOpBitfield && dst->t_left && dst->t_left->t_op == OP_ID && dst->t_left->t_sym) {
      if (a == BINARY) rescanVisit(bp, n->t_right, maybe, depth + 1);
      // A plain store into a bit-field leaves the other bits: a maybe set.
      noteRef(bp, dst->t_left->t_sym, n, maybe || n->t_op == OP_ASSIGN);
      return;
    }
  }
  const bool condRight = n->t_op == kOpAndAnd || n->t_op == kOpOrOr || n->t_op == kOpQuest;
  if (a == BINARY) rescanVisit(bp, n->t_right, maybe || condRight, depth + 1);
  for (TreeNode *arg : n->t_args) rescanVisit(bp, arg, maybe, depth + 1);
  if (n->t_op == OP_ID && n->t_sym) noteRef(bp, n->t_sym, nullptr, false);
  if (a == UNARY || a == BINARY) rescanVisit(bp, n->t_left, maybe, depth + 1);
}

void rescanBlock(BasicBlock *bp) {
  for (VarRef *r : bp->b_refs)
    if (!(r->v_skip & V_SKIP)) resetRecord(r);
  for (size_t i = 0; i < bp->b_trees.size() && i < 32767; ++i) {
    bp->b_curtree = static_cast<uint16_t>(i);
    rescanVisit(bp, bp->b_trees[i], false, 0);
  }
}

VarRef *recordOf(BasicBlock *b, const SymbolRecord *s) {
  auto it = b->b_reftab.find(s);
  return it == b->b_reftab.end() ? nullptr : it->second;
}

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

// One sweep over every block and record; true when a flag changed.
bool flowSweep(FuncBlocks &fb) {
  bool changed = false;
  for (BasicBlock *b : fb.f_blocks) {
    for (VarRef *r : b->b_refs) {
      const SymbolRecord *s = r->v_sym;
      if (skipped(b, r)) {
        // Left out by the budget: the variable may be read on entry.
        for (BasicBlock *p : b->b_pred) {
          VarRef *pr = recordOf(p, s);
          if (skipped(p, pr) || !(pr->v_exitflags & VR_DEADOUT)) continue;
          pr->v_exitflags &= ~VR_DEADOUT;
          if (!(pr->v_refflags & VR_SET)) pr->v_refflags &= ~VR_KILL;
          changed = true;
        }
        continue;
      }
      // Dead at entry: neither read nor killed here, and dead at exit.
      if (!(r->v_refflags & (VR_READ | VR_KILL)) && (r->v_exitflags & VR_DEADOUT)) {
        r->v_refflags |= VR_KILL;
        changed = true;
      }
      // A constant passes through a block that does not set the variable.
      if ((r->v_refflags & VR_INCONST) && !(r->v_refflags & (VR_SET | VR_MAYSET)) &&
          !(r->v_exitflags & VR_OUTCONST)) {
        r->v_exitflags |= VR_OUTCONST;
        r->v_outconst = r->v_inconst;
        changed = true;
      }
      bool candidate = false, dropped = false, first = true;
      int64_t value = 0;
      for (BasicBlock *p : b->b_pred) {
        VarRef *pr = recordOf(p, s);
        if (skipped(p, pr)) {
          // A predecessor the analysis does not see knows no constant.
          dropped = true;
          continue;
        }
        if ((pr->v_exitflags & VR_DEADOUT) && !(r->v_refflags & VR_KILL)) {
          pr->v_exitflags &= ~VR_DEADOUT;
          if (!(pr->v_refflags & VR_SET)) pr->v_refflags &= ~VR_KILL;
          changed = true;
        }
        if (p == b && !(r->v_refflags & VR_SET)) continue;
        if (first) {
          first = false;
          if ((pr->v_exitflags & VR_OUTCONST) && !(r->v_refflags & VR_INCONST)) {
            candidate = true;
            value = pr->v_outconst;
          }
        } else if (candidate && (!(pr->v_exitflags & VR_OUTCONST) || pr->v_outconst != value)) {
          candidate = false;
        }
      }
      // The entry block is also entered from the caller, where nothing is known.
      if (b == fb.f_blocks.front()) dropped = true;
      if (candidate && !dropped) {
        r->v_refflags |= VR_INCONST;
        r->v_inconst = value;
        changed = true;
      }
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

}  // namespace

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
      rescanBlock(b);
    } else if (n < kBudget) {
      const size_t keep = kBudget / n;
      for (size_t i = keep; i < b->b_refs.size(); ++i) b->b_refs[i]->v_skip |= V_SKIP;
      rescanBlock(b);
    } else {
      b->b_flags |= B_SKIP;
    }
  }

  // The flags only grow or only shrink, so the sweeps end; the bound is
  // a guard.
  const size_t maxSweeps = 4 * kBudget + 16;
  for (size_t i = 0; i < maxSweeps && flowSweep(fb); ++i) {
  }

  const bool trace = kvdebug_tracing();
  if (trace) kvdebug_printLine("func_constReplace(%s)", cg.emit.curFunc ? symName(cg.emit.curFunc) : "");
  bool changed = false;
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
    std::vector<bool> touched(b->b_trees.size(), false);
    // Each tree as it was, kept until its new form is known to fit.
    std::vector<TreeNode *> orig(b->b_trees.size(), nullptr);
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
            touched[i] = true;
            changed = true;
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
          if (did) {
            touched[i] = true;
            changed = true;
          }
        }
      }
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
      refile(t, list);
      if (!fitsInPlace(list, lastBranch)) {
        // Not a shape this block can hold: the tree stays as it was.
        freeAll(cg, list);
        refile(orig[i], list);
        orig[i] = nullptr;
        kept.insert(kept.end(), list.begin(), list.end());
        continue;
      }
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
      for (TreeNode *e : effects) refile(e, list);
      if (!fitsInPlace(list, false)) {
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
