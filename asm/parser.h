// The parser: the token stream of all sources with the grammar of the
// assembly language, and the action of every statement (nodes at the end of
// the current psect's list, symbols and their marks, psects and their
// flags, call-graph directives, listing and optimisation settings).
#pragma once

#include "asm/context.h"

// Parses all input until the end of the last source (or END).  0 on
// success, 1 after syntax errors (they are counted by the message printer).
int asm_parse(AsmContext &ctx);
// The instruction-set check of the last keyword's mask against the device:
// message 849 when it does not meet the device's architecture.
void check_insn_set(AsmContext &ctx);
// An operator that cannot be kept for the linker: message 846.
void fatal_parse(AsmContext &ctx);
