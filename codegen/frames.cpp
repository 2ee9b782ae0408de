// Compiled-stack frames: every function that is not stack-based keeps its
// parameters, temporaries and autos at fixed offsets of the automatic
// spaces.  A function's frame starts above the frames of everything it
// calls, so caller and callee never overlap while functions that are never
// active together share bytes.  Frames are placed callees first over the
// reach of each root (every interrupt function, then main), each member once,
// so the work grows with the number of functions and arcs, not with the
// number of paths through the call graph.
#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"

FuncFrame &frame_of(CodeGen &cg, const SymbolRecord *func) { return cg.whole.facts[func]; }

bool func_isStacked(const SymbolRecord *f) { return f && (f->s_track & TR_STACKED); }

bool sym_isAbsExtern(const SymbolRecord *s) { return (s->s_flags & (SF_EXTERN | SF_ABSADDR)) == (SF_EXTERN | SF_ABSADDR); }

SymbolRecord *funcForLevel(CodeGen &cg, SymbolRecord *func, uint32_t levels) {
  if (!func) return func;
  auto it = cg.whole.facts.find(func);
  if (it == cg.whole.facts.end() || it->second.copiesIndex < 0) return func;
  const std::vector<SymbolRecord *> &c = cg.whole.copies[static_cast<size_t>(it->second.copiesIndex)];
  for (uint32_t l = 0; l < c.size(); ++l)
    if ((levels >> l) & 1)
      if (c[l]) return c[l];
  return func;
}

namespace {

struct Walk {
  void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *);
  void *ctx;
  std::vector<std::pair<SymbolRecord *, uint32_t>> order;
};

void collect(CodeGen &, SymbolRecord *s, uint32_t depth, void *ctx) {
  static_cast<Walk *>(ctx)->order.emplace_back(s, depth);
}

void walkRoot(CodeGen &cg, SymbolRecord *root, Walk &w, bool calleesFirst) {
  w.order.clear();
  callgraph_walk(cg, root, collect, &w);
  if (calleesFirst) std::reverse(w.order.begin(), w.order.end());
  // The visitor cannot reach this walk's list (a walk it starts has its own).
  for (auto &[s, d] : w.order) w.visit(cg, funcForLevel(cg, s, cg.whole.curLevel), d, w.ctx);
}

}  // namespace

void whole_walkLevels(CodeGen &cg, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *), void *ctx,
                      bool calleesFirst) {
  Walk w{visit, ctx, {}};
  // Room for every function once: the list is made once, not grown in
  // steps by each walk.
  w.order.reserve(cg.funcList.size());
  cg.whole.curLevel = 1;
  walkRoot(cg, symFind(cg, "_main"), w, calleesFirst);
  for (const auto &b : cg.opt.bTable) {
    SymbolRecord *s = symFind(cg, b.first);
    if (s && s->s_func && std::strcmp(b.first, "_main") != 0) walkRoot(cg, s, w, calleesFirst);
  }
  for (size_t l = 1; l < cg.whole.levels.size(); ++l) {
    cg.whole.curLevel = 1u << l;
    for (SymbolRecord *f : cg.whole.levels[l].funcs) walkRoot(cg, f, w, calleesFirst);
  }
  cg.whole.curLevel = 1;
}

// ---- space usage records --------------------------------------------------------------

namespace {

std::vector<SpaceUsage> &usageOf(CodeGen &cg, SymbolRecord *f) {
  FuncFrame &ff = frame_of(cg, f);
  if (ff.usage.empty())
    for (VarSpace *s : cg.stackSpaces) ff.usage.push_back(SpaceUsage{s, 0, 0, 0, 0});
  return ff.usage;
}

bool hasNoUsage(const SymbolRecord *f) {
  return (f->s_flags & (SF_EXTERN | SF_FAKE)) || sym_isAbsExtern(f) ||
         (f->s_flags & (SF_FAKE | SF_ABSADDR)) == (SF_FAKE | SF_ABSADDR);
}

// Bytes of a space that other objects than frames hold.
uint32_t nonFrameUsed(const VarSpace *s) { return varspaceUsed(s) - s->v_stackhigh; }

void addRelocated(CodeGen &cg, SymbolRecord *s) {
  auto &r = cg.whole.relocated;
  if (std::find(r.begin(), r.end(), s) == r.end()) r.push_back(s);
}

}  // namespace

SpaceUsage *usage_find(CodeGen &cg, SymbolRecord *f, VarSpace *space) {
  if (hasNoUsage(f)) return nullptr;
  for (SpaceUsage &u : usageOf(cg, f))
    if (u.u_space == space) return &u;
  return nullptr;
}

VarSpace *usage_chooseSpace(CodeGen &cg, SymbolRecord *f, uint32_t size, const TypeRecord *type, uint32_t flags,
                            VarSpace *preferred, uint32_t reserve) {
  bool bit = false;
  if (type) {
    const TypeRecord *t = typeUnqual(const_cast<TypeRecord *>(type));
    bit = t && t->t_item == T_BASIC && t->t_arith == ARITH_BIT;
    size = bit ? 1 : typeSizeof(type);
  }
  if (preferred && (!mach_canPlaceIn(cg, preferred, f) ||
                    std::find(cg.stackSpaces.begin(), cg.stackSpaces.end(), preferred) == cg.stackSpaces.end()))
    preferred = nullptr;
  for (SpaceUsage &u : usageOf(cg, f)) {
    if (preferred && u.u_space != preferred) continue;
    VarSpace *s = u.u_space;
    if (!preferred && !mach_canPlaceIn(cg, s, f)) continue;
    const bool refused = (bit != ((s->v_flags & VF_BIT) != 0)) || ((s->v_flags & flags) != flags);
    preferred = nullptr;
    if (refused) continue;
    const uint32_t kept = s == cg.whole.tempSpace ? reserve : 0;
    if (u.end() + size + nonFrameUsed(s) + kept > s->v_size) continue;
    bool parents = true;
    for (const VarSpace *p = s->v_parent; p && parents; p = p->v_parent)
      if (p->v_size && varspaceUsed(p) + size > p->v_size) parents = false;
    if (parents) return s;
  }
  return nullptr;
}

void usage_setParams(CodeGen &cg, SymbolRecord *f, VarSpace *space, uint32_t size) {
  SpaceUsage *u = usage_find(cg, f, space);
  if (f->s_space != space) {
    addRelocated(cg, f);
    if (SpaceUsage *old = usage_find(cg, f, f->s_space)) old->u_params = 0;
  }
  f->s_space = space;
  // The area's own name (?f, where a call's result is read) lies with the
  // parameters: the bank a caller selects to read the result follows it
  // (the callers are generated again when f itself moves, above).
  if (typeIsFunction(f->s_type) && !(f->s_track & TR_STACKED))
    if (SymbolRecord *area = funcParamAreaSym(cg, f)) area->s_space = space;
  if (u) {
    u->u_params = size;
    f->s_offset = u->u_base & 0xFFFF;
  } else {
    f->s_offset = 0;
  }
  // The parameters at their offsets within the block, in order.
  uint32_t at = f->s_offset;
  for (size_t i = 0; i < f->s_paramlist.size(); ++i) {
    SymbolRecord *p = f->s_paramlist[i];
    // A parameter passed in a register is homed with the autos (frameRest);
    // until then it names the block's start.
    const bool inReg = mach_paramInW(cg, p, static_cast<uint32_t>(i)) != 0;
    if (inReg && p->s_space) continue;
    if (p->s_space != space) addRelocated(cg, p);
    p->s_space = space;
    p->s_offset = at;
    if (!inReg) at += typeSizeof(p->s_type);
  }
}

uint64_t auto_priority(const SymbolRecord *s) {
  const uint32_t whole = typeSizeof(s->s_type);
  if ((s->s_flags & SF_ABSADDR) || !whole) return 0;
  const TypeRecord *e = typeUnqual(s->s_type);
  while (e && e->t_item == T_ARRAY) e = typeUnqual(e->t_next);
  uint64_t p = uint64_t(s->s_refcount) * (e ? typeSizeof(e) : 1);
  if (typeQuals(s->s_type) & 0x8) p *= 5;
  if (s->s_track & TR_VOLATILE) p *= 5;
  // Persistent objects get no bonus.
  p = p * 256 + ((typeQuals(s->s_type) & 0x20) ? 0 : 1280);
  return p / whole;
}

bool auto_priorityBefore(CodeGen &, SymbolRecord *a, SymbolRecord *b) {
  const uint64_t pa = auto_priority(a), pb = auto_priority(b);
  if (pa != pb) return pa < pb;
  return a->s_serial < b->s_serial;
}

// ---- frames ------------------------------------------------------------------------

namespace {

// The bytes of temporaries (and interrupt save bytes) a function's frame
// holds; none for a function without a compiled-stack frame.
uint32_t tempNeed(CodeGen &cg, SymbolRecord *f) {
  if (!typeIsFunction(f->s_type) || (f->s_track & TR_NOSTACK) || sym_isAbsExtern(f) || hasNoUsage(f) ||
      func_isStacked(f))
    return 0;
  FuncFrame &ff = frame_of(cg, f);
  uint32_t temps = std::max(ff.tempsize, f->s_tempsize);
  if (f->s_func) temps = std::max(temps, func_blocks(cg, f->s_func).tempSize);
  // The save slots an interrupt function's entry code counted.
  ff.savesize = std::max(ff.savesize, f->s_savesize);
  return ff.savesize + temps;
}

// Callers first, each function's tempsAbove: the most temporaries' bytes
// that any chain of callers from the root keeps in the temporaries' space
// above its frame, starting from `base` (what the roots placed later keep
// there).  Callers come first: a function whose temporaries would not fit
// above what its callers keep goes without (they go to a bank) and keeps
// nothing for its callees.  Returns the bytes the root's chains keep
// beyond `base`.
uint32_t chainTemps(CodeGen &cg, SymbolRecord *root, uint32_t base, bool assign) {
  WholeState &w = cg.whole;
  const uint32_t room = w.tempSpace ? w.tempSpace->v_size - std::min(w.tempSpace->v_size, nonFrameUsed(w.tempSpace)) : 0;
  std::vector<SymbolRecord *> order;
  auto collectOne = +[](CodeGen &, SymbolRecord *s, uint32_t, void *c) {
    static_cast<std::vector<SymbolRecord *> *>(c)->push_back(s);
  };
  callgraph_walk(cg, root, collectOne, &order);
  std::unordered_map<const SymbolRecord *, uint32_t> above;
  uint32_t most = base;
  for (SymbolRecord *s : order) {
    SymbolRecord *f = funcForLevel(cg, s, w.curLevel);
    auto it = above.find(f);
    const uint32_t mine = base + (it == above.end() ? 0 : it->second);
    const uint32_t need = tempNeed(cg, f);
    const uint32_t own = mine + need <= room ? need : 0;
    if (assign) {
      frame_of(cg, f).tempsAbove = mine;
      frame_of(cg, f).tempsKept = own;
    }
    most = std::max(most, mine + own);
    if (!f->s_calls) continue;
    for (CallRecord *c : f->s_calls->c_callees) {
      SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : w.curLevel);
      if (g == f || !typeIsFunction(g->s_type)) continue;
      uint32_t &a = above[g];
      a = std::max(a, mine - base + own);
    }
  }
  return most - base;
}

bool skipCallee(const SymbolRecord *g) {
  return (g->s_track & (TR_UNREACHED | TR_NOSTACK)) || sym_isAbsExtern(g);
}

void frameReset(CodeGen &cg, SymbolRecord *f, uint32_t, void *) {
  FuncFrame &ff = frame_of(cg, f);
  if (!hasNoUsage(f))
    for (SpaceUsage &u : usageOf(cg, f)) u.u_base = u.u_temps = u.u_params = u.u_vars = 0;
  ff.work = 0;
  ff.refTotal = ff.paramAutoRefs;
  ff.swCallees = 0;
  ff.hwCallees = 0;
  f->s_track &= ~(TR_FRAMEPLACED | TR_STACKCALL);
}

void frameSum(CodeGen &cg, SymbolRecord *f, uint32_t, void *) {
  FuncFrame &ff = frame_of(cg, f);
  if (f->s_calls)
    for (CallRecord *c : f->s_calls->c_callees) {
      SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : cg.whole.curLevel);
      if (skipCallee(g) || is_orderArc(cg, f, g)) continue;
      FuncFrame &gf = frame_of(cg, g);
      if (typeIsFunction(g->s_type) && g != f) ff.refTotal = std::min<uint64_t>(0xFFFFFFFFu, uint64_t(ff.refTotal) + gf.refTotal);
      ff.swCallees = std::max(ff.swCallees, gf.swOwn + gf.swCallees);
      ff.hwCallees = std::max(ff.hwCallees, gf.hwOwn + gf.hwCallees);
    }
  // The temporaries its generated code uses take room in the frame.
  if (f->s_func && !func_isStacked(f)) {
    const uint32_t temps = func_blocks(cg, f->s_func).tempSize;
    if (temps > ff.tempsize) ff.tempsize = temps;
    f->s_tempsize = std::max(f->s_tempsize, ff.tempsize);
  }
  ff.hwOwn = 1;
  ff.swOwn = ff.stackinc + (func_isStacked(f) ? ff.savesize : 0);
}

// The frame's bases: above the previous root and above every callee.
void spaceBase(CodeGen &cg, SymbolRecord *f) {
  std::vector<SpaceUsage> &us = usageOf(cg, f);
  for (size_t i = 0; i < us.size(); ++i) {
    uint32_t base = i < cg.whole.prevRoot.size() ? cg.whole.prevRoot[i].end() : 0;
    if (f->s_calls)
      for (CallRecord *c : f->s_calls->c_callees) {
        SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : cg.whole.curLevel);
        if (g == f || !typeIsFunction(g->s_type) || hasNoUsage(g)) continue;
        const std::vector<SpaceUsage> &gu = usageOf(cg, g);
        if (i < gu.size()) base = std::max(base, gu[i].end());
      }
    us[i].u_base = base;
  }
}

// The start of placing a function's frame: its level and placed marks and
// its bases.  False when the frame has no compiled-stack part to place.
bool frameBegin(CodeGen &cg, SymbolRecord *f) {
  WholeState &w = cg.whole;
  if (!typeIsFunction(f->s_type)) return false;
  // A function that its interrupt_level pragma lets run at several levels
  // has one frame, placed in the walk of the highest such level.
  if (f->s_func) {
    const uint32_t named = f->s_levels & f->s_func->f_pragmalevels & ~1u;
    if (named) {
      uint32_t highest = named;
      while (highest & (highest - 1)) highest &= highest - 1;
      if (!(w.curLevel & highest)) return false;
    }
  }
  f->s_track |= TR_FRAMEPLACED;
  f->s_levels |= static_cast<uint16_t>(w.curLevel);
  if ((f->s_track & TR_NOSTACK) || sym_isAbsExtern(f) || hasNoUsage(f)) return false;
  spaceBase(cg, f);
  return !func_isStacked(f);
}

void frameRest(CodeGen &cg, SymbolRecord *f);

void framePlace(CodeGen &cg, SymbolRecord *f, uint32_t, void *) {
  if (!frameBegin(cg, f)) return;
  FuncFrame &ff = frame_of(cg, f);
  const uint32_t parsize = ff.parsavesize + ff.parsize;
  if (parsize && !(f->s_flags & SF_ATADDRESS)) {
    VarSpace *s = usage_chooseSpace(cg, f, parsize, nullptr, 0, f->s_space, ff.tempsAbove + ff.tempsKept);
    if (!s) msg_fatal(1359, f->s_basename);
    usage_setParams(cg, f, s, parsize);
  }
  frameRest(cg, f);
}

// The functions one call through a pointer may reach (peers) have one
// parameter area: the caller stores its arguments, and reads the result,
// at one address whichever of them runs.  Their frames start at one base,
// above the callees of every one of them, and their parameter blocks take
// the size of the largest.
void framePlacePeers(CodeGen &cg, const std::vector<SymbolRecord *> &set) {
  std::vector<SymbolRecord *> members;
  for (SymbolRecord *f : set)
    if (frameBegin(cg, f)) members.push_back(f);
  if (members.empty()) return;
  std::vector<SpaceUsage> &lead = usageOf(cg, members.front());
  for (size_t i = 0; i < lead.size(); ++i) {
    uint32_t base = 0;
    for (SymbolRecord *f : members) base = std::max(base, usageOf(cg, f)[i].u_base);
    for (SymbolRecord *f : members) usageOf(cg, f)[i].u_base = base;
  }
  uint32_t parsize = 0, reserve = 0;
  bool atAddress = false;
  for (SymbolRecord *f : members) {
    const FuncFrame &ff = frame_of(cg, f);
    parsize = std::max(parsize, ff.parsavesize + ff.parsize);
    reserve = std::max(reserve, ff.tempsAbove + ff.tempsKept);
    atAddress |= (f->s_flags & SF_ATADDRESS) != 0;
  }
  // A function at a fixed address keeps its own parameters: no call
  // through a pointer can share them.
  if (atAddress && members.size() > 1) msg_fatal(712);
  if (parsize && !atAddress) {
    SymbolRecord *f = members.front();
    VarSpace *s = usage_chooseSpace(cg, f, parsize, nullptr, 0, f->s_space, reserve);
    if (!s) msg_fatal(1359, f->s_basename);
    for (SymbolRecord *g : members) usage_setParams(cg, g, s, parsize);
  }
  for (SymbolRecord *f : members) frameRest(cg, f);
}

// Temporaries and autos, above the parameters.
void frameRest(CodeGen &cg, SymbolRecord *f) {
  WholeState &w = cg.whole;
  FuncFrame &ff = frame_of(cg, f);
  // The save slots an interrupt function's entry code counted lie with its
  // temporaries.
  ff.savesize = std::max(ff.savesize, f->s_savesize);
  const uint32_t temps = ff.savesize + ff.tempsize;
  if (temps) {
    // The target's space for temporaries first (they are reached there
    // without a bank selection); any space when they do not fit it.
    VarSpace *s = usage_chooseSpace(cg, f, temps, nullptr, 0, ff.tempsKept ? w.tempSpace : nullptr, ff.tempsAbove);
    if (!s) msg_fatal(1358, f->s_basename, temps);
    SpaceUsage *u = usage_find(cg, f, s);
    u->u_temps = temps;
    // The auto area names the temporaries: it lies where they do.
    SymbolRecord *area = funcAutoAreaSym(cg, f);
    if (area->s_space != s) addRelocated(cg, area);
    area->s_space = s;
    area->s_offset = u->u_base + u->u_params;
  }
  // The autos in use, and the register parameters that need a home.
  std::vector<SymbolRecord *> vars;
  for (SymbolRecord *a : f->s_autos)
    if (a->s_track & TR_MEMORY) vars.push_back(a);
  for (size_t i = 0; i < f->s_paramlist.size(); ++i) {
    SymbolRecord *p = f->s_paramlist[i];
    if ((p->s_flags & SF_REGPARAM) && (p->s_track & TR_MEMORY) && (p->s_track & TR_INREG)) vars.push_back(p);
    else if ((p->s_track & TR_MEMORY) && mach_paramInW(cg, p, static_cast<uint32_t>(i))) vars.push_back(p);
  }
  std::stable_sort(vars.begin(), vars.end(), [&](SymbolRecord *a, SymbolRecord *b) { return auto_priorityBefore(cg, a, b); });
  uint32_t total = 0;
  for (SymbolRecord *v : vars)
    if (!sym_isBit(v)) total += typeSizeof(v->s_type);
  VarSpace *chosen = total ? usage_chooseSpace(cg, f, total, nullptr, 0, nullptr, ff.tempsAbove) : nullptr;
  for (SymbolRecord *v : vars) {
    VarSpace *pref = sym_isBit(v) ? v->s_space : chosen ? chosen : v->s_space;
    VarSpace *s = usage_chooseSpace(cg, f, 0, v->s_type, 0, pref, ff.tempsAbove);
    if (!s) s = usage_chooseSpace(cg, f, 0, v->s_type, 0, nullptr, ff.tempsAbove);
    if (!s) msg_fatal(1360, symSrcName(v));
    if (v->s_space != s) addRelocated(cg, v);
    v->s_space = s;
    SpaceUsage *u = usage_find(cg, f, s);
    v->s_offset = u->u_base + u->u_params + u->u_temps + u->u_vars;
    u->u_vars += sym_isBit(v) ? 1 : typeSizeof(v->s_type);
  }
}

}  // namespace

namespace {

// Places the frames of everything the root reaches, callees first.  Peers
// are placed together, once all their callees are: the set takes the place
// in the order of its last member to become ready, and everything calling
// any of them comes after it.
void placeFrames(CodeGen &cg, SymbolRecord *root) {
  WholeState &w = cg.whole;
  std::vector<SymbolRecord *> order;
  auto collectOne = +[](CodeGen &, SymbolRecord *s, uint32_t, void *c) {
    static_cast<std::vector<SymbolRecord *> *>(c)->push_back(s);
  };
  callgraph_walk(cg, root, collectOne, &order);
  std::reverse(order.begin(), order.end());
  for (SymbolRecord *&s : order) s = funcForLevel(cg, s, w.curLevel);
  std::unordered_map<const SymbolRecord *, size_t> group;
  std::vector<std::vector<SymbolRecord *>> groups;
  bool shared = false;
  for (SymbolRecord *f : order) {
    if (group.count(f)) continue;
    group[f] = groups.size();
    groups.push_back({f});
    // A level's copy of a function shares its area with the copies of its
    // source's peers at that level.
    const FuncFrame &ff = frame_of(cg, f);
    const SymbolRecord *src = ff.isCopy && ff.source ? ff.source : f;
    for (SymbolRecord *g0 : src->s_indpeers) {
      SymbolRecord *g = g0 ? funcForLevel(cg, g0, w.curLevel) : nullptr;
      if (!g || g == f || group.count(g) || func_isStacked(g) || (g->s_track & TR_UNREACHED)) continue;
      if (std::find(order.begin(), order.end(), g) == order.end()) continue;
      group[g] = groups.size() - 1;
      groups.back().push_back(g);
      shared = true;
    }
  }
  if (!shared) {
    for (SymbolRecord *f : order) framePlace(cg, f, 0, nullptr);
    return;
  }
  // Callees first over the sets: a set is ready when the sets its members
  // call are placed; among the ready ones the earliest in the walk goes
  // first.  A cycle (recursion) takes its earliest set when none is ready.
  const size_t n = groups.size();
  std::vector<std::vector<size_t>> callers(n);
  std::vector<size_t> pending(n, 0);
  for (size_t k = 0; k < n; ++k) {
    std::unordered_set<size_t> seen;
    for (SymbolRecord *f : groups[k]) {
      if (!f->s_calls) continue;
      for (CallRecord *c : f->s_calls->c_callees) {
        SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : w.curLevel);
        auto it = group.find(g);
        if (it == group.end() || it->second == k || !seen.insert(it->second).second) continue;
        callers[it->second].push_back(k);
        ++pending[k];
      }
    }
  }
  std::set<size_t> ready, left;
  for (size_t k = 0; k < n; ++k) {
    left.insert(k);
    if (!pending[k]) ready.insert(k);
  }
  while (!left.empty()) {
    const size_t k = ready.empty() ? *left.begin() : *ready.begin();
    ready.erase(k);
    left.erase(k);
    if (groups[k].size() == 1) framePlace(cg, groups[k].front(), 0, nullptr);
    else framePlacePeers(cg, groups[k]);
    for (size_t c : callers[k])
      if (pending[c] && --pending[c] == 0 && left.count(c)) ready.insert(c);
  }
  // A peer whose frame could not lie above what it calls (a peer reaching
  // another through its calls) would have its parameters overwritten by
  // that call: refuse the program rather than build it wrong.
  for (const auto &set : groups) {
    if (set.size() < 2) continue;
    for (SymbolRecord *f : set) {
      if (!f->s_calls || hasNoUsage(f) || func_isStacked(f)) continue;
      const std::vector<SpaceUsage> &fu = usageOf(cg, f);
      for (CallRecord *c : f->s_calls->c_callees) {
        SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : w.curLevel);
        if (g == f || !typeIsFunction(g->s_type) || hasNoUsage(g) || func_isStacked(g)) continue;
        const std::vector<SpaceUsage> &gu = usageOf(cg, g);
        for (size_t i = 0; i < fu.size() && i < gu.size(); ++i)
          if (gu[i].end() > fu[i].u_base) msg_fatal(712);
      }
    }
  }
}

}  // namespace

void frame_allocAll(CodeGen &cg, SymbolRecord *root) {
  if (!root) return;
  Walk w{frameReset, nullptr, {}};
  walkRoot(cg, root, w, true);
  w.visit = frameSum;
  walkRoot(cg, root, w, true);
  if (!cg.whole.framePlacement) return;
  chainTemps(cg, root, cg.whole.tempReserve, true);
  placeFrames(cg, root);
  // Every automatic space holds at least the root's frame.
  SymbolRecord *r = funcForLevel(cg, root, cg.whole.curLevel);
  if (hasNoUsage(r)) return;
  std::vector<SpaceUsage> &us = usageOf(cg, r);
  for (size_t i = 0; i < us.size() && i < cg.stackSpaces.size(); ++i) {
    VarSpace *s = cg.stackSpaces[i];
    if (us[i].end() > s->v_size) msg(1502, "the frames lie within their space", __FILE__, __LINE__);
    s->v_stackhigh = std::max(s->v_stackhigh, us[i].end());
  }
  cg.whole.prevRoot = us;
}

namespace {

// The roots in the order their frames are placed, each with its level.
std::vector<std::pair<SymbolRecord *, uint32_t>> frameRoots(CodeGen &cg) {
  std::vector<std::pair<SymbolRecord *, uint32_t>> roots;
  WholeState &w = cg.whole;
  for (size_t l = w.levels.size(); l-- > 1;)
    for (SymbolRecord *f : w.levels[l].funcs) roots.emplace_back(f, 1u << l);
  if (SymbolRecord *m = symFind(cg, "_main")) roots.emplace_back(m, 1);
  for (const auto &b : cg.opt.bTable) {
    SymbolRecord *s = symFind(cg, b.first);
    if (s && s->s_func && std::strcmp(b.first, "_main") != 0) roots.emplace_back(s, 1);
  }
  return roots;
}

}  // namespace

void levels_allocate(CodeGen &cg) {
  WholeState &w = cg.whole;
  w.swTotal = w.hwTotal = 0;
  w.prevRoot.clear();
  // Each root's frames lie above those of the roots placed before it, so
  // a root keeps room in the temporaries' space for the temporaries of
  // every root placed after it.
  w.tempSpace = mach_tempSpace(cg);
  std::vector<uint32_t> later;
  std::vector<std::pair<SymbolRecord *, uint32_t>> roots;
  if (w.tempSpace) {
    roots = frameRoots(cg);
    later.assign(roots.size() + 1, 0);
    for (size_t k = roots.size(); k-- > 0;) {
      w.curLevel = roots[k].second;
      later[k] = later[k + 1] + chainTemps(cg, roots[k].first, later[k + 1], false);
    }
    w.curLevel = 1;
  }
  size_t rootIndex = 0;
  auto reserveFor = [&](SymbolRecord *r) {
    w.tempReserve = 0;
    if (!w.tempSpace) return;
    while (rootIndex < roots.size() && roots[rootIndex].first != r) ++rootIndex;
    if (rootIndex < roots.size()) w.tempReserve = later[rootIndex + 1];
  };
  for (size_t l = w.levels.size(); l-- > 1;) {
    IntLevel &lv = w.levels[l];
    if (lv.funcs.empty()) continue;
    w.curLevel = 1u << l;
    lv.swMax = lv.hwMax = 0;
    for (SymbolRecord *f : lv.funcs) {
      reserveFor(f);
      frame_allocAll(cg, f);
      FuncFrame &ff = frame_of(cg, f);
      if (ff.swCallees + ff.swOwn > lv.swMax) lv.swMax = ff.swCallees + ff.swOwn;
      if (ff.hwCallees + ff.hwOwn > lv.hwMax) lv.hwMax = ff.hwCallees + ff.hwOwn;
    }
    w.swTotal += lv.swMax;
    w.hwTotal += lv.hwMax;
  }
  w.curLevel = 1;
  SymbolRecord *mainSym = symFind(cg, "_main");
  reserveFor(mainSym);
  frame_allocAll(cg, mainSym);
  for (const auto &b : cg.opt.bTable) {
    SymbolRecord *s = symFind(cg, b.first);
    if (s && s->s_func && std::strcmp(b.first, "_main") != 0) {
      reserveFor(s);
      frame_allocAll(cg, s);
    }
  }
  w.tempReserve = 0;
  if (mainSym) {
    FuncFrame &mf = frame_of(cg, mainSym);
    w.stackSize = mf.swOwn + mf.swCallees + w.swTotal;
  }
}
