// Statement lowering: one statement tree becomes the list of simple
// statements that basic blocks and code selection work on.  Logical and
// conditional values become branches, labels and assignments; increments
// become compound assignments placed around the statement; the argument
// assignments of a call are put in order.
#include <algorithm>
#include <set>

#include "codegen/rewrite/internal.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"

using namespace rw;

namespace {

using List = std::vector<TreeNode *>;

TreeNode *labelConst(CodeGen &cg, int64_t label) { return new_const(cg, label, cg.tyLong); }
TreeNode *branch(CodeGen &cg, TreeNode *cond, int64_t label) {
  return make_node(cg, O_CBRANCH, cond, labelConst(cg, label));
}
TreeNode *jump(CodeGen &cg, int64_t label) { return make_node(cg, O_GOTO, labelConst(cg, label)); }
TreeNode *labelStmt(CodeGen &cg, int64_t label) { return make_node(cg, O_LABEL, labelConst(cg, label)); }
TreeNode *notOf(CodeGen &cg, TreeNode *c) { return make_node(cg, O_NOT, c); }

bool refersToSym(const TreeNode *t, const SymbolRecord *s, uint32_t depth = 0) {
  if (!t || depth > 4000) return false;
  if (t->t_op == O_ID && t->t_sym == s) return true;
  if (t->t_op == O_ID && t->t_sym && (s->s_flags & SF_ABSADDR) && (t->t_sym->s_flags & 0x4000) &&
      t->t_sym->s_offset < typeSizeof(s->s_type))
    return true;
  for (const TreeNode *a : t->t_args)
    if (refersToSym(a, s, depth + 1)) return true;
  if ((isUnary(t) || isBinary(t)) && refersToSym(t->t_left, s, depth + 1)) return true;
  return isBinary(t) && refersToSym(t->t_right, s, depth + 1);
}

bool callsNonStacked(const TreeNode *t, uint32_t depth = 0) {
  if (!t || depth > 4000) return false;
  if (t->t_op == O_CALL && !(t->t_funptr && (t->t_funptr->s_track & TR_STACKED))) return true;
  for (const TreeNode *a : t->t_args)
    if (callsNonStacked(a, depth + 1)) return true;
  if ((isUnary(t) || isBinary(t)) && callsNonStacked(t->t_left, depth + 1)) return true;
  return isBinary(t) && callsNonStacked(t->t_right, depth + 1);
}

// A statement storing `value` into a copy of the destination (or a FORCE of it).
TreeNode *store(CodeGen &cg, uint32_t op, TreeNode *dest, TreeNode *value) {
  if (op == O_FORCE) {
    TreeNode *f = make_node(cg, O_FORCE, tree_convert(cg, value, dest->t_type));
    f->t_type = dest->t_type;
    return f;
  }
  TreeNode *d = copy_tree(cg, dest);
  // A compound assignment takes the value as it is: converting it to the
  // destination's type first would change x /= 300 or b ^= 2.
  return make_node(cg, op, d, op == O_ASSIGN ? tree_convert(cg, value, d->t_type) : value);
}

TreeNode *lowerValues(CodeGen &cg, TreeNode *t, List &list) {
  return walk_tree(cg, WALK_PRE, &list, t, lower_value_visit);
}

bool shortFormAllowed(CodeGen &cg, uint32_t op, TreeNode *dest, std::initializer_list<const TreeNode *> reads) {
  if (op != O_ASSIGN || (typeQuals(dest->t_type) & Q_VOLATILE)) return false;
  if (dest->t_op == O_ID)
    for (const TreeNode *r : reads)
      if (refersToSym(r, dest->t_sym)) return false;
  (void)cg;
  return true;
}

// ---- updates and arguments ---------------------------------------------------------------

struct IncDecContext {
  List *list;
  size_t stmtPos = 0;  // where the statement being transformed stands
  uint32_t inserted = 0;
  std::set<const TreeNode *> inCallArgs;  // updates whose value a call receives
};

void insertBefore(CodeGen &cg, IncDecContext &ctx, TreeNode *stmt) {
  List extra;
  transform_tree(cg, stmt, extra);
  for (TreeNode *s : extra) {
    ctx.list->insert(ctx.list->begin() + static_cast<std::ptrdiff_t>(ctx.stmtPos), s);
    ++ctx.stmtPos;
    ++ctx.inserted;
  }
}

void collectCallArgUpdates(const TreeNode *t, std::set<const TreeNode *> &out, bool inArgs, uint32_t depth) {
  if (!t || depth > 4000) return;
  if (inArgs && (t->t_op == O_INC || t->t_op == O_DEC)) out.insert(t);
  for (const TreeNode *a : t->t_args) collectCallArgUpdates(a, out, inArgs || t->t_op == O_CALLARGS, depth + 1);
  if (isUnary(t) || isBinary(t)) collectCallArgUpdates(t->t_left, out, inArgs || t->t_op == O_CALLARGS, depth + 1);
  if (isBinary(t)) collectCallArgUpdates(t->t_right, out, inArgs || t->t_op == O_CALL, depth + 1);
}

void orderArgs(TreeNode *n) {
  if (n->t_args.empty() || (n->t_flag & F_ARGSORDERED)) return;
  List stay, assigns;
  for (TreeNode *a : n->t_args) {
    if (a->t_op == O_PUSH || a->t_op == O_PUSHSP) stay.push_back(a);
    else if (a->t_op == O_ID) continue;  // dropped: a bare name passes nothing
    else if (isBinary(a) && has(a, P_SIDEFX)) assigns.push_back(a);
    else stay.push_back(a);
  }
  std::stable_sort(assigns.begin(), assigns.end(),
                   [](const TreeNode *a, const TreeNode *b) { return arg_assign_order(a, b) < 0; });
  stay.insert(stay.end(), assigns.begin(), assigns.end());
  n->t_args = stay;
  n->t_flag |= F_ARGSORDERED;
}

TreeNode *incdecVisit(CodeGen &cg, void *vctx, TreeNode *n, WalkFlags f) {
  auto &ctx = *static_cast<IncDecContext *>(vctx);
  if ((n->t_op == O_INC || n->t_op == O_DEC) && mach_allowIncDec(cg, n)) {
    TreeNode *target = n->t_left;
    const bool argValue = ctx.inCallArgs.count(n) != 0;
    if (!f.control && target->t_op != O_STAR && !argValue) {
      // y = x++ -> y = x; then x += 1 after the statement
      TreeNode *value = copy_tree(cg, target);
      if (type_is_bool(n->t_type)) {
        if (n->t_op == O_DEC) {
          free_tree(cg, n->t_right);
          n->t_right = tree_convert(cg, notOf(cg, copy_tree(cg, target)), n->t_type);
        }
        n->t_op = O_ASSIGN;
      } else {
        n->t_op = n->t_op == O_INC ? O_ASADD : O_ASSUB;
      }
      fixHeight(n);
      List after;
      transform_tree(cg, n, after);
      ctx.list->insert(ctx.list->end(), after.begin(), after.end());
      n = value;
    } else if (mach_leftFloatOrBool(cg, n) || argValue) {
      // f++ -> tV = f; f += 1; before the statement, tV as the value (also
      // for an argument of a call: the update takes effect before the call)
      const uint32_t upd = n->t_op == O_INC ? O_ASADD : O_ASSUB;
      if (target->t_op == O_STAR) {
        SymbolRecord *tP = rw_temp(cg, target->t_left->t_type);
        insertBefore(cg, ctx, make_node(cg, O_ASSIGN, new_id_node(cg, tP), target->t_left));
        target->t_left = new_id_node(cg, tP);
      }
      SymbolRecord *tV = rw_temp(cg, target->t_type);
      insertBefore(cg, ctx, make_node(cg, O_ASSIGN, new_id_node(cg, tV), copy_tree(cg, target)));
      TreeNode *update = nullptr;
      if (type_is_bool(n->t_type) && n->t_op == O_DEC) {
        update = make_node(cg, O_ASSIGN, copy_tree(cg, target),
                           tree_convert(cg, notOf(cg, copy_tree(cg, target)), n->t_type));
      } else if (type_is_bool(n->t_type)) {
        update = make_node(cg, O_ASSIGN, copy_tree(cg, target), const_of_type(cg, 1, n->t_type));
      } else {
        update = make_node(cg, upd, copy_tree(cg, target), copy_tree(cg, n->t_right));
      }
      insertBefore(cg, ctx, update);
      TreeNode *id = new_id_node(cg, tV);
      free_tree(cg, n);
      n = id;
    }
  }
  orderArgs(n);
  return n;
}

TreeNode *hoistPtrUpdate(CodeGen &cg, void *vlist, TreeNode *n, WalkFlags) {
  List &list = *static_cast<List *>(vlist);
  if (tree_is_ptr(n) && (n->t_op == O_ASADD || n->t_op == O_ASSUB) && !tree_effects(cg, n->t_left)) {
    // *(p += 2) op= v -> p += 2; *p op= v
    TreeNode *copy = copy_tree(cg, n->t_left);
    transform_tree(cg, n, list);
    return copy;
  }
  return n;
}

TreeNode *hoistTargetPtr(CodeGen &cg, void *vlist, TreeNode *n, WalkFlags f) {
  if (!(cg.opt.mode & M_VYK12)) return n;
  switch (n->t_op) {
    case O_INC:
    case O_DEC:
    case O_ASMOD:
    case O_ASMUL:
    case O_ASADD:
    case O_ASSUB:
    case O_ASDIV: break;
    default: return n;
  }
  TreeNode *t = n->t_left;
  if (t->t_op == O_MEMBER || t->t_op == O_ID || t->t_op == O_BITFIELD || !(tree_effects(cg, t) & 1)) return n;
  DB_CHECK_TEXT(t->t_op == O_STAR, "tp->t_left->t_op == STAR");
  if (t->t_op != O_STAR) return n;
  List &list = *static_cast<List *>(vlist);
  t->t_left = walk_tree(cg, WALK_POST, vlist, t->t_left, hoistPtrUpdate, f);
  if (tree_effects(cg, t) & 1) {
    // *p++ += v -> tP = p++; *tP += v
    SymbolRecord *tp = rw_temp(cg, t->t_left->t_type);
    transform_tree(cg, make_node(cg, O_ASSIGN, new_id_node(cg, tp), t->t_left), list);
    t->t_left = new_id_node(cg, tp);
  }
  return n;
}

// switch ((int)c) -> switch (c): the widened selector equals a case value
// exactly when its source equals the value at the source's type, and the
// planner then decides on fewer bytes.  A case the source cannot hold
// (case 256 for an unsigned char) can never be taken: it is dropped, its
// label stays for the code below it.
void narrowSwitch(CodeGen &cg, TreeNode *sw) {
  for (uint32_t guard = 0; guard < 8; ++guard) {
    TreeNode *sel = sw->t_left;
    if (!sel || sel->t_op != O_CONV || !sel->t_left) return;
    TreeNode *src = sel->t_left;
    const uint8_t cs = tree_arith(src), cw = tree_arith(sel);
    const bool intSrc = (cs == ARITH_SIGNED || cs == ARITH_UNSIGNED) && !tree_is_ptr(src);
    const bool intSel = (cw == ARITH_SIGNED || cw == ARITH_UNSIGNED) && !tree_is_ptr(sel);
    if (!intSrc || !intSel || tree_size(src) == 0 || tree_size(src) >= tree_size(sel)) return;
    for (TreeNode *c = sw->t_right; c && c->t_op == O_COMMA; c = c->t_right)
      if (!c->t_left || c->t_left->t_op != O_CBRANCH || !isConst(c->t_left->t_left)) return;
    TreeNode **link = &sw->t_right;
    for (uint32_t i = 0; *link && (*link)->t_op == O_COMMA && i < 100000; ++i) {
      TreeNode *item = *link;
      TreeNode *v = item->t_left->t_left;
      // The value as the selector reads it, and the source value that the
      // conversion takes there, if any: (unsigned)s is 0xFFFF for s == -1.
      const int64_t wide = cutValue(v->t_val, tree_size(sel), cw == ARITH_SIGNED);
      const int64_t narrow = cutValue(wide, tree_size(src), cs == ARITH_SIGNED);
      if (cutValue(narrow, tree_size(sel), cw == ARITH_SIGNED) != wide) {
        *link = item->t_right;  // never taken
        item->t_right = nullptr;
        free_tree(cg, item);
        continue;
      }
      v->t_val = narrow;
      v->t_type = src->t_type;
      link = &item->t_right;
    }
    // The switch node carries its selector's type.
    const bool typedAsSel = tree_size(sw) == tree_size(sel);
    sw->t_left = dropConv(cg, sel);
    if (typedAsSel) sw->t_type = sw->t_left->t_type;
    fixHeight(sw);
  }
}

}  // namespace

int arg_assign_order(const TreeNode *a, const TreeNode *b) {
  const bool ra = a->t_left && a->t_left->t_op == O_REG, rb = b->t_left && b->t_left->t_op == O_REG;
  if (ra != rb) return ra ? 1 : -1;
  if (ra) {
    const bool ca = callsNonStacked(a->t_right), cb = callsNonStacked(b->t_right);
    if (ca != cb) return ca ? 1 : -1;
    if (a->t_left->t_val != b->t_left->t_val) return a->t_left->t_val < b->t_left->t_val ? -1 : 1;
  }
  if (a->t_serial != b->t_serial) return a->t_serial < b->t_serial ? -1 : 1;
  return 0;
}

TreeNode *lower_conditional(CodeGen &cg, uint32_t op, TreeNode *dest, TreeNode *c, TreeNode *a, TreeNode *b, List &list) {
  // The short form stores the else-value first: neither the condition nor
  // the then-value may read the destination.
  bool shortForm = shortFormAllowed(cg, op, dest, {c, a});
  if (shortForm) {
    // The else-value is stored first unconditionally: it must have no effect.
    if (tree_effects(cg, b)) shortForm = false;
    if (callsNonStacked(b) && dest->t_op == O_ID && dest->t_sym && (dest->t_sym->s_flags & 0x8000)) shortForm = false;
  }
  if (shortForm) {
    // x = c ? a : b -> x = b; if (!c) goto L; x = a; L:
    const int64_t L = new_label(cg);
    list.push_back(store(cg, O_ASSIGN, dest, lowerValues(cg, b, list)));
    transform_tree(cg, branch(cg, notOf(cg, c), L), list);
    list.push_back(store(cg, O_ASSIGN, dest, lowerValues(cg, a, list)));
    list.push_back(labelStmt(cg, L));
    return dest;
  }
  // x op= c ? a : b -> if (c) goto L1; x op= b; goto L2; L1: x op= a; L2:
  const int64_t L1 = new_label(cg), L2 = new_label(cg);
  transform_tree(cg, branch(cg, c, L1), list);
  list.push_back(store(cg, op, dest, lowerValues(cg, b, list)));
  list.push_back(jump(cg, L2));
  list.push_back(labelStmt(cg, L1));
  list.push_back(store(cg, op, dest, lowerValues(cg, a, list)));
  if (op == O_FORCE) return labelStmt(cg, L2);
  list.push_back(labelStmt(cg, L2));
  return dest;
}

namespace {
// A branch on one operand of a logical value.  An operand that is itself a
// logical operator (a || b && c, or the negation of one) is split into
// jumps by the statement transformer: the code patterns test comparisons
// and truth values, never && or || themselves.
void condBranch(CodeGen &cg, TreeNode *cond, int64_t label, List &list) {
  transform_tree(cg, branch(cg, cond, label), list);
}
}  // namespace

TreeNode *lower_logical(CodeGen &cg, uint32_t op, TreeNode *dest, TreeNode *e, List &list) {
  const bool isAnd = e->t_op == O_ANDAND;
  TreeNode *a = e->t_left, *b = e->t_right;
  e->t_left = e->t_right = nullptr;
  free_node(cg, e);
  if (shortFormAllowed(cg, op, dest, {a, b})) {
    // x = a && b -> x = 0; if (!a) goto L; if (!b) goto L; x = 1; L:
    const int64_t L = new_label(cg);
    list.push_back(store(cg, O_ASSIGN, dest, const_of_type(cg, isAnd ? 0 : 1, dest->t_type)));
    condBranch(cg, isAnd ? notOf(cg, a) : a, L, list);
    condBranch(cg, isAnd ? notOf(cg, b) : b, L, list);
    list.push_back(store(cg, O_ASSIGN, dest, const_of_type(cg, isAnd ? 1 : 0, dest->t_type)));
    list.push_back(labelStmt(cg, L));
    return dest;
  }
  // x op= a && b -> if (!a) goto L1; if (!b) goto L1; x op= 1; goto L2; L1: x op= 0; L2:
  const int64_t L1 = new_label(cg), L2 = new_label(cg);
  condBranch(cg, isAnd ? notOf(cg, a) : a, L1, list);
  condBranch(cg, isAnd ? notOf(cg, b) : b, L1, list);
  list.push_back(store(cg, op, dest, const_of_type(cg, isAnd ? 1 : 0, dest->t_type)));
  list.push_back(jump(cg, L2));
  list.push_back(labelStmt(cg, L1));
  list.push_back(store(cg, op, dest, const_of_type(cg, isAnd ? 0 : 1, dest->t_type)));
  if (op == O_FORCE) return labelStmt(cg, L2);
  list.push_back(labelStmt(cg, L2));
  return dest;
}

TreeNode *lower_value_visit(CodeGen &cg, void *vlist, TreeNode *n, WalkFlags) {
  List &list = *static_cast<List *>(vlist);
  auto splitQuest = [&](TreeNode *q, TreeNode *&c, TreeNode *&a, TreeNode *&b) {
    c = q->t_left;
    TreeNode *colon = q->t_right;
    a = colon->t_left;
    b = colon->t_right;
    colon->t_left = colon->t_right = nullptr;
    free_node(cg, colon);
    q->t_left = q->t_right = nullptr;
    free_node(cg, q);
  };
  switch (n->t_op) {
    case O_ANDAND:
    case O_OROR: {  // a && b inside an expression -> a temporary set by branches
      SymbolRecord *t = rw_temp(cg, n->t_type);
      TreeNode *id = new_id_node(cg, t);
      TreeNode *r = lower_logical(cg, O_ASSIGN, id, n, list);
      return r;
    }
    case O_QUEST: {  // c ? a : b inside an expression -> a temporary
      if (!n->t_right || n->t_right->t_op != O_COLON) return n;
      SymbolRecord *t = rw_temp(cg, n->t_type);
      TreeNode *id = new_id_node(cg, t);
      TreeNode *c, *a, *b;
      splitQuest(n, c, a, b);
      return lower_conditional(cg, O_ASSIGN, id, c, a, b, list);
    }
    case O_FORCE: {  // return a && b, return c ? a : b -> stores of the return value
      TreeNode *v = n->t_left;
      if (v->t_op == O_ANDAND || v->t_op == O_OROR) {
        n->t_left = nullptr;
        TreeNode *r = lower_logical(cg, O_FORCE, n, v, list);
        free_node(cg, n);
        return r;
      }
      if (v->t_op == O_QUEST && v->t_right && v->t_right->t_op == O_COLON) {
        n->t_left = nullptr;
        TreeNode *c, *a, *b;
        splitQuest(v, c, a, b);
        TreeNode *r = lower_conditional(cg, O_FORCE, n, c, a, b, list);
        free_node(cg, n);
        return r;
      }
      return n;
    }
    case O_ASSIGN:
    case O_ASAND:
    case O_ASADD:
    case O_ASSUB:
    case O_ASXOR:
    case O_ASOR: {  // x = a && b, x = c ? a : b -> stores into x itself
      if (n->t_left->t_op != O_ID || tree_effects(cg, n->t_left)) return n;
      TreeNode *v = n->t_right;
      if (v->t_op == O_ANDAND || v->t_op == O_OROR) {
        TreeNode *dest = n->t_left;
        n->t_left = n->t_right = nullptr;
        const uint32_t op = n->t_op;
        free_node(cg, n);
        return lower_logical(cg, op, dest, v, list);
      }
      if (v->t_op == O_QUEST && v->t_right && v->t_right->t_op == O_COLON) {
        TreeNode *dest = n->t_left;
        n->t_left = n->t_right = nullptr;
        const uint32_t op = n->t_op;
        free_node(cg, n);
        TreeNode *c, *a, *b;
        splitQuest(v, c, a, b);
        return lower_conditional(cg, op, dest, c, a, b, list);
      }
      return n;
    }
    default: return n;
  }
}

bool transform_tree(CodeGen &cg, TreeNode *tree, List &list) {
  if (!tree) return false;
  tree = rewrite_tree(cg, tree);
  bool dropped = false;
  switch (tree->t_op) {
    case O_CBRANCH: {
      TreeNode *c = tree->t_left;
      for (uint32_t i = 0; c->t_op == O_SEMI && i < 4000; ++i) {  // if ((a; b)) -> a; if (b)
        TreeNode *a = c->t_left;
        tree->t_left = c->t_right;
        c->t_left = c->t_right = nullptr;
        free_node(cg, c);
        dropped |= transform_tree(cg, a, list);
        c = tree->t_left;
      }
      if (c->t_op == O_OROR) {  // if (a || b) goto L -> if (a) goto L; if (b) goto L
        TreeNode *a = c->t_left, *b = c->t_right;
        c->t_left = c->t_right = nullptr;
        free_node(cg, c);
        TreeNode *label = tree->t_right;
        tree->t_left = tree->t_right = nullptr;
        free_node(cg, tree);
        dropped |= transform_tree(cg, make_node(cg, O_CBRANCH, a, copy_tree(cg, label)), list);
        dropped |= transform_tree(cg, make_node(cg, O_CBRANCH, b, label), list);
        return dropped;
      }
      if ((c->t_op == O_EQ || c->t_op == O_NE) && c->t_left->t_op == O_ASSIGN && isConst(c->t_left->t_right) &&
          tree_is_zero(c->t_right)) {
        // if ((x = k) == 0) -> x = k; then a jump or nothing
        msg_once(758);
        const bool taken = c->t_op == O_EQ ? c->t_left->t_right->t_val == 0 : c->t_left->t_right->t_val != 0;
        TreeNode *assign = c->t_left;
        c->t_left = nullptr;
        free_tree(cg, c);
        tree->t_left = nullptr;
        dropped |= transform_tree(cg, assign, list);
        if (taken) {
          TreeNode *label = tree->t_right;
          tree->t_right = nullptr;
          free_node(cg, tree);
          dropped |= transform_tree(cg, make_node(cg, O_GOTO, label), list);
        } else {
          free_tree(cg, tree->t_right);
          tree->t_right = nullptr;
          free_node(cg, tree);
        }
        return dropped;
      }
      if (isRelational(c->t_op) && isBinary(c) && c->t_left) {
        // if ((*d++ = *s++) != 0) -> t = *s++; *d++ = t; if (t != 0): the
        // assignment's value is the temporary, each side stepped once.
        TreeNode **slot = &c->t_left;
        if ((*slot)->t_op == O_CONV && (*slot)->t_left) slot = &(*slot)->t_left;
        TreeNode *a = *slot;
        if (a->t_op == O_ASSIGN && a->t_left && a->t_right && tree_effects(cg, a->t_left) &&
            !type_is_bool(a->t_type) && typeSizeof(a->t_type) > 0) {
          SymbolRecord *t = rw_temp(cg, a->t_type);
          TreeNode *value = a->t_right;
          a->t_right = new_id_node(cg, t);
          *slot = new_id_node(cg, t);
          fixHeight(c->t_left);
          fixHeight(c);
          dropped |= transform_tree(cg, make_node(cg, O_ASSIGN, new_id_node(cg, t), value), list);
          dropped |= transform_tree(cg, a, list);
          dropped |= transform_tree(cg, tree, list);
          return dropped;
        }
      }
      if (c->t_op == O_ANDAND) {  // if (a && b) goto L -> if (!a) goto M; if (b) goto L; M:
        const int64_t M = new_label(cg);
        TreeNode *a = c->t_left, *b = c->t_right;
        c->t_left = c->t_right = nullptr;
        free_node(cg, c);
        tree->t_left = b;
        dropped |= transform_tree(cg, branch(cg, notOf(cg, a), M), list);
        dropped |= transform_tree(cg, tree, list);
        dropped |= transform_tree(cg, labelStmt(cg, M), list);
        return dropped;
      }
      break;
    }
    case O_ANDAND:
    case O_OROR: {  // a && b; -> if (!a) goto L; b; L:
      const int64_t L = new_label(cg);
      TreeNode *a = tree->t_left, *b = tree->t_right;
      const bool isAnd = tree->t_op == O_ANDAND;
      tree->t_left = tree->t_right = nullptr;
      free_node(cg, tree);
      dropped |= transform_tree(cg, branch(cg, isAnd ? notOf(cg, a) : a, L), list);
      dropped |= transform_tree(cg, b, list);
      dropped |= transform_tree(cg, labelStmt(cg, L), list);
      return dropped;
    }
    case O_QUEST: {  // c ? t : e; -> if (!c) goto L1; t; goto L2; L1: e; L2:
      if (!tree->t_right || tree->t_right->t_op != O_COLON) break;
      const int64_t L1 = new_label(cg), L2 = new_label(cg);
      TreeNode *c = tree->t_left, *colon = tree->t_right;
      TreeNode *t = colon->t_left, *e = colon->t_right;
      colon->t_left = colon->t_right = nullptr;
      free_node(cg, colon);
      tree->t_left = tree->t_right = nullptr;
      free_node(cg, tree);
      if (isConv(t)) t = dropConv(cg, t);
      if (isConv(e)) e = dropConv(cg, e);
      dropped |= transform_tree(cg, branch(cg, notOf(cg, c), L1), list);
      dropped |= transform_tree(cg, t, list);
      dropped |= transform_tree(cg, jump(cg, L2), list);
      dropped |= transform_tree(cg, labelStmt(cg, L1), list);
      dropped |= transform_tree(cg, e, list);
      dropped |= transform_tree(cg, labelStmt(cg, L2), list);
      return dropped;
    }
    case O_FORCE: {
      TreeNode *v = tree->t_left;
      if (tree_arith(v) == ARITH_BIT && !type_is_bool(v->t_type) && !tree_is_const(v) && !isConv(v)) {
        // return b -> if (b) goto L1; return 0; goto L2; L1: return 1; L2:
        const int64_t L1 = new_label(cg), L2 = new_label(cg);
        tree->t_left = nullptr;
        TypeRecord *ft = tree->t_type;
        free_node(cg, tree);
        TreeNode *c = rewrite_tree(cg, fold_tree(cg, v));
        dropped |= transform_tree(cg, branch(cg, c, L1), list);
        TreeNode *f0 = make_node(cg, O_FORCE, const_of_type(cg, 0, ft));
        f0->t_type = ft;
        list.push_back(f0);
        list.push_back(jump(cg, L2));
        list.push_back(labelStmt(cg, L1));
        TreeNode *f1 = make_node(cg, O_FORCE, const_of_type(cg, 1, ft));
        f1->t_type = ft;
        list.push_back(f1);
        list.push_back(labelStmt(cg, L2));
        return dropped;
      }
      break;
    }
    case O_SWITCH:
      narrowSwitch(cg, tree);
      if (isConst(tree->t_right)) {  // switch with only a default -> the selector; goto default
        TreeNode *sel = tree->t_left, *label = tree->t_right;
        tree->t_left = tree->t_right = nullptr;
        free_node(cg, tree);
        dropped |= transform_tree(cg, sel, list);
        dropped |= transform_tree(cg, make_node(cg, O_GOTO, label), list);
        return dropped;
      }
      break;
    case O_INC:
    case O_DEC:  // x++; -> x += 1
      if (!type_is_bool(tree->t_type)) tree->t_op = tree->t_op == O_INC ? O_ASADD : O_ASSUB;
      break;
    case O_COMMA:
    case O_SEMI: {  // a, b; -> a; b
      TreeNode *a = tree->t_left, *b = tree->t_right;
      tree->t_left = tree->t_right = nullptr;
      free_node(cg, tree);
      dropped |= transform_tree(cg, a, list);
      dropped |= transform_tree(cg, b, list);
      return dropped;
    }
    case O_STAR:  // *p; is kept only for a volatile read
      if (!(typeQuals(tree->t_type) & Q_VOLATILE)) {
        TreeNode *p = takeLeft(cg, tree);
        transform_tree(cg, p, list);
        return true;
      }
      break;
    case O_ID:  // x; is kept only for a volatile object
      if (!(tree->t_sym && (tree->t_sym->s_track & TR_VOLATILE)) && !(typeQuals(tree->t_type) & Q_VOLATILE)) {
        free_tree(cg, tree);
        return true;
      }
      break;
    default:
      if (!has(tree, P_CTLOP) && !has(tree, P_SIDEFX)) {  // a + b; -> a; b (their effects only)
        TreeNode *a = (isUnary(tree) || isBinary(tree)) ? tree->t_left : nullptr;
        TreeNode *b = isBinary(tree) ? tree->t_right : nullptr;
        tree->t_left = tree->t_right = nullptr;
        for (TreeNode *x : tree->t_args) transform_tree(cg, x, list);
        tree->t_args.clear();
        free_node(cg, tree);
        if (a) transform_tree(cg, a, list);
        if (b) transform_tree(cg, b, list);
        return true;
      }
      break;
  }
  // The kept statement.
  tree = walk_tree(cg, WALK_PRE, &list, tree, lower_value_visit);
  tree = walk_tree(cg, WALK_PRE, &list, tree, hoistTargetPtr);
  list.push_back(tree);
  const size_t at = list.size() - 1;
  IncDecContext ctx;
  ctx.list = &list;
  ctx.stmtPos = at;
  collectCallArgUpdates(tree, ctx.inCallArgs, false, 0);
  TreeNode *walked = walk_tree(cg, WALK_POST, &ctx, tree, incdecVisit);
  const size_t pos = at + ctx.inserted;
  if (!tree_effects(cg, walked)) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
    free_tree(cg, walked);
    if (list.empty()) dropped = true;
  } else {
    list[pos] = walked;
  }
  return dropped;
}

bool tree_to_list(CodeGen &cg, TreeNode *tree, List &list) {
  if (!tree) return false;
  if (tree->t_file) {
    cg.rd.srcFile = tree->t_file;
    cg.rd.srcLine = tree->t_line;
  }
  const char *note = tree->t_note;
  tree->t_note = nullptr;
  const size_t before = list.size();
  tree = lower_varargs(cg, tree);
  const bool dropped = transform_tree(cg, tree, list);
  if (note) {
    if (list.size() > before) list[before]->t_note = note;
    else if (!list.empty()) list.back()->t_note = note;
  }
  return dropped;
}
