// Operand values: constants, references to a symbol or psect plus an
// offset, and operator trees that only the linker can finish.  Folding
// while parsing, simplification, copies, comparison and hashing (for the
// optimiser), and the numeric temporary labels ("1:", "1b", "1f").
#pragma once

#include <cstdint>

#include "asm/context.h"

void expr_setConst(ExprValue &v, int64_t value);
void expr_setSymRef(ExprValue &v, Symbol *sym);
// Applies a prefix operator (operator number) in place.
void expr_unop(AsmContext &ctx, int op, ExprValue &v);
// Combines right into left with a binary operator (operator number).
void expr_binop(AsmContext &ctx, int op, ExprValue &left, const ExprValue &right);
void expr_simplify(AsmContext &ctx, ExprValue &v);
void expr_simplify_mode(AsmContext &ctx, ExprValue &v, int mode);
void expr_copy(AsmContext &ctx, ExprValue &to, const ExprValue &from);
bool expr_equal(AsmContext &ctx, const ExprValue &a, const ExprValue &b);
uint64_t expr_hash(AsmContext &ctx, const ExprValue &v);

uint32_t float_to_float24(uint32_t bits);
int64_t normalize32(int64_t value);
bool is_hexlike_name(const Symbol *sym);
void putword(uint8_t *buffer, uint32_t value);

// Temporary labels.  Definitions are kept in source order; a reference
// remembers how many definitions came before it, so that the nearest
// definition before (backward) or from there on (forward) is found when the
// value is needed.
void tlab_init(AsmContext &ctx);
void tlab_rewind(AsmContext &ctx);
void tlab_define(AsmContext &ctx, uint32_t number, int64_t position, OpNode *node);
// A reference leaf for the parser.
void tlab_reference(AsmContext &ctx, ExprValue &v, uint32_t number, bool forward);
// The definition a reference leaf names, or none (message 803 when `report`).
const NumberLabel *tlab_lookup(AsmContext &ctx, const ExprValue &ref, bool report);
