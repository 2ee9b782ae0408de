// The assembler driver: the command line (as the classic driver writes it,
// or by hand), the device, one parse of every source into psects of
// instruction nodes and the configuration-word psects.
//
// The output half (optimiser, encoder, object and listing writers) is not
// built yet: a run reads and checks everything and writes no output file.
#pragma once

#include <string>
#include <vector>

#include "asm/context.h"

// Reads the options and source names (arguments after the program name).
void asm_parseOptions(AsmContext &ctx, const std::vector<std::string> &args);
// Everything after the options: the device, the parse, the configuration
// words.  The result is the exit status.
int asm_run(AsmContext &ctx);
// The output, listing and relocatable-listing names.
void asm_outputNames(AsmContext &ctx);
// The code psects (creation order) and the mintzl groups of them.
void asm_classifyPsects(AsmContext &ctx);
// The parse alone on a device already set (for tests and the fuzz harness).
void asm_readSources(AsmContext &ctx);
