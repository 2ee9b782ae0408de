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

namespace {

// The index of a member in the walk's discovery order: an open-addressed
// table of the record addresses (a power of two of slots, at most half full).
size_t slotOf(const std::vector<std::pair<CallRecord *, uint32_t>> &slots, const CallRecord *c) {
  const size_t mask = slots.size() - 1;
  size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(c) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
  while (slots[i].first && slots[i].first != c) i = (i + 1) & mask;
  return i;
}

void indexGrow(CallWalkScratch &w) {
  size_t cap = 16;
  while (cap < 4 * w.reach.size()) cap *= 2;
  w.slots.assign(cap, {nullptr, 0});
  for (uint32_t i = 0; i < w.reach.size(); ++i) w.slots[slotOf(w.slots, w.reach[i])] = {w.reach[i], i};
}

// Adds c to the discovery order unless it is there already.
void discover(CallWalkScratch &w, CallRecord *c) {
  size_t i = slotOf(w.slots, c);
  if (w.slots[i].first) return;
  w.reach.push_back(c);
  if (2 * w.reach.size() > w.slots.size()) {
    indexGrow(w);
    return;
  }
  w.slots[i] = {c, static_cast<uint32_t>(w.reach.size() - 1)};
}

uint32_t indexOf(const CallWalkScratch &w, const CallRecord *c) { return w.slots[slotOf(w.slots, c)].second; }

// Members in visiting order (w.order) and their depths (w.depth).
void walkOrder(CallWalkScratch &w, CallRecord *rootRec) {
  w.reach.clear();
  w.reach.push_back(rootRec);
  // A root that calls nothing is the whole walk, at depth 1.
  if (rootRec->c_callees.empty()) {
    w.depth.assign(1, 1);
    w.order.assign(1, 0);
    return;
  }
  indexGrow(w);
  for (size_t i = 0; i < w.reach.size(); ++i)
    for (CallRecord *c : w.reach[i]->c_callees) discover(w, c);
  // Longest distance from the root, callers before callees.  Functions that
  // call each other (a strongly connected part: recursion) are taken
  // together once every caller from outside the part is done, so that
  // everything the part calls still comes after all of it.  Ready parts are
  // taken lowest discovery index first (a heap), so the walk takes time in
  // the number of members and arcs, whatever the shape of the graph.
  const uint32_t n = static_cast<uint32_t>(w.reach.size());
  constexpr uint8_t kSeen = 1, kOnStack = 2;
  w.part.assign(n, 0);
  w.low.assign(n, 0);
  w.num.assign(n, 0);
  w.state.assign(n, 0);
  w.stack.clear();
  uint32_t parts = 0, counter = 0;
  for (uint32_t s0 = 0; s0 < n; ++s0) {
    if (w.state[s0] & kSeen) continue;
    w.work.assign(1, {s0, 0});
    w.state[s0] = kSeen | kOnStack;
    w.num[s0] = w.low[s0] = counter++;
    w.stack.push_back(s0);
    while (!w.work.empty()) {
      auto &[v, k] = w.work.back();
      if (k < w.reach[v]->c_callees.size()) {
        const uint32_t u = indexOf(w, w.reach[v]->c_callees[k++]);
        if (!(w.state[u] & kSeen)) {
          w.state[u] = kSeen | kOnStack;
          w.num[u] = w.low[u] = counter++;
          w.stack.push_back(u);
          w.work.emplace_back(u, 0);
        } else if (w.state[u] & kOnStack) {
          w.low[v] = std::min(w.low[v], w.num[u]);
        }
        continue;
      }
      const uint32_t done = v;
      w.work.pop_back();
      if (!w.work.empty()) w.low[w.work.back().first] = std::min(w.low[w.work.back().first], w.low[done]);
      if (w.low[done] == w.num[done]) {
        uint32_t x;
        do {
          x = w.stack.back();
          w.stack.pop_back();
          w.state[x] &= static_cast<uint8_t>(~kOnStack);
          w.part[x] = parts;
        } while (x != done);
        ++parts;
      }
    }
  }
  // The members of each part in discovery order: members[memberStart[p] ..
  // memberStart[p + 1]).
  w.memberStart.assign(parts + 1, 0);
  for (uint32_t i = 0; i < n; ++i) w.memberStart[w.part[i] + 1]++;
  for (uint32_t p = 0; p < parts; ++p) w.memberStart[p + 1] += w.memberStart[p];
  w.members.resize(n);
  w.indeg.assign(parts, 0);  // used as the fill position first
  for (uint32_t i = 0; i < n; ++i) w.members[w.memberStart[w.part[i]] + w.indeg[w.part[i]]++] = i;
  w.indeg.assign(parts, 0);
  w.depth.assign(n, 1);
  for (uint32_t i = 0; i < n; ++i)
    for (CallRecord *d : w.reach[i]->c_callees)
      if (w.part[indexOf(w, d)] != w.part[i]) w.indeg[w.part[indexOf(w, d)]]++;
  w.order.clear();
  // Parts keyed by their first member's discovery index.
  w.ready.clear();
  const auto later = std::greater<std::pair<uint32_t, uint32_t>>();
  for (uint32_t p = 0; p < parts; ++p)
    if (w.indeg[p] == 0) {
      w.ready.emplace_back(w.members[w.memberStart[p]], p);
      std::push_heap(w.ready.begin(), w.ready.end(), later);
    }
  while (!w.ready.empty()) {
    std::pop_heap(w.ready.begin(), w.ready.end(), later);
    const uint32_t p = w.ready.back().second;
    w.ready.pop_back();
    const uint32_t *m0 = w.members.data() + w.memberStart[p], *m1 = w.members.data() + w.memberStart[p + 1];
    uint32_t d0 = 1;
    for (const uint32_t *i = m0; i < m1; ++i) d0 = std::max(d0, w.depth[*i]);
    for (const uint32_t *i = m0; i < m1; ++i) {
      w.depth[*i] = d0;
      w.order.push_back(*i);
    }
    for (const uint32_t *i = m0; i < m1; ++i)
      for (CallRecord *d : w.reach[*i]->c_callees) {
        const uint32_t j = indexOf(w, d);
        if (w.part[j] == p) continue;
        w.depth[j] = std::max(w.depth[j], d0 + 1);
        if (--w.indeg[w.part[j]] == 0) {
          w.ready.emplace_back(w.members[w.memberStart[w.part[j]]], w.part[j]);
          std::push_heap(w.ready.begin(), w.ready.end(), later);
        }
      }
  }
}

}  // namespace

void callgraph_walk(CodeGen &cg, SymbolRecord *root, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *),
                    void *ctx) {
  if (!root || !root->s_calls || (root->s_flags & SF_EXTERN)) return;
  WholeState &whole = cg.whole;
  // A visitor may walk again: each walk in progress has its own storage.
  if (whole.walkScratch.size() <= whole.walkNesting) whole.walkScratch.emplace_back();
  CallWalkScratch &w = whole.walkScratch[whole.walkNesting];
  walkOrder(w, root->s_calls);
  ++whole.walkNesting;
  for (uint32_t i : w.order) {
    CallRecord *c = w.reach[i];
    c->c_depth = w.depth[i];
    visit(cg, c->c_sym, c->c_depth - 1, ctx);
  }
  --whole.walkNesting;
}

void callgraph_walkLevels(CodeGen &cg, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *), void *ctx) {
  callgraph_walk(cg, symFind(cg, "_main"), visit, ctx);
  // Functions entered from outside the C program (-B) are roots of their own.
  for (const auto &b : cg.opt.bTable) {
    SymbolRecord *s = symFind(cg, b.first);
    if (s && s->s_func && std::strcmp(b.first, "_main") != 0) callgraph_walk(cg, s, visit, ctx);
  }
}
