// Instruction-node lists.
#include "asm/nodes.h"

#include <algorithm>
#include <cstring>

#include "asm/symtab.h"
#include "common/alert.h"
#include "common/stringcache.h"

// Builds and edits the doubly linked instruction lists that lie between a head and a tail
// sentinel, together with the comments, label references and C-line records attached to their
// nodes. Parsing goes through node_make and node_appendMade, which take source position, flags and
// pending comments from the context. A nonzero serial marks a node as live; node_free zeroes it
// and puts the storage on a free list that node_new draws from first. Label cleanup depends on
// order: psect_collect_refs has to fill the reference lists before psect_del_unused_labels reads
// them.
bool NodeList::empty() const { return head == nullptr || head->next == tail; }

OpNode *node_sentinel(AsmContext &ctx, Symbol *psect) {
  ctx.nodePool.emplace_back();
  OpNode *n = &ctx.nodePool.back();
  n->op_psect = psect;
  n->serial = ++ctx.nextNodeSerial;
  return n;
}

// Pending comments are copied into a vector the node owns and then cleared, so only the first node
// made after them carries them. A recycled node is reset to defaults and gets a new serial, so
// nothing of its former use remains.
OpNode *node_new(AsmContext &ctx) {
  OpNode *n;
  if (!ctx.freeNodes.empty()) {
    n = ctx.freeNodes.back();
    ctx.freeNodes.pop_back();
    *n = OpNode{};
  } else {
    ctx.nodePool.emplace_back();
    n = &ctx.nodePool.back();
  }
  n->srcFile = ctx.fileName;
  n->srcLine = ctx.physLine;
  if (ctx.cFile) {
    n->cFile = ctx.cFile;
    n->cLine = ctx.cLine;
  } else if (ctx.opt.asmPositions) {
    // Without a C file, the assembler's own position can stand in for the C one.
    n->cFile = ctx.fileName;
    n->cLine = ctx.physLine;
  }
  if (!ctx.pendingComments.empty()) {
    n->op_comment = new std::vector<const char *>(ctx.pendingComments);
    ctx.pendingComments.clear();
  }
  if (!ctx.listFlag || !ctx.listOn) n->op_flags |= NF_NOLIST;
  if (ctx.lineVolatile || ctx.lineVolsfr) n->op_flags |= NF_VOLATILE;
  // NF_NOOPT, like NF_CPOS below, also keeps an unreferenced label from being removed by
  // psect_del_unused_labels.
  if (ctx.lineVolsfr) n->op_flags |= NF_NOOPT;
  if (ctx.lineCPos) {
    n->op_flags |= NF_CPOS;
    if (ctx.cFile) {
      n->srcFile = ctx.cFile;
      n->srcLine = ctx.cLine;
    }
  }
  n->serial = ++ctx.nextNodeSerial;
  return n;
}

void node_link(OpNode *after, OpNode *node) {
  node->prev = after;
  node->next = after->next;
  if (after->next) after->next->prev = node;
  after->next = node;
}

void node_unlink(OpNode *node) {
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  node->prev = node->next = nullptr;
}

// `after` must not be null, since its psect is copied; to insert at the front, pass the head
// sentinel.
void node_insert(AsmContext &ctx, OpNode *after, OpNode *node) {
  node_link(after, node);
  node->op_psect = after->op_psect;
  if (ctx.opt.listing && !ctx.opt.optimise) {
    CLineRecord *last = ctx.clines.empty() ? nullptr : ctx.clines.back();
    if (ctx.cFile && (last == nullptr || last->line != static_cast<uint32_t>(ctx.cLine) || last->file != ctx.cFile)) {
      cline_add(ctx, ctx.cFile, static_cast<uint32_t>(ctx.cLine), node);
      return;
    }
  }
  if (node->cFile == nullptr && after->serial && after->op_type) {
    node->cFile = after->cFile;
    node->cLine = after->cLine;
  }
}

void node_add_ref(OpNode *ref, OpNode *label) {
  if (!label->refs) label->refs = new std::vector<OpNode *>;
  label->refs->push_back(ref);
}

// Removes one entry only; node_add_ref does not filter duplicates, so a node added twice stays
// listed once.
void node_del_ref(OpNode *ref, OpNode *label) {
  if (!label->refs) return;
  auto it = std::find(label->refs->begin(), label->refs->end(), ref);
  if (it != label->refs->end()) label->refs->erase(it);
}

void psect_clear_refs(AsmContext &, Symbol *psect) {
  if (!psect->s_psect) return;
  const NodeList &l = psect->s_psect->p_node;
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    delete n->refs;
    n->refs = nullptr;
  }
}

// Either the whole vector changes owner or its entries are copied and it is deleted. The source
// ends with null in both cases, so no vector has two owners.
void node_append_comments(OpNode *src, OpNode *dst) {
  if (!src->op_comment) return;
  if (!dst->op_comment) {
    dst->op_comment = src->op_comment;
  } else {
    dst->op_comment->insert(dst->op_comment->end(), src->op_comment->begin(), src->op_comment->end());
    delete src->op_comment;
  }
  src->op_comment = nullptr;
}

// A second call on a freed node returns 0 and does not put it on the free list twice. Entries for
// this node in other labels' reference lists are not touched here.
int node_free(AsmContext &ctx, OpNode *node) {
  if (node->serial == 0) return 0;
  // Must come before node_unlink, which clears the link to the node that inherits the comments.
  if (node->next && node->next->serial) node_append_comments(node, node->next);
  node_clear_comments(node);
  delete node->refs;
  node->refs = nullptr;
  node_unlink(node);
  node->serial = 0;
  ctx.freeNodes.push_back(node);
  return 1;
}

// A label directly before the node is reused; otherwise a new one is inserted and its symbol
// marked defined.
OpNode *node_label_before(AsmContext &ctx, OpNode *node) {
  if (node->prev && node->prev->op_type == TK_NAME) return node->prev;
  OpNode *l = node_new(ctx);
  l->op_type = TK_NAME;
  l->label = sym_new_label(ctx);
  l->label->labelNode = l;
  l->label->flags &= ~SF_UNDEF;
  node_insert(ctx, node->prev, l);
  return l;
}

void node_copy_comments(OpNode *dst, const OpNode *src) {
  if (!src->op_comment) return;
  if (!dst->op_comment) dst->op_comment = new std::vector<const char *>;
  dst->op_comment->insert(dst->op_comment->end(), src->op_comment->begin(), src->op_comment->end());
}

void node_clear_comments(OpNode *node) {
  delete node->op_comment;
  node->op_comment = nullptr;
}

bool node_has_comments(const OpNode *node) { return node->op_comment && !node->op_comment->empty(); }

void comments_discard(AsmContext &ctx) { ctx.pendingComments.clear(); }

void comments_take(AsmContext &ctx, std::vector<const char *> &to) {
  to.insert(to.end(), ctx.pendingComments.begin(), ctx.pendingComments.end());
  ctx.pendingComments.clear();
}

void init_summary_comments(AsmContext &ctx, const char *text) {
  if (std::strncmp(text, ";!", 2) == 0) {
    if (!ctx.summaryFile) {
      ctx.summaryFile = std::tmpfile();
      if (!ctx.summaryFile) {
        msg(141, "temp", "summary comments");
        return;
      }
    }
    std::fprintf(ctx.summaryFile, "%s\n", text);
    return;
  }
  // The first comment of a group is preceded by a newline entry: "; a" then "; b" are held as
  // "\n", "; a\n", "; b\n".
  if (ctx.pendingComments.empty()) ctx.pendingComments.push_back(cache_string("\n"));
  ctx.pendingComments.push_back(cache_sprintf("%s\n", text));
}

OpNode *node_make(AsmContext &ctx, int32_t kind, uint16_t subop) {
  // Must precede node_new, which copies cLine into the node.
  if (ctx.cLineMode) ctx.cLine = ctx.physLine;
  OpNode *n = node_new(ctx);
  n->op_type = kind;
  n->subop = subop;
  return n;
}

void node_appendMade(AsmContext &ctx, OpNode *n) {
  n->op_flags |= ctx.lineFlags;
  n->callDepth = ctx.callDepth;
  NodeList &l = ctx.currentPsect->s_psect->p_node;
  // In an empty list the tail's predecessor is the head, so the same call serves the first node.
  node_insert(ctx, l.tail->prev, n);
  ctx.lastNode = n;
}

OpNode *node_append(AsmContext &ctx, int32_t kind, uint16_t subop) {
  OpNode *n = node_make(ctx, kind, subop);
  node_appendMade(ctx, n);
  return n;
}

void print_summary_comments(AsmContext &ctx, bool strip, FILE *out, void (*alsoTo)(void *, const char *), void *context) {
  if (!ctx.summaryFile) return;
  std::rewind(ctx.summaryFile);
  char buf[4096];
  std::string line;
  while (std::fgets(buf, sizeof buf, ctx.summaryFile)) {
    line += buf;
    // A line longer than the buffer arrives in pieces, which are joined until the newline so that
    // the prefix is stripped only once.
    if (line.empty() || line.back() != '\n') continue;
    const char *text = line.c_str();
    if (strip && text[0] == ';') {
      text += line.size() >= 2 ? 2 : 1;
      if (alsoTo) alsoTo(context, text);
    }
    std::fputs(text, out);
    line.clear();
  }
  if (!line.empty()) std::fputs(line.c_str(), out);
}

const char *token_name(AsmContext &ctx, const OpNode *node) {
  if (const KeywordEntry *k = ctx.keywords.main.byTokenValue(node->op_type, node->subop)) return k->name;
  msg(992);
  return "";
}

CLineRecord *cline_add(AsmContext &ctx, const char *file, uint32_t line, OpNode *node) {
  ctx.clinePool.emplace_back();
  CLineRecord *r = &ctx.clinePool.back();
  r->file = file;
  r->line = line;
  r->node = node;
  r->sequence = ctx.inputSequence;
  ctx.clines.push_back(r);
  if (node) node->cline = r;
  return r;
}

CLineRecord *cline_last(AsmContext &ctx) { return ctx.clines.empty() ? nullptr : ctx.clines.back(); }

namespace {
bool keptLabel(const Symbol *sym) {
  return std::strncmp(sym->s_name, "__end_of_", 9) == 0 || std::strncmp(sym->s_name, "__ccov", 6) == 0;
}
}  // namespace

// References are appended to whatever the lists hold, so running this again without
// psect_clear_refs records each jump twice. With a null jumpTarget only the symbol marking is
// done.
void psect_collect_refs(AsmContext &ctx, Symbol *psect, JumpTargetFn jumpTarget) {
  if (!psect->s_psect) return;
  const NodeList &l = psect->s_psect->p_node;
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    if (jumpTarget)
      if (OpNode *target = jumpTarget(ctx, n)) node_add_ref(n, target);
    if (n->op_type == TK_NAME && n->label) {
      Symbol *s = n->label;
      if ((s->flags & SF_GLOBAL) && !(s->flags & SF_UNDEF) && !(s->flags & SF_REFERENCED)) s->flags |= SF_REFERENCED;
    }
  }
}

int node_del_label(AsmContext &ctx, OpNode *label) {
  Symbol *s = label->label;
  if (s && keptLabel(s)) return 0;
  if (s) {
    s->flags |= SF_UNDEF;
    // Keeps the symbol from pointing at a node that is about to be recycled.
    s->labelNode = nullptr;
    s->refCount = 0;
  }
  ++ctx.deletedLabels;
  node_free(ctx, label);
  return 1;
}

uint32_t psect_del_unused_labels(AsmContext &ctx, Symbol *psect) {
  if (!psect->s_psect) return 0;
  uint32_t count = 0;
  const NodeList &l = psect->s_psect->p_node;
  for (OpNode *n = l.head->next; n && n != l.tail;) {
    // Saved first because node_free clears the links of a deleted label.
    OpNode *next = n->next;
    if (n->op_type == TK_NAME && n->label && !(n->op_flags & (NF_CPOS | NF_NOOPT)) &&
        !(n->label->flags & SF_REFERENCED) && (!n->refs || n->refs->empty())) {
      ++count;
      // node_del_label would return 0 for a kept label without counting it. With three unused
      // labels, one of them kept, the result is 3 and two nodes are freed.
      if (keptLabel(n->label)) ++ctx.deletedLabels;  // counted all the same
      else node_del_label(ctx, n);
    }
    n = next;
  }
  return count;
}
