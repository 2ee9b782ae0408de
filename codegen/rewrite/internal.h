// What the tree passes' own files share: operator numbers and property
// bits by name, small node tests and the rule-family entry points that the
// rewriter's frame calls.
#pragma once

#include <cstdint>

#include "codegen/core.h"
#include "codegen/rewrite.h"

namespace rw {

// Operator numbers of the operator list.
enum : uint32_t {
  O_NOT = 1, O_NE = 2, O_SIZEOF = 3, O_CONSTU = 4, O_CBRANCH = 5, O_GOTO = 6, O_MOD = 8, O_AND = 9,
  O_ANDAND = 10, O_ADDR = 11, O_CALL = 12, O_ARGRV = 13, O_PAREN1 = 14, O_PAREN4 = 17, O_FORCE = 18,
  O_MUL = 19, O_STAR = 20, O_PLUS = 21, O_INC = 22, O_UPLUS = 23, O_COMMA = 24, O_MINUS = 25, O_DEC = 26,
  O_CONV = 27, O_NEG = 28, O_MEMBER = 29, O_EMPTY = 30, O_DIV = 31, O_COLON = 32, O_CALLASSIGN = 33,
  O_LABEL = 34, O_STRING = 36, O_SEMI = 37, O_LT = 39, O_LSH = 40, O_LE = 41, O_ASSIGN = 42, O_ASMOD = 43,
  O_ASAND = 44, O_ASMUL = 45, O_ASADD = 46, O_ASSUB = 47, O_ASDIV = 48, O_ASLSH = 49, O_EQ = 50,
  O_ASRSH = 51, O_ASXOR = 52, O_ASOR = 53, O_GT = 54, O_GE = 55, O_RSH = 56, O_QUEST = 57, O_ASM = 59,
  O_SWITCH = 60, O_XOR = 73, O_OR = 75, O_OROR = 76, O_COMPL = 78, O_TYPE = 80, O_ID = 81, O_CONST = 82,
  O_FCONST = 83, O_REG = 84, O_BITFIELD = 86, O_CALLARGS = 87, O_CALLZAP = 88, O_CALLRESULT = 89,
  O_SEMICALL = 90, O_ROTL = 92, O_ROTR = 93, O_PUSH = 94, O_PUSHSP = 95,
};

// Property bits of the operator list.
enum : uint32_t {
  P_COMMUT = 0x40, P_SHIFTOP = 0x80, P_SEQOP = 0x100, P_LOGOP = 0x200, P_ZEXTOK = 0x400,
  P_TRUNCOK = 0x800, P_ASSOC = 0x2000, P_CTLOP = 0x4000, P_SIDEFX = 0x8000, P_ASGOP = 0x10000,
};

// t_flag bits the tree passes read or set.
enum : uint32_t {
  F_COMPILER = 0x40, F_RETSTORE = 0x8000, F_ARGSORDERED = 0x40000, F_UNINIT = 0x1000000,
  F_ASSIGNEDCALL = 0x2000000,
};

inline uint32_t props(uint32_t op) { return op < OP_COUNT ? kOperators[op].props : 0; }
inline uint32_t arity(uint32_t op) { return props(op) & ARITY; }
inline bool isBinary(const TreeNode *t) { return arity(t->t_op) == BINARY; }
inline bool isUnary(const TreeNode *t) { return arity(t->t_op) == UNARY; }
inline bool isLeaf(const TreeNode *t) { return arity(t->t_op) == NULLARY; }
inline bool has(const TreeNode *t, uint32_t bits) { return (props(t->t_op) & bits) != 0; }
inline bool isConst(const TreeNode *t) { return t && t->t_op == O_CONST; }
inline bool isConstVal(const TreeNode *t, int64_t v) { return isConst(t) && t->t_val == v; }
inline bool isFloat(const TreeNode *t) { return tree_arith(t) == ARITH_FLOAT; }
inline bool isUnsigned(const TreeNode *t) { return tree_arith(t) == ARITH_UNSIGNED; }
inline bool isSigned(const TreeNode *t) { return tree_arith(t) == ARITH_SIGNED; }
inline bool isRelational(uint32_t op) {
  return op == O_LT || op == O_LE || op == O_GT || op == O_GE || op == O_EQ || op == O_NE;
}
inline bool isConv(const TreeNode *t) { return t && t->t_op == O_CONV; }
// A CONV's source and target.
inline TreeNode *convSrc(const TreeNode *t) { return t->t_left; }
// Recomputes a node's height from its operands.
void fixHeight(TreeNode *t);
// Signed view of a value cut to `bytes` (sign-extended when `isSigned`).
int64_t cutValue(int64_t v, uint32_t bytes, bool isSigned);
// Replaces a binary node by one of its operands, freeing the rest.
TreeNode *takeLeft(CodeGen &cg, TreeNode *node);
TreeNode *takeRight(CodeGen &cg, TreeNode *node);
// Frees a conversion node with its TYPE node and returns its operand.
TreeNode *dropConv(CodeGen &cg, TreeNode *conv);
// Sets the pending message unless a later one replaces it.
void setPending(CodeGen &cg, uint32_t number);
bool libraryCode(CodeGen &cg);
// Whether a value is a power of two above 1, or the sign bit, at `bytes`.
bool isPow2OrSign(uint64_t v, uint32_t bytes);
// The number of the single set bit (0 based).
uint32_t bitNumber(uint64_t v);
// va_start and va_arg replaced by the current function's argument layout
// (before the updates of a statement are lowered: va_arg steps a pointer).
TreeNode *lower_varargs(CodeGen &cg, TreeNode *tree);
// The constant folder's visit of one node.
TreeNode *foldNode(CodeGen &cg, TreeNode *node);

// The rule families called by rewrite_node, each in its own file.  A rule
// that ends the visit sets `done`.
TreeNode *arith_shiftOfShift(CodeGen &cg, TreeNode *n);
TreeNode *arith_rules(CodeGen &cg, TreeNode *n, bool &done);
TreeNode *sum_normalise(CodeGen &cg, TreeNode *n);
TreeNode *ptr_index(CodeGen &cg, TreeNode *n);
TreeNode *compare_first(CodeGen &cg, TreeNode *n, bool &done);
TreeNode *compare_rules(CodeGen &cg, TreeNode *n, bool &done);
TreeNode *narrow_first(CodeGen &cg, TreeNode *n, bool &done, int step);
TreeNode *narrow_force(CodeGen &cg, TreeNode *n, bool &done);
TreeNode *assign_bitfieldConst(CodeGen &cg, TreeNode *n);
TreeNode *assign_rules(CodeGen &cg, TreeNode *n, bool &done);
// The common tail: a zero right operand leaves a conversion of the left operand.
TreeNode *commonTail(CodeGen &cg, TreeNode *n, bool &done);

// The pointer-graph record of the pointer variable a pointer expression
// reads (below conversions and added offsets), or null.
PointRecord *pointer_point(CodeGen &cg, const TreeNode *t);
// The name a message gives the pointer of an expression ("unknown" when
// it has none).
const char *pointer_name(const TreeNode *t);

}  // namespace rw
