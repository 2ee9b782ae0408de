// The state and operations of selected-tree emission, basic blocks, block emission and the function writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::emit.
struct EmitState {};

// ---- operations used by other areas (defined in emission) -----------------------
// Writes one selected statement tree.
void emit_tree(CodeGen &cg, TreeNode *tree);
