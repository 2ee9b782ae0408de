// Instruction-node lists: the node pool, the list operations of a psect's
// doubly linked list, label references, attached comments and the C-line
// records used for interlisting.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "asm/context.h"

OpNode *node_sentinel(AsmContext &ctx, Symbol *psect);
// A fresh node with the current source position, the pending comments and
// the flags of the current line's special comments.
OpNode *node_new(AsmContext &ctx);
// Links `node` after `after` (copying its psect), with the C-line record.
void node_insert(AsmContext &ctx, OpNode *after, OpNode *node);
void node_link(OpNode *after, OpNode *node);
void node_unlink(OpNode *node);
// 0 for a node already free, else 1.
int node_free(AsmContext &ctx, OpNode *node);
OpNode *node_label_before(AsmContext &ctx, OpNode *node);
void node_add_ref(OpNode *ref, OpNode *label);
void node_del_ref(OpNode *ref, OpNode *label);
void psect_clear_refs(AsmContext &ctx, Symbol *psect);
// The optimiser's answer to "which label node does this node jump to or
// call" (none for other nodes).
using JumpTargetFn = OpNode *(*)(AsmContext &ctx, const OpNode *node);
// Adds every jumping node to its target label's reference list; labels of
// global, defined symbols are marked referenced.
void psect_collect_refs(AsmContext &ctx, Symbol *psect, JumpTargetFn jumpTarget);
// Deletes a label node and undefines its symbol; labels named "__end_of_..."
// and "__ccov..." are kept (0).  1 when deleted.
int node_del_label(AsmContext &ctx, OpNode *label);
// Deletes the labels nothing refers to; the count, kept ones included.
uint32_t psect_del_unused_labels(AsmContext &ctx, Symbol *psect);

void node_copy_comments(OpNode *dst, const OpNode *src);
void node_append_comments(OpNode *src, OpNode *dst);
void node_clear_comments(OpNode *node);
bool node_has_comments(const OpNode *node);
void comments_discard(AsmContext &ctx);
void comments_take(AsmContext &ctx, std::vector<const char *> &to);
// A ";!" summary comment goes to the summary file; any other text becomes a
// pending comment of the next node.
void init_summary_comments(AsmContext &ctx, const char *text);
// Copies the summary comments to `out`; with `strip` a line that begins
// with ";" loses its first two characters and is also handed to `alsoTo`.
void print_summary_comments(AsmContext &ctx, bool strip, FILE *out, void (*alsoTo)(void *, const char *) = nullptr,
                            void *context = nullptr);
// The mnemonic of a node's kind and sub-operation (message 992 and "" when
// the main keyword table has none).
const char *token_name(AsmContext &ctx, const OpNode *node);
CLineRecord *cline_add(AsmContext &ctx, const char *file, uint32_t line, OpNode *node);
CLineRecord *cline_last(AsmContext &ctx);
// Appends a node at the end of the current psect's list (the parser's new
// node).
OpNode *node_append(AsmContext &ctx, int32_t kind, uint16_t subop);
// node_append in two steps, for a node whose fields are filled in between:
// the node made with the current position, not yet linked; then linked
// with the line's flags and call depth as they are at that moment.
OpNode *node_make(AsmContext &ctx, int32_t kind, uint16_t subop);
void node_appendMade(AsmContext &ctx, OpNode *n);
