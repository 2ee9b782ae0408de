// Basic blocks and variable references.  A function's statement trees are
// cut into blocks at labels, jumps, conditional branches, switches and
// where a statement needs registers the open block has not used; the
// blocks are linked into a flow graph (successors, predecessors, the block
// that runs next), labels of empty blocks are forwarded to where they
// lead, and blocks the entry cannot reach are dropped.  Every block keeps
// one reference record per tracked variable (parameters, autos and the
// globals only this function uses) for the optimiser and the block writer.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/select.h"
#include "codegen/trial.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

uint32_t arity(const TreeNode *n) { return kOperators[n->t_op].props & ARITY; }

void addUnique(std::vector<BasicBlock *> &set, BasicBlock *b) {
  if (std::find(set.begin(), set.end(), b) == set.end()) set.push_back(b);
}

BasicBlock *following(const FuncBlocks &fb, size_t i) {
  return i + 1 < fb.f_blocks.size() ? fb.f_blocks[i + 1] : nullptr;
}

// Whether the tree does anything when evaluated for its effect.
bool hasEffect(const TreeNode *t) {
  bool any = false;
  tree_walk(const_cast<TreeNode *>(t), [&](TreeNode *n) {
    if ((kOperators[n->t_op].props & SIDEFX) || n->t_op == OP_ASM) any = true;
    if (n->t_op == OP_ID && n->t_type && (typeQuals(n->t_type) & Q_VOLATILE)) any = true;
  });
  return any;
}

// Detaches from a tree evaluated only for its effects the parts that have
// any, in evaluation order: an operator that has effects itself, a control
// operator (its later operands run only on a condition), inline assembly
// or a volatile read is kept whole; an operator without effects of its own
// (a comparison of a helper call's result) gives its operands' parts.
void effectParts(TreeNode *&slot, std::vector<TreeNode *> &out) {
  TreeNode *t = slot;
  if (!t || !hasEffect(t)) return;
  const uint32_t props = kOperators[t->t_op].props;
  const uint32_t ar = props & ARITY;
  if ((props & (SIDEFX | CTLOP)) || t->t_op == OP_ASM || ar == NULLARY || !t->t_args.empty()) {
    out.push_back(t);
    slot = nullptr;
    return;
  }
  effectParts(t->t_left, out);
  if (ar == BINARY) effectParts(t->t_right, out);
}

// The labels a switch may jump to: each case's label and the default.
void switchLabels(const TreeNode *n, std::vector<int64_t> &out, uint32_t depth) {
  if (!n || depth > 100000) return;
  // The case list is a chain of COMMA nodes, ending in the default label.
  while (n && n->t_op == OP_COMMA) {
    const TreeNode *item = n->t_left;
    if (item && item->t_op == OP_COMMA) switchLabels(item, out, depth + 1);
    else if (item && arity(item) == BINARY && item->t_right && item->t_right->t_op == OP_CONST)
      out.push_back(item->t_right->t_val);
    n = n->t_right;
  }
  if (n && n->t_op == OP_CONST) out.push_back(n->t_val);
  else if (n && arity(n) == BINARY && n->t_right && n->t_right->t_op == OP_CONST) out.push_back(n->t_right->t_val);
}

BasicBlock *lastTreeBlockTarget(CodeGen &cg, FuncRecord *fp, TreeNode *t) {
  if (!t->t_right || t->t_right->t_op != OP_CONST) {
    DB_CHECK_TEXT(false, "tp->t_right->t_op == CONST");
    return nullptr;
  }
  return resolve_block(cg, fp, t->t_right->t_val);
}

// The reference visitor: right operand and call arguments, the node, the
// left operand.  `maybe` is set inside operands that run conditionally.
void varrefVisit(CodeGen &cg, BasicBlock *bp, TreeNode *n, bool maybe, uint32_t depth) {
  if (!n || depth > 4000) return;
  const uint32_t a = arity(n);
  const uint32_t props = kOperators[n->t_op].props;
  // Assignments: the destination is a set, not a read.
  if ((props & SIDEFX) && !(props & CTLOP) && (a == UNARY || a == BINARY) && n->t_left) {
    TreeNode *dst = n->t_left;
    if (dst->t_op == OP_ID && dst->t_sym) {
      if (a == BINARY) varrefVisit(cg, bp, n->t_right, maybe, depth + 1);
      varref_note(cg, bp, dst->t_sym, n, maybe);
      return;
    }
    if (dst->t_op == OP_BITFIELD && dst->t_left && dst->t_left->t_op == OP_ID && dst->t_left->t_sym) {
      if (a == BINARY) varrefVisit(cg, bp, n->t_right, maybe, depth + 1);
      varref_note(cg, bp, dst->t_left->t_sym, dst->t_left, maybe);
      return;
    }
  }
  const bool condRight = n->t_op == OP_ANDAND || n->t_op == OP_OROR || n->t_op == OP_QUEST;
  if (a == BINARY) varrefVisit(cg, bp, n->t_right, maybe || condRight, depth + 1);
  for (TreeNode *arg : n->t_args) varrefVisit(cg, bp, arg, maybe, depth + 1);
  if (n->t_op == OP_STAR && n->t_left) {
    TreeNode *id = n->t_left->t_op == OP_ID ? n->t_left
                   : (arity(n->t_left) == BINARY && n->t_left->t_left && n->t_left->t_left->t_op == OP_ID)
                       ? n->t_left->t_left
                       : nullptr;
    if (id && id->t_sym) id->t_sym->s_track |= 0x400;
  }
  if (n->t_op == OP_ID && n->t_sym) varref_note(cg, bp, n->t_sym, nullptr, false);
  if (a == UNARY || a == BINARY) varrefVisit(cg, bp, n->t_left, maybe, depth + 1);
}

// Messages about a tree name its place (the reader's position holds it, as
// trees are recycled).
void atTree(CodeGen &cg, const TreeNode *t) {
  if (t->t_file) cg.rd.srcFile = t->t_file;
  cg.rd.srcLine = t->t_line;
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
}

void initRef(VarRef &r, SymbolRecord *sym) {
  r.v_sym = sym;
  r.v_kind = sym->s_storage == STOR_PARAM ? uint32_t{STOR_AUTO} : uint32_t{sym->s_storage};
}

VarRef *makeRef(BasicBlock *bp, SymbolRecord *sym) {
  auto ref = std::make_unique<VarRef>();
  initRef(*ref, sym);
  VarRef *r = ref.get();
  bp->refStore.push_back(std::move(ref));
  bp->b_reftab.try_emplace(sym, r);
  bp->b_refs.push_back(r);
  return r;
}

void freeBlockTrees(CodeGen &cg, BasicBlock *bp) {
  for (TreeNode *t : bp->b_trees) free_tree(cg, t);
  bp->b_trees.clear();
}

}  // namespace

FuncBlocks &func_blocks(CodeGen &cg, FuncRecord *fp) {
  std::unique_ptr<FuncBlocks> &slot = cg.emit.funcs[fp];
  if (!slot) slot = std::make_unique<FuncBlocks>();
  return *slot;
}

void block_open(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  auto b = std::make_unique<BasicBlock>();
  b->b_func = fp;
  fb.f_curblk = b.get();
  fb.store.push_back(std::move(b));
}

void block_close(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  BasicBlock *b = fb.f_curblk;
  if (!b) {
    DB_CHECK_TEXT(false, "fp->f_curblk");
    return;
  }
  DB_CHECK_TEXT(b->b_lineno != 0 && b->b_lastline != 0, "bp->b_lineno && bp->b_lastline");
  b->b_index = static_cast<uint32_t>(fb.f_blocks.size());
  b->b_regs = fb.openRegs;
  fb.f_blocks.push_back(b);
  if (b->b_label == 0) b->b_label = ++cg.rd.nextLabel;
  fb.labelMap[b->b_label] = b;
  fb.openRegs = RegisterSet{};
  fb.hasContent = false;
  block_open(cg, fp);
}

void blocks_reset(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  for (auto &b : fb.store) freeBlockTrees(cg, b.get());
  FuncBlocks fresh;
  fb = std::move(fresh);
}

void varref_note(CodeGen &cg, BasicBlock *bp, SymbolRecord *sym, TreeNode *node, bool maybe) {
  // A function's count is the call graph's (its callers), not its uses here.
  const TypeRecord *t = typeUnqual(sym->s_type);
  if (t && t->t_item == T_FTN) return;
  sym->s_refcount++;
  if (t && t->t_item == T_ARRAY) return;
  if ((sym->s_track & TR_VOLATILE) || (sym->s_flags & 0x18080)) return;
  // Besides parameters and autos, only the globals and statics that the
  // optimiser chose for this function (used by it alone) are tracked.
  FuncBlocks &fb = func_blocks(cg, bp->b_func);
  if (sym->s_storage != STOR_PARAM && sym->s_storage != STOR_AUTO &&
      std::find(fb.globals.begin(), fb.globals.end(), sym) == fb.globals.end())
    return;
  if (std::find(fb.tracked.begin(), fb.tracked.end(), sym) == fb.tracked.end()) fb.tracked.push_back(sym);
  VarRef *r = bp->b_reftab.find(sym);
  if (!r) r = makeRef(bp, sym);
  const int16_t index = static_cast<int16_t>(std::min<size_t>(bp->b_trees.size(), INT16_MAX));
  if (r->v_count++ == 0) {
    r->v_first = index;
    r->v_firstset = r->v_lastset = -1;
    r->v_refflags = r->v_exitflags = 0;
    if (node && node->t_op == OP_ASSIGN && !maybe) r->v_refflags |= VR_KILL;
  }
  r->v_last = index;
  if (!node) {
    r->v_refflags |= VR_READ;
    return;
  }
  r->v_lastset = index;
  const bool assign = node->t_op == OP_ASSIGN;
  if (!maybe) {
    if (!(r->v_refflags & VR_SET)) {
      r->v_firstset = index;
      r->v_refflags |= VR_SET;
    }
    const TypeRecord *nt = typeUnqual(node->t_type);
    if (assign && node->t_right && node->t_right->t_op == OP_CONST && node->t_left && node->t_left->t_op == OP_ID &&
        !(nt && nt->t_item == T_STRUCT)) {
      r->v_exitflags |= VR_OUTCONST;
      r->v_outconst = node->t_right->t_val;
    } else {
      r->v_exitflags &= ~VR_OUTCONST;
    }
    if (!assign) r->v_refflags |= VR_READ;
  } else {
    if (!(r->v_refflags & VR_MAYSET)) {
      r->v_firstset = index;
      r->v_refflags &= ~VR_SET;
      r->v_refflags |= VR_MAYSET;
    }
    r->v_exitflags &= ~VR_OUTCONST;
    if (!assign) r->v_refflags |= VR_READ;
  }
}

bool select_statement(CodeGen &cg, FuncRecord *fp, TreeNode *tree, bool report) {
  const bool control = tree->t_op == OP_LABEL || tree->t_op == OP_ENDLABEL || tree->t_op == OP_JUMP ||
                       tree->t_op == OP_JUMPEND;
  if (control || tree->t_op == OP_ASM) return true;
  SymbolRecord *func = fp->f_funcsym;
  if (trial_select(cg, fp, tree, func ? &func->s_paramlist : nullptr, nullptr, report) != 0) {
    if (report && kvdebug_tracing()) kvdebug_printLine("no cover: %s", tree_text(tree).c_str());
    return false;
  }
  func_blocks(cg, fp).usedRegs |= tree->t_used;
  return true;
}

void block_add_tree(CodeGen &cg, FuncRecord *fp, TreeNode *tree) {
  FuncBlocks &fb = func_blocks(cg, fp);
  EmitState &e = cg.emit;
  if (!fb.f_curblk) block_open(cg, fp);

  const bool control = tree->t_op == OP_LABEL || tree->t_op == OP_ENDLABEL || tree->t_op == OP_JUMP ||
                       tree->t_op == OP_JUMPEND;
  // Selection with the function's free registers; a parameter that holds
  // a register the tree lacks gives it up.
  SymbolRecord *func = fp->f_funcsym;
  if (!control && tree->t_op != OP_ASM &&
      trial_select(cg, fp, tree, func ? &func->s_paramlist : nullptr, nullptr) != 0 && kvdebug_tracing()) {
    atTree(cg, tree);
    {
      kvdebug_printLine("no cover: %s", tree_text(tree).c_str());
      auto typed = [](const TreeNode *t) {
        return t && t->t_type ? typeString(t->t_type) + "/" + std::to_string(typeSizeof(t->t_type)) : std::string("-");
      };
      kvdebug_printLine("  types: %s, %s, %s", typed(tree).c_str(), typed(tree->t_left).c_str(),
                        typed(tree->t_right).c_str());
      // The argument lists of its calls, one line per argument.
      tree_walk(tree, [](TreeNode *n) {
        for (const TreeNode *a : n->t_args)
          kvdebug_printLine("  argument: %s (%s of %u bytes)", tree_text(a).c_str(),
                            a->t_right && a->t_right->t_type ? typeString(a->t_right->t_type).c_str() : "",
                            a->t_right && a->t_right->t_type ? typeSizeof(a->t_right->t_type) : 0u);
      });
    }
  }
  const RegisterSet used = tree->t_used;

  // A statement needing registers the open block has not used starts a new
  // block, so registers given to variables stay per block.
  if (tree->t_op != OP_JUMP) {
    const RegisterSet more = used - fb.openRegs;
    if (fb.hasContent && !more.empty() && more.meets(regset_of(cg, reg_tables(cg).allReg)) && tree->t_op != OP_ASM) block_close(cg, fp);
    fb.openRegs |= more;
  }
  BasicBlock *bp = fb.f_curblk;
  if (!fb.hasContent) {
    bp->b_lineno = tree->t_line;
    bp->b_file = tree->t_file;
  }

  varrefVisit(cg, bp, tree, false, 0);

  switch (tree->t_op) {
    case OP_CBRANCH:
    case OP_JUMP:
    case OP_JUMPEND:
    case OP_SWITCH:  // switch
      bp->b_trees.push_back(tree);
      bp->b_lastline = tree->t_line;
      block_close(cg, fp);
      break;
    case OP_LABEL:
    case OP_ENDLABEL: {
      // The function's own label is written by the function writer.
      if (!tree->t_left || tree->t_left->t_op != OP_CONST) {
        free_tree(cg, tree);
        break;
      }
      if (fb.hasContent) block_close(cg, fp);
      bp = fb.f_curblk;
      bp->b_label = tree->t_left->t_val;
      bp->b_lineno = bp->b_lastline = tree->t_line;
      bp->b_file = tree->t_file;
      bp->labelNote = tree->t_note;
      fb.hasContent = true;
      if (tree->t_op == OP_ENDLABEL) {
        block_close(cg, fp);
        if (fp->f_funcsym) e.endLine[fp->f_funcsym] = tree->t_line;
      }
      free_tree(cg, tree);
      break;
    }
    default:
      bp->b_trees.push_back(tree);
      bp->b_lastline = tree->t_line;
      fb.hasContent = true;
      break;
  }
  fb.usedRegs |= used;
}

void blocks_finish(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  if (fb.f_curblk && !fb.hasContent) fb.f_curblk = nullptr;
  // An open block with statements but no closing statement ends here.
  if (fb.f_curblk && fb.hasContent) {
    block_close(cg, fp);
    fb.f_curblk = nullptr;
  }
  // Every block gets one record per tracked variable, in the order the
  // variables were first met.  A block's table holds only tracked
  // variables, so the records of those it does not name are counted
  // beforehand and made in one array.
  const size_t n = fb.tracked.size();
  for (BasicBlock *b : fb.f_blocks) {
    const size_t missing = n - std::min(n, b->b_reftab.size());
    VarRef *fill = nullptr;
    if (missing) {
      b->refChunks.push_back(std::make_unique<VarRef[]>(missing));
      fill = b->refChunks.back().get();
    }
    VarRef *const fillEnd = fill + missing;
    if (missing) b->b_reftab.reserve(n);
    std::vector<VarRef *> ordered;
    ordered.reserve(n);
    for (SymbolRecord *s : fb.tracked) {
      if (fill != fillEnd) {
        const auto [held, fresh] = b->b_reftab.try_emplace(s, fill);
        if (fresh) initRef(*fill++, s);
        ordered.push_back(held);
        continue;
      }
      VarRef *held = b->b_reftab.find(s);
      ordered.push_back(held ? held : makeRef(b, s));
    }
    b->b_refs = std::move(ordered);
  }
}

BasicBlock *resolve_block(CodeGen &cg, FuncRecord *fp, int64_t label) {
  FuncBlocks &fb = func_blocks(cg, fp);
  auto it = fb.labelMap.find(label);
  if (it == fb.labelMap.end()) return nullptr;
  BasicBlock *b = it->second;
  // Alias chains end at a block without an alias; bounded by the block count.
  for (size_t n = 0; n <= fb.store.size(); ++n) {
    auto a = fb.aliasMap.find(b);
    if (a == fb.aliasMap.end()) break;
    b = a->second;
  }
  return b;
}

void blocks_link_jumps(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  for (size_t i = 0; i < fb.f_blocks.size(); ++i) {
    BasicBlock *b = fb.f_blocks[i];
    BasicBlock *next = following(fb, i);
    if (b->b_trees.empty()) {
      b->b_next = next;
      continue;
    }
    TreeNode *last = b->b_trees.back();
    switch (last->t_op) {
      case OP_JUMP:
      case OP_JUMPEND:
        if (!last->t_left || last->t_left->t_op != OP_CONST) {
          DB_CHECK_TEXT(false, "tp->t_left->t_op == CONST");
          b->b_next = next;
          break;
        }
        b->b_next = resolve_block(cg, fp, last->t_left->t_val);
        b->jumpNote = last->t_note;
        b->b_trees.pop_back();
        free_tree(cg, last);
        break;
      case OP_SWITCH:
        b->b_next = nullptr;
        break;
      default:
        DB_CHECK_TEXT(next != nullptr, "next != NULL");
        b->b_next = next;
        break;
    }
  }
}

bool blocks_link(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  bool progress = false;
  for (BasicBlock *b : fb.f_blocks) {
    b->b_succ.clear();
    b->b_pred.clear();
  }
  auto arc = [](BasicBlock *from, BasicBlock *to) {
    if (!to) return;
    addUnique(from->b_succ, to);
    addUnique(to->b_pred, from);
  };
  for (BasicBlock *b : fb.f_blocks) {
    if (b->b_next) {
      BasicBlock *again = resolve_block(cg, fp, b->b_next->b_label);
      if (again && again != b->b_next) {
        b->b_next = again;
        progress = true;
      }
      arc(b, b->b_next);
    }
    if (b->b_trees.empty()) continue;
    TreeNode *last = b->b_trees.back();
    if (last->t_op == OP_SWITCH) {
      std::vector<int64_t> labels;
      switchLabels(last->t_right, labels, 0);
      for (int64_t l : labels) arc(b, resolve_block(cg, fp, l));
    } else if (last->t_op == OP_CBRANCH) {
      BasicBlock *target = lastTreeBlockTarget(cg, fp, last);
      if (target && target == b->b_next) {
        // A branch to the block that runs next anyway: only its condition's
        // effects remain.
        b->b_trees.pop_back();
        TreeNode *cond = last->t_left;
        last->t_left = nullptr;
        if (cond && hasEffect(cond)) {
          const char *note = last->t_note;
          if (select_tree(cg, cond, cg.patterns->goalCode, cg.sel.freeRegs) == 0) {
            cond->t_note = note;
            b->b_trees.push_back(cond);
          } else {
            // No pattern evaluates the whole condition as a statement: its
            // effectful parts are the statements.
            std::vector<TreeNode *> parts;
            effectParts(cond, parts);
            free_tree(cg, cond);
            for (TreeNode *p : parts) {
              p->t_note = note;
              note = nullptr;
              if (select_tree(cg, p, cg.patterns->goalCode, cg.sel.freeRegs) != 0) {
                atTree(cg, p);
                if (kvdebug_tracing()) kvdebug_printLine("no cover: %s", tree_text(p).c_str());
                msg_once(712);
              }
              b->b_trees.push_back(p);
            }
          }
        } else {
          free_tree(cg, cond);
        }
        free_tree(cg, last);
      } else {
        arc(b, target);
      }
    }
  }
  // Labels of empty blocks lead to where the block leads.
  for (size_t i = 1; i + 1 < fb.f_blocks.size(); ++i) {
    BasicBlock *b = fb.f_blocks[i];
    if (!b->b_trees.empty() || !b->b_next || b->b_next == b) continue;
    BasicBlock *n = b->b_next;
    if (n->b_trees.empty() && n->b_next == b) continue;
    BasicBlock *to = resolve_block(cg, fp, n->b_label);
    if (!to || to == b) continue;
    BasicBlock *&slot = fb.labelMap[b->b_label];
    if (slot != to) {
      slot = to;
      progress = true;
    }
  }
  return progress;
}

bool blocks_remove_unreachable(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = func_blocks(cg, fp);
  if (fb.f_blocks.empty()) return false;
  std::unordered_set<BasicBlock *> seen{fb.f_blocks.front()};
  std::vector<BasicBlock *> work{fb.f_blocks.front()};
  while (!work.empty()) {
    BasicBlock *b = work.back();
    work.pop_back();
    for (BasicBlock *s : b->b_succ)
      if (seen.insert(s).second) work.push_back(s);
  }
  bool removed = false;
  std::vector<BasicBlock *> kept;
  for (BasicBlock *b : fb.f_blocks) {
    if (seen.count(b) || (b->b_flags & B_SKIP)) {
      kept.push_back(b);
      continue;
    }
    DB_CHECK_TEXT(!(b->b_flags & B_REMOVED), "!(bp->b_flags & B_REMOVED)");
    b->b_flags |= B_REMOVED;
    removed = true;
  }
  if (removed) {
    fb.f_blocks = std::move(kept);
    // Each block's number is its place in the list again, which the flow
    // pass reads before asking a table.
    for (size_t i = 0; i < fb.f_blocks.size(); ++i) fb.f_blocks[i]->b_index = static_cast<uint32_t>(i);
    // Links into removed blocks go: they can only come from removed blocks.
    for (BasicBlock *b : fb.f_blocks) {
      std::erase_if(b->b_pred, [](BasicBlock *p) { return p->b_flags & B_REMOVED; });
    }
  }
  return removed;
}
