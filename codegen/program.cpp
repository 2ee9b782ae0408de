// The whole-program driver: rebuilding statement trees, the call graph from
// the calls in them and from -Q, the functions never called, the generation
// list, and the allocation loop handing each function to per-function
// generation until nothing changes.  Both loops are bounded and end the run
// with a fatal message when they do not settle.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/facts.h"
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
  if (f->f_funcsym) stack_shadowParams(cg, f->f_funcsym);
}

void rebuildAll(CodeGen &cg) {
  for (SymbolRecord *s : cg.funcList)
    if (s->s_func) reBuild(cg, s->s_func);
}

// What rebuildAll does beside the trees, for a pass whose trees nothing
// would read before the next rebuild: the message for each list that is
// no tree, and the parameters' working copies.
void rebuildAllButTrees(CodeGen &cg) {
  for (SymbolRecord *s : cg.funcList) {
    FuncRecord *f = s->s_func;
    if (!f) continue;
    for (const std::vector<TreeNode *> &list : f->f_lists)
      if (!buildtree_isTree(list)) msg(714);
    if (f->f_funcsym) stack_shadowParams(cg, f->f_funcsym);
  }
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

// The calls a function's freshly built trees can hold, read off its
// statement lists: a tree's call nodes are made only from its list's call
// words, and a call's first operand is built from the word after it (a
// name there is a leaf, which stays the call's operand).  A list whose
// call is folded away counts too, so this may only say more than the
// trees hold, never less (the parameter copies a rebuild puts first are
// assignments of names).
struct ListCalls {
  bool any = false;       // a call
  bool indirect = false;  // a call of something other than a name
};

ListCalls listCalls(const FuncRecord *f) {
  ListCalls c;
  for (const std::vector<TreeNode *> &list : f->f_lists)
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->t_op == OP_CALL) {
        c.any = true;
        if (i + 1 >= list.size() || list[i + 1]->t_op != OP_ID) {
          c.indirect = true;
          return c;
        }
      }
  return c;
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
  rebuild_returns(cg, func);
  rebuild_shortenAssignments(cg, func);
  rebuild_paramEntry(cg, func);
  f->f_generations++;
  func_generate(cg, func);
}

namespace {

void refVisitFunc(CodeGen &cg, SymbolRecord *f) {
  if (!f->s_func) return;
  for (TreeNode *t : f->s_func->f_trees) ref_mark(cg, t, f);
}

void resetRefs(CodeGen &cg) {
  for (SymbolRecord *s : cg.allSymbols)
    if (!typeIsFunction(s->s_type)) s->s_refcount = 0;
}

void markAllRefs(CodeGen &cg) {
  resetRefs(cg);
  for (SymbolRecord *f : cg.funcList)
    if (f->s_refcount || frame_of(cg, f).isCopy) refVisitFunc(cg, f);
}

void countReached(CodeGen &cg) {
  for (SymbolRecord *s : cg.funcList) {
    s->s_track |= TR_UNREACHED;
    s->s_refcount = 0;
  }
  whole_walkLevels(cg, countVisit, nullptr);
  for (const auto &b : cg.opt.bTable)
    if (SymbolRecord *s = symFind(cg, b.first); s && s->s_func) s->s_refcount += b.second;
}

// The whole rebuild: level copies, parameter sizes, trees, stack models.
void rebuildPass(CodeGen &cg) {
  if (cg.pointGraphComplete && func_duplicate(cg)) {
    // New copies need their trees and arcs before the levels settle.
    rebuildAll(cg);
    stack_models(cg);
    levels_mark(cg);
  }
  param_sizes(cg);
  rebuildAll(cg);
  stack_models(cg);
}

void makeGenList(CodeGen &cg) {
  cg.genList.clear();
  for (SymbolRecord *s : cg.funcList) {
    if (s->s_refcount) cg.genList.push_back(s);
    else if (s->s_track & TR_ADDRTAKEN) continue;
    else if (cg.opt.optLevel < 2 && !(s->s_track & TR_STACKED) && !(s->s_flags & SF_LIBRARY) &&
             cg.opt.stackModel != STACK_REENTRANT && !frame_of(cg, s).isCopy)
      cg.genList.push_back(s);
  }
}

std::vector<SymbolRecord *> globalsList(CodeGen &cg) {
  std::vector<SymbolRecord *> v, queue = cg.allocList;
  // Once the program data has made its variable lists, they hold the objects.
  if (queue.empty())
    for (const auto *list : {&cg.data.constList, &cg.data.nvList, &cg.data.uninitList, &cg.data.initList})
      queue.insert(queue.end(), list->begin(), list->end());
  for (SymbolRecord *s : queue)
    if (!s->s_discarded && !typeIsFunction(s->s_type) && s->s_class == SC_VAR) v.push_back(s);
  return v;
}

// The spaces of every global, placed from scratch by the placement.
void allocateAll(CodeGen &cg) {
  WholeState &w = cg.whole;
  varsAllocate(cg, true);
  w.framePlacement = true;
  for (VarSpace *s : cg.stackSpaces) s->v_stackhigh = 0;
  for (VarSpace *s : cg.spaceList) s->v_bytes = s->v_bits = s->v_nvbits = 0;
  varspaceSumUsage(cg);
  levels_allocate(cg);
  varsAllocate(cg, false);
}

}  // namespace

void gen_program(CodeGen &cg) {
  WholeState &w = cg.whole;
  w.framePlacement = cg.opt.addrqual == AQ_IGNORE || cg.opt.addrqual == AQ_REJECT;
  if (!cg.opt.undefints.empty()) undefint_parse(cg, cg.opt.undefints.c_str());
  if (!cg.opt.ivtinit.empty()) ivtbase_parse(cg, cg.opt.ivtinit.c_str());
  int_buildVectors(cg);
  SymbolRecord *mainSym = symFind(cg, "_main");
  // Without RAM classes from the device the DATA space stands for all of
  // data memory, unbounded.
  if (cg.stackSpaces.empty()) {
    cg.spData->v_flags |= VF_CSTACK;
    cg.stackSpaces.push_back(cg.spData);
  }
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
  int_collect(cg);
  // Qualifiers and absolute addresses of the finished declarations.
  for (SymbolRecord *s : cg.allocList)
    if (!s->s_discarded && s->s_class == SC_VAR && !typeIsFunction(s->s_type)) apply_qualifiers(cg, s);
  for (SymbolRecord *f : cg.funcList)
    for (SymbolRecord *a : f->s_autos) apply_qualifiers(cg, a);
  for (SymbolRecord *s : cg.allocList)
    if (s->s_flags & SF_HASVALUE) w.initialised.insert(s);

  // Call graph and pointer graph.
  cg.phase = 1;
  rebuildAll(cg);
  // Right after the rebuild, a function whose lists hold no call has no
  // call arcs to add.
  for (SymbolRecord *s : cg.funcList)
    if (s->s_func && listCalls(s->s_func).any) addCallArcs(cg, s);
  for (SymbolRecord *s : cg.funcList)
    if (s->s_func)
      for (TreeNode *t : s->s_func->f_trees) pointCollectTree(cg, t, s);
  // The pointer graph's passes read no trees: only the rebuild after them
  // makes trees that are read.
  for (cg.pointGraphPasses = 0;; ++cg.pointGraphPasses) {
    if (cg.pointGraphPasses >= kMaxPasses) msg_fatal(2213);
    rebuildAllButTrees(cg);
    if (!pointGraphComplete(cg)) break;
  }
  pointGraphFinish(cg);
  rebuildAll(cg);
  // Calls through pointers are arcs of the call graph before the stack
  // models and the levels are worked out.
  // (Right after the rebuild, only a function whose lists call through
  // something other than a name can have such a call.)
  for (SymbolRecord *s : cg.funcList)
    if (s->s_func && listCalls(s->s_func).indirect) pointAddIndirectCallArcs(cg, s);
  stack_models(cg);
  main_initScan(cg);
  rebuildPass(cg);

  // Functions never called.
  countReached(cg);
  for (SymbolRecord *s : cg.funcList) {
    if (s->s_refcount || cg.opt.firstRun || (s->s_flags & SF_LIBRARY) || frame_of(cg, s).isCopy) continue;
    msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr);
    msg((typeQuals(s->s_type) & 0x100) ? 2053 : 520, s->s_basename);
  }
  msg_setPosition(nullptr, nullptr);
  if (cg.opt.firstRun) {
    if (w.duplicatesNote) cg.opt.duplicates = true;
    return;
  }
  prepareAllocation(cg);
  pointResizePtrs(cg);
  countReached(cg);
  // A function never called whose address is taken resolves to 0.
  for (SymbolRecord *s : cg.funcList)
    if (!s->s_refcount && (s->s_track & TR_ADDRTAKEN) && !frame_of(cg, s).isCopy) {
      const char *n = symCallName(s);
      asm_printf(cg, ";; Function %s is unused but had its address taken\nglobal %s\n%s equ 0\n", n, n, n);
      s->s_track |= TR_NOSTACK;
    }
  makeGenList(cg);

  // Unused variables.
  cg.phase = 2;
  markAllRefs(cg);
  std::vector<SymbolRecord *> globals = globalsList(cg);
  // Initialisers are not kept as trees yet, so a name used only in one
  // would look unreferenced: with initialised data the globals are kept.
  if (w.initialised.empty()) check_unused_vars(cg, globals, true);
  for (SymbolRecord *f : cg.genList) {
    check_unused_vars(cg, f->s_paramlist, false);
    check_unused_vars(cg, f->s_autos, false);
  }
  w.unusedChecked = true;
  cg.phase = 3;
  markAllRefs(cg);
  func_countRefs(cg);
  for (SymbolRecord *s : globals) w.uses[s] = s->s_refcount;

  // Placement of the absolute objects, then frames and globals.
  w.diagnostics = true;
  w.relocated.clear();
  varspaceReserveAbsolute(cg);
  if (msg_hasErrors()) return;

  // The allocation loop: generate until no function needs another pass.
  // A function is generated again when its tracked bits or its parameter
  // size changed, or when a symbol it depends on moved to another space.
  cg.phase = 3;
  std::vector<SymbolRecord *> work = cg.genList;
  for (cg.allocPasses = 1;; ++cg.allocPasses) {
    if (cg.allocPasses > kMaxPasses) msg_fatal(2214);
    w.allocPass = cg.allocPasses;
    std::unordered_map<const SymbolRecord *, std::pair<uint32_t, uint32_t>> before;
    for (SymbolRecord *s : cg.funcList) before[s] = {s->s_track & 0x18040000u, s->s_parsize};
    for (SymbolRecord *s : work) gen_function(cg, s);
    if (msg_hasErrors()) return;
    cg.phase = 5;
    // Bank and register facts carried across calls: every function again
    // until the entry facts its call sites give settle.
    const std::vector<SymbolRecord *> grown = facts_passes(cg);
    if (msg_hasErrors()) return;
    w.diagnostics = false;
    levels_mark(cg);
    w.relocated.clear();
    allocateAll(cg);
    if (msg_hasErrors()) return;
    std::vector<SymbolRecord *> redo;
    std::unordered_set<const SymbolRecord *> seen;
    auto addDependents = [&](SymbolRecord *start) {
      std::vector<SymbolRecord *> stack{start};
      while (!stack.empty()) {
        SymbolRecord *s = stack.back();
        stack.pop_back();
        if (!s || !seen.insert(s).second) continue;
        if (typeIsFunction(s->s_type) && s->s_refcount && s->s_func) redo.push_back(s);
        SymbolRecord *owner = s->s_owner;
        while (owner && !typeIsFunction(owner->s_type)) owner = owner->s_owner;
        if (owner) stack.push_back(owner);
        if (auto it = w.usedby.find(s); it != w.usedby.end())
          for (SymbolRecord *u : it->second) stack.push_back(u);
      }
    };
    for (SymbolRecord *f : work) {
      if ((f->s_flags & (SF_FAKE | SF_EXTERN)) || (f->s_track & TR_NOSTACK)) continue;
      const auto &[tracks, parsize] = before[f];
      if (tracks != (f->s_track & 0x18040000u) || parsize != f->s_parsize) addDependents(f);
    }
    const std::vector<SymbolRecord *> moved = w.relocated;
    for (SymbolRecord *s : moved) addDependents(s);
    // A function whose code took more temporaries in the facts passes is
    // generated again with its frame placed anew.
    for (SymbolRecord *s : grown) addDependents(s);
    // A pointer's flags name the banks of its targets: the functions that
    // use a pointer whose targets moved select the new banks.
    for (SymbolRecord *s : pointRefreshFlags(cg)) addDependents(s);
    // Helpers that generation called for the first time are generated in
    // the next pass, their frames placed with the others'.
    if (!w.lateCallees.empty()) {
      std::vector<SymbolRecord *> late;
      late.swap(w.lateCallees);
      // Their own calls join the call graph too (a helper that calls
      // another, as the signed divisions call the unsigned ones), so that
      // every frame is placed apart from its callees'; the callees reached
      // only this way are generated with them.
      for (size_t i = 0; i < late.size() && i < cg.funcList.size() + late.size(); ++i) {
        SymbolRecord *f = late[i];
        if (!f->s_func) continue;
        std::vector<SymbolRecord *> unreached;
        for (TreeNode *root : f->s_func->f_trees)
          tree_walk(root, [&](TreeNode *n) {
            if (n->t_op == OP_CALL && n->t_left && n->t_left->t_op == OP_ID && n->t_left->t_sym &&
                n->t_left->t_sym->s_func && n->t_left->t_sym->s_refcount == 0)
              unreached.push_back(n->t_left->t_sym);
          });
        addCallArcs(cg, f);
        for (SymbolRecord *g : unreached)
          if (std::find(late.begin(), late.end(), g) == late.end()) late.push_back(g);
      }
      // A late callee whose parameters or autos moved was met above while
      // it was still unreached (seen, but not queued): it is queued now.
      for (SymbolRecord *s : late)
        if (seen.insert(s).second || std::find(redo.begin(), redo.end(), s) == redo.end()) redo.push_back(s);
      countReached(cg);
      // Their parameters and autos are counted like everyone's.
      markAllRefs(cg);
      func_countRefs(cg);
      levels_mark(cg);
      w.relocated.clear();
      allocateAll(cg);
      if (msg_hasErrors()) return;
      // What that placement moved (a helper's parameter area leaving the
      // common bank, say) is generated again with its users.
      const std::vector<SymbolRecord *> movedLate = w.relocated;
      for (SymbolRecord *s : movedLate) addDependents(s);
    }
    if (redo.empty()) break;
    work = redo;
  }
  makeGenList(cg);
  // A one-byte pointer holds an offset in one bank pair; one whose targets
  // the placement spread over two would reach the wrong bank, so the build
  // stops instead.
  for (const SymbolRecord *s : pointSpreadPtrs(cg)) msg(2300, s->s_basename);
  if (cg.opt.codecov) coverage_instrument(cg);
  w.diagnostics = true;
  cg.phase = 6;
  // The measuring runs of generation are over: everything from here is written.
  cg.suppressOutput = false;
  emitInitialisers(cg);
  if (msg_hasErrors()) return;
  // The functions' call depths, which their entry code states.
  hwstack_compute(cg);
  write_functions(cg);
  whole_output(cg);
}
