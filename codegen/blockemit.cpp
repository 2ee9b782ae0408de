// Block emission and block facts.  emit_blocks generates a function from
// its basic blocks: the target's entry code, each block's label and
// statements, the jumps between blocks that do not fall through, the
// target's exit code and the function's end label.  Mode 0 writes; the
// other modes are dry runs with output suppressed that measure the
// function and leave at every block the bank and register facts its code
// changes.  blocks_propagate carries those facts along the flow graph until
// they settle, giving each block its entry facts and the function its exit
// facts and the mask of facts it leaves unchanged.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/facts.h"
#include "codegen/select.h"
#include "codegen/template.h"
#include "codegen/trial.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

// Fact propagation stops after this many passes whether or not it settled.
constexpr int kPropagationPasses = 5;

void setPosition(CodeGen &cg, const char *file, uint32_t line) {
  if (file) cg.rd.srcFile = file;
  cg.rd.srcLine = line;
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
}

// A one-operand control tree over a label constant (a LABEL or a jump),
// selected and written, then discarded.
void genLabelTree(CodeGen &cg, uint32_t op, int64_t label, const char *note, const char *file, uint32_t line) {
  TreeNode *t = new_node(cg, op);
  TreeNode *k = new_node(cg, OP_CONST);
  k->t_val = label;
  k->t_type = cg.tyInt;
  t->t_left = k;
  t->t_type = cg.tyVoid;
  t->t_note = note;
  t->t_file = k->t_file = file;
  t->t_line = k->t_line = line;
  gen_tree(cg, t);
  free_tree(cg, t);
}

KnownFacts currentFacts(CodeGen &cg) { return {cg.tmpl.facts.known, cg.tmpl.facts.values}; }
void setFacts(CodeGen &cg, const KnownFacts &f) {
  cg.tmpl.facts.known = f.mask;
  cg.tmpl.facts.values = f.values;
}

// Known facts for the bits `keep` from `base`, for the others from `over`.
KnownFacts overlay(const KnownFacts &base, const KnownFacts &over, uint64_t keep) {
  return {(base.mask & keep) | (over.mask & ~keep), (base.values & keep) | (over.values & ~keep)};
}

void relabel(CodeGen &cg, FuncRecord *fp, TreeNode *k) {
  if (!k || k->t_op != OP_CONST) return;
  if (BasicBlock *b = resolve_block(cg, fp, k->t_val)) k->t_val = b->b_label;
}

// Case labels and the default label of a switch's case list.
void relabelSwitch(CodeGen &cg, FuncRecord *fp, TreeNode *n) {
  while (n && n->t_op == OP_COMMA) {
    TreeNode *item = n->t_left;
    if (item && item->t_op == OP_COMMA) relabelSwitch(cg, fp, item);
    else if (item && (kOperators[item->t_op].props & ARITY) == BINARY) relabel(cg, fp, item->t_right);
    n = n->t_right;
  }
  if (n && n->t_op == OP_CONST) relabel(cg, fp, n);
  else if (n && (kOperators[n->t_op].props & ARITY) == BINARY) relabel(cg, fp, n->t_right);
}

// After the last block: the target's exit code and the end label.
void writeEnd(CodeGen &cg, FuncRecord *fp) {
  EmitState &e = cg.emit;
  SymbolRecord *func = fp->f_funcsym;
  emit_func_exit(cg, func);
  if (cg.suppressOutput || !func) return;
  auto end = e.endLine.find(func);
  const uint32_t endLine = end != e.endLine.end() ? end->second : fp->f_endline;
  emitFileLine(cg, endLine, func->s_filename, false);
  const char *label = cache_sprintf("__end_of%s", func->s_basename);
  asm_printf(cg, "GLOBAL\t%s\n", label);
  asm_printf(cg, "\t%s:\n", label);
}

}  // namespace

void emit_blocks(CodeGen &cg, FuncRecord *fp, int mode) {
  EmitState &e = cg.emit;
  KnownState &ks = cg.tmpl.facts;
  FuncBlocks &fb = func_blocks(cg, fp);
  SymbolRecord *func = fp->f_funcsym;
  cg.suppressOutput = mode != 0;
  e.curFunc = cg.sel.func = cg.tmpl.func = func;
  fb.entryFacts = currentFacts(cg);
  ks.changed = 0;
  for (const auto &b : cg.opt.bTable)
    if (func && std::strcmp(b.first, func->s_basename) == 0) ks.known = 0;

  if (mode == 0) {
    for (BasicBlock *b : fb.f_blocks) {
      if (b->b_trees.empty()) continue;
      TreeNode *last = b->b_trees.back();
      if (last->t_op == OP_SWITCH) relabelSwitch(cg, fp, last->t_right);
      else if (last->t_op == OP_CBRANCH) {
        DB_CHECK_TEXT(last->t_right && last->t_right->t_op == OP_CONST, "tp->t_right->t_op == CONST");
        relabel(cg, fp, last->t_right);
      }
    }
  }

  startfun(cg, func);
  params_prologue(cg, fp);
  fb.prologueFacts = currentFacts(cg);

  for (size_t i = 0; i < fb.f_blocks.size(); ++i) {
    BasicBlock *b = fb.f_blocks[i];
    BasicBlock *next = i + 1 < fb.f_blocks.size() ? fb.f_blocks[i + 1] : nullptr;
    forget_bank(cg);
    cg.sel.freeRegs = cg.sel.allocatable;
    if (i > 0) setFacts(cg, b->entry);
    // A first block that code also jumps back to knows only what holds on
    // every way in (its propagated entry facts; nothing before the first
    // propagation).
    else if (!b->b_pred.empty()) setFacts(cg, meet_facts(currentFacts(cg), b->entry));
    setPosition(cg, b->b_file, static_cast<uint32_t>(b->b_lineno));
    if (mode == 0 && b->b_label) {
      genLabelTree(cg, OP_LABEL, b->b_label, b->labelNote, b->b_file, static_cast<uint32_t>(b->b_lineno));
      ks.changed = 0;
    }
    block_enterRegs(cg, b, mode);
    for (size_t t = 0; t < b->b_trees.size(); ++t) {
      TreeNode *tree = b->b_trees[t];
      b->b_curtree = static_cast<uint16_t>(std::min<size_t>(t, UINT16_MAX));
      setPosition(cg, tree->t_file, tree->t_line);
      if (tree->t_op == OP_ASM) {
        asm_forgetState(cg);
        if (mode == 0) {
          emitFileLine(cg, tree->t_line, tree->t_file, false);
          if (tree->t_note && *tree->t_note) {
            asm_printf(cg, "%s", tree->t_note);
            if (tree->t_note[std::strlen(tree->t_note) - 1] != '\n') asm_putc(cg, '\n');
            tree->t_note = nullptr;
          }
          emit_inline_asm(cg, tree);
        }
      } else if (!(tree->t_op == OP_LABEL && t == 0)) {
        if (mode == 0) params_noteEntryStore(cg, tree);
        emit_tree(cg, tree);
      }
    }
    block_leaveRegs(cg, b);
    if (mode == 0 && b->b_next && b->b_next != next) {
      setPosition(cg, b->b_file, static_cast<uint32_t>(b->b_lastline));
      genLabelTree(cg, OP_JUMP, b->b_next->b_label, b->jumpNote, b->b_file, static_cast<uint32_t>(b->b_lastline));
      b->b_flags |= B_JUMPWRITTEN;
    } else if (mode == 0 && b->b_next && b->b_next == next && !next->labelNote) {
      next->labelNote = b->jumpNote;
    }
    if (!next) writeEnd(cg, fp);
    b->exit = {ks.known & ks.changed, ks.values};
    b->unchanged = ~ks.changed;
    b->propExit = overlay(b->entry, b->exit, b->unchanged);
  }
  if (fb.f_blocks.empty()) emit_func_exit(cg, func);

}

EmitMark emit_mark(CodeGen &cg) {
  return {cg.tmpl.labelCounter, cg.rd.nextLabel, msg_errorCount(), msg_warningCount()};
}

bool blocks_propagate(CodeGen &cg, FuncRecord *fp, bool quiet) {
  EmitState &e = cg.emit;
  FuncBlocks &fb = func_blocks(cg, fp);
  if (cg.tmpl.facts.factsUsed != 1 || fb.f_blocks.empty()) return true;
  // The entry facts the last emission started from (a dry run emits each
  // block from its entry facts and the function's start, nothing else that
  // changes between emissions).
  std::vector<KnownFacts> emitted;
  emitted.reserve(fb.f_blocks.size());
  for (BasicBlock *b : fb.f_blocks) emitted.push_back(b->entry);
  for (BasicBlock *b : fb.f_blocks) b->propExit = fb.prologueFacts;
  fb.prologueFacts = fb.entryFacts;
  bool settled = false;
  for (int pass = 0; pass < kPropagationPasses && !settled; ++pass) {
    bool changed = false;
    fb.f_blocks.front()->entry = fb.prologueFacts;
    for (size_t i = 0; i < fb.f_blocks.size(); ++i) {
      BasicBlock *b = fb.f_blocks[i];
      KnownFacts in = fb.prologueFacts;
      if (i > 0) {
        for (BasicBlock *p : b->b_pred)
          if (p != b) {
            in = p->propExit;
            break;
          }
      }
      for (BasicBlock *p : b->b_pred) in = meet_facts(in, p->propExit);
      const KnownFacts out = overlay(in, b->exit, b->unchanged);
      if (in != b->entry || out != b->propExit) {
        b->entry = in;
        b->propExit = out;
        changed = true;
      }
    }
    if (!changed && pass > 0) {
      settled = true;
      break;
    }
    if (changed) e.factsChanged = true;
    // From the same entry facts a quiet emission is the same again: the
    // same block exits, temporaries and registers, so the next pass would
    // find nothing changed.
    bool same = quiet;
    for (size_t i = 0; same && i < fb.f_blocks.size(); ++i) same = fb.f_blocks[i]->entry == emitted[i];
    if (same) {
      settled = true;
      break;
    }
    setFacts(cg, fb.entryFacts);
    const EmitMark before = emit_mark(cg);
    emit_blocks(cg, fp, 1);
    quiet = emit_mark(cg) == before;
    for (size_t i = 0; i < fb.f_blocks.size(); ++i) emitted[i] = fb.f_blocks[i]->entry;
  }
  uint64_t unchanged = fb.entryFacts.mask & fb.prologueFacts.mask &
                       ~(fb.entryFacts.values ^ fb.prologueFacts.values);
  if (unchanged)
    for (BasicBlock *b : fb.f_blocks) unchanged &= b->unchanged;
  SymbolRecord *func = fp->f_funcsym;
  FuncFacts &ff = facts_of(cg, func);
  ff.unchanged = unchanged;
  ff.exitMask = fb.f_blocks.back()->propExit.mask;
  ff.exitValues = fb.f_blocks.back()->propExit.values;
  if (cg.opt.optLevel < 2 && func && !(func->s_track & TR_STACKED) && cg.opt.stackModel != STACK_REENTRANT) {
    ff.unchanged = 0;
    ff.exitMask = 0;
  }
  return settled;
}
