// The fake target's temporaries may lie in any automatic space.
#include "codegen/core.h"
#include "codegen/target.h"

VarSpace *mach_tempSpace(CodeGen &) { return nullptr; }
bool mach_classIsLinear(CodeGen &, const LinkerClass *) { return false; }
