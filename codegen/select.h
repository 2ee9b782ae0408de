// The state and operations of the code selector: memo of failed matches, depth, register tables and classes, predicates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::sel.
struct SelectState {};

// ---- operations used by other areas (defined in the selector) ----------------
// Selects towards the code goal with the current function's free registers
// and emits the tree; message 712 when nothing covers it.
void gen_tree(CodeGen &cg, TreeNode *tree);
// Selects a tree towards any goal within the allowed registers; 0 on success.
int select_tree(CodeGen &cg, TreeNode *tree, uint32_t goal, const RegisterSet &allowed);
