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
  // Longest distance from the root, callers before callees.  Functions that
  // call each other (a strongly connected part: recursion) are taken
  // together once every caller from outside the part is done, so that
  // everything the part calls still comes after all of it.  Ready parts are
  // taken lowest discovery index first (a heap), so the walk takes time in
  // the number of members and arcs, whatever the shape of the graph.
  const size_t n = reach.size();
  std::vector<uint32_t> part(n, 0), low(n, 0), num(n, 0);
  std::vector<bool> onStack(n, false), seen(n, false);
  std::vector<size_t> stack;
  uint32_t parts = 0, counter = 0;
  for (size_t s0 = 0; s0 < n; ++s0) {
    if (seen[s0]) continue;
    std::vector<std::pair<size_t, size_t>> work{{s0, 0}};
    seen[s0] = true;
    num[s0] = low[s0] = counter++;
    stack.push_back(s0);
    onStack[s0] = true;
    while (!work.empty()) {
      auto &[v, k] = work.back();
      if (k < reach[v]->c_callees.size()) {
        const size_t u = index[reach[v]->c_callees[k++]];
        if (!seen[u]) {
          seen[u] = true;
          num[u] = low[u] = counter++;
          stack.push_back(u);
          onStack[u] = true;
          work.emplace_back(u, 0);
        } else if (onStack[u]) {
          low[v] = std::min(low[v], num[u]);
        }
        continue;
      }
      const size_t done = v;
      work.pop_back();
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
      if (low[done] == num[done]) {
        size_t x;
        do {
          x = stack.back();
          stack.pop_back();
          onStack[x] = false;
          part[x] = parts;
        } while (x != done);
        ++parts;
      }
    }
  }
  std::vector<std::vector<size_t>> members(parts);
  for (size_t i = 0; i < n; ++i) members[part[i]].push_back(i);
  std::vector<uint32_t> indeg(parts, 0), depth(n, 1);
  for (size_t i = 0; i < n; ++i)
    for (CallRecord *d : reach[i]->c_callees)
      if (part[index[d]] != part[i]) indeg[part[index[d]]]++;
  std::vector<CallRecord *> order;
  order.reserve(n);
  // Parts keyed by their first member's discovery index.
  std::priority_queue<std::pair<size_t, uint32_t>, std::vector<std::pair<size_t, uint32_t>>, std::greater<>> ready;
  for (uint32_t p = 0; p < parts; ++p)
    if (indeg[p] == 0) ready.push({members[p].front(), p});
  while (!ready.empty()) {
    const uint32_t p = ready.top().second;
    ready.pop();
    uint32_t d0 = 1;
    for (size_t i : members[p]) d0 = std::max(d0, depth[i]);
    for (size_t i : members[p]) {
      depth[i] = d0;
      order.push_back(reach[i]);
    }
    for (size_t i : members[p])
      for (CallRecord *d : reach[i]->c_callees) {
        const uint32_t j = index[d];
        if (part[j] == p) continue;
        depth[j] = std::max(depth[j], d0 + 1);
        if (--indeg[part[j]] == 0) ready.push({members[part[j]].front(), part[j]});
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
