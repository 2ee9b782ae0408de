// Expression trees from intermediate-code text for the code generator's
// tests: the prefix words of one expression read and built as the reader
// does.
#pragma once

#include <string>
#include <vector>

#include "codegen/core.h"

// The tree of one expression; null when the words are malformed or do not
// form a tree.
inline TreeNode *expr_fromText(CodeGen &cg, const std::string &text) {
  IcodeStream st;
  icode_openText(st, "e", text, false);
  std::vector<TreeNode *> words;
  if (!readExprWords(cg, st, words)) return nullptr;
  TreeNode *t = buildtree(cg, words);
  for (TreeNode *w : words) free_node(cg, w);
  return t;
}
