// The assembler's symbol table: every name of an assembly in three name
// spaces (ordinary names, psects, classes), in the order of a hash table of
// 60493 buckets for the walks that write the symbols out.  A psect is a
// Symbol with a psect part that holds its flags and its node list.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "asm/context.h"

void sym_init(AsmContext &ctx);
// The symbol of that name and space, made when absent.  The name is no
// NUL-terminated string here: a view into the line being read.
Symbol *sym_lookup(AsmContext &ctx, std::string_view name, NameSpace space);
inline Symbol *sym_lookup(AsmContext &ctx, const char *name, NameSpace space) {
  return sym_lookup(ctx, std::string_view(name), space);
}
// An existing ordinary symbol, or none.
Symbol *sym_find(AsmContext &ctx, const char *name);
// A symbol of that name and space if there is one (never makes one).
Symbol *sym_findIn(AsmContext &ctx, const char *name, NameSpace space);
void make_psect(AsmContext &ctx, Symbol *sym);
Symbol *sym_alloc(AsmContext &ctx);
// A made-up label "L%u" outside the table.
Symbol *sym_new_label(AsmContext &ctx);
Symbol *sym_define_abs(AsmContext &ctx, const char *name, int64_t value);
void sym_insert(AsmContext &ctx, Symbol *sym);
void sym_unlink(AsmContext &ctx, Symbol *sym);
// Every symbol of the table in the table's own order: by bucket, and within
// one bucket the newest entry first.  Valid until a symbol is entered or
// taken out; a walk must not add symbols.
const std::vector<Symbol *> &sym_walk(AsmContext &ctx);
// The symbols that `keep` accepts, in that order: only they are sorted, so
// a walk that writes a few of many symbols does not order them all.
std::vector<Symbol *> sym_walkWhere(AsmContext &ctx, bool (*keep)(const Symbol *));
// Every symbol of the table sorted by name; the table is not changed.
std::vector<Symbol *> sym_sorted(AsmContext &ctx);
// The psects sorted for output: depth along the "with" chain, greatest
// first, then newest first.
std::vector<Symbol *> number_psects(AsmContext &ctx);
bool symbol_order(const Symbol *a, const Symbol *b);
uint32_t sym_bucket(const char *name);
