// The 12/14-bit target's call escapes: the software-stack accounting
// around calls of stack-based functions, the parameter-area operands of a
// called function, calls through the function-pointer tables, the
// interrupt-level prefixes of duplicated functions and the built-in delays.
#pragma once

#include <cstdint>

struct CodeGen;
struct TreeNode;

// Runs escape `escape` of the call family on `node`; false when the number
// is not one of the family's.
bool calls_escape(CodeGen &cg, TreeNode *node, uint32_t escape, uint32_t level);
