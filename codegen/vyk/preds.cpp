// The 12/14-bit target's predicates of code selection.
#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"

bool target_pred(CodeGen &, TreeNode *, uint32_t id) {
  msg(689, pred_name(id));
  return false;
}
