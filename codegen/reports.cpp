// References and the end of the whole-program pass: the reference-marking
// visitor, unreferenced variables (1090), reference totals, the autos layout
// of stack-based functions, the users of a symbol, hardware stack depths,
// and the program-wide output: the call lines for the linker, the data
// placement labels, the data-size, auto-space and pointer reports, the
// critical paths and the call-graph tables and drawings.  Every walk visits
// a member once per root (a member reached again is not entered again), so
// no report grows with the number of paths through the call graph.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "c/common/classes.h"
#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/html.h"
#include "codegen/textfmt.h"

namespace {

bool isModifying(uint32_t op) {
  const uint32_t p = kOperators[op].props;
  return (p & 0x8008) == 0x8008 && !(p & 0x4004);
}

void countName(CodeGen &cg, SymbolRecord *s, SymbolRecord *func) {
  if (!s) return;
  s->s_refcount++;
  if (func) usedby_add(cg, s, func);
}

void markWalk(CodeGen &cg, TreeNode *t, SymbolRecord *func, TreeNode *parent, uint32_t depth) {
  if (!t || depth > 4000) return;
  const uint32_t arity = kOperators[t->t_op].props & ARITY;
  auto walkKids = [&]() {
    if (arity == UNARY || arity == BINARY) markWalk(cg, t->t_left, func, t, depth + 1);
    if (arity == BINARY) markWalk(cg, t->t_right, func, t, depth + 1);
    for (TreeNode *a : t->t_args) markWalk(cg, a, func, t, depth + 1);
  };
  if (t->t_op == OP_ID) {
    // Functions are counted by the call graph.
    if (t->t_sym && !typeIsFunction(t->t_sym->s_type)) countName(cg, t->t_sym, func);
    return;
  }
  if ((t->t_op == OP_ASSIGN || isModifying(t->t_op)) && arity == BINARY && t->t_left) {
    TreeNode *dest = t->t_left;
    while (dest && dest->t_op == OP_MEMBER && dest->t_left) dest = dest->t_left;
    const uint64_t bits = t->t_op == OP_ASSIGN ? (SF_HASVALUE | SF_WRITTEN) : SF_WRITTEN;
    if (dest && dest->t_op == OP_ID && dest->t_sym) {
      dest->t_sym->s_flags |= bits;
      // Once the unused-variable warnings are out, a local that is only
      // written still needs its storage: the code stores into it.
      if (cg.phase >= 3 && dest->t_sym->s_storage == STOR_AUTO && !typeIsFunction(dest->t_sym->s_type))
        countName(cg, dest->t_sym, func);
      const bool valueUsed = parent && t->t_op != OP_ASSIGN;
      if (valueUsed) walkKids();
      else markWalk(cg, t->t_right, func, t, depth + 1);
      return;
    }
  }
  walkKids();
}

}  // namespace

void ref_mark(CodeGen &cg, TreeNode *tree, SymbolRecord *func) { markWalk(cg, tree, func, nullptr, 0); }

void usedby_add(CodeGen &cg, SymbolRecord *sym, SymbolRecord *f) {
  std::vector<SymbolRecord *> &v = cg.whole.usedby[sym];
  if (std::find(v.begin(), v.end(), f) == v.end()) v.push_back(f);
}

namespace {

bool onBssList(CodeGen &cg, const SymbolRecord *s) {
  if (!s || s->s_class != SC_VAR || typeIsFunction(s->s_type) || s->s_storage < STOR_EXTERN) return false;
  if (s->s_flags & (SF_ABSADDR | SF_EXTERN)) return false;
  return !cg.whole.initialised.count(s) && !cg.whole.persistent.count(s);
}

bool isAggregate(const SymbolRecord *s) {
  const TypeRecord *t = typeUnqual(s->s_type);
  return t && (t->t_item == T_STRUCT || t->t_item == T_ARRAY);
}

// One statement of the straight-line start; false ends the scan.
bool initStatement(CodeGen &cg, TreeNode *t, bool &before, uint32_t depth,
                   std::unordered_set<const SymbolRecord *> &entered) {
  if (!t) return true;
  switch (t->t_op) {
    case OP_JUMP:
    case OP_CBRANCH:
    case OP_SWITCH: return false;
    case OP_LABEL:
      // The function's own label opens it; any other ends the straight start.
      if (!(t->t_left && t->t_left->t_op == OP_ID)) before = false;
      return true;
    default: break;
  }
  TreeNode *call = t->t_op == OP_CALL ? t : nullptr;
  if (call) {
    TreeNode *fn = call->t_left;
    if (!fn || fn->t_op != OP_ID || !fn->t_sym) return false;
    SymbolRecord *f = fn->t_sym;
    if (f->s_track & 0x80000800u) return false;
    if (!f->s_func) return true;
    if (depth > 64 || !entered.insert(f).second) return false;
    bool inner = false;
    for (TreeNode *s : f->s_func->f_trees)
      if (!initStatement(cg, s, inner, depth + 1, entered)) return false;
    return true;
  }
  if (t->t_op == OP_ASSIGN) {
    // The chain a = b = ... = value.
    std::vector<SymbolRecord *> dests;
    TreeNode *n = t;
    while (n && n->t_op == OP_ASSIGN && n->t_left && n->t_left->t_op == OP_ID) {
      dests.push_back(n->t_left->t_sym);
      n = n->t_right;
    }
    while (n && n->t_op == OP_CONV) n = n->t_left;
    const bool zero = n && n->t_op == OP_CONST && n->t_val == 0;
    for (size_t i = 0; i < dests.size(); ++i) {
      SymbolRecord *d = dests[i];
      if (!onBssList(cg, d) || isAggregate(d) || (d->s_track & TR_INITMOVED) || d->s_section) continue;
      if (before ? !zero : i == 0) cg.whole.persistent.insert(d);
    }
  }
  tree_walk(t, [&](TreeNode *m) {
    if ((kOperators[m->t_op].props & 0x8000) && m->t_op != OP_CALL && m->t_left && m->t_left->t_op == OP_ID &&
        onBssList(cg, m->t_left->t_sym))
      m->t_left->t_sym->s_track |= TR_INITMOVED;
  });
  return true;
}

}  // namespace

void main_initScan(CodeGen &cg) {
  SymbolRecord *m = symFind(cg, "_main");
  if (!m || !m->s_func) return;
  bool before = true;
  std::unordered_set<const SymbolRecord *> entered{m};
  for (TreeNode *t : m->s_func->f_trees)
    if (!initStatement(cg, t, before, 0, entered)) break;
}

bool func_is_leaf(const SymbolRecord *f) {
  return typeIsFunction(f->s_type) && f->s_class != SC_TYPE && f->s_calls && f->s_calls->c_callees.empty();
}

bool check_unused_vars(CodeGen &cg, std::vector<SymbolRecord *> &list, bool drop) {
  bool changed = false;
  std::vector<SymbolRecord *> kept;
  for (SymbolRecord *s : list) {
    if ((s->s_flags & SF_EXTERN) && !typeIsFunction(s->s_type) &&
        std::find(cg.whole.externVars.begin(), cg.whole.externVars.end(), s) == cg.whole.externVars.end())
      cg.whole.externVars.push_back(s);
    bool named = false;
    for (const auto &b : cg.opt.bTable) named |= s->s_lexname && std::strcmp(b.first, s->s_lexname) == 0;
    const bool isVolatile = typeQuals(s->s_type) & Q_VOLATILE;
    if (!s->s_refcount && !(s->s_track & 0x200180) && !(s->s_flags & (SF_EXTERN | SF_ABSADDR)) && !isVolatile &&
        !named && mach_keepUnused(cg, s)) {
      s->s_track |= TR_UNREACHED;
      changed = true;
      bool report = !(s->s_lexname && s->s_lexname[0] == 'F');
      for (const AttrSet *a : s->s_attrs)
        if (a && a->def && a->def->name && std::strcmp(a->def->name, "__unused__") == 0) report = false;
      if (s->s_storage == STOR_PARAM && cg.opt.warnLevel > -2) report = false;
      if (report && !(s->s_flags & (SF_LIBRARY | SF_FAKE)) && !(s->s_owner && (s->s_owner->s_flags & SF_LIBRARY))) {
        msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr);
        msg(1090, symSrcName(s));
        msg_setPosition(nullptr, nullptr);
      }
      if (drop) continue;
    }
    kept.push_back(s);
  }
  if (changed) list = kept;
  return changed;
}

void func_countRefs(CodeGen &cg) {
  for (SymbolRecord *f : cg.funcList) {
    FuncFrame &ff = frame_of(cg, f);
    ff.paramAutoRefs = 0;
    auto one = [&](SymbolRecord *v, SymbolRecord *src) {
      if (src) {
        v->s_refcount = src->s_refcount;
        v->s_flags |= src->s_flags & (SF_HASVALUE | SF_WRITTEN);
      }
      cg.whole.uses[v] = v->s_refcount;
      if (v->s_refcount) v->s_track |= TR_MEMORY;
      ff.paramAutoRefs += v->s_refcount;
    };
    const FuncFrame *src = ff.isCopy ? &frame_of(cg, ff.source) : nullptr;
    for (size_t i = 0; i < f->s_paramlist.size(); ++i)
      one(f->s_paramlist[i], src && i < ff.source->s_paramlist.size() ? ff.source->s_paramlist[i] : nullptr);
    for (size_t i = 0; i < f->s_autos.size(); ++i)
      one(f->s_autos[i], src && i < ff.source->s_autos.size() ? ff.source->s_autos[i] : nullptr);
  }
}

void dumpauto(CodeGen &cg, SymbolRecord *f, uint32_t, void *) {
  FuncFrame &ff = frame_of(cg, f);
  const uint32_t level = cg.whole.curLevel;
  if (!f->s_func || (ff.laidout & level)) return;
  f->s_track &= ~TR_UNREACHED;
  uint32_t offset = 0;
  if (!f->s_autos.empty() && func_isStacked(f)) {
    std::vector<SymbolRecord *> autos;
    for (SymbolRecord *a : f->s_autos)
      if (a->s_track & TR_MEMORY) autos.push_back(a);
    for (SymbolRecord *p : f->s_paramlist)
      if ((p->s_track & TR_MEMORY) && (p->s_track & TR_INREG)) autos.push_back(p);
    // Larger first, then declaration order.
    std::stable_sort(autos.begin(), autos.end(), [](const SymbolRecord *a, const SymbolRecord *b) {
      return typeSizeof(a->s_type) > typeSizeof(b->s_type);
    });
    for (SymbolRecord *a : autos) {
      a->s_offset = offset;
      asm_printf(cg, ";;%s\toffset\t%d\n", a->s_basename, static_cast<int>(offset));
      offset += typeSizeof(a->s_type);
    }
    uint32_t poff = 0;
    for (SymbolRecord *p : f->s_paramlist) {
      if ((p->s_track & TR_MEMORY) && !(p->s_track & TR_INREG))
        asm_printf(cg, ";;%s\toffset=%d (param)\n", p->s_basename, static_cast<int>(poff));
      poff += typeSizeof(p->s_type);
    }
  }
  f->s_autosize = func_isStacked(f) ? offset : f->s_autosize;
  ff.laidout |= static_cast<uint16_t>(level);
}

// ---- hardware stack ----------------------------------------------------------------------

void hwstack_compute(CodeGen &cg) {
  WholeState &w = cg.whole;
  // Callee needs, callees first, over each root's reach; bases caller first.
  struct Ctx {
    std::vector<SymbolRecord *> order;
  } ctx;
  auto collect = +[](CodeGen &, SymbolRecord *s, uint32_t, void *c) { static_cast<Ctx *>(c)->order.push_back(s); };
  auto calleesOf = [&](SymbolRecord *f, auto &&fn) {
    if (!f->s_calls || sym_isAbsExtern(f)) return;
    for (CallRecord *c : f->s_calls->c_callees) {
      SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : w.curLevel);
      if (!typeIsFunction(g->s_type) || (g->s_track & (TR_NOSTACK | TR_UNREACHED)) || is_orderArc(cg, f, g)) continue;
      fn(g);
    }
  };
  auto need = [&](SymbolRecord *root) {
    ctx.order.clear();
    callgraph_walk(cg, root, collect, &ctx);
    for (auto it = ctx.order.rbegin(); it != ctx.order.rend(); ++it) {
      SymbolRecord *f = funcForLevel(cg, *it, w.curLevel);
      FuncFrame &ff = frame_of(cg, f);
      ff.hwOwn = 1;
      ff.hwCallees = 0;
      calleesOf(f, [&](SymbolRecord *g) {
        FuncFrame &gf = frame_of(cg, g);
        ff.hwCallees = std::max(ff.hwCallees, gf.hwOwn + gf.hwCallees);
      });
    }
  };
  // Every function reached from a root, with the levels already taken when
  // its body runs: its callers' return addresses (main is jumped to, so its
  // own level is not among them) and, below, what interrupts may push on top.
  std::vector<std::pair<SymbolRecord *, uint32_t>> reached;
  auto base = [&](SymbolRecord *root, uint32_t from) {
    ctx.order.clear();
    callgraph_walk(cg, root, collect, &ctx);
    std::unordered_map<const SymbolRecord *, uint32_t> start;
    start[funcForLevel(cg, root, w.curLevel)] = from;
    for (SymbolRecord *s : ctx.order) {
      SymbolRecord *f = funcForLevel(cg, s, w.curLevel);
      FuncFrame &ff = frame_of(cg, f);
      ff.hwBase = start[f] + ff.hwOwn;
      calleesOf(f, [&](SymbolRecord *g) { start[g] = std::max(start[g], ff.hwBase); });
      reached.emplace_back(f, w.curLevel);
    }
  };
  uint32_t running = 0, mainTotal = 0;
  std::vector<uint32_t> levelEnd(w.levels.size(), 0);
  for (size_t l = w.levels.size(); l-- > 1;) {
    w.curLevel = 1u << l;
    for (SymbolRecord *f : w.levels[l].funcs) need(f);
  }
  w.curLevel = 1;
  if (SymbolRecord *m = symFind(cg, "_main")) {
    need(m);
    base(m, 0);
    FuncFrame &mf = frame_of(cg, m);
    running = mainTotal = mf.hwOwn + mf.hwCallees;
  }
  for (size_t l = 1; l < w.levels.size(); ++l) {
    w.curLevel = 1u << l;
    uint32_t maxLevel = 0;
    for (SymbolRecord *f : w.levels[l].funcs) {
      base(f, running);
      FuncFrame &ff = frame_of(cg, f);
      maxLevel = std::max(maxLevel, ff.hwOwn + ff.hwCallees);
    }
    running += maxLevel;
    levelEnd[l] = running;
  }
  w.curLevel = 1;
  // A function's call depth: the levels in use while its body runs, with
  // room for every interrupt level above its own, so that the free levels
  // the function writer states (and the assembler's optimiser relies on
  // when it adds calls) hold at the deepest point.  Main's is the program's
  // whole estimate (return addresses only: main itself is jumped to),
  // which its overflow warning reports.
  for (const auto &[f, level] : reached) {
    const size_t l = static_cast<size_t>(std::countr_zero(level));
    const uint32_t above = running - (l == 0 ? mainTotal : levelEnd[l]);
    const uint32_t depth = int_isMain(f) ? (running ? running - 1 : 0) : frame_of(cg, f).hwBase - 1 + above;
    f->s_calldepth = std::max(f->s_calldepth, depth);
  }
}

// ---- call lines -------------------------------------------------------------------------

namespace {

void placementAdd(CodeGen &cg, SymbolRecord *s) {
  if (!s->s_space) return;
  if (cg.whole.placementSet.insert(s).second) cg.whole.placementList.push_back(s);
}

// The labels of a compiled-stack function's two areas, which its callers
// and its own code name: the parameter area ("?" and the call name) at the
// start of its parameter block, the auto area ("??" and the call name) at
// the start of its temporaries and autos.
void placementAddAreas(CodeGen &cg, SymbolRecord *f) {
  FuncFrame &ff = frame_of(cg, f);
  if (f->s_space && (ff.parsize + ff.parsavesize)) {
    SymbolRecord *pa = funcParamAreaSym(cg, f);
    pa->s_space = f->s_space;
    pa->s_offset = f->s_offset;
    pa->s_flags |= SF_KEEPLABEL;
    placementAdd(cg, pa);
  }
  // The auto area starts the temporaries when there are any (templates
  // name them from it), else the first block of autos.
  bool temps = false;
  for (const SpaceUsage &u : ff.usage) temps = temps || (u.u_space && u.u_temps);
  for (const SpaceUsage &u : ff.usage) {
    if (!u.u_space || !(temps ? u.u_temps : u.u_vars)) continue;
    SymbolRecord *aa = funcAutoAreaSym(cg, f);
    aa->s_space = u.u_space;
    aa->s_offset = u.u_base + u.u_params;
    aa->s_flags |= SF_KEEPLABEL;
    placementAdd(cg, aa);
    break;
  }
}

}  // namespace

bool fncall_lines(CodeGen &cg, SymbolRecord *root) {
  std::vector<SymbolRecord *> order;
  auto collect = +[](CodeGen &, SymbolRecord *s, uint32_t, void *c) {
    static_cast<std::vector<SymbolRecord *> *>(c)->push_back(s);
  };
  callgraph_walk(cg, root, collect, &order);
  bool any = false;
  for (SymbolRecord *s : order) {
    SymbolRecord *m = funcForLevel(cg, s, cg.whole.curLevel);
    if ((m->s_track & (TR_NOSTACK | TR_UNREACHED)) || (m->s_flags & SF_ATADDRESS) || !m->s_calls ||
        !typeIsFunction(m->s_type))
      continue;
    any = true;
    for (CallRecord *c : m->s_calls->c_callees) {
      SymbolRecord *g = funcForLevel(cg, c->c_sym, m->s_levels ? m->s_levels : cg.whole.curLevel);
      if (!typeIsFunction(g->s_type) || (g->s_track & TR_NOSTACK) || std::strcmp(symCallName(g), "Fake") == 0 ||
          is_orderArc(cg, m, g))
        continue;
      asm_text(cg, LineText().lit("\tFNCALL\t").str(symCallName(m)).ch(',').str(symCallName(g)).lit("\n"));
    }
    if (!func_isStacked(m)) {
      for (SymbolRecord *a : m->s_autos)
        if (a->s_track & TR_MEMORY) placementAdd(cg, a);
      for (SymbolRecord *p : m->s_paramlist) placementAdd(cg, p);
      placementAddAreas(cg, m);
    }
  }
  return any;
}

// ---- the reports -------------------------------------------------------------------------

namespace {

constexpr char kRule[] = ";! ---------------------------------------------------------------------------------";

struct TableCtx {
  uint32_t maxDepth = 0xFFFFFFFFu;
  SymbolRecord *root = nullptr;
};

bool reportSkip(const SymbolRecord *f) { return (f->s_track & (TR_NOSTACK | TR_UNREACHED)) || sym_isAbsExtern(f); }

void tableRow(CodeGen &cg, SymbolRecord *f, TableCtx &t, bool first) {
  LineText out;
  if (first) {
    if (t.maxDepth != 0xFFFFFFFFu && (cg.opt.stackModel & STACK_COMPILED || !cg.opt.stackModel)) {
      out.lit(kRule).lit("\n;! Estimated maximum stack depth ").sdec(static_cast<int>(t.maxDepth)).lit("\n");
    }
    t.maxDepth = 0;
    out.lit(kRule).lit("\n;! (Depth) Function   \t        Calls       Base Space   Used Autos Params    Refs\n");
  }
  if (reportSkip(f)) {
    asm_text(cg, out);
    return;
  }
  FuncFrame &ff = frame_of(cg, f);
  out.lit(kRule).lit("\n");
  t.maxDepth = std::max(t.maxDepth, ff.hwBase);
  // The name column is 58 wide (a longer name pushes the figures right).
  const size_t lineStart = out.size();
  out.lit(";! (").dec(ff.hwBase).lit(") ").str(f->s_basename);
  if (std::strcmp(f->s_basename, symCallName(f)) != 0) out.lit("(").str(symCallName(f)).lit(")");
  if (out.size() - lineStart <= 57) out.field("", static_cast<int>(58 - (out.size() - lineStart)));
  uint64_t autos = ff.tempsize + ff.savesize, params = ff.parsize + ff.parsavesize;
  for (const SpaceUsage &u : ff.usage) autos += u.u_vars;
  out.dec(autos + params, 4).ch(' ').dec(autos, 5).ch(' ').dec(params, 6).ch(' ').dec(ff.refTotal, 7).lit("\n");
  for (const SpaceUsage &u : ff.usage) {
    const uint32_t total = u.u_temps + u.u_params + u.u_vars;
    if (!total) continue;
    out.lit(";!").field("", 43).dec(u.u_base, 4).ch(' ').field(u.u_space->v_name, -7, 7).ch(' ').dec(total, 4);
    out.ch(' ').dec(u.u_vars + u.u_temps, 5).ch(' ').dec(u.u_params, 6).lit("\n");
  }
  asm_text(cg, out);
  if (f->s_calls)
    for (CallRecord *c : f->s_calls->c_callees) {
      SymbolRecord *g = funcForLevel(cg, c->c_sym, f->s_levels ? f->s_levels : cg.whole.curLevel);
      if (!typeIsFunction(g->s_type) || reportSkip(g)) continue;
      LineText callee;
      callee.lit(";!").field(g->s_basename, 36, 36);
      if (is_orderArc(cg, f, g)) callee.lit(" (ARG)");
      asm_text(cg, callee.lit("\n"));
    }
}

void drawTree(CodeGen &cg, SymbolRecord *f, uint32_t n, std::unordered_set<const SymbolRecord *> &onPath,
              std::unordered_set<const SymbolRecord *> &drawn) {
  // Iterative, one frame per member on the current path; a member whose
  // callees were drawn under this root is written alone.
  struct Frame {
    SymbolRecord *f;
    size_t next;
  };
  std::vector<Frame> stack;
  auto line = [&](SymbolRecord *m, uint32_t depth, bool arg) {
    std::string s = ";! " + std::string(2 * depth, ' ');
    if (std::strcmp(m->s_basename, symCallName(m)) != 0) s += std::string(m->s_basename) + "(" + symCallName(m) + ")";
    else s += m->s_basename;
    if (depth == 0) s += " (ROOT)";
    else if (arg) s += " (ARG)";
    asm_printf(cg, "%s\n", s.c_str());
  };
  line(f, n, false);
  onPath.insert(f);
  drawn.insert(f);
  stack.push_back({f, 0});
  while (!stack.empty()) {
    Frame &fr = stack.back();
    SymbolRecord *cur = fr.f;
    if (!cur->s_calls || fr.next >= cur->s_calls->c_callees.size()) {
      onPath.erase(cur);
      stack.pop_back();
      continue;
    }
    SymbolRecord *g = funcForLevel(cg, cur->s_calls->c_callees[fr.next++]->c_sym,
                                   cur->s_levels ? cur->s_levels : cg.whole.curLevel);
    if (g->s_track & (TR_NOSTACK | TR_UNREACHED) || onPath.count(g)) continue;
    line(g, static_cast<uint32_t>(stack.size()), is_orderArc(cg, cur, g));
    if (!drawn.insert(g).second) continue;
    onPath.insert(g);
    stack.push_back({g, 0});
  }
}

void writeDataPlacement(CodeGen &cg) {
  std::vector<SymbolRecord *> list = cg.whole.placementList;
  std::stable_sort(list.begin(), list.end(), [](const SymbolRecord *a, const SymbolRecord *b) {
    if (a->s_space != b->s_space) {
      if (a->s_space->v_base != b->s_space->v_base) return a->s_space->v_base > b->s_space->v_base;
      return a->s_space->v_serial > b->s_space->v_serial;
    }
    if (a->s_offset != b->s_offset) return a->s_offset < b->s_offset;
    const uint32_t sa = typeSizeof(a->s_type), sb = typeSizeof(b->s_type);
    if (sa != sb) return sa < sb;
    return a->s_serial < b->s_serial;
  });
  // Labels within their psects: the bytes up to each label and after the
  // last are reserved, overlaid labels sharing them.
  const PsectDesc *cur = nullptr;
  uint32_t curOffset = 0, pending = 0;
  std::unordered_set<const PsectDesc *> declared;
  auto reserve = [&](uint32_t n) {
    if (n) asm_printf(cg, "\tds\t%u\n", n);
  };
  for (SymbolRecord *s : list) {
    const bool frame = s->s_storage == STOR_PARAM || s->s_storage == STOR_AUTO;
    // Parameters keep their labels even when the callee never reads them:
    // its callers still store the arguments there.
    if (frame && s->s_storage != STOR_PARAM && !(s->s_track & TR_MEMORY) && !(s->s_flags & SF_KEEPLABEL))
      continue;
    const PsectDesc *p = frame ? s->s_space->v_cstack : s->s_space->v_bss;
    if (p != cur || (!p && (s->s_flags & SF_FAKE))) {
      reserve(pending);
      if (p) {
        if (declared.insert(p).second && p->pd_flags) asm_printf(cg, "psect\t%s,%s\n", p->pd_name, p->pd_flags);
        else asm_printf(cg, "psect\t%s\n", p->pd_name);
      }
      cur = p;
      curOffset = s->s_offset;
      reserve(curOffset);
      pending = 0;
    } else if (s->s_offset != curOffset) {
      const uint32_t gap = s->s_offset - curOffset;
      reserve(gap);
      curOffset = s->s_offset;
      pending = pending > gap ? pending - gap : 0;
    }
    const uint32_t size = typeSizeof(s->s_type);
    // A function's auto and parameter areas reach over their whole frame
    // part (autos, temporaries and saved registers; parameters), whatever
    // their label's own type: that much is reserved after them.
    uint32_t extent = sym_isBit(s) ? 1u : size;
    if (SymbolRecord *f = s->s_owner; f && typeIsFunction(f->s_type) && s->s_basename && s->s_basename[0] == '?') {
      const FuncFrame &ff = frame_of(cg, f);
      if (s->s_basename[1] == '?') {
        // The part of the frame in the label's own space: a frame split
        // over several spaces reserves the rest at its other labels.
        uint32_t part = 0;
        for (const SpaceUsage &u : ff.usage)
          if (u.u_space == s->s_space) part = u.u_temps + u.u_vars;
        extent = std::max(extent, part ? part : f->s_autosize + ff.tempsize + ff.savesize);
      }
      else extent = std::max(extent, f->s_parsize + ff.parsavesize);
    }
    if (sym_isBit(s)) asm_printf(cg, "%s:\t; 1 bit \n", s->s_basename);
    else asm_printf(cg, "%s:\t; %u bytes @ 0x%X\n", s->s_basename, size, s->s_offset);
    pending = std::max(pending, extent);
  }
  reserve(pending);
}

}  // namespace

void whole_output(CodeGen &cg) {
  WholeState &w = cg.whole;
  // The symbol list.  Functions are not given the unreached mark here: the
  // call lines, the reports and the function walk skip marked functions,
  // and marking every function before them would leave them all empty.  So
  // the mark stays what the reach count made it, and every function that
  // is reached (every generated one) is listed and written.
  std::vector<SymbolRecord *> symList;
  for (SymbolRecord *f : cg.funcList) symList.push_back(f);
  for (SymbolRecord *s : report_globals(cg)) symList.push_back(s);
  std::stable_sort(symList.begin(), symList.end(), [](const SymbolRecord *a, const SymbolRecord *b) {
    const bool fa = typeIsFunction(a->s_type), fb = typeIsFunction(b->s_type);
    if (fa != fb) return fb;
    // Most symbols share their (interned) file name.
    if (a->s_filename != b->s_filename) {
      const int c = strcasecmp(a->s_filename ? a->s_filename : "", b->s_filename ? b->s_filename : "");
      if (c) return c < 0;
    }
    if (a->s_line != b->s_line) return a->s_line < b->s_line;
    return a->s_serial < b->s_serial;
  });
  // SDB records of the globals; functions are described with their blocks.
  for (SymbolRecord *s : symList) {
    if (typeIsFunction(s->s_type)) continue;
    if ((s->s_storage == STOR_PARAM || s->s_storage == STOR_EXTERN || s->s_storage == STOR_STATIC) && s->s_level > 1) continue;
    sdbVar(cg, s, true);
  }
  whole_walkLevels(cg, dumpauto, nullptr);
  if (msg_hasErrors()) return;

  // Call lines for the linker.
  bool anyCompiled = false;
  for (SymbolRecord *f : cg.genList) anyCompiled |= !func_isStacked(f);
  if (anyCompiled) {
    SymbolRecord *m = symFind(cg, "_main");
    w.curLevel = 1;
    if (m && fncall_lines(cg, m)) asm_printf(cg, "\tFNROOT\t%s\n", symCallName(m));
    for (size_t l = 1; l < w.levels.size(); ++l) {
      w.curLevel = 1u << l;
      bool anyLevel = false;
      for (SymbolRecord *f : w.levels[l].funcs)
        if (fncall_lines(cg, f)) {
          anyLevel = true;
          asm_printf(cg, "\tFNCALL\tintlevel%u,%s\n", static_cast<unsigned>(l), symCallName(f));
        }
      if (anyLevel) asm_printf(cg, "\tglobal\tintlevel%u\n\tFNROOT\tintlevel%u\n", static_cast<unsigned>(l),
                               static_cast<unsigned>(l));
    }
    w.curLevel = 1;
  }
  writeDataPlacement(cg);
  if (cg.spStack->v_cstack && varspaceUsed(cg.spStack))
    asm_printf(cg, "\tglobal\tstackbase\nstackbase:\n");

  // The HTML report's symbol and pointer tables.
  if (!cg.opt.udf.empty()) {
    HTML_heading(2, "C Symbol Information\n");
    HTML_startTable(6);
    for (const char *h : {"<b>Name</b>", "<b>Type</b>", "<b>Space</b>", "<b>Size</b>", "<b>File Name</b>",
                          "<b>Line number</b>"})
      HTML_tableCell("%s", h);
    for (const SymbolRecord *s : symList) {
      HTML_tableCell("<code>%s</code>", s->s_basename);
      HTML_tableCell("<code>%s</code>", typeString(s->s_type).c_str());
      HTML_tableCell("%s", s->s_space ? s->s_space->v_name : "");
      HTML_tableCell("%lu", static_cast<unsigned long>(typeIsFunction(s->s_type) ? 0 : typeSizeof(s->s_type)));
      HTML_tableCell("%s", s->s_filename ? s->s_filename : "");
      HTML_tableCell("%u", s->s_line);
    }
    HTML_endTable();
    HTML_heading(2, "Pointer list with targets");
    HTML_startTable(4);
    for (const char *h : {"<b>Pointer Name</b>", "<b>Pointer Type</b>", "<b>Pointer Size</b>",
                          "<b>Largest Pointer Target</b>", "", "<b>-> Target Name</b>", "<b>Target Space</b>",
                          "<b>Target Size</b>"})
      HTML_tableCell("%s", h);
    HTML_endTable();
  }

  // Data sizes.
  uint32_t strings = 0, constant = 0, data = 0, bss = 0, persistent = 0;
  for (const StringConst &s : cg.strings) strings += static_cast<uint32_t>(s.bytes.size());
  for (SymbolRecord *s : report_globals(cg)) {
    if (s->s_flags & SF_EXTERN) continue;
    const uint32_t size = typeSizeof(s->s_type);
    if ((s->s_flags & SF_ABSADDR) || w.persistent.count(s)) persistent += size;
    else if (cg.whole.initialised.count(s)) data += size;
    else bss += size;
  }
  for (SymbolRecord *s : cg.data.constList)
    if (s->s_space == cg.spCode && !(s->s_flags & SF_EXTERN) && !typeIsFunction(s->s_type)) constant += typeSizeof(s->s_type);
  {
    LineText t;
    t.lit(";!\n;!Data Sizes:\n;!    Strings     ").dec(strings).lit("\n;!    Constant    ").dec(constant);
    t.lit("\n;!    Data        ").dec(data).lit("\n;!    BSS         ").dec(bss);
    t.lit("\n;!    Persistent  ").dec(persistent).lit("\n;!    Stack       ").dec(w.stackSize).lit("\n");
    t.lit(";!\n;!Auto Spaces:\n;!    Space          Size  Autos    Used\n");
    for (const VarSpace *s : cg.stackSpaces) {
      t.lit(";!    ").field(s->v_name, -14, 14).dec(s->v_size, 5).lit("  ").dec(s->v_stackhigh, 5);
      t.lit("   ").dec(varspaceUsed(s), 5).lit("\n");
    }
    t.lit("\n;!\n;!Pointer List with Targets:\n;!\n;!    None.\n\n\n");
    asm_text(cg, t);
  }

  // Critical paths, one automatic space at a time.
  for (size_t i = 0; i < cg.stackSpaces.size(); ++i) {
    bool listed = false, any = false;
    struct Ctx {
      size_t index;
      bool *listed, *any;
      SymbolRecord *lastRoot;
    } ctx{i, &listed, &any, nullptr};
    auto visit = +[](CodeGen &cg2, SymbolRecord *f, uint32_t depth, void *c) {
      Ctx &x = *static_cast<Ctx *>(c);
      if (depth == 0 && x.lastRoot != f) {
        if (x.lastRoot && !*x.listed) asm_printf(cg2, ";!    None.\n");
        x.lastRoot = f;
        asm_printf(cg2, ";!\n;!Critical Paths under %s in %s\n;!\n", f->s_basename, cg2.stackSpaces[x.index]->v_name);
        *x.listed = false;
      }
      FuncFrame &ff = frame_of(cg2, f);
      if (x.index >= ff.usage.size() || !f->s_calls) return;
      const SpaceUsage &u = ff.usage[x.index];
      for (CallRecord *c2 : f->s_calls->c_callees) {
        SymbolRecord *g = funcForLevel(cg2, c2->c_sym, f->s_levels ? f->s_levels : cg2.whole.curLevel);
        if (!typeIsFunction(g->s_type)) continue;
        FuncFrame &gf = frame_of(cg2, g);
        if (x.index >= gf.usage.size()) continue;
        const SpaceUsage &v = gf.usage[x.index];
        const uint32_t total = v.u_temps + v.u_params + v.u_vars;
        if (total && v.u_base + total == u.u_base) {
          asm_printf(cg2, ";!    %s->%s\n", f->s_basename, g->s_basename);
          *x.listed = true;
          *x.any = true;
        }
      }
    };
    whole_walkLevels(cg, visit, &ctx);
    if (!listed) asm_printf(cg, ";!    None.\n");
    asm_printf(cg, "\n");
  }

  hwstack_compute(cg);
  if (SymbolRecord *m = symFind(cg, "_main")) {
    FuncFrame &mf = frame_of(cg, m);
    LineText t;
    t.lit(";;\n;;Main: autosize = ").dec(m->s_autosize).lit(", tempsize = ").dec(mf.tempsize);
    t.lit(", incstack = ").dec(mf.stackinc).lit(", save=").dec(mf.savesize).lit("\n;;\n\n");
    asm_text(cg, t);
  }

  // Call-graph tables and drawings.
  asm_printf(cg, ";!\n;!Call Graph Tables:\n;!\n");
  TableCtx t;
  struct RowCtx {
    TableCtx *t;
    SymbolRecord *root;
    uint32_t lastLevel;
  } rc{&t, nullptr, 0};
  auto row = +[](CodeGen &cg2, SymbolRecord *f, uint32_t depth, void *c) {
    RowCtx &r = *static_cast<RowCtx *>(c);
    const bool first = depth == 0 && (r.root != f || r.lastLevel != cg2.whole.curLevel);
    if (first) r.root = f, r.lastLevel = cg2.whole.curLevel;
    if (typeIsFunction(f->s_type)) tableRow(cg2, f, *r.t, first);
  };
  whole_walkLevels(cg, row, &rc);
  {
    LineText d;
    d.lit(kRule).lit("\n;! Estimated maximum stack depth ");
    d.sdec(static_cast<int>(t.maxDepth == 0xFFFFFFFFu ? 0 : t.maxDepth)).lit("\n").lit(kRule);
    d.lit("\n;!\n;! Call Graph Graphs:\n;!\n");
    asm_text(cg, d);
  }
  auto draw = +[](CodeGen &cg2, SymbolRecord *f, uint32_t depth, void *) {
    if (depth != 0) return;
    std::unordered_set<const SymbolRecord *> onPath, drawn;
    drawTree(cg2, f, 0, onPath, drawn);
    asm_printf(cg2, ";!\n");
  };
  whole_walkLevels(cg, draw, nullptr);
  {
    LineText t;
    t.lit("\n;! Address spaces:\n;!Name               Size   Autos  Total    Cost      Usage\n");
    for (const VarSpace *s : cg.spaceList) {
      t.lit(";!").field(s->v_name, -15, 15).ch(' ').hex(s->v_size, 6).lit("  ").hex(s->v_stackhigh, 5);
      t.lit("  ").hex(varspaceUsed(s), 6).lit("    ").dec(s->v_order, 4).lit("      ");
      t.fixed(percentage(varspaceUsed(s), s->v_size), 5, 1).lit("%\n");
    }
    t.lit("\n");
    asm_text(cg, t);
  }
  // The functions themselves follow with code selection; mark what was written.
  for (SymbolRecord *f : cg.genList) sdbFunction(cg, f);
  if (!cg.opt.udf.empty()) {
    HTML_heading(2, "Function Information");
    HTML_setClass("funcinfo");
    HTML_startTable(2);
    // Every function written, once, in the order of the level walk.
    std::unordered_set<const SymbolRecord *> listed;
    auto summary = +[](CodeGen &cg2, SymbolRecord *f, uint32_t, void *c) {
      auto &seen = *static_cast<std::unordered_set<const SymbolRecord *> *>(c);
      if (typeIsFunction(f->s_type) && seen.insert(f).second) func_htmlSummary(cg2, f);
    };
    whole_walkLevels(cg, summary, &listed);
    HTML_endTable();
    HTML_clearClass();
  }
  if (cg.opt.codecov && !w.coverage.empty()) coverage_write(cg);
}
