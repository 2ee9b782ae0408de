// Variable arguments of compiled-stack functions.  The callers store the
// arguments after the fixed parameters in the callee's parameter area;
// va_start is the address of the first of them and va_arg steps over them.
#include <algorithm>
#include <vector>

#include "codegen/varargs.h"

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"

uint32_t vararg_base(CodeGen &, const SymbolRecord *f) {
  uint32_t r = 0;
  for (const SymbolRecord *p : f->s_paramlist) {
    const TypeRecord *t = typeUnqual(p->s_type);
    const uint32_t a = t ? t->t_align : 0;
    r = ((r + a) & ~a) + typeSizeof(p->s_type);
  }
  return r;
}

uint32_t vararg_ptrSize(CodeGen &cg, SymbolRecord *) {
  // One size for the whole program and for every pass of generation: a
  // routine that walks the arguments (a formatter called from printf and
  // sprintf) reads those of several callers, which may be generated in
  // different passes of the placement loop.  A one-byte pointer would
  // hold only an offset in a bank pair that its own flags name, and the
  // pair of what the callers pass is settled only when the data are
  // placed, after the reader may have been generated: the arguments
  // travel as whole addresses, at the size the areas are made for.
  return std::max<uint32_t>(2, mach_codePtrSize(cg));
}

uint32_t vararg_addrSize(CodeGen &cg, SymbolRecord *f) {
  if (!cg.pointGraphComplete) return 2;
  SymbolRecord *area = funcParamAreaSym(cg, f);
  if (!area) return 2;
  // A pointer whose one target is the area.
  PointRecord probe;
  probe.targets.insert(symPoint(cg, area));
  probe.hasTargets = true;
  return std::max<uint32_t>(ptr_sizeFromTargets(cg, &probe), 1);
}

namespace {

bool variadic(const SymbolRecord *f) {
  const TypeRecord *t = f ? typeUnqual(f->s_type) : nullptr;
  return t && t->t_item == T_FTN && (t->t_flags & TF_VARIADIC);
}

// The arguments of a call in order, through the argument list's commas
// and heads.
void argumentsOf(const TreeNode *t, std::vector<const TreeNode *> &out) {
  std::vector<const TreeNode *> work{t};
  while (!work.empty() && out.size() < 1024) {
    const TreeNode *n = work.back();
    work.pop_back();
    if (!n || n->t_op == OP_EMPTY) continue;
    const char *sp = kOperators[n->t_op].spelling;
    if (n->t_op == OP_COMMA) {
      work.push_back(n->t_right);
      work.push_back(n->t_left);
    } else if (sp[0] == '(' && sp[1] && !sp[2]) {
      work.push_back(n->t_left);
    } else {
      out.push_back(n);
    }
  }
}

}  // namespace

void vararg_sizeAreas(CodeGen &cg) {
  const uint32_t widest = std::max<uint32_t>(2, mach_codePtrSize(cg));
  for (SymbolRecord *f : cg.funcList) {
    if (!f->s_func) continue;
    for (TreeNode *root : f->s_func->f_trees)
      tree_walk(root, [&](TreeNode *n) {
        if (n->t_op != OP_CALL || !n->t_left || n->t_left->t_op != OP_ID) return;
        SymbolRecord *callee = n->t_left->t_sym;
        if (!variadic(callee) || (callee->s_track & TR_STACKED)) return;
        std::vector<const TreeNode *> args;
        argumentsOf(n->t_right, args);
        uint32_t bytes = vararg_base(cg, callee);
        for (size_t i = callee->s_paramlist.size(); i < args.size(); ++i) {
          const TypeRecord *t = typeUnqual(args[i]->t_type);
          const bool ptr = args[i]->t_op == OP_STRING || (t && (t->t_item == T_PTR || t->t_item == T_ARRAY));
          bytes += ptr ? widest : typeSizeof(args[i]->t_type);
        }
        callee->s_parsize = std::max(callee->s_parsize, bytes);
      });
  }
}
