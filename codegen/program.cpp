// The whole-program driver: rebuilding statement trees, the call graph from
// the calls in them and from -Q, the functions never called, the generation
// list, and the allocation loop handing each function to per-function
// generation until nothing changes.  Both loops are bounded and end the run
// with a fatal message when they do not settle.
#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"

namespace {

constexpr uint32_t kMaxPasses = 99;

// Rebuilds a function's trees from its statement lists.
void reBuild(CodeGen &cg, FuncRecord *f) {
  for (TreeNode *t : f->f_trees) free_tree(cg, t);
  f->f_trees.clear();
  for (const std::vector<TreeNode *> &list : f->f_lists) {
    if (TreeNode *t = buildtree(cg, list)) f->f_trees.push_back(t);
    else msg(714);
  }
}

void rebuildAll(CodeGen &cg) {
  for (SymbolRecord *s : cg.funcList)
    if (s->s_func) reBuild(cg, s->s_func);
}

// Call arcs of one function from the calls in its trees.
void addCallArcs(CodeGen &cg, SymbolRecord *func) {
  for (TreeNode *root : func->s_func->f_trees) {
    tree_walk(root, [&](TreeNode *n) {
      if (n->t_op != OP_CALL || !n->t_left) return;
      const bool used = n != root;
      if (used) n->t_flag |= TN_USED;
      if (n->t_left->t_op == OP_ID && n->t_left->t_sym) call_addArc(cg, func, n->t_left->t_sym, used);
    });
  }
}

void countVisit(CodeGen &, SymbolRecord *s, uint32_t, void *) {
  s->s_refcount++;
  s->s_track &= ~TR_UNREACHED;
}

}  // namespace

void gen_function(CodeGen &cg, SymbolRecord *func) {
  FuncRecord *f = func->s_func;
  if (!f) return;
  msg_setPosition(func->s_filename, &func->s_line, nullptr, nullptr);
  reBuild(cg, f);
  f->f_generations++;
  func_generate(cg, func);
}

void gen_program(CodeGen &cg) {
  int_buildVectors(cg);
  SymbolRecord *mainSym = symFind(cg, "_main");
  if (!mainSym || !mainSym->s_func) {
    if (cg.opt.firstRun) return;
    msg_fatal(1091, "_main");
  }
  // Minimum area sizes from -N, for functions that exist.
  for (const NameSizes &n : cg.opt.nTable)
    if (SymbolRecord *s = symFind(cg, n.name); s && typeIsFunction(s->s_type)) {
      s->s_autosize = std::max(s->s_autosize, n.autos);
      s->s_parsize = std::max(s->s_parsize, n.params);
    }
  for (const CallPair &q : cg.opt.qTable) {
    SymbolRecord *caller = symLookup(cg, q.caller), *callee = symLookup(cg, q.callee);
    for (SymbolRecord *s : {caller, callee})
      if (!s->s_func && !typeIsFunction(s->s_type)) s->s_type = typeDerive(cg, cg.tyInt, T_FTN);
    new_callrec(cg, caller);
    new_callrec(cg, callee);
    call_addArc(cg, caller, callee, false);
  }

  // Call graph and pointer graph.
  cg.phase = 1;
  rebuildAll(cg);
  for (SymbolRecord *s : cg.funcList) addCallArcs(cg, s);
  for (SymbolRecord *s : cg.funcList)
    if (s->s_func)
      for (TreeNode *t : s->s_func->f_trees) pointCollectTree(cg, t, s);
  for (cg.pointGraphPasses = 0;; ++cg.pointGraphPasses) {
    if (cg.pointGraphPasses >= kMaxPasses) msg_fatal(2213);
    rebuildAll(cg);
    if (!pointGraphComplete(cg)) break;
  }
  pointGraphFinish(cg);
  rebuildAll(cg);
  for (SymbolRecord *s : cg.funcList) pointAddIndirectCallArcs(cg, s);

  // Functions never called.
  for (SymbolRecord *s : cg.funcList) {
    s->s_track |= TR_UNREACHED;
    s->s_refcount = 0;
  }
  callgraph_walkLevels(cg, countVisit, nullptr);
  // Functions entered from outside the C program count as called.
  for (const auto &b : cg.opt.bTable)
    if (SymbolRecord *s = symFind(cg, b.first); s && s->s_func) s->s_refcount += b.second;
  for (SymbolRecord *s : cg.funcList) {
    if (s->s_refcount || cg.opt.firstRun || (s->s_flags & SF_LIBRARY)) continue;
    msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr);
    msg((typeQuals(s->s_type) & 0x100) ? 2053 : 520, s->s_basename);
  }
  if (cg.opt.firstRun) return;
  prepareAllocation(cg);
  pointResizePtrs(cg);

  // The generation list.
  cg.genList.clear();
  for (SymbolRecord *s : cg.funcList) {
    if (s->s_refcount) cg.genList.push_back(s);
    else if (cg.opt.optLevel < 2 && !(s->s_track & TR_STACKED) && !(s->s_flags & SF_LIBRARY) &&
             cg.opt.stackModel != STACK_REENTRANT)
      cg.genList.push_back(s);
  }

  // The allocation loop: generate until no function needs another pass.
  cg.phase = 3;
  for (cg.allocPasses = 1;; ++cg.allocPasses) {
    if (cg.allocPasses > kMaxPasses) msg_fatal(2214);
    for (SymbolRecord *s : cg.genList) gen_function(cg, s);
    if (msg_hasErrors()) return;
    const bool redo = false;  // nothing changes sizes or spaces before selection exists
    if (!redo) break;
  }
  cg.phase = 6;
  // The measuring runs of generation are over: everything from here is written.
  cg.suppressOutput = false;
  emitInitialisers(cg);
  if (msg_hasErrors()) return;
  write_functions(cg);
}
