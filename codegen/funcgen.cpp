// Per-function generation: one function from its statement trees to a
// selected, linked and measured set of basic blocks.  The trees are copied
// and filed into blocks (each selected on the way), the blocks are linked
// until nothing changes, and a dry run with output suppressed measures the
// function's temporary area and learns the bank and register facts that
// hold at each block's end.  The function writer later replays the same
// blocks with output on.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/facts.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "codegen/trial.h"
#include "codegen/whole.h"
#include "common/alert.h"
#include "common/asciitext.h"

namespace {

// c_flags bit of a generated function.
constexpr uint16_t CF_GENERATED = 0x20;
// s_track bit of an auto that is referenced.
constexpr uint32_t TR_REFERENCED = 0x1;
// Linking passes of one function; each pass that makes progress forwards
// a label, changes a successor or removes a block, so a function settles
// well within this.
constexpr uint32_t kMaxLinkPasses = 10000;

// A call that the rewrite by pattern made (of a runtime helper) joins the
// call graph here: the callee is generated in a later pass of the
// allocation loop, with its frame placed like any other.
void noteLateCalls(CodeGen &cg, SymbolRecord *caller, TreeNode *root) {
  tree_walk(root, [&](TreeNode *n) {
    if (n->t_op != OP_CALL || !n->t_left || n->t_left->t_op != OP_ID) return;
    SymbolRecord *callee = n->t_left->t_sym;
    if (!callee || !callee->s_func) return;
    // Calls the call graph already has are left alone (an arc counts its
    // callee once), except that a call whose result is used now keeps the
    // callee's return value, which an earlier call as a statement did not.
    const CallRecord *from = caller->s_calls;
    if (from && callee->s_calls &&
        std::find(from->c_callees.begin(), from->c_callees.end(), callee->s_calls) != from->c_callees.end()) {
      if (n != root) {
        callee->s_flags |= SF_RETUSED;
        callee->s_calls->c_flags |= CF_RETUSED;
      }
      return;
    }
    // Unreached until now: it is in no generation list yet.
    const bool late = callee->s_refcount == 0;
    call_addArc(cg, caller, callee, n != root);
    if (late) cg.whole.lateCallees.push_back(callee);
  });
}

bool hasCall(TreeNode *t) {
  bool found = false;
  tree_walk(t, [&](TreeNode *n) { found |= n->t_op == OP_CALL; });
  return found;
}

// The statements a rewritten statement becomes: values that would not live
// through a call are held in temporaries first.  A statement with calls
// that nothing covers is tried once more with every call result it uses as
// an operand read from a temporary, which the plain assignment patterns
// store.
// A statement that is only a constant (what a branch on a constant false
// condition leaves) or only a variable that is not volatile (what a store
// of a variable into itself leaves: one arm of x = c ? x : y, or a store
// the flow optimiser found dead) has nothing to do.
bool generatesNothing(const TreeNode *s) {
  if (s->t_op == OP_CONST) return true;
  return s->t_op == OP_ID && s->t_sym && !(typeQuals(s->t_type) & Q_VOLATILE) &&
         !(s->t_sym->s_type && (typeQuals(s->t_sym->s_type) & Q_VOLATILE));
}

// Whether a second dry run from the same entry facts measures what the
// first did.  A dry run emits the blocks from the block entry facts the
// run before left, then propagates and emits again until they settle; once
// they have settled, the last emission started from the entries it left,
// so a later run starts where that one ended and ends there too (its
// temporaries are those of that last emission, at most the first run's
// maximum; its registers are among those already counted).  That holds
// while the run gave out no labels or messages (a repeat would give out
// more) and the emission reads nothing else that changes between the runs:
// no call (the callee's exit facts may have changed, and in the facts
// passes its site feeds the callee's entry facts) and no switch (its
// lowering takes new labels at every run).
bool dryRunRepeatable(CodeGen &cg, FuncRecord *fp) {
  bool plain = true;
  for (BasicBlock *b : func_blocks(cg, fp).f_blocks)
    for (TreeNode *t : b->b_trees)
      tree_walk(t, [&](TreeNode *n) {
        plain = plain && n->t_op != OP_CALL && n->t_op != tmplop::CALLZAP && n->t_op != OP_SWITCH;
      });
  return plain;
}

// A dry run of a function's blocks from its entry facts (output
// suppressed), with the block facts propagated: the bytes of temporaries
// its code uses.
// The function's facts remember where the run started and whether a
// repeat of it would measure the same.
uint32_t dryRun(CodeGen &cg, SymbolRecord *sym, FuncRecord *fp) {
  KnownState &ks = cg.tmpl.facts;
  ks.factsUsed = 1;
  const auto start = facts_startOf(cg, sym);
  std::tie(ks.known, ks.values) = start;
  ks.used = ks.changed = ~uint64_t{0};
  cg.sel.tempMax = 0;
  temp_reset(cg);
  const EmitMark before = emit_mark(cg);
  emit_blocks(cg, fp, 2);
  const EmitMark first = emit_mark(cg);
  const bool settled = blocks_propagate(cg, fp, first == before);
  FuncFacts &ff = facts_of(cg, sym);
  ff.dryRepeatable = settled && emit_mark(cg) == before && dryRunRepeatable(cg, fp);
  std::tie(ff.dryMask, ff.dryValues) = start;
  return (sym->s_track & TR_STACKED) ? 0 : cg.sel.tempMax;
}

void fileStatement(CodeGen &cg, SymbolRecord *sym, FuncRecord *fp, TreeNode *s) {
  // A return value whose pointer class the whole-program pass sized only
  // after the returns were rebuilt: one byte travels in W, a wider one is
  // left in the function's parameter area, where its callers read it.
  // The returned expression takes the sized type: an address, a constant or
  // a conversion is simply retyped; a pointer object of another class is
  // converted (widened from what it may point to).
  const TypeRecord *ft = s->t_op == OP_FORCE && s->t_left ? typeUnqual(sym->s_type) : nullptr;
  TypeRecord *rt = ft && ft->t_item == T_FTN ? ft->t_next : nullptr;
  if (rt && typeUnqual(rt) && typeUnqual(rt)->t_item == T_PTR) {
    TreeNode *v = s->t_left;
    if (typeSizeof(rt) != typeSizeof(v->t_type)) {
      if (v->t_op == OP_ADDR || v->t_op == OP_CONST || v->t_op == OP_CONV) v->t_type = rt;
      else s->t_left = make_node(cg, OP_CONV, v, new_type_node(cg, rt));
    }
    s->t_type = rt;
    SymbolRecord *area = funcParamAreaSym(cg, sym);
    if (rt && area && !mach_retvInW(cg, sym) && !(sym->s_track & (TR_REENTRANT | TR_STACKED))) {
      TreeNode *dest = new_node(cg, OP_ID);
      dest->t_sym = area;
      dest->t_type = rt;
      TreeNode *a = new_node(cg, OP_ASSIGN);
      a->t_left = dest;
      a->t_right = s->t_left;
      a->t_type = rt;
      a->t_file = s->t_file;
      a->t_line = s->t_line;
      a->t_note = s->t_note;
      s->t_left = nullptr;
      free_tree(cg, s);
      s = a;
    }
  }
  std::vector<TreeNode *> first, list;
  bool ok = hoist_calls(cg, s, first, false);
  for (TreeNode *t : first) {
    if (ok && hasCall(t) && select_tree(cg, t, cg.patterns->goalCode, cg.sel.freeRegs) != 0) ok = hoist_calls(cg, t, list, true);
    else list.push_back(t);
  }
  if (!ok) msg(712);
  for (TreeNode *t : list) {
    noteLateCalls(cg, sym, t);
    block_add_tree(cg, fp, t);
  }
}

}  // namespace

void func_generate(CodeGen &cg, SymbolRecord *sym) {
  // A target without patterns lays functions out without generating them.
  if (!cg.patterns || cg.patterns->recordCount <= 1) return;
  EmitState &e = cg.emit;
  CallRecord *calls = sym->s_calls;
  if (!calls || !(calls->c_flags & CF_FUNCTION)) return;
  FuncRecord *fp = sym->s_func;
  if (!fp) return;

  e.curFunc = cg.sel.func = cg.tmpl.func = sym;
  // The tree passes work in this function: their temporaries are its
  // autos, and library code is recognised.
  cg.rw.func = sym;
  cg.rw.tempNext = 0;
  blocks_reset(cg, fp);
  ranges_reset(cg, fp);
  FuncBlocks &fb = func_blocks(cg, fp);
  msg_setPosition(sym->s_filename, &sym->s_line, nullptr, nullptr);
  const bool flow = cg.opt.optLevel >= 1 && !(typeQuals(sym->s_type) & Q_MINTZL) && !(cg.opt.mintzl & 2);
  if (flow) flow_globals(cg, sym, fp);

  if (!fp->f_trees.empty()) {
    cg.sel.funcUsed = RegisterSet{};
    cg.sel.freeRegs = cg.sel.allocatable;
    params_enterRegs(sym);
    for (TreeNode *t : fp->f_trees) {
      // A copy is lowered into simple statements, each optimised and filed.
      std::vector<TreeNode *> list;
      if (t->t_file) cg.rd.srcFile = t->t_file;
      cg.rd.srcLine = t->t_line;
      msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
      const bool dropped = tree_to_list(cg, copy_tree(cg, t), list);
      if (list.empty() && !(sym->s_flags & SF_LIBRARY) && t->t_op != OP_LABEL && t->t_op != OP_ENDLABEL)
        msg_once(759);
      else if (dropped && !(sym->s_flags & SF_LIBRARY))
        msg_once(760);
      // Optimised and rewritten by pattern (operations the runtime's
      // helpers do become calls of them) before selection.
      for (TreeNode *s : list)
        if ((s = rewrite_until_stable(cg, s))) {
          if (generatesNothing(s)) {
            free_tree(cg, s);
            continue;
          }
          noteLateCalls(cg, sym, s);
          // A helper called in another call's arguments (o(a % b)) orders
          // the frames like any argument call: the outer callee's
          // parameters must not share memory with the helper's result.
          callarcs_addArgOrder(cg, sym, s);
          // The runtime's helpers a rewrite calls make this function
          // depend on where their parameter areas are placed (as the
          // functions its own trees call do): it is generated again when
          // one of them moves.
          tree_walk(s, [&](TreeNode *n) {
            if (n->t_op == OP_CALL && n->t_left && n->t_left->t_op == OP_ID && n->t_left->t_sym &&
                text_hasPrefix(symCallName(n->t_left->t_sym), "___"))
              usedby_add(cg, n->t_left->t_sym, sym);
          });
          fileStatement(cg, sym, fp, s);
        }
    }
    blocks_finish(cg, fp);
  }
  for (SymbolRecord *a : sym->s_autos)
    if (a->s_refcount) a->s_track |= TR_REFERENCED;

  // A tree the flow optimiser changed goes through lowering, the tree
  // passes and selection again.
  const RefileFn refile = [&](TreeNode *t, std::vector<TreeNode *> &out) {
    std::vector<TreeNode *> list;
    tree_to_list(cg, t, list);
    for (TreeNode *s : list)
      if ((s = rewrite_until_stable(cg, s)) && s->t_op != OP_EMPTY) {
        if (generatesNothing(s)) {
          free_tree(cg, s);
          continue;
        }
        noteLateCalls(cg, sym, s);
        // A changed tree without a cover is reported by the optimiser's
        // fallback to the original, if that has none either.
        if (!select_statement(cg, fp, s, false)) fb.refileUncovered = true;
        out.push_back(s);
      }
  };

  blocks_link_jumps(cg, fp);
  for (uint32_t pass = 0; pass < kMaxLinkPasses; ++pass) {
    bool progress = blocks_link(cg, fp);
    if (cg.opt.optLevel >= 1 && blocks_remove_unreachable(cg, fp)) progress = true;
    // Each pass that replaces a read leaves one read fewer, so this ends.
    if (flow && flow_pass(cg, fp, refile)) progress = true;
    if (!progress) break;
  }
  // The flow graph as it stands after the last removal.
  blocks_link(cg, fp);
  if (flow) flow_finish(cg, fp, refile);
  // Registers for variables where the target offers one, then every block
  // tried under them: the blocks' and the function's used registers.
  ranges_allocate(cg, fp);
  blocks_trialAll(cg, fp);

  calls->c_flags |= CF_GENERATED;
  fb.tempSize = dryRun(cg, sym, fp);
  // The frame holds the temporaries the code uses.
  sym->s_tempsize = fb.tempSize;
  frame_of(cg, sym).tempsize = fb.tempSize;
  // The registers its code uses, for its entry code and its callers.
  sym->s_regsused = regset_real(cg, fb.usedRegs);
  fb.generated = true;
}

bool func_regen(CodeGen &cg, SymbolRecord *sym) {
  if (!cg.patterns || cg.patterns->recordCount <= 1) return false;
  FuncRecord *fp = sym->s_func;
  if (!fp || !sym->s_calls || !(sym->s_calls->c_flags & CF_GENERATED)) return false;
  EmitState &e = cg.emit;
  FuncBlocks &fb = func_blocks(cg, fp);
  if (!fb.generated) return false;
  e.curFunc = cg.sel.func = cg.tmpl.func = sym;
  cg.rw.func = sym;
  msg_setPosition(sym->s_filename, &sym->s_line, nullptr, nullptr);
  // The same run as the last one measures the same.
  const FuncFacts &ff = facts_of(cg, sym);
  if (ff.dryRepeatable && facts_startOf(cg, sym) == std::make_pair(ff.dryMask, ff.dryValues)) return false;
  // Other bank selections may ask for other temporaries: a frame that is
  // now too small makes the function's frame be placed again.
  const uint32_t temps = dryRun(cg, sym, fp);
  sym->s_regsused = regset_real(cg, fb.usedRegs);
  if (temps <= fb.tempSize) return false;
  fb.tempSize = temps;
  sym->s_tempsize = temps;
  frame_of(cg, sym).tempsize = temps;
  return true;
}
