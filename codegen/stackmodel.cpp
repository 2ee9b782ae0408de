// Stack models, interrupt levels and level copies: the call arcs rebuilt
// from the statement trees, recursion found over the strongly connected
// parts of the call graph (reentrant under an automatic model or by
// qualifier, else message 1089), the interrupt functions recorded at their
// levels, the level marks of every function, and one copy of a compiled-stack
// function per further level that reaches it.  Parameter sizes are settled
// from the parameters and from a used return value.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <strings.h>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/varargs.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/stringcache.h"

namespace {

constexpr uint64_t Q_INTERRUPT = 0x210;

// A function's qualifiers: on its type, or written on its return type.
uint64_t funcQuals(const SymbolRecord *f) {
  uint64_t q = typeQuals(f->s_type);
  const TypeRecord *t = typeUnqual(f->s_type);
  if (t && t->t_item == T_FTN) q |= typeQuals(t->t_next);
  return q;
}

bool autoModel(const CodeGen &cg) { return cg.opt.stackModel & (STACK_REENTRANT | STACK_AUTOHYBRID); }

void atDecl(const SymbolRecord *s) { msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr); }

}  // namespace

void funcMakeStacked(CodeGen &cg, SymbolRecord *f) {
  if (f->s_track & TR_NOSTACK) return;
  // The target keeps each activation's frame on its software stack: the
  // function keeps its fixed frame and saves it around every activation.
  // main and the interrupt functions are never entered twice.
  if (mach_savesFrames(cg)) {
    if (f->s_func && !int_isMain(f) && !int_isInterruptFunc(f)) f->s_track |= TR_FRAMESAVE;
    cg.anyReentrant = true;
    return;
  }
  f->s_track |= TR_STACKED;
  for (SymbolRecord *p : f->s_paramlist) p->s_track |= TR_STACKED;
  for (SymbolRecord *a : f->s_autos) {
    a->s_track |= TR_STACKED;
    a->s_space = cg.spStack;
  }
  for (SymbolRecord *p : f->s_paramlist) p->s_space = cg.spStack;
  cg.anyReentrant = true;
}

void funcMakeReentrant(CodeGen &cg, SymbolRecord *f) {
  funcMakeStacked(cg, f);
  if (f->s_track & TR_STACKED) f->s_track |= TR_REENTRANT;
}

bool int_isInterruptFunc(const SymbolRecord *s) {
  if (!s || !typeIsFunction(s->s_type)) return false;
  if (funcQuals(s) & Q_INTERRUPT) return true;
  for (const AttrSet *a : s->s_attrs)
    if (a && a->def && a->def->name && std::strcmp(a->def->name, "__interrupt") == 0) return true;
  return false;
}

std::string int_maskName(uint32_t mask) {
  if (mask <= 1) return "";
  std::string name = "i";
  name += std::to_string(int_maskLevel(mask));
  return name;
}

uint32_t int_maskLevel(uint32_t mask) {
  uint32_t l = 0;
  while (mask > 1) mask >>= 1, ++l;
  return l;
}

namespace {

struct UndefIntAction {
  uint32_t id;
  const char *word, *text;
};
constexpr UndefIntAction kUndefInts[] = {{0, "unknown", "unknown"},
                                         {1, "ignore", "ignored"},
                                         {2, "reset", "RESET instruction"},
                                         {3, "swbp", "software breakpoint instruction"},
                                         {4, "selfjmp", "jump-to-self instruction"}};

}  // namespace

uint32_t undefint_parse(CodeGen &cg, const char *word) {
  for (const UndefIntAction &a : kUndefInts)
    if (word && strcasecmp(word, a.word) == 0) return cg.whole.undefint = a.id;
  msg(1502, "a known --undefints= word", __FILE__, __LINE__);
  return cg.whole.undefint;
}

const char *undefint_text(const CodeGen &cg) { return kUndefInts[cg.whole.undefint].text; }

int32_t ivtbase_parse(CodeGen &cg, const char *text) {
  if (text && std::strcmp(text, "none") == 0) return cg.whole.ivtbase = -2;
  if (text && std::strcmp(text, "default") == 0) return cg.whole.ivtbase = -1;
  char *end = nullptr;
  errno = 0;
  const unsigned long v = text && *text ? std::strtoul(text, &end, 16) : 0;
  if (!text || !*text || *end || errno || v > 0x7FFFFFFFul) {
    msg(1502, "a hexadecimal --ivtinit= address", __FILE__, __LINE__);
    return cg.whole.ivtbase;
  }
  return cg.whole.ivtbase = static_cast<int32_t>(v);
}

bool int_isMain(const SymbolRecord *s) {
  return s && typeIsFunction(s->s_type) && s->s_lexname && std::strcmp(s->s_lexname, "_main") == 0;
}

bool int_isMultiBit(uint32_t mask) { return (mask & (mask - 1)) != 0; }

IntLevel *int_levelRecord(CodeGen &cg, uint32_t level) {
  return level && level < cg.whole.levels.size() && !cg.whole.levels[level].funcs.empty() ? &cg.whole.levels[level]
                                                                                         : nullptr;
}

uint32_t int_funcLevel(CodeGen &cg, const SymbolRecord *f) {
  for (size_t l = cg.whole.levels.size(); l-- > 1;) {
    const auto &fl = cg.whole.levels[l].funcs;
    if (std::find(fl.begin(), fl.end(), f) != fl.end()) return static_cast<uint32_t>(l);
  }
  return 0;
}

std::vector<SymbolRecord *> int_allFuncs(CodeGen &cg) {
  std::vector<SymbolRecord *> out;
  for (size_t l = 1; l < cg.whole.levels.size(); ++l)
    out.insert(out.end(), cg.whole.levels[l].funcs.begin(), cg.whole.levels[l].funcs.end());
  return out;
}

uint32_t int_lowestLevel(CodeGen &cg, const SymbolRecord *f) {
  const uint32_t levels = static_cast<uint32_t>(std::max(0, mach_int_numLevels(cg)));
  const uint32_t mask = frame_of(cg, f).ointlevel;
  for (uint32_t bit = 1; bit < (1u << (levels + 1)); bit <<= 1)
    if (mask & bit) return bit;
  return 1u << (levels + 1);
}

uint32_t int_highestLevel(CodeGen &cg, const SymbolRecord *f) {
  const uint32_t levels = static_cast<uint32_t>(std::max(0, mach_int_numLevels(cg)));
  const uint32_t mask = frame_of(cg, f).ointlevel;
  for (uint32_t bit = 1u << levels; bit; bit >>= 1)
    if (mask & bit) return bit;
  return 0;
}

std::string int_currentLevelName(CodeGen &cg) {
  const SymbolRecord *f = cg.whole.curFunc;
  if (f && func_isStacked(f)) return "";
  if (f)
    for (const auto &b : cg.opt.bTable)
      if (f->s_lexname && std::strcmp(b.first, f->s_lexname) == 0) return "";
  return cg.whole.curLevel <= 1 ? "" : int_maskName(cg.whole.curLevel & (~cg.whole.curLevel + 1));
}

void int_addLevelMask(CodeGen &cg, uint32_t mask) { cg.intlevelMask |= mask & ~1u; }

void int_noteIndirectCalls(CodeGen &cg) { cg.opt.indirCalls = true; }

void int_addFunc(CodeGen &cg, SymbolRecord *f) {
  WholeState &w = cg.whole;
  const bool isInt = int_isInterruptFunc(f);
  uint32_t mask = 2;  // level 1: the one interrupt level of these devices
  if (isInt) {
    mask &= ~1u;
    cg.intlevelMask |= mask;
  }
  const uint32_t level = int_maskLevel(mask);
  atDecl(f);
  if (mask & (mask - 1)) msg(692, f->s_basename);
  const int levels = mach_int_numLevels(cg);
  if (static_cast<int>(level) > levels) msg(1179, f->s_basename, levels);
  if (w.levels.size() <= level) w.levels.resize(level + 1);
  w.levels[level].i_level = level;
  std::vector<SymbolRecord *> &fl = w.levels[level].funcs;
  if (std::find(fl.begin(), fl.end(), f) == fl.end()) fl.push_back(f);
  f->s_refcount++;
  f->s_deflevels = static_cast<uint16_t>(mask);
  if (f->s_func) f->s_func->f_levels = static_cast<uint16_t>(mask);
  msg_setPosition(nullptr, nullptr);
}

void int_collect(CodeGen &cg) {
  for (SymbolRecord *f : cg.funcList)
    if (int_isInterruptFunc(f) && !(frame_of(cg, f).isCopy)) int_addFunc(cg, f);
}

// ---- call arcs -----------------------------------------------------------------------

namespace {

void sortArcs(CodeGen &cg) {
  for (CallRecord *c : cg.callRecords)
    std::sort(c->c_callees.begin(), c->c_callees.end(), [](const CallRecord *a, const CallRecord *b) {
      return std::strcmp(symCallName(a->c_sym), symCallName(b->c_sym)) < 0;
    });
}

// Whether `to` is reachable from `from` over the arcs (calls only, or every arc).
bool reaches(const CodeGen &cg, const SymbolRecord *from, const SymbolRecord *to, bool callsOnly) {
  if (!from->s_calls || !to->s_calls) return false;
  std::vector<const CallRecord *> work{from->s_calls};
  std::unordered_map<const CallRecord *, bool> seen{{from->s_calls, true}};
  while (!work.empty()) {
    const CallRecord *c = work.back();
    work.pop_back();
    for (const CallRecord *d : c->c_callees) {
      if (callsOnly && is_orderArc(cg, c->c_sym, d->c_sym)) continue;
      if (d == to->s_calls) return true;
      if (seen.emplace(d, true).second) work.push_back(d);
    }
  }
  return false;
}

void orderAddArc(CodeGen &cg, SymbolRecord *f, SymbolRecord *g) {
  if (f == g || !f->s_calls || !g->s_calls || !typeIsFunction(f->s_type) || !typeIsFunction(g->s_type)) return;
  auto &arcs = cg.whole.orderArcs;
  if (arcs.count({f, g}) || arcs.count({g, f})) return;
  // Functions that reach each other by calls cannot be ordered apart.
  if (reaches(cg, f, g, true) || reaches(cg, g, f, true)) return;
  if (reaches(cg, g, f, false)) std::swap(f, g);
  auto &v = f->s_calls->c_callees;
  if (std::find(v.begin(), v.end(), g->s_calls) != v.end()) return;
  v.push_back(g->s_calls);
  arcs.insert({f, g});
}

}  // namespace

void callarcs_build(CodeGen &cg) {
  for (CallRecord *c : cg.callRecords) c->c_callees.clear();
  for (const CallPair &q : cg.opt.qTable) {
    SymbolRecord *caller = symFind(cg, q.caller), *callee = symFind(cg, q.callee);
    if (caller && callee && caller->s_calls && callee->s_calls) {
      auto &v = caller->s_calls->c_callees;
      if (std::find(v.begin(), v.end(), callee->s_calls) == v.end()) v.push_back(callee->s_calls);
    }
  }
  // The walk below sees every call: a function with no call through a
  // pointer needs no walk for the pointer graph's arcs, one with fewer than
  // two named calls no walk for the order arcs (an order arc joins a named
  // call to a named call in its arguments).  The walk changes no operator
  // or operand, so the walks skipped would have found nothing.
  std::vector<uint8_t> argOrderWalk(cg.funcList.size(), 0);
  for (size_t fi = 0; fi < cg.funcList.size(); ++fi) {
    SymbolRecord *f = cg.funcList[fi];
    if (!f->s_func) continue;
    new_callrec(cg, f);
    const uint32_t levels = f->s_levels ? f->s_levels : f->s_func->f_levels;
    bool indirect = false;
    uint32_t named = 0;
    for (TreeNode *root : f->s_func->f_trees)
      tree_walk(root, [&](TreeNode *n) {
        if (n->t_op == OP_ADDR && n->t_left && n->t_left->t_op == OP_ID && n->t_left->t_sym &&
            typeIsFunction(n->t_left->t_sym->s_type))
          n->t_left->t_sym->s_track |= TR_ADDRTAKEN;
        if (n->t_op != OP_CALL || !n->t_left) return;
        const bool used = n != root;
        if (used) n->t_flag |= TN_USED;
        else n->t_flag &= ~TN_USED;
        if (n->t_left->t_op == OP_ID && n->t_left->t_sym) {
          ++named;
          SymbolRecord *callee = funcForLevel(cg, n->t_left->t_sym, levels);
          const uint32_t before = callee->s_refcount;
          call_addArc(cg, f, callee, used);
          callee->s_refcount = before;
        } else if (n->t_left->t_op != OP_ID) {
          indirect = true;
        }
      });
    argOrderWalk[fi] = named >= 2;
    // Calls through pointers reach the targets the pointer graph found.
    if (cg.pointGraphComplete && indirect) pointAddIndirectCallArcs(cg, f);
  }
  sortArcs(cg);
  // Calls in the arguments of a call: the outer callee's parameters are
  // being filled while the inner callee runs, so the outer frame is placed
  // above the inner one (a placement-order arc).
  cg.whole.orderArcs.clear();
  for (size_t fi = 0; fi < cg.funcList.size(); ++fi) {
    SymbolRecord *f = cg.funcList[fi];
    if (!f->s_func || !argOrderWalk[fi]) continue;
    for (TreeNode *root : f->s_func->f_trees) callarcs_addArgOrder(cg, f, root);
  }
  sortArcs(cg);
}

void callarcs_addArgOrder(CodeGen &cg, SymbolRecord *f, TreeNode *root) {
  if (!f->s_func) return;
  const uint32_t levels = f->s_levels ? f->s_levels : f->s_func->f_levels;
  tree_walk(root, [&](TreeNode *n) {
    if (n->t_op != OP_CALL || !n->t_left || n->t_left->t_op != OP_ID || !n->t_left->t_sym || !n->t_right) return;
    SymbolRecord *outer = funcForLevel(cg, n->t_left->t_sym, levels);
    tree_walk(n->t_right, [&](TreeNode *m) {
      if (m->t_op == OP_CALL && m->t_left && m->t_left->t_op == OP_ID && m->t_left->t_sym)
        orderAddArc(cg, outer, funcForLevel(cg, m->t_left->t_sym, levels));
    });
  });
}

bool is_orderArc(const CodeGen &cg, const SymbolRecord *f, const SymbolRecord *g) {
  return !cg.whole.orderArcs.empty() && cg.whole.orderArcs.count({f, g});
}

// ---- level marks and copies ---------------------------------------------------------------

namespace {

void clearLevels(CodeGen &, SymbolRecord *s, uint32_t, void *) { s->s_levels = 0; }
void setLevels(CodeGen &cg, SymbolRecord *s, uint32_t, void *) {
  s->s_levels |= static_cast<uint16_t>(cg.whole.curLevel);
  s->s_deflevels = static_cast<uint16_t>(cg.whole.curLevel);
}

SymbolRecord *copyVar(CodeGen &cg, SymbolRecord *v, SymbolRecord *owner, const std::string &prefix) {
  SymbolRecord *c = symNew(cg, v->s_lexname);
  const uint32_t serial = c->s_serial;
  *c = *v;
  c->s_serial = serial;
  c->s_basename = c->s_callname = cache_sprintf("%s%s", prefix.c_str(), v->s_basename);
  c->s_owner = owner;
  c->s_levels = owner->s_levels;
  c->s_installed = false;
  c->s_track &= ~0x1000003u;
  cg.allSymbols.push_back(c);
  return c;
}

}  // namespace

void levels_mark(CodeGen &cg) {
  whole_walkLevels(cg, clearLevels, nullptr);
  whole_walkLevels(cg, setLevels, nullptr);
}

bool func_duplicate(CodeGen &cg) {
  WholeState &w = cg.whole;
  levels_mark(cg);
  bool made = false;
  const std::vector<SymbolRecord *> list = cg.funcList;
  for (SymbolRecord *f : list) {
    FuncFrame &ff = frame_of(cg, f);
    if ((f->s_track & (TR_STACKED | TR_NOSTACK | TR_FRAMESAVE)) || (f->s_flags & SF_EXTERN) || !f->s_func) continue;
    if (!(f->s_levels & (f->s_levels - 1)) || ff.isCopy) continue;
    bool named = false;
    for (const auto &b : cg.opt.bTable) named |= std::strcmp(b.first, f->s_lexname) == 0;
    if (named) continue;
    w.duplicatesNote = true;
    const uint32_t all = f->s_levels;
    uint32_t lowest = all & (~all + 1);
    for (uint32_t l = 0; l < 16; ++l) {
      const uint32_t bit = 1u << l;
      if (!(all & bit)) continue;
      if (bit == lowest) {
        f->s_func->f_levels = static_cast<uint16_t>(bit);
        f->s_levels = static_cast<uint16_t>(bit);
        ff.ointlevel = static_cast<uint16_t>(all);
        continue;
      }
      if ((f->s_func->f_pragmalevels & ~1u) && (f->s_func->f_pragmalevels & bit)) continue;
      if (ff.copiesIndex < 0) {
        ff.copiesIndex = static_cast<int>(w.copies.size());
        w.copies.emplace_back();
      }
      std::vector<SymbolRecord *> *copies = &w.copies[static_cast<size_t>(ff.copiesIndex)];
      if (copies->size() <= l) copies->resize(l + 1, nullptr);
      const uint32_t lowLevel = int_maskLevel(lowest);
      (*copies)[lowLevel] = f;
      if ((*copies)[l]) continue;
      const std::string prefix = int_maskName(bit);
      SymbolRecord *c = symNew(cg, f->s_lexname);
      const uint32_t serial = c->s_serial;
      *c = *f;
      c->s_serial = serial;
      c->s_basename = c->s_callname = cache_sprintf("%s%s", prefix.c_str(), f->s_basename);
      c->s_levels = c->s_deflevels = static_cast<uint16_t>(bit);
      c->s_track = f->s_track & 0x20100u;
      c->s_flags = (f->s_flags & SF_LIBRARY) | SF_COPY;
      c->s_installed = false;
      c->s_calls = nullptr;
      c->s_space = nullptr;
      c->s_paramlist.clear();
      c->s_autos.clear();
      cg.allSymbols.push_back(c);
      if (!cg.opt.firstRun) {
        atDecl(f);
        msg_once(1510, f->s_basename);
        msg_setPosition(nullptr, nullptr);
      }
      for (SymbolRecord *p : f->s_paramlist) c->s_paramlist.push_back(copyVar(cg, p, c, prefix));
      for (SymbolRecord *a : f->s_autos) c->s_autos.push_back(copyVar(cg, a, c, prefix));
      FuncRecord *r = cg.funcs.make();
      r->f_funcsym = c;
      r->f_levels = static_cast<uint16_t>(bit);
      r->f_pragmalevels = f->s_func->f_pragmalevels;
      r->f_lists = f->s_func->f_lists;
      r->f_endline = f->s_func->f_endline;
      c->s_func = r;
      new_callrec(cg, c);
      FuncFrame &cf = frame_of(cg, c);
      cf.isCopy = true;
      cf.source = f;
      cf.copiesIndex = frame_of(cg, f).copiesIndex;
      cf.parsize = frame_of(cg, f).parsize;
      w.copies[static_cast<size_t>(cf.copiesIndex)][l] = c;
      cg.funcList.push_back(c);
      made = true;
    }
  }
  return made;
}

// ---- parameter sizes --------------------------------------------------------------------

void param_sizes(CodeGen &cg) {
  vararg_sizeAreas(cg);
  for (SymbolRecord *f : cg.funcList) {
    FuncFrame &ff = frame_of(cg, f);
    uint32_t size = 0;
    // A parameter passed in a register has its home with the autos.
    for (size_t i = 0; i < f->s_paramlist.size(); ++i) {
      const SymbolRecord *p = f->s_paramlist[i];
      if (!mach_paramInW(cg, p, static_cast<uint32_t>(i))) size += sym_isBit(p) ? 1 : typeSizeof(p->s_type);
    }
    const TypeRecord *ft = typeUnqual(f->s_type);
    const uint32_t ret = ft && ft->t_item == T_FTN && ft->t_next ? typeSizeof(ft->t_next) : 0;
    // A used return value that W does not carry (wider than a byte, or any
    // value of a core whose return overwrites W) travels in the parameter
    // area.  The runtime's helpers count as used: the calls that the
    // rewrites make during selection read their results, and no arc said
    // so when the areas were sized (___fttol's 4-byte result beside its
    // 3-byte operand would reach past its frame).
    const bool helper = text_hasPrefix(symCallName(f), "___");
    if (((f->s_flags & SF_RETUSED) || helper) && (ret > 1 || (ret == 1 && !mach_retvInW(cg, f))))
      size = std::max(size, ret);
    f->s_parsize = std::max(f->s_parsize, size);
    ff.parsize = f->s_parsize;
  }
}

// ---- stack models ------------------------------------------------------------------------

void stack_models(CodeGen &cg) {
  const bool automatic = autoModel(cg);
  callarcs_build(cg);
  for (SymbolRecord *f : cg.funcList)
    if ((f->s_track & TR_STACKED) || ((funcQuals(f) & Q_REENTRANT) && !(funcQuals(f) & Q_NONREENTRANT)))
      funcMakeStacked(cg, f);
  if (automatic)
    for (SymbolRecord *f : cg.funcList)
      if (f->s_levels & (f->s_levels - 1)) {
        funcMakeStacked(cg, f);
        if (f->s_calls)
          for (CallRecord *c : f->s_calls->c_callees)
            if (typeIsFunction(c->c_sym->s_type)) funcMakeStacked(cg, c->c_sym);
      }
  // Cycles: strongly connected members (iterative Tarjan) reached from a
  // root, and members calling themselves.  Each record met has one entry
  // holding its search number, its lowest reachable number and its marks.
  struct Mark {
    uint32_t index = 0, low = 0;
    bool reached = false, onStack = false, onCycle = false;
  };
  std::unordered_map<CallRecord *, Mark> marks;
  auto reached = [&](CallRecord *c) {
    auto it = marks.find(c);
    return it != marks.end() && it->second.reached;
  };
  auto enter = [&](CallRecord *c, uint32_t number) {
    Mark &m = marks[c];
    m.index = m.low = number;
    m.reached = m.onStack = true;
  };
  std::vector<CallRecord *> stack;
  uint32_t counter = 0;
  auto strong = [&](CallRecord *start) {
    if (reached(start)) return;
    std::vector<std::pair<CallRecord *, size_t>> work{{start, 0}};
    enter(start, counter++);
    stack.push_back(start);
    while (!work.empty()) {
      auto &[v, i] = work.back();
      if (i < v->c_callees.size()) {
        CallRecord *u = v->c_callees[i++];
        if (u == v) marks[v].onCycle = true;
        if (!reached(u)) {
          enter(u, counter++);
          stack.push_back(u);
          work.emplace_back(u, 0);
        } else if (const Mark &mu = marks[u]; mu.onStack) {
          Mark &mv = marks[v];
          mv.low = std::min(mv.low, mu.index);
        }
        continue;
      }
      CallRecord *done = v;
      work.pop_back();
      const Mark &md = marks[done];
      if (!work.empty()) {
        Mark &parent = marks[work.back().first];
        parent.low = std::min(parent.low, md.low);
      }
      if (md.low == md.index) {
        std::vector<CallRecord *> part;
        CallRecord *x;
        do {
          x = stack.back();
          stack.pop_back();
          marks[x].onStack = false;
          part.push_back(x);
        } while (x != done);
        if (part.size() > 1)
          for (CallRecord *p : part) marks[p].onCycle = true;
      }
    }
  };
  std::vector<SymbolRecord *> roots;
  if (SymbolRecord *m = symFind(cg, "_main"); m && m->s_calls) roots.push_back(m);
  for (size_t l = 1; l < cg.whole.levels.size(); ++l)
    for (SymbolRecord *f : cg.whole.levels[l].funcs) {
      if (!f->s_calls) msg_fatal(4, "interrupt function without a call record");
      roots.push_back(f);
    }
  for (SymbolRecord *r : roots) strong(r->s_calls);
  for (SymbolRecord *f : cg.funcList) {
    if (!f->s_calls) continue;
    auto it = marks.find(f->s_calls);
    if (it == marks.end() || !it->second.onCycle || !it->second.reached) continue;
    if (automatic || (funcQuals(f) & Q_REENTRANT)) {
      funcMakeReentrant(cg, f);
    } else {
      atDecl(f);
      msg_once(1089, f->s_basename);
      msg_setPosition(nullptr, nullptr);
    }
  }
  // Shared between main-line and interrupt code under an automatic model.
  if (automatic && roots.size() > 1) {
    std::unordered_map<const SymbolRecord *, bool> seen;
    std::vector<SymbolRecord *> members;
    auto collect = +[](CodeGen &, SymbolRecord *s, uint32_t, void *ctx) {
      static_cast<std::vector<SymbolRecord *> *>(ctx)->push_back(s);
    };
    for (SymbolRecord *r : roots) {
      members.clear();
      callgraph_walk(cg, r, collect, &members);
      for (SymbolRecord *m : members) {
        if (seen[m] && typeIsFunction(m->s_type)) funcMakeStacked(cg, m);
      }
      for (SymbolRecord *m : members) seen[m] = true;
    }
  }
  for (SymbolRecord *f : cg.funcList)
    if (f->s_track & TR_STACKED) cg.anyReentrant = true;
}

// ---- working copies of the parameters of frame-saving functions --------------------------

namespace {

SymbolRecord *shadowOf(CodeGen &cg, SymbolRecord *f, SymbolRecord *p) {
  SymbolRecord *&slot = cg.whole.paramShadows[p];
  if (slot) {
    // The parameter's pointer size may have been settled since.
    slot->s_type = p->s_type;
    return slot;
  }
  SymbolRecord *c = symNew(cg, p->s_lexname);
  const uint32_t serial = c->s_serial;
  *c = *p;
  c->s_serial = serial;
  c->s_storage = STOR_AUTO;
  c->s_flags &= ~(uint64_t{0x40} | SF_REGPARAM);  // no longer a parameter
  c->s_basename = c->s_callname = cache_sprintf("%s_w", p->s_basename);
  c->s_owner = f;
  c->s_installed = false;
  c->s_offset = 0;
  c->s_track &= ~(TR_MEMORY | TR_INREG);
  cg.allSymbols.push_back(c);
  f->s_autos.push_back(c);
  // It holds what the parameter holds: the same targets.
  symData(cg, c).point = symData(cg, p).point;
  return slot = c;
}

}  // namespace

void stack_shadowParams(CodeGen &cg, SymbolRecord *f) {
  if (!(f->s_track & TR_FRAMESAVE) || !f->s_func || f->s_paramlist.empty()) return;
  std::unordered_map<const SymbolRecord *, SymbolRecord *> map;
  for (SymbolRecord *p : f->s_paramlist)
    if (p && p->s_type && typeSizeof(p->s_type)) map[p] = shadowOf(cg, f, p);
  if (map.empty()) return;
  // Every name of a parameter in the body becomes its copy, except the
  // destinations of the arguments of a call of the function itself.
  std::vector<TreeNode *> work(f->s_func->f_trees.begin(), f->s_func->f_trees.end());
  while (!work.empty()) {
    TreeNode *n = work.back();
    work.pop_back();
    if (!n) continue;
    if (n->t_op == OP_ID) {
      if (auto it = map.find(n->t_sym); it != map.end()) n->t_sym = it->second;
      continue;
    }
    const uint32_t arity = kOperators[n->t_op].props & ARITY;
    if (arity != NULLARY) work.push_back(n->t_left);
    if (arity == BINARY) work.push_back(n->t_right);
    for (TreeNode *a : n->t_args) {
      if (a && a->t_op == OP_ASSIGN && a->t_left && a->t_left->t_op == OP_ID && map.count(a->t_left->t_sym))
        work.push_back(a->t_right);
      else
        work.push_back(a);
    }
  }
  std::vector<TreeNode *> copies;
  for (SymbolRecord *p : f->s_paramlist) {
    auto it = map.find(p);
    if (it == map.end()) continue;
    TreeNode *to = new_id_node(cg, it->second), *from = new_id_node(cg, p);
    TreeNode *a = make_node(cg, OP_ASSIGN, to, from);
    a->t_type = p->s_type;
    copies.push_back(a);
  }
  f->s_func->f_trees.insert(f->s_func->f_trees.begin(), copies.begin(), copies.end());
}
