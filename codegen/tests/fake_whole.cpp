// The fake target's placement and qualifier hooks: every object may go
// everywhere its size allows, nothing is placed by the target.
#include "codegen/core.h"
#include "codegen/target.h"

bool mach_canPlaceIn(CodeGen &, const VarSpace *space, const SymbolRecord *object) { return space && object; }
bool mach_checkPlacement(CodeGen &, VarSpace *space, SymbolRecord *object) { return space && object; }
void apply_qualifiers(CodeGen &, SymbolRecord *) {}
void place_ram_objects(CodeGen &) {}
bool mach_tooBigFor(CodeGen &, const SymbolRecord *, const VarSpace *) { return false; }
bool mark_eeprom_access(CodeGen &, TreeNode *) { return true; }
bool mach_keepUnused(CodeGen &, SymbolRecord *) { return true; }
bool btemp_isFree(CodeGen &, const SymbolRecord *) { return true; }
bool sym_inAbsoluteOwner(const SymbolRecord *sym) {
  return (sym->s_flags & SF_INOWNER) && sym->s_owner && (sym->s_owner->s_flags & SF_ABSADDR);
}
