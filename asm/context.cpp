// The run's context: construction and the release of what its records own.
#include "asm/context.h"

#include "asm/input.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"

AsmContext::AsmContext() = default;

AsmContext::~AsmContext() {
  input_close(*this);
  if (summaryFile) std::fclose(summaryFile);
  if (crossRef) std::fclose(crossRef);
  if (ownsChip) chipinfo_free(chip);
  if (opt.progSpace) free_memory_spaces(opt.progSpace);
  nodePool.forEach([](OpNode &n) {
    delete n.op_comment;
    delete n.refs;
  });
}

ExprValue *AsmContext::newExpr() {
  exprPool.emplace_back();
  return &exprPool.back();
}

ExprValue *AsmContext::newExpr(const ExprValue &v) {
  exprPool.push_back(v);
  return &exprPool.back();
}
