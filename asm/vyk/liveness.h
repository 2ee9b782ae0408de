// Liveness queries of the 12/14-bit optimiser and the instruction
// knowledge they share with the register knowledge pass: which machine
// resources (W, the carry and zero flags, the bank and page selection) an
// instruction node reads and writes, whether a resource is still needed
// after a node, and whether two nodes are the same instruction.
//
// Every answer errs on the safe side: where the walk cannot tell (a jump
// it cannot follow, a computed jump, a loop longer than its budget, an
// instruction it does not know), the resource counts as needed.
#pragma once

#include <cstdint>

struct AsmContext;
struct OpNode;
struct ExprValue;
struct Symbol;

// The resources a query asks about, as bits; a query with several bits
// answers whether any of them is needed.
constexpr uint32_t LR_W = 1;     // the working register
constexpr uint32_t LR_C = 2;     // carry and digit carry (STATUS bits 0 and 1)
constexpr uint32_t LR_Z = 4;     // zero (STATUS bit 2)
constexpr uint32_t LR_BANK = 8;  // the selected RAM bank
constexpr uint32_t LR_PAGE = 16; // the selected program-memory page

// True when one of `resources` may be read, on some path from `start`
// (that node included), before it is written.  `start` counts as the
// instruction a skip may skip when the instruction before it is a skip.
bool nxtuse(AsmContext &ctx, uint32_t resources, const OpNode *start);

// Whether two nodes are the same instruction: kind, sub-operation,
// destination and both operands.  Labels, data and indirect moves are
// never the same as anything.
bool node_same(AsmContext &ctx, const OpNode *a, const OpNode *b);

// ---- instruction facts shared by the optimiser's passes

// Whether one instruction node may read or write W (an instruction the
// walk does not know counts as both).
bool vyk_touchesW(AsmContext &ctx, const OpNode *n);

// A list sentinel (or no node).
bool vyk_sentinel(const OpNode *n);
// A label node (named or numbered).
bool vyk_isLabel(const OpNode *n);
// btfsc, btfss, decfsz or incfsz.
bool vyk_isSkip(const OpNode *n);
// The nearest emitted instruction before `n`, or none.
OpNode *vyk_prevInsn(const OpNode *n);
// The nearest emitted instruction after `n`, or none at a directive that
// may hold code or data or at the end; `labelBetween` tells whether a
// label lies between.
OpNode *vyk_nextInsn(const OpNode *n, bool *labelBetween);
// A node that no rule may change: in-line assembly of the C source
// (";#"), a volatile access or an unoptimisable line.
bool vyk_protected(const OpNode *n);
// The comment of a node's line, without the blanks after it, is `text`
// (the markers the code generator leaves: ";switch padding", ...).
bool vyk_commentIs(const OpNode *n, const char *text);
// The register an instruction names, reduced to its offset within a bank
// (-1 when the operand is not a constant).
int64_t vyk_register(AsmContext &ctx, const OpNode *n);
// Whether an operand counts words from a location ("$", a label plus an
// offset): the code between such a jump and its target must keep its
// length.
bool vyk_countsWords(const ExprValue &v);
// A register operand that certainly names general-purpose RAM: a plain
// symbol, or a constant above the special registers.
bool vyk_isRamOperand(AsmContext &ctx, const OpNode *n);

// Whether a short call of this assembly (one that selects no page) reaches
// a label of `psect`: a function there must return with the page register
// holding its own page, since the caller's jumps rely on it.
bool vyk_shortCalled(AsmContext &ctx, const Symbol *psect);
