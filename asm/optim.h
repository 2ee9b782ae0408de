// The optimiser driver (-O): inlining of functions marked inline, the
// start-up code's initial-value fetches, then the device line's register
// knowledge pass, peephole and bank rules over every code psect until a
// pass changes nothing (with a bound on the passes), then psect merging:
// code psects that reach each other are joined while they fit a page, so
// their jumps and calls need no page selection; with --opt=space
// procedural abstraction and the passes and merging again; last the
// removal of page selections nothing reads.
#pragma once

#include "asm/context.h"

void optimise_psects(AsmContext &ctx);
// One merge of two code psects; true when it merged.
bool merge_psects(AsmContext &ctx);
