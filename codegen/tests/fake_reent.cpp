// The fake target's reentrancy hook: reentrant functions are stack-based.
#include "codegen/core.h"
#include "codegen/target.h"

bool mach_savesFrames(CodeGen &) { return false; }
