// The optimiser driver (-O): runs the device line's peephole rules over
// every code psect until a pass changes nothing, with a bound on the
// passes.
#pragma once

#include "asm/context.h"

void optimise_psects(AsmContext &ctx);
