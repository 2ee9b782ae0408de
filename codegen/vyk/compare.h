// Comparisons against constants: the byte-wise test sequences that the
// comparison patterns' escapes write (equality and order), ending in jumps
// to the pattern's labels uNN1 (condition holds) and uNN0 (it does not).
#pragma once

#include <cstdint>

struct CodeGen;
struct TreeNode;

// Equality or inequality of an operand of 1 to 8 bytes and a constant.
void cmp_equality(CodeGen &cg, TreeNode *node);
// Less-than or greater-or-equal of an operand of 1 to 8 bytes and a constant.
void cmp_order(CodeGen &cg, TreeNode *node);
