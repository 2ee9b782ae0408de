// The fake target's initialised pointers: the address as it stands.
#include <string>

#include "codegen/target.h"

std::string ptr_initText(CodeGen &, const SymbolRecord *, const std::string &text, uint32_t) { return text; }
