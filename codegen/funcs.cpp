// Function records and the call graph.  Every function with a body gets a
// FuncRecord holding its statements as prefix-order node lists (trees are
// rebuilt from them by the whole-program pass); every function and
// function-pointer variable that takes part in calls gets a CallRecord whose
// arcs, sorted by call name, make the program's call graph.  The level walks
// visit the functions reachable from main and from each interrupt level,
// callers first, with the longest distance from the root as depth.
#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_map>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"

FuncRecord *new_func(CodeGen &cg, SymbolRecord *sym) {
  if (cg.pointGraphComplete) msg_fatal(2212);
  FuncRecord *f = cg.funcs.make();
  f->f_funcsym = sym;
  f->f_pragmalevels = cg.rd.pragmaLevel;
  sym->s_func = f;
  new_callrec(cg, sym);
  f->f_levels |= cg.rd.curIntLevel;
  sym->s_deflevels = f->f_levels;
  return f;
}

CallRecord *new_callrec(CodeGen &cg, SymbolRecord *sym) {
  if (!sym) return nullptr;
  if (sym->s_calls) return sym->s_calls;
  CallRecord *c = cg.calls.make();
  c->c_sym = sym;
  c->c_flags = typeIsFunction(sym->s_type) ? CF_FUNCTION : CF_OTHER;
  sym->s_calls = c;
  cg.callRecords.push_back(c);
  return c;
}

bool call_addArc(CodeGen &cg, SymbolRecord *caller, SymbolRecord *callee, bool resultUsed) {
  if (!caller || !callee) return false;
  CallRecord *from = new_callrec(cg, caller);
  if (resultUsed || (typeQuals(callee->s_type) & Q_MINTZL)) {
    if (callee->s_calls) callee->s_calls->c_flags |= CF_RETUSED;
    callee->s_flags |= SF_RETUSED;
  }
  if (typeIsFunction(callee->s_type) && !callee->s_func && !callee->s_calls) {
    new_callrec(cg, callee);
    cg.calleeList.push_back(callee);
  }
  CallRecord *to = callee->s_calls;
  if (!to) return false;
  if (resultUsed) to->c_flags |= CF_RETUSED;
  callee->s_refcount++;
  auto before = [](const CallRecord *a, const CallRecord *b) {
    return std::strcmp(symCallName(a->c_sym), symCallName(b->c_sym)) < 0;
  };
  auto it = std::lower_bound(from->c_callees.begin(), from->c_callees.end(), to, before);
  if (it != from->c_callees.end() && *it == to) return false;
  from->c_callees.insert(it, to);
  return true;
}

void add_func_tree(CodeGen &, FuncRecord *func, std::vector<TreeNode *> &list) {
  if (!func || list.empty()) return;
  func->f_lists.push_back(std::move(list));
  list.clear();
}

void callgraph_walk(CodeGen &cg, SymbolRecord *root, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *),
                    void *ctx) {
  if (!root || !root->s_calls || (root->s_flags & SF_EXTERN)) return;
  // The members reachable from the root, in discovery order.
  std::vector<CallRecord *> reach;
  std::unordered_map<CallRecord *, uint32_t> index;
  reach.push_back(root->s_calls);
  index[root->s_calls] = 0;
  for (size_t i = 0; i < reach.size(); ++i)
    for (CallRecord *c : reach[i]->c_callees)
      if (index.emplace(c, static_cast<uint32_t>(reach.size())).second) reach.push_back(c);
  // Longest distance from the root over the acyclic part: members in order
  // of falling in-degree to zero; a member on a cycle (recursion) is taken
  // when nothing else is ready, so every member is placed exactly once.
  const size_t n = reach.size();
  std::vector<uint32_t> indeg(n, 0), depth(n, 1);
  for (CallRecord *c : reach)
    for (CallRecord *d : c->c_callees) indeg[index[d]]++;
  // Ready members are taken lowest discovery index first (a heap), and the
  // fallback for cycles scans forward once, so the walk takes time in the
  // number of members and arcs, whatever the shape of the graph.
  std::vector<bool> done(n, false);
  std::vector<CallRecord *> order;
  order.reserve(n);
  std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
  for (size_t i = 0; i < n; ++i)
    if (indeg[i] == 0) ready.push(i);
  size_t scan = 0;
  for (size_t placed = 0; placed < n; ++placed) {
    size_t pick = n;
    while (!ready.empty() && pick == n) {
      const size_t i = ready.top();
      ready.pop();
      if (!done[i]) pick = i;
    }
    while (pick == n && scan < n) {
      if (!done[scan]) pick = scan;
      ++scan;
    }
    done[pick] = true;
    order.push_back(reach[pick]);
    for (CallRecord *d : reach[pick]->c_callees) {
      const uint32_t j = index[d];
      if (done[j]) continue;
      if (indeg[j] && --indeg[j] == 0) ready.push(j);
      depth[j] = std::max(depth[j], depth[pick] + 1);
    }
  }
  for (CallRecord *c : order) {
    c->c_depth = depth[index[c]];
    visit(cg, c->c_sym, c->c_depth - 1, ctx);
  }
}

void callgraph_walkLevels(CodeGen &cg, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *), void *ctx) {
  callgraph_walk(cg, symFind(cg, "_main"), visit, ctx);
  // Functions entered from outside the C program (-B) are roots of their own.
  for (const auto &b : cg.opt.bTable) {
    SymbolRecord *s = symFind(cg, b.first);
    if (s && s->s_func && std::strcmp(b.first, "_main") != 0) callgraph_walk(cg, s, visit, ctx);
  }
}
