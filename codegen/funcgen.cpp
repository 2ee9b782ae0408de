// Per-function generation: one function from its statement trees to a
// selected, linked and measured set of basic blocks.  The trees are copied
// and filed into blocks (each selected on the way), the blocks are linked
// until nothing changes, and a dry run with output suppressed measures the
// function's temporary area and learns the bank and register facts that
// hold at each block's end.  The function writer later replays the same
// blocks with output on.
#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/facts.h"
#include "codegen/rewrite.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "common/alert.h"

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
    // callee once).
    const CallRecord *from = caller->s_calls;
    if (from && callee->s_calls &&
        std::find(from->c_callees.begin(), from->c_callees.end(), callee->s_calls) != from->c_callees.end())
      return;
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

// A value that a call leaves in W or in its parameter area does not live
// through another call, whose frame may share that memory, and an argument
// already stored in a callee's parameter area does not live through a call
// made by a later argument.  Until such values are held in temporaries
// (hoisted), a statement that needs one is refused rather than compiled
// into code that loses the value.
// A call in the arguments of a direct call whose frame is placed below the
// outer callee's (a call or placement-order arc from it: a frame's base
// lies above its callees') does not touch the arguments already stored there.
bool argCallsPlacedBelow(CodeGen &cg, SymbolRecord *caller, const TreeNode *call) {
  if (!caller || !caller->s_func || !call->t_left || call->t_left->t_op != OP_ID || !call->t_left->t_sym) return false;
  const uint32_t levels = caller->s_levels ? caller->s_levels : caller->s_func->f_levels;
  SymbolRecord *outer = funcForLevel(cg, call->t_left->t_sym, levels);
  if (!outer->s_calls || (outer->s_track & TR_STACKED)) return false;
  const std::vector<CallRecord *> &below = outer->s_calls->c_callees;
  bool placed = true;
  tree_walk(call->t_right, [&](TreeNode *m) {
    if (m->t_op != OP_CALL) return;
    SymbolRecord *inner = m->t_left && m->t_left->t_op == OP_ID && m->t_left->t_sym
                              ? funcForLevel(cg, m->t_left->t_sym, levels) : nullptr;
    placed &= inner && inner->s_calls && !(inner->s_track & TR_STACKED) &&
              std::find(below.begin(), below.end(), inner->s_calls) != below.end();
  });
  return placed;
}

bool callsConflict(CodeGen &cg, SymbolRecord *caller, TreeNode *root) {
  constexpr uint32_t kCallArgs = 87;
  static const uint32_t kSemi = static_cast<uint32_t>(icodeKeyword(";"));
  bool bad = false;
  tree_walk(root, [&](TreeNode *n) {
    if (bad) return;
    if (n->t_op == OP_CALL) {
      const TreeNode *args = n->t_right;
      if (args && args->t_op == kCallArgs && args->t_args.size() >= 2 && !argCallsPlacedBelow(cg, caller, n))
        for (TreeNode *a : args->t_args) bad |= hasCall(a);
      return;
    }
    if ((kOperators[n->t_op].props & ARITY) != BINARY || n->t_op == OP_COMMA || n->t_op == kSemi) return;
    if (n->t_op == kCallArgs) return;
    bad = n->t_left && n->t_right && hasCall(n->t_left) && hasCall(n->t_right);
  });
  return bad;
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
  FuncBlocks &fb = func_blocks(cg, fp);
  msg_setPosition(sym->s_filename, &sym->s_line, nullptr, nullptr);

  if (!fp->f_trees.empty()) {
    cg.sel.funcUsed = RegisterSet{};
    cg.sel.freeRegs = cg.sel.allocatable;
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
                std::strncmp(symCallName(n->t_left->t_sym), "___", 3) == 0)
              usedby_add(cg, n->t_left->t_sym, sym);
          });
          if (callsConflict(cg, sym, s)) msg(712);
          block_add_tree(cg, fp, s);
        }
    }
    blocks_finish(cg, fp);
  }
  for (SymbolRecord *a : sym->s_autos)
    if (a->s_refcount) a->s_track |= TR_REFERENCED;

  blocks_link_jumps(cg, fp);
  for (uint32_t pass = 0; pass < kMaxLinkPasses; ++pass) {
    bool progress = blocks_link(cg, fp);
    if (cg.opt.optLevel >= 1 && blocks_remove_unreachable(cg, fp)) progress = true;
    if (!progress) break;
  }
  // The flow graph as it stands after the last removal.
  blocks_link(cg, fp);

  calls->c_flags |= CF_GENERATED;
  KnownState &ks = cg.tmpl.facts;
  ks.factsUsed = 1;
  ks.known = ks.values = 0;
  ks.used = ks.changed = ~uint64_t{0};
  cg.sel.tempMax = 0;
  temp_reset(cg);

  emit_blocks(cg, fp, 2);
  blocks_propagate(cg, fp);
  fb.tempSize = (sym->s_track & TR_STACKED) ? 0 : cg.sel.tempMax;
  // The frame holds the temporaries the code uses.
  sym->s_tempsize = fb.tempSize;
  frame_of(cg, sym).tempsize = fb.tempSize;
  // The registers its code uses, for its entry code and its callers.
  sym->s_regsused = regset_real(cg, fb.usedRegs);
  fb.generated = true;
}
