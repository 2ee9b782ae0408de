// Stand-ins linked only into the emission tests, for the operations of the
// selector, the template expander and the target that emission calls: a
// selector that takes the first candidate whose children match (no chain
// rules, no registers), an expander of plain text with the S escape, the
// first-blank tab and line starts, and target hooks that write a marker
// line or nothing.
#include <cstring>
#include <string>

#include "codegen/core.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "common/alert.h"

namespace {

bool matchChild(CodeGen &cg, TreeNode *child, uint32_t goal) {
  if (goal == 0) return true;
  if (!child) return false;
  return select_tree(cg, child, goal, RegisterSet{}) == 0;
}

TreeNode *sideOf(TreeNode *node, char side) {
  if (side == 'L') return node->t_left;
  if (side == 'R') return node->t_right;
  return node;
}

void writeName(CodeGen &cg, const TreeNode *n) {
  if (!n) return;
  if (n->t_op == OP_ID && n->t_sym) asm_printf(cg, "%s", n->t_sym->s_basename);
  else if (n->t_op == OP_CONST) asm_printf(cg, "%lld", static_cast<long long>(n->t_val));
}

}  // namespace

int select_tree(CodeGen &cg, TreeNode *tree, uint32_t goal, const RegisterSet &) {
  const PatternTable &t = *cg.patterns;
  const int r = pattern_lookup(t, goal, tree->t_op);
  if (r == 0) return 1;
  std::vector<int> cands;
  if (r < 0) {
    cands.push_back(-r);
  } else {
    for (uint32_t i = static_cast<uint32_t>(r); i < t.candidateCount; ++i) {
      const int16_t c = t.candidates[i];
      cands.push_back(c < 0 ? -c : c);
      if (c < 0) break;
    }
  }
  for (int k : cands) {
    const PatternRecord &p = t.records[k];
    const uint32_t a = kOperators[tree->t_op].props & ARITY;
    if (p.p_left && !matchChild(cg, a == NULLARY ? nullptr : tree->t_left, p.p_left)) continue;
    if (p.p_right && !matchChild(cg, a == BINARY ? tree->t_right : nullptr, p.p_right)) continue;
    tree->t_pat[0] = static_cast<int16_t>(k);
    tree->t_nlevel = 1;
    return 0;
  }
  return 1;
}

void gen_tree(CodeGen &cg, TreeNode *tree) {
  if (select_tree(cg, tree, cg.patterns->goalCode, RegisterSet{}) != 0) {
    msg(712);
    return;
  }
  emit_tree(cg, tree);
}

void expand_template(CodeGen &cg, TreeNode *node, const char *text, uint32_t) {
  bool blank = false;
  for (const char *p = text; *p; ++p) {
    if (*p == '\n') {
      asm_puts(cg, "\n");
      blank = false;
      if (p[1] == '\b') ++p;
      else if (p[1]) asm_puts(cg, "\t");
    } else if (*p == ' ' && !blank) {
      asm_puts(cg, "\t");
      blank = true;
    } else if (*p == 'S' && (p[1] == 'L' || p[1] == 'R' || p[1] == 'N')) {
      writeName(cg, sideOf(node, p[1]));
      ++p;
    } else {
      asm_printf(cg, "%c", *p);
    }
  }
}

void emit_psect(CodeGen &, bool) {}
void forget_bank(CodeGen &) {}
void asm_forgetState(CodeGen &cg) { asm_puts(cg, ";forget\n"); }
void startfun(CodeGen &cg, SymbolRecord *func) { asm_printf(cg, ";start %s\n", func->s_basename); }
void emit_func_exit(CodeGen &cg, SymbolRecord *) { asm_puts(cg, "\treturn\n"); }
uint32_t mach_retvInW(CodeGen &, const SymbolRecord *func) {
  const TypeRecord *t = typeUnqual(func->s_type);
  return t && t->t_next && typeSizeof(t->t_next) == 1 ? 1 : 0;
}
void psect_selectFunction(CodeGen &cg, SymbolRecord *) { asm_puts(cg, "\tpsect\ttext0\n"); }
