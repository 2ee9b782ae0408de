// The assembly text writer: the in-memory program printed back as assembly
// source, for the -A output (the optimised program as a source file).
#pragma once

#include <string>

#include "asm/context.h"

// Text of one operand value.
std::string emasm_value(AsmContext &ctx, const ExprValue &v);
// Text of one node, with its attached comment lines and its own comment,
// ending in a newline (empty for nodes that print nothing).  In the -A file
// (`asmFile`) a global label adds its call-stack depth.
std::string emasm_node(AsmContext &ctx, const OpNode *node, bool asmFile = true);

// Writes the -A output ctx.outName: symbol and call-graph directives, the
// header directives and psect declarations, then every psect's nodes.
// Written beside its target and renamed when complete; false on failure.
bool write_asm_output(AsmContext &ctx);
