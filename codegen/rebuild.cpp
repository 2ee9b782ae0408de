// The statement trees of a function rebuilt for generation: returns whose
// value no caller uses give way to the side effects of their operands, and
// long chains of nested assignments at the start of a function are cut into
// statements of their own.
#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/stringcache.h"

namespace {

bool hasSideEffects(const TreeNode *t) {
  bool any = false;
  tree_walk(const_cast<TreeNode *>(t), [&](TreeNode *n) {
    if ((kOperators[n->t_op].props & SIDEFX) || n->t_op == OP_CALL) any = true;
  });
  return any;
}

bool returnsValue(const SymbolRecord *f) {
  const TypeRecord *t = typeUnqual(f->s_type);
  return t && t->t_item == T_FTN && t->t_next && typeSizeof(t->t_next) > 0 && typeUnqual(t->t_next) &&
         typeUnqual(t->t_next)->t_name && std::strcmp(typeUnqual(t->t_next)->t_name, "v") != 0;
}

bool keepsReturns(const CodeGen &cg, const SymbolRecord *f) {
  const TypeRecord *t = typeUnqual(f->s_type);
  const uint64_t q = typeQuals(f->s_type) | (t && t->t_item == T_FTN ? typeQuals(t->t_next) : 0);
  if ((q & Q_MINTZL) || (cg.opt.mintzl & 2) || (f->s_flags & SF_RETUSED)) return true;
  for (const auto &b : cg.opt.bTable)
    if (f->s_lexname && std::strcmp(b.first, f->s_lexname) == 0) return true;
  return false;
}

// The number of assignments nested along the right of an assignment.
uint32_t nested(const TreeNode *t) {
  uint32_t n = 0;
  for (const TreeNode *r = t->t_right; r && r->t_op == OP_ASSIGN; r = r->t_right) ++n;
  return n;
}

bool plainValue(const TreeNode *t) { return t && (t->t_op == OP_CONST || t->t_op == OP_ID); }

// The store of a value into a symbol, both of the given type.
TreeNode *storeInto(CodeGen &cg, SymbolRecord *sym, TypeRecord *type, TreeNode *value) {
  TreeNode *dest = new_node(cg, OP_ID);
  dest->t_sym = sym;
  dest->t_type = type;
  TreeNode *a = new_node(cg, OP_ASSIGN);
  a->t_left = dest;
  a->t_right = value;
  a->t_type = type;
  return a;
}

}  // namespace

void rebuild_returns(CodeGen &cg, SymbolRecord *f) {
  FuncRecord *r = f->s_func;
  if (!r || !returnsValue(f)) return;
  if (keepsReturns(cg, f)) {
    // A kept return whose value cannot travel in W leaves it in the
    // function's parameter area, where its callers read it.
    SymbolRecord *paramArea = funcParamAreaSym(cg, f);
    if ((f->s_track & (TR_REENTRANT | TR_STACKED)) || !paramArea || mach_retvInW(cg, f)) return;
    const TypeRecord *ft = typeUnqual(f->s_type);
    for (TreeNode *&t : r->f_trees) {
      if (t->t_op != OP_FORCE || !t->t_left) continue;
      TreeNode *a = storeInto(cg, paramArea, ft->t_next, t->t_left);
      a->t_flag |= 0x8000;
      a->t_note = t->t_note;
      t->t_left = nullptr;
      free_tree(cg, t);
      t = a;
    }
    return;
  }
  std::vector<TreeNode *> out;
  const char *pending = nullptr;
  for (TreeNode *t : r->f_trees) {
    if (t->t_op == OP_FORCE && t->t_left) {
      const char *note = cache_sprintf("%s;\tReturn value of %s is never used\n", t->t_note ? t->t_note : "",
                                       f->s_basename);
      TreeNode *operand = t->t_left;
      if (hasSideEffects(operand)) {
        t->t_left = nullptr;
        operand->t_note = note;
        out.push_back(operand);
      } else {
        pending = pending ? cache_sprintf("%s%s", pending, note) : note;
      }
      free_tree(cg, t);
      continue;
    }
    if (pending) {
      t->t_note = cache_sprintf("%s%s", pending, t->t_note ? t->t_note : "");
      pending = nullptr;
    }
    out.push_back(t);
  }
  r->f_trees = std::move(out);
}

void rebuild_paramEntry(CodeGen &cg, SymbolRecord *f) {
  FuncRecord *r = f->s_func;
  if (!r || f->s_paramlist.empty() || cg.opt.firstRun) return;
  SymbolRecord *p = f->s_paramlist[0];
  // Only a parameter the body uses has a home (TR_MEMORY, frame placement).
  const uint32_t reg = p && (p->s_track & TR_MEMORY) ? mach_paramInW(cg, p, 0) : 0;
  if (!reg) return;
  TreeNode *value = new_node(cg, OP_REG);
  value->t_val = reg;
  value->t_type = p->s_type;
  TreeNode *a = storeInto(cg, p, p->s_type, value);
  // The store belongs to the function's opening line.
  a->t_file = f->s_filename;
  a->t_line = f->s_line;
  r->f_trees.insert(r->f_trees.begin(), a);
}

void rebuild_shortenAssignments(CodeGen &cg, SymbolRecord *f) {
  FuncRecord *r = f->s_func;
  if (!r) return;
  std::vector<TreeNode *> out;
  size_t i = 0;
  for (; i < r->f_trees.size() && r->f_trees[i]->t_op == OP_LABEL; ++i) out.push_back(r->f_trees[i]);
  for (; i < r->f_trees.size() && r->f_trees[i]->t_op == OP_ASSIGN; ++i) {
    TreeNode *chain = r->f_trees[i];
    while (nested(chain) > 5) {
      TreeNode *parent = chain;
      while (parent->t_right->t_right && parent->t_right->t_right->t_op == OP_ASSIGN) parent = parent->t_right;
      TreeNode *inner = parent->t_right;
      TreeNode *copy = nullptr;
      if (plainValue(inner->t_right) && !hasSideEffects(inner->t_right)) copy = copy_tree(cg, inner->t_right);
      else if (inner->t_left && inner->t_left->t_op == OP_ID) copy = copy_tree(cg, inner->t_left);
      if (!copy) break;
      parent->t_right = copy;
      out.push_back(inner);
    }
    out.push_back(chain);
  }
  for (; i < r->f_trees.size(); ++i) out.push_back(r->f_trees[i]);
  r->f_trees = std::move(out);
}
