// Reentrant functions on the enhanced core: each keeps its working frame
// (temporaries, autos and the copies of its parameters) at fixed addresses,
// and every activation saves the frame it finds there on the software
// stack (FSR1) on entry and puts it back before it returns.  A nested
// activation therefore leaves the frame of the one it interrupted as it
// was, whatever calls lie between them.
#pragma once

#include <cstdint>

struct CodeGen;
struct SymbolRecord;

struct ReentState {
  uint32_t loops = 0;  // numbers of the copy loops written
};

// Whether the function saves its frame around each activation.
bool reent_savesFrame(const SymbolRecord *f);
// Whether its direct callers push the return address on the software
// stack and jump (every frame-saving function whose address is not taken:
// those are also called through the function table, by a hardware call).
bool reent_softReturn(CodeGen &cg, const SymbolRecord *f);
// Start-up code that clears the frames of the frame-saving functions, so
// that the first activation of each saves defined bytes.
void reent_clearFrames(CodeGen &cg);
// The code at the function's entry that pushes the frame.
void reent_entry(CodeGen &cg, SymbolRecord *f);
// Before its return, the code that pops the frame back (W, the value
// returned in it, kept); for a function of reent_softReturn also the
// return itself (true), its byte value left in btemp+0.
bool reent_exit(CodeGen &cg, SymbolRecord *f);
