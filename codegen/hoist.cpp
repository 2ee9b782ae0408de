// Values that must live through a call, held in temporaries.
//
// With a compiled stack a function's parameters and its result live at
// fixed addresses that functions never active at the same time share.  A
// value that a call leaves in its parameter area (or in W) does not survive
// a second call, whose frame may lie on the same bytes, and an argument
// already stored in a callee's parameter area does not survive a call made
// by a later argument unless the whole-program pass ordered the two frames
// apart.  Such a value is assigned to a temporary of the function being
// generated in a statement before the one that needs it; the caller's frame
// lies above every callee's, so the temporary holds across the call.
//
// Evaluation order: C leaves the order of operands and arguments open, but
// a hoisted value is always the one that would have been computed first
// (the left operand, an earlier argument), and nothing below the right
// operand of &&, || or ?: is moved out of its condition.
#include <vector>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "codegen/rewrite/internal.h"
#include "codegen/target.h"
#include "codegen/whole.h"

using namespace rw;

namespace {

bool hasCall(TreeNode *t) {
  bool found = false;
  tree_walk(t, [&](TreeNode *n) { found |= n->t_op == O_CALL; });
  return found;
}

bool isConditional(uint32_t op) { return op == O_ANDAND || op == O_OROR || op == O_QUEST; }

// An operator whose left operand is an object it stores into.
bool storesLeft(const TreeNode *n) {
  return n->t_op == O_CALLASSIGN ||
         (isBinary(n) && (props(n->t_op) & P_SIDEFX) && !(props(n->t_op) & P_CTLOP) && n->t_op != O_CALLARGS);
}

// A value of a type that a temporary can hold (not void, not a bit).
bool holdable(const TreeNode *v) {
  if (!v || !v->t_type) return false;
  const TypeRecord *u = typeUnqual(v->t_type);
  if (!u || u->t_item == T_FTN) return false;
  if (u->t_item == T_BASIC && u->t_arith == ARITH_BIT) return false;
  return typeSizeof(v->t_type) > 0;
}

struct Hoister {
  CodeGen &cg;
  SymbolRecord *func;
  const TreeNode *stmt;           // the statement being scanned (file, line, note)
  std::vector<TreeNode *> &out;   // the statements in the order they run
  bool unresolved = false;        // a conflict no temporary could mend
  bool operands = false;          // also hoist every call used as an operand

  // The function a direct call reaches at the level of the function being
  // generated (the one the call graph and its placement arcs name).
  SymbolRecord *callee(TreeNode *call) {
    TreeNode *f = call->t_left;
    if (!f || f->t_op != O_ID || !f->t_sym) return nullptr;
    const uint32_t levels = func->s_levels ? func->s_levels : (func->s_func ? func->s_func->f_levels : 1);
    return funcForLevel(cg, f->t_sym, levels);
  }

  // Whether every call in a tree runs below an outer callee's frame: the
  // whole-program pass placed the outer frame above the inner callee and
  // everything it reaches.
  bool orderedBelow(SymbolRecord *outer, TreeNode *tree) {
    bool ok = outer != nullptr;
    tree_walk(tree, [&](TreeNode *n) {
      if (!ok || n->t_op != O_CALL) return;
      SymbolRecord *inner = callee(n);
      ok = inner && is_orderArc(cg, outer, inner);
    });
    return ok;
  }

  // Whether a value is a direct call of the outer callee itself, whose
  // result lies on the bytes of its own parameters at the same offsets.
  bool sameCallee(SymbolRecord *outer, TreeNode *value) {
    return outer && value->t_op == O_CALL && callee(value) == outer;
  }

  // The pointer facts of a pointer value: a pointer variable's own, or
  // those of what a function returns (its parameter area's targets).
  PointRecord *valuePoint(TreeNode *v) {
    for (size_t guard = 0; v && v->t_op == O_CONV && guard < 64; ++guard) v = v->t_left;
    if (!v || !cg.pointGraphComplete) return nullptr;
    if (v->t_op == O_ID && v->t_sym) {
      auto it = cg.data.syms.find(v->t_sym);
      return it == cg.data.syms.end() ? nullptr : it->second.point;
    }
    if (v->t_op != O_CALL) return nullptr;
    SymbolRecord *f = callee(v);
    if (!f || !f->s_func) return nullptr;
    SymbolRecord *area = funcParamAreaSym(cg, f);
    if (!area) return nullptr;
    PointRecord *p = symPoint(cg, area);
    if (p->targets.empty()) return nullptr;
    if (!p->hasTargets) {
      p->hasTargets = true;
      ptr_sizeFromTargets(cg, p);
    }
    return p;
  }

  TreeNode *hoist(TreeNode *value) {
    SymbolRecord *t = rw_temp(cg, value->t_type);
    // A pointer kept in a temporary keeps what it may point to.
    if (tree_is_ptr(value))
      if (PointRecord *p = valuePoint(value)) symData(cg, t).point = p;
    TreeNode *dest = new_id_node(cg, t);
    TreeNode *asg = make_node(cg, O_ASSIGN, dest, value);
    asg->t_type = dest->t_type;
    asg->t_file = stmt->t_file;
    asg->t_line = stmt->t_line;
    asg->t_note = stmt->t_note;
    run(asg);
    return new_id_node(cg, t);
  }

  // A statement: its own conflicts are mended first, so that the
  // statements it needs come before it.
  void run(TreeNode *s) {
    fix(s, nullptr, false);
    out.push_back(s);
  }

  // Hoists an object's address out of a destination that calls.
  void fixDestination(TreeNode *n) {
    TreeNode *d = n->t_left;
    if (d && d->t_op == O_STAR && d->t_left && holdable(d->t_left)) d->t_left = hoist(d->t_left);
    else unresolved = true;
  }

  void fixCall(TreeNode *n, bool cond) {
    // The function pointer of a call through a pointer is read after the
    // arguments are stored: a call in it is made first.
    TreeNode *f = n->t_left;
    TreeNode *args = n->t_right;
    const bool haveArgs = args && args->t_op == O_CALLARGS && !args->t_args.empty();
    if (f && f->t_op == O_STAR && f->t_left && f->t_left->t_op != O_ID &&
        ((haveArgs && hasCall(f->t_left)) || operands)) {
      if (cond || !holdable(f->t_left)) {
        if (hasCall(f->t_left)) unresolved = true;
      } else {
        f->t_left = hoist(f->t_left);
      }
    }
    if (f) fix(f, n, cond);
    if (!haveArgs) return;
    // Arguments that go to the callee's parameter area.
    auto inMemory = [](const TreeNode *a) {
      return a->t_op == O_ASSIGN && a->t_left && a->t_left->t_op != O_REG;
    };
    size_t stored = 0;
    for (TreeNode *a : args->t_args) stored += inMemory(a);
    SymbolRecord *outer = callee(n);
    for (TreeNode *a : args->t_args) {
      if (a->t_op != O_ASSIGN || !a->t_right) {
        fix(a, args, cond);
        continue;
      }
      TreeNode *&src = a->t_right;
      // A call in an argument conflicts with the other arguments stored in
      // the callee's area, and a wide result copied from its own area into
      // the callee's with another function's frame, unless the outer frame
      // was placed above the inner callee.
      const bool others = stored > (inMemory(a) ? 1u : 0u);
      const bool copied = inMemory(a) && typeSizeof(src->t_type) > 1 && !sameCallee(outer, src);
      if ((others || copied) && hasCall(src) && !orderedBelow(outer, src)) {
        if (cond || !holdable(src)) unresolved = true;
        else src = hoist(src);
      }
      fix(src, a, cond);
    }
  }

  void fix(TreeNode *n, TreeNode *parent, bool cond) {
    if (!n) return;
    if (n->t_op == O_CALL) {
      // A call used as an operand, when asked for: a value the statement's
      // patterns cannot read from the callee's parameter area is read from
      // a temporary.
      if (operands && parent && !cond && holdable(n) && n->t_right && n->t_right->t_op == O_CALLARGS &&
          !((parent->t_op == O_ASSIGN || parent->t_op == O_CALLASSIGN) && parent->t_right == n && parent->t_left && parent->t_left->t_op == O_ID) &&
          parent->t_op != O_CALLARGS) {
        // The parent's operand is replaced in place.
        TreeNode *&slot = parent->t_left == n ? parent->t_left : parent->t_right;
        if (slot == n) {
          slot = hoist(n);
          return;
        }
      }
      fixCall(n, cond);
      return;
    }
    if (isConditional(n->t_op)) {
      fix(n->t_left, n, cond);
      fix(n->t_right, n, true);
      return;
    }
    if (isBinary(n) && n->t_op != O_COMMA && n->t_op != O_SEMI && n->t_op != O_SEMICALL && n->t_op != O_COLON &&
        n->t_left && n->t_right && hasCall(n->t_left) && hasCall(n->t_right)) {
      if (cond) unresolved = true;
      // A destination whose address calls: the value is computed first
      // (so that the address is the last thing computed before the store),
      // or else the address is.
      else if (storesLeft(n) && holdable(n->t_right)) n->t_right = hoist(n->t_right);
      else if (storesLeft(n)) fixDestination(n);
      else if (holdable(n->t_left)) n->t_left = hoist(n->t_left);
      else unresolved = true;
    }
    if (isUnary(n) || isBinary(n)) fix(n->t_left, n, cond);
    if (isBinary(n)) fix(n->t_right, n, cond);
    for (TreeNode *a : n->t_args) fix(a, n, cond);
  }
};

}  // namespace

bool hoist_calls(CodeGen &cg, TreeNode *stmt, std::vector<TreeNode *> &out, bool operands) {
  if (!stmt || !cg.rw.func || !hasCall(stmt)) {
    out.push_back(stmt);
    return true;
  }
  Hoister h{cg, cg.rw.func, stmt, out};
  h.operands = operands;
  h.run(stmt);
  return !h.unresolved;
}
