// The state and operations of the template expander: pending offset and byte count, line comment, incstack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::tmpl.
struct TemplateState {};

// ---- operations used by other areas (defined in the expander) -----------------
// Expands a template text for a node at a level and writes it.
void expand_template(CodeGen &cg, TreeNode *node, const char *text, uint32_t level);
