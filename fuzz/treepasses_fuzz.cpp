// Fuzzes the code generator's tree passes: the input is one
// intermediate-code stream (header line first) read into a fresh model with
// the core's fake target; every statement of every function is then
// transformed, rewritten and lowered into its statement list with all
// optimising rules on.  Messages are discarded; a fatal message returns
// here instead of ending the program.
#include <cstdint>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  CodeGen cg;
  cg.opt.optLevel = 9;
  cg.opt.mode |= (size & 1) ? M_SPEEDOPT : M_VYK12;
  try {
    symInitSpaces(cg);
    IcodeStream st;
    icode_openText(st, "fuzz", std::string(reinterpret_cast<const char *>(data), size), true);
    blockEnter(cg);
    parseIcode(cg, st);
    while (!cg.rd.autmark.empty()) blockExit(cg);
    for (SymbolRecord *f : cg.funcList) {
      if (!f->s_func) continue;
      cg.rw.func = f;
      for (const std::vector<TreeNode *> &words : f->s_func->f_lists) {
        TreeNode *t = buildtree(cg, words);
        if (!t) continue;
        std::vector<TreeNode *> list;
        tree_to_list(cg, optimise_tree(cg, t), list);
        for (TreeNode *s : list) free_tree(cg, s);
      }
    }
  } catch (const fuzz::Exited &) {
  }
  msg_setPosition(nullptr, nullptr);
  return 0;
}
