// Expression trees of the parser, as far as declarations need them: the
// node record, its pool, constant evaluation (`const_eval`), the C form of a
// dimension (`expr_print`) and the constant-expression parser used for array
// dimensions, enumerator values, bit-field widths and case labels.
//
// The constant-expression parser is an operator-precedence parser over the
// operator table (optab.h); the full expression parser of statements and
// initialisers builds the same nodes and can take over `expr_const`.
#pragma once

#include <cstdint>
#include <deque>
#include <cstdio>

#include "syntan/types.h"

namespace syn {

struct ExprNode {
  int op = 0;                // optab code
  ParserType type;           // result type
  ExprNode *left = nullptr;  // first operand
  ExprNode *right = nullptr; // second operand
  ParserSymbol *sym = nullptr;  // OP_IDENT
  uint64_t value = 0;        // OP_ICONST
  const char *text = nullptr;   // OP_FCONST
};

// Nodes come from a pool that lives for the run: no heap traffic per node.
struct ExprPool {
  std::deque<ExprNode> nodes;
  bool keepBody = false;  // the current function body's nodes must outlive it
};

ExprNode *expr_new(Syn &s, int op);
ExprNode *expr_iconst(Syn &s, uint64_t value, uint32_t basic);
ExprNode *expr_dup(Syn &s, const ExprNode *e);
bool expr_equal(const ExprNode *a, const ExprNode *b);

// The value of an integer constant expression; false when it is none.
bool const_eval(Syn &s, const ExprNode *e, int64_t &value);
// The C form of a dimension expression on a stream.
void expr_print(Syn &s, const ExprNode *e, FILE *f);

// Parsing contexts of a constant expression.
enum : int { EXPR_FULL = 0, EXPR_CONST = 1, EXPR_DIM = 2, EXPR_ASSIGN = 3, EXPR_ENUM = 4 };
// Parses a conditional expression up to a token that cannot continue it
// (pushed back); null after an error that left no operand.
ExprNode *expr_const(Syn &s, int context);
// Parses a full expression (context EXPR_FULL: with the comma operator) and
// finishes it; null after a syntax error, which has been reported and
// recovered from.
ExprNode *expr_parse(Syn &s, int context);

}  // namespace syn
