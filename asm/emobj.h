// The output stage of the assembler: conditional assembly in the node
// lists, psect sizing (addresses of nodes and labels, page-select marks
// through the device line), operand resolution, and the emission driver
// that writes the relocatable object through the record writer (objout).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "asm/context.h"

// Bytes per addressing unit of a psect (its delta, 1 when none was given).
uint32_t psect_delta(const Symbol *psect);
// Adds to the affinity of `from` for the psect a jump or call reaches.
void psect_addAffinity(Symbol *from, Symbol *to, uint32_t weight);

// Whether a node kind is an instruction of the device line (a keyword with
// an operand shape).
constexpr size_t kInsnKindCount = 1024;
// Defined by the device line from its keyword table with insn_kinds, when
// compiled.
extern const std::array<bool, kInsnKindCount> kInsnKinds;
template <size_t N>
constexpr std::array<bool, kInsnKindCount> insn_kinds(const KeywordEntry (&entries)[N]) {
  std::array<bool, kInsnKindCount> t{};
  for (const KeywordEntry &k : entries)
    if (k.shape != SHAPE_NONE && k.token < t.size()) t[k.token] = true;
  return t;
}
inline bool is_insn_kind(int32_t kind) {
  return static_cast<uint32_t>(kind) < kInsnKindCount && kInsnKinds[static_cast<size_t>(kind)];
}

// Resolves `if`/`elsif`/`else`/`endif` with constant conditions: nodes of
// inactive branches get NF_NOEMIT.
void mark_conditionals(AsmContext &ctx, Symbol *psect);

// Lays out one psect: node addresses (bytes from the psect's start), the
// psect's size, label values, page-select marks; notes whether the layout
// settled (PsectPart::settledEpoch), so that the page split need not size
// it again while it holds.
void size_psect(AsmContext &ctx, Symbol *psect);
// Cuts every code psect larger than a page into pieces after returns and
// jumps, until each fits (or no cut is possible: the linker reports it).
void page_split(AsmContext &ctx);
// Jumps and calls of a psect to a label between a skip and its jump into
// another psect go to that jump's target (the skip holds its page
// selection, which arriving at the label would miss).
void fix_split_jumps(AsmContext &ctx, Symbol *psect);
// mark_conditionals and size_psect over every psect.
void size_all_psects(AsmContext &ctx);

// A copy of an operand with the symbols it names replaced by their values:
// labels become psect-relative values, EQU/SET symbols their values,
// temporary-label references the labels they denote, "$" the current
// location in `psect`; undefined symbols stay references.  Simplified.
ExprValue resolve_value(AsmContext &ctx, const ExprValue &v, Symbol *psect);
// The psect an operand refers to (a label's psect or a psect-relative
// value's psect), or none.
Symbol *operand_psect(AsmContext &ctx, const ExprValue &v);

struct ObjWriter;
// Encodes one node at the psect's current location (into records, or into
// the writer's fix-up queue in listing mode).
void emit_node(AsmContext &ctx, ObjWriter &w, Symbol *psect, OpNode *n);

// Writes the relocatable object ctx.outName (beside its target, renamed
// when complete).  False when it could not be written.
bool emit_object(AsmContext &ctx);
