// The 12/14-bit target's indirect access: the template escapes that set
// the bank of an access through an indirection register (IRP on the
// mid-range core, the high byte of FSR0/FSR1 on the enhanced core), and
// those that widen a pointer between classes and read constant tables in
// program memory.
#pragma once

#include <cstdint>

#include "codegen/model.h"

struct CodeGen;
struct PointRecord;

// The tree an address expression starts from: below conversions, added
// offsets and the address of what a pointer points to.
const TreeNode *ind_pointerBase(const TreeNode *tree);
// The pointer-graph record of the pointer an address expression reads
// (a pointer variable under conversions and added offsets), or null.
PointRecord *ind_pointOf(CodeGen &cg, const TreeNode *tree);
// The pointer flags of an address expression: its pointer's, or for the
// address of a named object those its space gives; false when unknown.
bool ind_ptrFlags(CodeGen &cg, const TreeNode *tree, uint64_t &flags);
// The bank of the object an address expression points to: what the tree
// says, else the first bank pair its pointer's targets lie in.
int32_t ind_pointeeBank(CodeGen &cg, TreeNode *tree);

// Escapes 47 to 54 (indirect-access banks) and 43, 57, 72, 86, 97, 120
// (pointer widening and program-memory reads); false for other numbers.
bool ind_escape(CodeGen &cg, TreeNode *node, uint32_t escape, uint32_t level);
