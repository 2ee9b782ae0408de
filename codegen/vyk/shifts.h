// The 12/14-bit target's shift, carry and bit-position escapes: a byte
// shifted in place by a constant, the carry or borrow passed on between
// the bytes of an addition or subtraction of a constant, and the byte and
// bit of a one-bit constant.
#pragma once

#include <cstdint>

struct CodeGen;
struct TreeNode;

// Escape 16: "=<<" or "=>>" of a one-byte operand by a constant count.
void shift_byteInPlace(CodeGen &cg, TreeNode *node);
// Escapes 20 to 27: the carry step before byte k of an addition (20 + k)
// or subtraction (24 + k) of a constant.
void shift_carryStep(CodeGen &cg, TreeNode *constant, uint32_t escape);
// Escapes 58 and 59: the byte (58) or the bit within its byte (59) of a
// constant with exactly one bit set.
void shift_bitPosition(CodeGen &cg, TreeNode *constant, uint32_t escape);
