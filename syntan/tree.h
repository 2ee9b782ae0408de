// Typed expression trees: `tree_build` checks and types one operator node
// as the expression parser reduces it, and makes every implicit conversion
// of C explicit as a conversion node ("->"): array and function decay,
// integral promotion, the usual arithmetic conversions, assignment
// conversion and pointer scaling.  The code generator therefore receives
// trees in which every operand already has the type its operator works in.
#pragma once

#include <cstdint>

#include "syntan/expr.h"
#include "syntan/types.h"

namespace syn {

struct Syn;

// A type of one basic code and no further levels.
ParserType basic_type(uint32_t code);
// The type of sizeof results and element sizes.
uint32_t size_type(Syn &s);

ExprNode *tree_type_node(Syn &s, const ParserType &t);
// Whether a value of type t is or holds a float or a double, whose size
// the code generator settles (the formats are chosen when it runs).
bool tree_holdsFloat(const ParserType &t);
ExprNode *tree_convert(Syn &s, ExprNode *e, const ParserType &t);
ExprNode *tree_arith_convert(Syn &s, ExprNode *e, uint32_t basic, bool visible);
ExprNode *tree_assign_convert(Syn &s, ExprNode *e, const ParserType &dst, bool check);
ExprNode *tree_test(Syn &s, ExprNode *e);
ExprNode *tree_decay(Syn &s, ExprNode *e);
// The integral promotion of a basic code.
uint32_t promote_basic(Syn &s, uint32_t code);
uint32_t arith_type(Syn &s, const ParserType &a, const ParserType &b, bool promote);

bool tree_is_lvalue(const ExprNode *e);
bool tree_is_const(Syn &s, const ExprNode *e);
bool tree_is_zero(const ExprNode *e);

// Builds one operator node over its operands (the operator codes of
// optab.h); null when an operand is null.
ExprNode *tree_build(Syn &s, int op, ExprNode *l, ExprNode *r);

// The return type of a function type (or of a pointer to one).
ParserType func_return_type(Syn &s, const ParserType &fn);

}  // namespace syn
