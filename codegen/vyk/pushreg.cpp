// Register pushes around call arguments: the 12/14-bit cores have no data
// stack instructions for named registers, so selection must never ask for
// one; a request is reported with the registers it names.
#include <string>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"

namespace {

std::string regsText(CodeGen &cg, const RegisterSet &regs) {
  std::string text;
  for (uint32_t r = 1; r < RegisterSet::kLimit; ++r) {
    if (!regs.has(r)) continue;
    if (!text.empty()) text += ',';
    const char *name = mach_regName(cg, r);
    text += *name ? name : std::to_string(r);
  }
  return text;
}

}  // namespace

void emit_pushreg(CodeGen &cg, const RegisterSet &regs) { msg(687, regsText(cg, regs)); }
void emit_popreg(CodeGen &cg, const RegisterSet &regs) { msg(688, regsText(cg, regs)); }
