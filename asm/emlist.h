// The assembly listing (-L) and the relocatable listing beside it: per
// line the line number, the address, the encoded words and the text, then
// the symbol table.  Relocatable fields are marked "'" in the listing and
// are fix-ups in the relocatable listing, from which the linker writes the
// listing again with the final values.
#pragma once

#include "asm/context.h"

// Writes ctx.listName and ctx.rlfName after the psects have been sized and
// the object written; false when a file could not be made.
bool write_listing(AsmContext &ctx);
