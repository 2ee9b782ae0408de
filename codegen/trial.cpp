// Trial selection and registers for variables.  Before a function's code is
// written each statement is selected against the registers free at that
// point, without emitting anything: the blocks learn which registers their
// code uses (b_regs) and the function its used-register set, which its
// header and its callers rely on.  Tracked variables may then live in a
// register over a range of blocks, but only where the target offers a
// register for the variable (mach_chooseReg) and that register survives
// every statement of every block of the range; a statement that lacks a
// register held by a parameter or a range makes the holder give it up.
// Variables whose address is taken, volatile ones, aggregates and the
// variables of a function with inline assembly never get a register.
#include "codegen/trial.h"

#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/rewrite.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/whole.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

// s_track location bits: in a register (6), and the bit that says so.
constexpr uint32_t kLocInReg = 0x4;
// s_track bits of the allocation: the address is taken, the variable is
// dereferenced as a pointer, it got no register in an earlier try.
constexpr uint32_t kTrackAddrTaken = 0x100, kTrackNoReg = 0x1000000;
// v_exitflags: the last use in the block is a plain copy into a register.
constexpr uint32_t kLastUseCopy = 0x80;

FuncBlocks &blocksOf(CodeGen &cg, FuncRecord *fp) { return func_blocks(cg, fp); }

VarRef *refOf(BasicBlock *bp, const SymbolRecord *sym) { return bp->b_reftab.find(sym); }

bool stackedOrReentrant(CodeGen &cg, const SymbolRecord *func) {
  return cg.opt.optLevel >= 2 || cg.opt.stackModel == STACK_REENTRANT || (func && (func->s_track & TR_STACKED));
}

bool hasInlineAsm(CodeGen &cg, FuncRecord *fp) {
  for (BasicBlock *b : blocksOf(cg, fp).f_blocks)
    for (TreeNode *t : b->b_trees)
      if (t->t_op == OP_ASM) return true;
  return false;
}

// A variable that may be held in a register at all: a scalar whose address
// is never taken, neither volatile nor an aggregate.
bool mayTakeRegister(const SymbolRecord *sym) {
  if (sym->s_track & (TR_VOLATILE | kTrackAddrTaken)) return false;
  if (typeQuals(sym->s_type) & Q_VOLATILE) return false;
  const TypeRecord *t = typeUnqual(sym->s_type);
  if (!t || t->t_item == T_STRUCT || t->t_item == T_ARRAY || t->t_item == T_FTN) return false;
  return typeSizeof(sym->s_type) != 0;
}

TreeNode *idNode(CodeGen &cg, SymbolRecord *sym) {
  TreeNode *id = new_node(cg, OP_ID);
  id->t_sym = sym;
  id->t_type = sym->s_type;
  return id;
}

TreeNode *regNode(CodeGen &cg, uint32_t reg, TypeRecord *type) {
  TreeNode *r = new_node(cg, OP_REG);
  r->t_val = reg;
  r->t_type = type;
  return r;
}

TreeNode *assignNode(CodeGen &cg, TreeNode *dst, TreeNode *src) {
  TreeNode *a = new_node(cg, OP_ASSIGN);
  a->t_left = dst;
  a->t_right = src;
  a->t_type = dst->t_type;
  a->t_file = cg.rd.srcFile;
  a->t_line = cg.rd.srcLine;
  return a;
}

// Registers that a tree's code uses, as selected (trees are selected when
// filed and again when a rewrite changed them).
RegisterSet usedBy(CodeGen &cg, TreeNode *t) {
  RegisterSet used = t->t_used;
  call_regs_visitor(cg, used, t);
  return used;
}

// One tree of a block, tried under the held registers.  A tree already
// selected with nothing held keeps its selection: selection depends only on
// the tree and the free set, so trying it again would choose the same.
int tryTree(CodeGen &cg, FuncRecord *fp, BasicBlock *bp, TreeNode *t) {
  if (t->t_op == OP_ASM || t->t_op == OP_LABEL || t->t_op == OP_ENDLABEL || t->t_op == OP_JUMP ||
      t->t_op == OP_JUMPEND)
    return 0;
  if (cg.trial.held.empty() && t->t_nlevel) return 0;
  return trial_select(cg, fp, t, nullptr, bp);
}

// Tries a load or store tree of a variable and returns the registers it uses.
RegisterSet tryMove(CodeGen &cg, FuncRecord *fp, BasicBlock *bp, TreeNode *t) {
  RegisterSet used;
  if (t && t->t_op != OP_EMPTY && trial_select(cg, fp, t, nullptr, bp) == 0) used = t->t_used;
  if (t) free_tree(cg, t);
  return used;
}

// The range gives its register up: every block forgets it.
void giveUp(CodeGen &cg, LiveRange &r) {
  for (BasicBlock *b : r.blocks)
    if (VarRef *v = refOf(b, r.variable)) v->v_reg = 0;
  if (r.reg) cg.trial.held -= regset_of(cg, r.reg);
  r.reg = 0;
  symClearRegLoc(r.variable);
}

// Per block decides where the variable is loaded and stored; blocks that
// would cost more than they save leave the range.
void range_edges(CodeGen &cg, LiveRange &r) {
  for (uint32_t guard = 0; guard <= r.blocks.size(); ++guard) {
    auto inRange = [&](const BasicBlock *b) {
      return std::find(r.blocks.begin(), r.blocks.end(), b) != r.blocks.end();
    };
    FuncBlocks &fb = blocksOf(cg, r.owner);
    bool dropped = false;
    for (BasicBlock *b : r.blocks) {
      VarRef *v = refOf(b, r.variable);
      if (!v) continue;
      v->v_refflags &= ~(VR_LOAD | VR_ENTRYMOVE);
      v->v_exitflags &= ~VR_STORE;
      const bool first = !fb.f_blocks.empty() && fb.f_blocks.front() == b;
      bool outsideIn = first && r.variable->s_storage != STOR_PARAM;
      bool changedIn = false;
      for (BasicBlock *p : b->b_pred) {
        if (!inRange(p)) outsideIn = true;
        else if (VarRef *pv = refOf(p, r.variable); pv && (pv->v_refflags & (VR_SET | VR_MAYSET))) changedIn = true;
      }
      if (outsideIn && !(v->v_refflags & VR_KILL)) v->v_refflags |= VR_LOAD;
      if (changedIn) v->v_refflags |= VR_ENTRYMOVE;
      // The value leaves the register where a way out leads outside the
      // range while the variable is still live.
      bool outsideOut = b->b_succ.empty();
      for (BasicBlock *s : b->b_succ)
        if (!inRange(s)) outsideOut = true;
      if (outsideOut && !(v->v_exitflags & VR_DEADOUT) && (v->v_refflags & (VR_SET | VR_MAYSET | VR_ENTRYMOVE)))
        v->v_exitflags |= VR_STORE;
      // A store at the exit of a block that ends in a branch would be
      // skipped on the way the branch takes: such a block stays out.
      const bool branches = !b->b_trees.empty() && (b->b_trees.back()->t_op == OP_CBRANCH ||
                                                    b->b_trees.back()->t_op == OP_SWITCH);
      if (branches && (v->v_exitflags & VR_STORE)) {
        v->v_benefit = 0;
        continue;
      }
      v->v_benefit = static_cast<int32_t>(v->v_count) - ((v->v_refflags & VR_LOAD) ? 1 : 0) -
                     ((v->v_exitflags & VR_STORE) ? 1 : 0);
    }
    const size_t before = r.blocks.size();
    std::erase_if(r.blocks, [&](BasicBlock *b) {
      VarRef *v = refOf(b, r.variable);
      if (v && v->v_benefit > 0) return false;
      if (v) v->v_exitflags &= ~VR_INRANGE;
      return true;
    });
    dropped = r.blocks.size() != before;
    if (dropped) r.changed = 1;
    if (!dropped) break;
  }
  range_refresh(cg, r);
}

// The registers a range's loads and stores cost in bytes.
uint16_t edgeCost(const LiveRange &r) {
  uint32_t cost = 0;
  const uint32_t size = typeSizeof(r.variable->s_type);
  for (BasicBlock *b : r.blocks)
    if (VarRef *v = refOf(b, r.variable)) {
      if (v->v_refflags & VR_LOAD) cost += size;
      if (v->v_exitflags & VR_STORE) cost += size;
    }
  return static_cast<uint16_t>(std::min<uint32_t>(cost, UINT16_MAX));
}

// A location record of the code being written: the variable now in reg
// (0: at home in memory).
void sdbLocLater(CodeGen &cg, SymbolRecord *sym, uint32_t reg, const char *file, uint32_t line) {
  if (cg.whole.sdbMode != 1 || cg.suppressOutput || !cg.emit.curFunc) return;
  cg.trial.sdbPending[cg.emit.curFunc].push_back({sym, file ? file : cg.rd.srcFile, line ? line : cg.rd.srcLine, reg});
}

}  // namespace

bool sym_inReg(const SymbolRecord *sym) { return (sym->s_track & kLocInReg) && sym->s_reg != 0; }

void symSetRegLoc(SymbolRecord *sym, uint32_t reg) {
  sym->s_track |= kLocInReg;
  sym->s_reg = reg;
}

void symClearRegLoc(SymbolRecord *sym) {
  // Only a location that symSetRegLoc gave is taken back: the memory home
  // (TR_MEMORY), the reference mark and how a parameter arrives stay.
  if (sym->s_reg) sym->s_track &= ~kLocInReg;
  sym->s_reg = 0;
}


void params_noteEntryStore(CodeGen &cg, const TreeNode *tree) {
  if (cg.suppressOutput || tree->t_op != OP_ASSIGN || !tree->t_left || !tree->t_right) return;
  if (tree->t_left->t_op != OP_ID || tree->t_right->t_op != OP_REG) return;
  SymbolRecord *p = tree->t_left->t_sym;
  const uint32_t reg = static_cast<uint32_t>(tree->t_right->t_val);
  // A parameter of this function set from a register is one that arrived
  // there (nothing else assigns a register to a parameter); one that the
  // prologue stores (s_parmreg) has its comment from emitStoreReg.
  if (!p || p->s_storage != STOR_PARAM || p->s_owner != cg.emit.curFunc || p->s_parmreg) return;
  // The register it arrived in is stored to its home, where the SDB file
  // describes it.
  if (cg.opt.regRemarks) asm_printf(cg, ";%s stored from %s\n", p->s_basename, mach_regName(cg, reg));
}

void params_enterRegs(SymbolRecord *func) {
  for (SymbolRecord *p : func->s_paramlist)
    if (p->s_parmreg) symSetRegLoc(p, p->s_parmreg);
}

void params_prologue(CodeGen &cg, FuncRecord *fp) {
  SymbolRecord *func = fp->f_funcsym;
  if (!func) return;
  FuncBlocks &fb = blocksOf(cg, fp);
  BasicBlock *first = fb.f_blocks.empty() ? nullptr : fb.f_blocks.front();
  for (SymbolRecord *p : func->s_paramlist) {
    if (!p->s_parmreg) continue;
    VarRef *v = first ? refOf(first, p) : nullptr;
    const bool live = p->s_refcount && !(v && (v->v_refflags & VR_KILL));
    if (!live) {
      symClearRegLoc(p);
      continue;
    }
    // No range holds it in the first block: it goes to its memory home
    // right after the entry code, before anything can change the register.
    symSetRegLoc(p, p->s_parmreg);
    if (!v || !v->v_reg) {
      TreeNode *store = emitStoreReg(cg, p, p->s_parmreg);
      gen_tree(cg, store);
      free_tree(cg, store);
      symClearRegLoc(p);
    }
  }
}

int trial_select(CodeGen &cg, FuncRecord *fp, TreeNode *tree, const std::vector<SymbolRecord *> *params,
                 BasicBlock *block, bool report) {
  if (!tree || tree->t_op == OP_EMPTY) return 0;
  TrialState &ts = cg.trial;
  const bool wasTrial = ts.inTrial;
  ts.inTrial = true;
  // The registers held by parameters in registers join the held set.
  if (params)
    for (SymbolRecord *p : *params)
      if (sym_inReg(p)) ts.held |= regset_of(cg, p->s_reg);
  int res = 0;
  // One tier: every free register.  Each retry gives one holder up, so the
  // loop ends when nothing is left to give.
  for (size_t tries = 0;; ++tries) {
    res = select_tree(cg, tree, cg.patterns->goalCode, cg.sel.freeRegs - ts.held);
    if (res == 0) {
      blocksOf(cg, fp).usedRegs |= tree->t_named;
      break;
    }
    const RegisterSet lacking = cg.sel.need;
    if (lacking.empty() || tries > 64) break;
    bool gaveUp = false;
    if (params)
      for (SymbolRecord *p : *params)
        if (sym_inReg(p) && reg_overlaps(cg, lacking, p->s_reg)) {
          ts.held -= regset_of(cg, p->s_reg);
          symClearRegLoc(p);
          gaveUp = true;
          break;
        }
    if (!gaveUp && block) {
      FuncRanges &fr = ts.ranges[fp];
      for (auto *list : {&fr.forming, &fr.finished}) {
        for (auto &r : *list)
          if (r->reg && reg_overlaps(cg, lacking, r->reg) &&
              std::find(r->blocks.begin(), r->blocks.end(), block) != r->blocks.end()) {
            giveUp(cg, *r);
            gaveUp = true;
            break;
          }
        if (gaveUp) break;
      }
    }
    if (!gaveUp) break;
  }
  ts.inTrial = wasTrial;
  if (res != 0 && report) {
    if (tree->t_file) cg.rd.srcFile = tree->t_file;
    cg.rd.srcLine = tree->t_line;
    msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
    // Lacking registers that nothing could give up: the register list of
    // the message is a single backspace, which takes back its blank.
    if (!regset_real(cg, cg.sel.need).empty() && (res & MATCH_NEED) && !(res & MATCH_SHAPE)) msg_once(1466, "\b");
    else msg_once(712);
  }
  return res;
}

bool block_trial(CodeGen &cg, BasicBlock *bp, SymbolRecord *var) {
  if (bp->b_trees.empty()) return false;
  TrialState &ts = cg.trial;
  FuncRecord *fp = bp->b_func;
  FuncBlocks &fb = blocksOf(cg, fp);
  const bool wasTrial = ts.inTrial;
  ts.inTrial = true;
  ts.held = RegisterSet{};
  RegisterSet used;
  std::vector<SymbolRecord *> keep;
  if (var) keep.push_back(var);

  // Entry: the variables with a register here are loaded into it.
  for (SymbolRecord *s : fb.tracked) {
    VarRef *v = refOf(bp, s);
    if (!v) continue;
    if (!v->v_reg || reg_overlaps(cg, ts.held, v->v_reg) || reg_overlaps(cg, used, v->v_reg)) {
      symClearRegLoc(s);
      v->v_reg = 0;
      continue;
    }
    used |= tryMove(cg, fp, bp, emitLoadReg(cg, s, v->v_reg));
    symSetRegLoc(s, v->v_reg);
    ts.held |= regset_of(cg, v->v_reg);
    if (!var) keep.push_back(s);
  }
  used |= ts.held;
  const bool lastUseMarks = stackedOrReentrant(cg, fp->f_funcsym);
  for (size_t i = 0; i < bp->b_trees.size(); ++i) {
    TreeNode *t = bp->b_trees[i];
    if (lastUseMarks)
      for (SymbolRecord *s : keep) {
        VarRef *v = refOf(bp, s);
        if (!v || !v->v_reg || v->v_last != static_cast<int16_t>(i)) continue;
        if (!(v->v_exitflags & VR_DEADOUT) || (v->v_exitflags & VR_STORE)) continue;
        // Its last use here only copies it into a register: the register
        // is free for the rest of the tree.
        if (t->t_op == OP_ASSIGN && t->t_left && t->t_left->t_op == OP_REG && t->t_right &&
            t->t_right->t_op == OP_ID && t->t_right->t_sym == s) {
          v->v_exitflags |= kLastUseCopy;
          ts.held -= regset_of(cg, v->v_reg);
        }
      }
    tryTree(cg, fp, bp, t);
    used |= t->t_used;
  }
  const bool kept = var && sym_inReg(var);
  // Exit: the variables changed here go back to memory.
  for (SymbolRecord *s : keep) {
    VarRef *v = refOf(bp, s);
    if (!v || !v->v_reg || !(v->v_exitflags & VR_STORE)) continue;
    used |= tryMove(cg, fp, bp, emitStoreReg(cg, s, v->v_reg));
    ts.held -= regset_of(cg, v->v_reg);
  }
  if (used != bp->b_regs) bp->b_regs = used;
  ts.held = RegisterSet{};
  ts.inTrial = wasTrial;
  return kept;
}

uint32_t range_tryBlock(CodeGen &cg, BasicBlock *bp, SymbolRecord *var, const RegisterSet &allowed) {
  FuncRecord *fp = bp->b_func;
  if (!stackedOrReentrant(cg, fp->f_funcsym)) return 0;
  TrialState &ts = cg.trial;
  const auto key = std::make_tuple(static_cast<const BasicBlock *>(bp), allowed.hash(),
                                   static_cast<const SymbolRecord *>(var));
  if (ts.failed.count(key)) return 0;
  VarRef *v = refOf(bp, var);
  if (!v) return 0;
  RegisterSet cand = allowed;
  for (TreeNode *t : bp->b_trees) cand -= usedBy(cg, t);
  for (VarRef *o : bp->b_refs)
    if (o != v && o->v_reg) cand -= regset_of(cg, o->v_reg);
  const RegisterSet saved = bp->b_regs;
  uint32_t found = 0;
  TreeNode *id = idNode(cg, var);
  for (int attempt = 0; attempt < 3 && !cand.empty() && !found; ++attempt) {
    const uint32_t reg = mach_chooseReg(cg, id, cand);
    if (!reg || !reg_available(cg, cand, reg)) break;
    v->v_reg = reg;
    if (block_trial(cg, bp, var)) found = reg;
    else cand -= regset_of(cg, reg);
    v->v_reg = 0;
  }
  free_tree(cg, id);
  bp->b_regs = saved;
  if (!found) ts.failed.insert(key);
  return found;
}

void range_refresh(CodeGen &cg, LiveRange &r) {
  RegisterSet cand = cg.sel.freeRegs & cg.sel.allocatable;
  uint32_t uses = 0;
  for (BasicBlock *b : r.blocks) {
    for (TreeNode *t : b->b_trees) cand -= usedBy(cg, t);
    if (VarRef *v = refOf(b, r.variable)) uses += v->v_count;
  }
  if (cand != r.candidates) r.changed = 1;
  r.candidates = cand;
  r.uses = static_cast<uint16_t>(std::min<uint32_t>(uses, UINT16_MAX));
}

void range_free(CodeGen &cg, LiveRange &r) {
  (void)cg;
  for (BasicBlock *b : r.blocks)
    if (VarRef *v = refOf(b, r.variable)) {
      v->v_exitflags &= ~VR_INRANGE;
      v->v_reg = 0;
    }
  r.blocks.clear();
}

void ranges_reset(CodeGen &cg, FuncRecord *fp) {
  cg.trial.held = RegisterSet{};
  auto it = cg.trial.ranges.find(fp);
  if (it != cg.trial.ranges.end()) cg.trial.ranges.erase(it);
  cg.trial.failed.clear();
}

void ranges_allocate(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = blocksOf(cg, fp);
  TrialState &ts = cg.trial;
  FuncRanges &fr = ts.ranges[fp];
  if (fb.f_blocks.empty()) return;
  // Inline assembly may use any register and any variable.
  if (hasInlineAsm(cg, fp)) return;
  const RegisterSet all = regset_of(cg, reg_tables(cg).allReg);

  for (SymbolRecord *s : fb.tracked) {
    if (!s->s_refcount || !mayTakeRegister(s)) continue;
    TreeNode *id = idNode(cg, s);
    const uint32_t offered = mach_chooseReg(cg, id, all);
    free_tree(cg, id);
    if (!offered) continue;
    // The first block where the variable lives that can hold it starts a range.
    LiveRange *range = nullptr;
    uint32_t reg = 0;
    for (BasicBlock *b : fb.f_blocks) {
      VarRef *v = refOf(b, s);
      if (!v || (v->v_exitflags & VR_INRANGE)) continue;
      if (!v->v_count && (v->v_refflags & VR_KILL) && (v->v_exitflags & VR_DEADOUT)) continue;
      if (!v->v_count && (v->v_exitflags & VR_DEADOUT)) continue;
      reg = range_tryBlock(cg, b, s, all);
      if (!reg) continue;
      auto r = std::make_unique<LiveRange>();
      r->variable = s;
      r->owner = fp;
      r->serial = ++ts.rangeSerial;
      r->preferred = reg;
      r->candidates = cg.sel.allocatable;
      r->blocks.push_back(b);
      v->v_exitflags |= VR_INRANGE;
      range = r.get();
      fr.forming.push_back(std::move(r));
      break;
    }
    if (!range) continue;
    // Grow over successors and predecessors that can hold it too.
    const RegisterSet one = regset_of(cg, reg);
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < range->blocks.size(); ++i) {
        BasicBlock *b = range->blocks[i];
        VarRef *v = refOf(b, s);
        auto tryAdd = [&](BasicBlock *n) {
          VarRef *nv = refOf(n, s);
          if (!nv || (nv->v_exitflags & VR_INRANGE) || range_tryBlock(cg, n, s, one) != reg) return;
          nv->v_exitflags |= VR_INRANGE;
          range->blocks.push_back(n);
          grew = true;
        };
        if (v && !(v->v_exitflags & VR_DEADOUT))
          for (BasicBlock *n : b->b_succ) tryAdd(n);
        if (v && !(v->v_refflags & VR_KILL))
          for (BasicBlock *p : b->b_pred) tryAdd(p);
      }
    }
  }
  for (auto &r : fr.forming) range_edges(cg, *r);

  // The best range takes its register, one at a time.
  for (size_t guard = 0; !fr.forming.empty() && guard < 10000; ++guard) {
    for (auto &r : fr.forming) {
      r->cost = edgeCost(*r);
      const uint32_t size = typeSizeof(r->variable->s_type);
      r->benefit = static_cast<uint16_t>(std::min<uint32_t>(r->uses * size, UINT16_MAX));
      int32_t net = static_cast<int32_t>(r->benefit) - r->cost;
      if (r->variable->s_track & kTrackNoReg) net -= static_cast<int32_t>(size);
      r->net = static_cast<int16_t>(std::clamp<int32_t>(net, INT16_MIN, INT16_MAX));
    }
    std::erase_if(fr.forming, [&](const std::unique_ptr<LiveRange> &r) {
      if (!r->blocks.empty()) return false;
      range_free(cg, *r);
      return true;
    });
    std::stable_sort(fr.forming.begin(), fr.forming.end(), [](const auto &a, const auto &b) {
      if (a->net != b->net) return a->net > b->net;
      if (a->uses != b->uses) return a->uses > b->uses;
      return a->serial < b->serial;
    });
    if (fr.forming.empty()) break;
    std::unique_ptr<LiveRange> r = std::move(fr.forming.front());
    fr.forming.erase(fr.forming.begin());
    uint32_t reg = 0;
    if (r->net > 0) {
      reg = r->preferred;
      for (BasicBlock *b : r->blocks)
        if (range_tryBlock(cg, b, r->variable, regset_of(cg, reg)) != reg) reg = 0;
    }
    if (!reg) {
      r->variable->s_track |= kTrackNoReg;
      range_free(cg, *r);
      continue;
    }
    r->reg = reg;
    for (BasicBlock *b : r->blocks)
      if (VarRef *v = refOf(b, r->variable)) v->v_reg = reg;
    r->candidates &= cg.sel.allocatable;
    for (BasicBlock *b : r->blocks) block_trial(cg, b, nullptr);
    for (auto &o : fr.forming)
      for (BasicBlock *b : o->blocks)
        if (std::find(r->blocks.begin(), r->blocks.end(), b) != r->blocks.end()) {
          range_refresh(cg, *o);
          break;
        }
    fr.finished.push_back(std::move(r));
  }
}

void blocks_trialAll(CodeGen &cg, FuncRecord *fp) {
  FuncBlocks &fb = blocksOf(cg, fp);
  // What the blocks use now (trees the optimiser removed used nothing);
  // the dry run adds the entry and exit code's registers.
  fb.usedRegs = RegisterSet{};
  for (BasicBlock *b : fb.f_blocks) {
    block_trial(cg, b, nullptr);
    fb.usedRegs |= b->b_regs;
  }
}

namespace {

// Whether a variable of the block is in a register there.
bool anyRefInReg(const BasicBlock *bp) {
  for (const VarRef *v : bp->b_refs)
    if (v->v_reg) return true;
  return false;
}

}  // namespace

void block_enterRegs(CodeGen &cg, BasicBlock *bp, int mode) {
  FuncBlocks &fb = blocksOf(cg, bp->b_func);
  if (!anyRefInReg(bp)) {
    // Every tracked variable is at home in this block.
    for (SymbolRecord *s : fb.tracked) symClearRegLoc(s);
    return;
  }
  for (SymbolRecord *s : fb.tracked) {
    VarRef *v = refOf(bp, s);
    if (!v || !v->v_reg) {
      symClearRegLoc(s);
      continue;
    }
    if (v->v_refflags & VR_LOAD) {
      TreeNode *load = emitLoadReg(cg, s, v->v_reg);
      gen_tree(cg, load);
      free_tree(cg, load);
    } else if (mode == 0 && s->s_reg != v->v_reg) {
      if (cg.opt.regRemarks) asm_printf(cg, ";; %s allocated to %s\n", s->s_basename, mach_regName(cg, v->v_reg));
      sdbLocLater(cg, s, v->v_reg, nullptr, 0);
    }
    symSetRegLoc(s, v->v_reg);
    cg.sel.freeRegs -= regset_of(cg, v->v_reg);
  }
}

void block_leaveRegs(CodeGen &cg, BasicBlock *bp) {
  if (!anyRefInReg(bp)) return;
  FuncBlocks &fb = blocksOf(cg, bp->b_func);
  for (SymbolRecord *s : fb.tracked) {
    VarRef *v = refOf(bp, s);
    if (!v || !v->v_reg) continue;
    if ((v->v_exitflags & VR_STORE) && !(v->v_exitflags & VR_STORED)) {
      TreeNode *store = emitStoreReg(cg, s, v->v_reg);
      gen_tree(cg, store);
      free_tree(cg, store);
    }
    cg.sel.freeRegs |= regset_of(cg, v->v_reg) & cg.sel.allocatable;
  }
}

void sdbSymLoc(CodeGen &cg, SymbolRecord *sym, int mode) {
  switch (mode) {
    case 0:
      // Only a parameter that its function keeps in the register it
      // arrives in (s_parmreg) is described there; one that the
      // function's first statement stores is described at home (the debug
      // converter takes no location list for a value that moves before
      // the function's first line).
      if (const uint32_t entry = sym->s_parmreg) {
        const uint32_t track = sym->s_track, reg = sym->s_reg;
        symSetRegLoc(sym, entry);
        sdbVar(cg, sym, true);
        sym->s_track = track;
        sym->s_reg = reg;
        return;
      }
      sdbVar(cg, sym, true);
      return;
    case 1: sdbVar(cg, sym, true); return;
    case 2:
    case 3: sdbVar(cg, sym, false); return;
    default: DB_CHECK_TEXT(false, "mode >= 0 && mode <= 3"); return;
  }
}

TreeNode *emitLoadReg(CodeGen &cg, SymbolRecord *sym, uint32_t reg) {
  if (sym_inReg(sym) && sym->s_reg == reg) return new_node(cg, OP_EMPTY);
  if (!cg.trial.inTrial && !cg.suppressOutput) {
    sdbLocLater(cg, sym, reg, nullptr, 0);
    if (cg.opt.regRemarks) asm_printf(cg, "; %s loaded to %s\n", sym->s_basename, mach_regName(cg, reg));
  }
  return rewrite_tree(cg, assignNode(cg, regNode(cg, reg, sym->s_type), idNode(cg, sym)));
}

TreeNode *emitStoreReg(CodeGen &cg, SymbolRecord *sym, uint32_t reg) {
  if (!cg.trial.inTrial && !cg.suppressOutput) {
    // Stored: the record gives its home in memory again.
    sdbLocLater(cg, sym, 0, nullptr, 0);
    if (cg.opt.regRemarks) asm_printf(cg, ";%s stored from %s\n", sym->s_basename, mach_regName(cg, reg));
  }
  return rewrite_tree(cg, assignNode(cg, idNode(cg, sym), regNode(cg, reg, sym->s_type)));
}

void sdbLocReplay(CodeGen &cg, const SymbolRecord *func) {
  auto it = cg.trial.sdbPending.find(func);
  if (it == cg.trial.sdbPending.end()) return;
  for (const TrialState::PendingLoc &loc : it->second) {
    SymbolRecord *sym = loc.sym;
    const uint32_t track = sym->s_track, held = sym->s_reg;
    if (loc.reg) symSetRegLoc(sym, loc.reg);
    else symClearRegLoc(sym);
    sdbLine(cg, loc.file, loc.line);
    sdbSymLoc(cg, sym, loc.reg ? 3 : 2);
    sym->s_track = track;
    sym->s_reg = held;
  }
  cg.trial.sdbPending.erase(it);
}
