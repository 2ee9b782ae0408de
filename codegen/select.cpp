// The code selector: covers a tree with patterns of the line's tables
// within the registers allowed at each point.  A recursive search over the
// candidate lists in their order (the first that fits wins), with the
// allowed, reserved and wanted register sets as the resource model; a
// failure reports in the need set which registers were missing, so that the
// emitter can free some and select again.  Failed sub-searches are
// remembered per selection, keyed on the node and the three sets.
#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

// Matching deeper than this reports 701 and goes on; deeper than the limit
// (a cycle of chain rules in damaged tables, or a tree of extreme height)
// the match fails instead of exhausting the stack.
constexpr uint32_t kDepthReport = 1000;
// Depth counts nested match_patterns calls, not tree height alone: each operand and each chain
// rule adds one. At 1000 message 701 is given once per selection, at 1500 the call returns
// MATCH_SHAPE.
constexpr uint32_t kDepthLimit = 1500;

// The flags start at bit 3 because the low three bits of p_bits hold the pattern's kind, a number
// from 0 to 7 that says where the result register comes from; see result_reg.
enum : uint64_t {
  PB_SHARE = 1u << 3,
  PB_CALL = 1u << 4,
  PB_XLEFT = 1u << 5,
  PB_XRIGHT = 1u << 6,
  PB_YCLOB = 1u << 7,
  PB_OPREGS = 1u << 8,
  PB_LSETS = 1u << 9,
  PB_RSETS = 1u << 10,
  PB_LRES = 1u << 11,
  PB_RRES = 1u << 12,
  PB_XVAL = 1u << 13,
  PB_OWNVAL = 1u << 14,
};

const PatternTable &table(CodeGen &cg) { return cg.patterns ? *cg.patterns : pattern_table(); }

// An index outside the table yields record 0, so callers can pass an unchecked number. Negative
// t_pat entries are clamped to 0 before they get here.
const PatternRecord &record(CodeGen &cg, uint32_t k) {
  const PatternTable &t = table(cg);
  return t.records[k < t.recordCount ? k : 0];
}


// The register of a REG node or of an ID of a register variable, else 0.
uint32_t ownReg(const TreeNode *t) {
  if (t->t_op == OP_REG) return static_cast<uint32_t>(t->t_val);
  if (t->t_op == OP_ID && t->t_sym && (t->t_sym->s_track & 0xF) == 6) return t->t_sym->s_reg;
  return 0;
}

// The registers a called function may destroy: recorded for a generated
// function, else every allocatable register (no function's code can use
// more).
RegisterSet calleeSet(CodeGen &cg, const TreeNode *call) {
  const SymbolRecord *f = nullptr;
  if (call->t_left && call->t_left->t_op == OP_ID && call->t_left->t_sym && typeIsFunction(call->t_left->t_sym->s_type))
    f = call->t_left->t_sym;
  else f = call->t_funptr;
  if (f) {
    auto it = cg.sel.calleeRegs.find(f);
    if (it != cg.sel.calleeRegs.end()) return it->second;
  }
  // Without a recorded set, which includes a call whose target can't be determined, the widest set
  // is assumed. If allocatable has not been filled either, the full register set of the tables
  // stands in.
  return cg.sel.allocatable.empty() ? regset_of(cg, reg_tables(cg).allReg) : cg.sel.allocatable;
}

// The node reached from (node, level) by a path of '1' (right child) and
// '0' (the level below, or the left child below level 0).
void followPath(CodeGen &cg, const char *&p, TreeNode *&node, uint32_t &level) {
  (void)cg;
  // The caller's pointer moves along and ends on the first character that is not part of the path.
  // For "01" at level 2, the 0 goes to level 1 of the same node and the 1 goes to the right child
  // at its top level. A 0 with nothing below stays put.
  for (; *p == '0' || *p == '1'; ++p) {
    if (*p == '1') {
      if (node->t_right) node = node->t_right;
      level = node->t_nlevel ? node->t_nlevel - 1u : 0;
    } else if (level > 0) {
      --level;
    } else if (node->t_left) {
      node = node->t_left;
      level = node->t_nlevel ? node->t_nlevel - 1u : 0;
    }
  }
}

// The subject of a side letter: L the left operand (at a chain level the
// node at the level below), R the right operand, N the node.
bool sideSubject(TreeNode *node, uint32_t level, char side, TreeNode *&subject, uint32_t &slevel) {
  if (side == 'N') {
    subject = node;
    slevel = level;
    return true;
  }
  if (side == 'L') {
    // Chain rules stack their levels on one node, so above level 0 the left operand is the same
    // node one level down and no child is visited.
    if (level > 0) {
      subject = node;
      slevel = level - 1;
      return true;
    }
    subject = node->t_left;
  } else if (side == 'R') {
    subject = node->t_right;
  } else {
    return false;
  }
  if (!subject) return false;
  // The top level is t_nlevel - 1. A node with no level yet gives 0, so the index stays within the
  // per-level arrays.
  slevel = subject->t_nlevel ? subject->t_nlevel - 1u : 0;
  return true;
}

// Skips an escape's modifier and divisor.
void skipModifier(const char *&p) {
  // The parts are taken in a fixed order: sign, shift marks, digits, divisor. For "=!>12/4" the
  // steps skip "=!", then ">", then "12", then "/4", and the pointer ends on the side letter that
  // follows.
  if (*p == '+' || *p == '-' || *p == '=') {
    ++p;
    if (*p == '-') ++p;
    if (*p == '!') ++p;
  }
  if (*p == '!') ++p;
  while (*p == '<' || *p == '>') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p == '/') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p;
  }
}

// One pass over a text for template_regs: adds what it names to `out`.
void scanTemplate(CodeGen &cg, const char *p, TreeNode *node, uint32_t level, RegisterSet &out, uint32_t &last,
                  uint32_t depth);

RegisterSet levelTemplateRegs(CodeGen &cg, TreeNode *node, uint32_t level, uint32_t &last, uint32_t depth) {
  RegisterSet out;
  // The per-level arrays are used for levels 0 to 8 only. The depth bound ends a chain of J
  // escapes that keep leading to further templates; beyond it nothing more is added.
  if (!node || level >= 9 || depth > 64) return out;
  const PatternRecord &p = record(cg, static_cast<uint32_t>(std::max<int16_t>(node->t_pat[level], 0)));
  const PatternTable &tab = table(cg);
  for (uint32_t i = 0; i < p.p_nopnd; ++i) scanTemplate(cg, tab.operand(p, i), node, level, out, last, depth);
  return out;
}

void scanTemplate(CodeGen &cg, const char *p, TreeNode *node, uint32_t level, RegisterSet &out, uint32_t &last,
                  uint32_t depth) {
  // A node has one t_value for all its levels. While a chain level is being built it still holds
  // the value of the level below, which is why L reads the node itself there.
  auto valueOf = [&](char side) {
    TreeNode *s;
    uint32_t sl;
    if (side == 'L' && level > 0) out |= node->t_value;
    else if (sideSubject(node, level, side, s, sl)) out |= s->t_value;
  };
  while (*p) {
    const char c = *p++;
    switch (c) {
      case 'L':
      case 'R': valueOf(c); break;
      case 'J': {
        TreeNode *n = node;
        uint32_t l = level;
        followPath(cg, p, n, l);
        if (*p == 'N') ++p;
        out |= levelTemplateRegs(cg, n, l, last, depth + 1);
        break;
      }
      case '~': {
        // A doubled tilde names no register; both characters are consumed so that the second one
        // doesn't start an escape.
        if (*p == '~') {
          ++p;
          break;
        }
        skipModifier(p);
        if (*p == 'L' || *p == 'R') valueOf(*p++);
        else if (*p == 'N') ++p;
        break;
      }
      case 'G':
      case 'X':
      case 'Y':
      case 'S': {
        // The digits pick parts of the register found below, each applied to the result of the one
        // before. With "X10L" the left operand's X register is replaced by its part 1, and that by
        // its part 0; a 9 ends the list. A digit beyond the number of parts changes nothing.
        std::string digits;
        while (*p >= '0' && *p <= '9') digits += *p++;
        if (c == 'S' && !digits.empty() && (*p == '/')) skipModifier(p);
        TreeNode *s = nullptr;
        uint32_t sl = 0;
        const char side = *p;
        if (side == 'J') {
          ++p;
          s = node;
          sl = level;
          followPath(cg, p, s, sl);
          if (*p == 'N') ++p;
        } else if (side == 'L' || side == 'R' || side == 'N') {
          ++p;
          if (!sideSubject(node, level, side, s, sl)) break;
        } else {
          break;
        }
        uint32_t r = 0;
        if (c == 'G') r = (side == 'N' && s == node && level == sl) ? (s->t_ret[sl] ? s->t_ret[sl] : ownReg(s)) : s->t_ret[sl];
        else if (c == 'X') r = s->t_xreg[sl];
        else if (c == 'Y') r = s->t_yreg[sl];
        else r = ownReg(s);
        // A node without a recorded result register at that level can still be a register itself,
        // as with a REG node or a register variable.
        if (c == 'G' && !r) r = ownReg(s);
        for (char d : digits) {
          if (d == '9') break;
          const std::vector<uint32_t> parts = reg_parts(cg, r);
          const uint32_t k = static_cast<uint32_t>(d - '0');
          if (k < parts.size()) r = parts[k];
        }
        // Temporaries are left out of the set and of `last`, so callers get machine registers only
        // from these escapes.
        if (!r || reg_isTemp(cg, r)) break;
        out |= regset_of(cg, r);
        // The last register named in text order becomes the candidate for the node's result in
        // result_reg. A Y register counts as named but never as the result.
        if (c != 'Y') last = r;
        break;
      }
      case 'E':
        while (*p >= '0' && *p <= '9') ++p;
        // The side letter is consumed along with the escape. If it stayed in the text, the loop
        // would read its L or R as an operand of its own and add that operand's whole value set.
        if (*p == 'L' || *p == 'R' || *p == 'N') ++p;
        else if (*p == 'J') {
          ++p;
          while (*p == '0' || *p == '1') ++p;
          if (*p == 'N') ++p;
        }
        break;
      case 'A': case 'B': case 'C': case 'D': case 'H': case 'I': case 'K': case 'M': case 'N': case 'O':
      case 'P': case 'Q': case 'T': case 'U': case 'V': case 'W': case 'Z':
        if (c == 'D' && *p == 'D') ++p;
        skipModifier(p);
        if (*p == 'L' || *p == 'R' || *p == 'N' || *p == 'S') ++p;
        else if (*p == 'J') {
          ++p;
          while (*p == '0' || *p == '1') ++p;
          if (*p == 'N') ++p;
        }
        break;
      default: break;
    }
  }
}

// The set less its temporaries: the machine registers in it.
RegisterSet realRegs(CodeGen &cg, const RegisterSet &set) { return set.below(reg_tables(cg).tempBase); }

// Keeps the memo entry of a failure and hands the result back.
uint32_t remember(CodeGen &cg, const MatchMemoKey &key, uint32_t result) {
  SelectState &s = cg.sel;
  MatchMemoEntry e{result, {}};
  // The need set is stored only with a MATCH_NEED failure, since a later hit merges it back only
  // when that bit is set.
  if (result & MATCH_NEED) e.need = s.need;
  s.memo[key] = e;
  return result;
}

// match_patterns has many exits; the destructor brings the depth down again on each of them.
struct DepthGuard {
  SelectState &s;
  explicit DepthGuard(SelectState &st) : s(st) { ++s.depth; }
  ~DepthGuard() { --s.depth; }
};

// The arguments of a call, each within what the earlier ones leave; an
// argument that fails for registers an earlier one holds is tried ahead of
// it.  0, or the failure of the argument that could not be placed.  Kept
// out of match_patterns so that its frame stays small on deep recursion.
__attribute__((noinline)) uint32_t matchArgs(CodeGen &cg, TreeNode *node, uint32_t goal, const RegisterSet &A,
                                             const RegisterSet &B) {
  SelectState &s = cg.sel;
  std::vector<TreeNode *> &args = node->t_args;
  size_t swaps = 0;
  // Two arguments that each want the other's registers could change places forever. The square of
  // the count bounds this: three arguments allow at most nine swaps.
  const size_t swapLimit = args.size() * args.size();
  // The sets are computed afresh for each position because a swap changes which arguments come
  // earlier. Registers holding earlier values leave the allowed set, and those that earlier
  // arguments destroy join the reserved one.
  auto stateBefore = [&](size_t i, RegisterSet &a, RegisterSet &b) {
    a = A;
    b = B;
    for (size_t j = 0; j < i; ++j) {
      a -= args[j]->t_value;
      b |= args[j]->t_clobber;
    }
  };
  // An argument assigned to a fixed register can't be placed while that register is taken, so this
  // is tested ahead of the search.
  auto regMissing = [&](const TreeNode *arg, const RegisterSet &a) {
    return arg->t_op == OP_ASSIGN && arg->t_left && arg->t_left->t_op == OP_REG &&
           !regset_of(cg, static_cast<uint32_t>(arg->t_left->t_val)).inside(a);
  };
  for (size_t i = 0; i < args.size();) {
    RegisterSet a, b;
    stateBefore(i, a, b);
    TreeNode *arg = args[i];
    uint32_t r = 0;
    if (regMissing(arg, a)) {
      s.need |= realRegs(cg, regset_of(cg, static_cast<uint32_t>(arg->t_left->t_val)) - a);
      r = MATCH_NEED;
    } else {
      r = match_patterns(cg, arg, goal, a, b, RegisterSet{});
    }
    if (r == 0) {
      ++i;
      continue;
    }
    // Moving the argument forward helps only if registers are the sole reason for the failure and
    // its direct predecessor holds one of them. The first argument has nowhere to move.
    if (r == MATCH_NEED && i > 0 && swaps < swapLimit && args[i - 1]->t_value.meets(s.need)) {
      RegisterSet a0, b0;
      stateBefore(i - 1, a0, b0);
      // The argument must match with what was free before its predecessor, and its value must stay
      // clear of all registers the predecessor uses, since the predecessor will now be evaluated
      // while that value is held.
      if (!regMissing(arg, a0) && match_patterns(cg, arg, goal, a0, b0, RegisterSet{}) == 0 &&
          !arg->t_value.meets(args[i - 1]->t_used)) {
        // The swap changes node->t_args itself and is kept even if a later argument fails. The
        // argument moved ahead keeps the match just made; the displaced one is matched again at
        // position i.
        std::swap(args[i - 1], args[i]);
        ++swaps;
        continue;  // position i now holds the earlier argument
      }
    }
    return r;
  }
  return 0;
}

}  // namespace

void select_setPosition(CodeGen &cg, const TreeNode *tree) {
  if (!tree || !tree->t_file) return;
  cg.rd.srcFile = tree->t_file;
  cg.rd.srcLine = tree->t_line;
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
}

uint32_t top_ret(const TreeNode *node) {
  return node && node->t_nlevel ? node->t_ret[node->t_nlevel - 1] : 0;
}

// The pattern's class wins over the wish when the two don't meet. With class {r2, r3}, a wish for
// {r1, r2} gives {r2}, while a wish for {r1} gives {r2, r3}. A number outside the class range
// leaves the wish as it is.
RegisterSet merge_regclass(CodeGen &cg, const RegisterSet &wanted, uint32_t regclass) {
  if (wanted.empty()) return regclass ? regset_of(cg, regclass) : RegisterSet{};
  if (regclass >= 1 && regclass <= reg_tables(cg).lastClass) {
    const RegisterSet of = regset_of(cg, regclass);
    return wanted.meets(of) ? (wanted & of) : of;
  }
  return wanted;
}

RegisterSet template_regs(CodeGen &cg, TreeNode *node, uint32_t level) {
  uint32_t last = 0;
  RegisterSet out = levelTemplateRegs(cg, node, level, last, 0);
  // A second result besides the returned set. It is overwritten by the next call, so result_reg
  // reads it at once; 0 means that no register was named.
  cg.sel.lastTemplateReg = last;
  return out;
}

// Works on the top level, so t_nlevel must already count it and its X and Y registers must be
// stored. Kinds 1 and 2 pass on an operand's result, 3 and 7 give the X and Y register, 5 the
// node's own register and 6 none; the others are read from the template text.
uint32_t result_reg(CodeGen &cg, TreeNode *node) {
  if (!node || !node->t_nlevel) return 0;
  const uint32_t k = node->t_nlevel - 1u;
  const PatternRecord &p = record(cg, static_cast<uint32_t>(std::max<int16_t>(node->t_pat[k], 0)));
  switch (p.p_bits & 7) {
    case 1: return k >= 1 ? node->t_ret[k - 1] : top_ret(node->t_left);
    case 2: return top_ret(node->t_right);
    case 3: return node->t_xreg[k];
    case 5: {
      if (uint32_t r = ownReg(node)) return r;
      msg(703);
      msg(704);
      return 0;
    }
    case 6: return 0;
    case 7: return node->t_yreg[k];
    default: break;
  }
  const RegisterSet named = template_regs(cg, node, k);
  const uint32_t last = cg.sel.lastTemplateReg;
  if (!last) return 0;
  if (p.p_nopnd) {
    // A colon after the last semicolon of the first operand text settles it: the last register
    // named is the result, and the X register is not considered.
    const char *semi = std::strrchr(table(cg).operand(p, 0), ';');
    if (semi && std::strchr(semi, ':')) return last;
  }
  // The text named more than the last register. If the X register can be picked from those named
  // it is preferred, otherwise the last one stands.
  if (named != regset_of(cg, last)) {
    const uint32_t x = node->t_xreg[k];
    if (x && pick_reg(cg, named, x) == x) return x;
  }
  return last;
}

void set_node_regs(CodeGen &cg, TreeNode *node) {
  if (!node || !node->t_nlevel) return;
  const uint32_t k = node->t_nlevel - 1u;
  const PatternRecord &p = record(cg, static_cast<uint32_t>(std::max<int16_t>(node->t_pat[k], 0)));
  // The source: the left child at its top level for a base pattern with a
  // left goal, else this node one level down (its own sets as they stand).
  RegisterSet srcValue, srcClobber;
  uint32_t srcRet = 0;
  if (k == 0 && p.p_left && node->t_left) {
    srcValue = node->t_left->t_value;
    srcClobber = node->t_left->t_clobber;
    srcRet = top_ret(node->t_left);
  } else {
    srcValue = node->t_value;
    srcClobber = node->t_clobber;
    srcRet = k ? node->t_ret[k - 1] : node->t_ret[0];
  }
  RegisterSet value, clobber;
  if (p.p_bits & PB_LSETS) {
    value |= srcValue;
    clobber |= srcClobber;
  }
  if ((p.p_bits & PB_LRES) && srcRet) value |= regset_of(cg, srcRet);
  if (node->t_right) {
    if (p.p_bits & PB_RSETS) {
      value |= node->t_right->t_value;
      clobber |= node->t_right->t_clobber;
    }
    if ((p.p_bits & PB_RRES) && top_ret(node->t_right)) value |= regset_of(cg, top_ret(node->t_right));
  }
  if ((p.p_bits & PB_XVAL) && reg_isReal(cg, node->t_xreg[k])) value |= regset_of(cg, node->t_xreg[k]);
  if ((p.p_bits & PB_YCLOB) && node->t_yreg[k]) clobber |= regset_of(cg, node->t_yreg[k]);
  if ((p.p_bits & PB_OWNVAL) && ownReg(node)) value |= regset_of(cg, ownReg(node));
  if (p.p_bits & PB_OPREGS) value |= template_regs(cg, node, k);
  // Both sets are written only at the end, because template_regs may still read the old t_value as
  // the operand of a chain level.
  node->t_value = value;
  node->t_clobber = clobber;
}

RegisterSet subtree_regs(CodeGen &cg, const TreeNode *node) {
  RegisterSet out;
  if (!node) return out;
  // A matched node's t_value already speaks for everything below it, so the descent stops there.
  // Only unmatched nodes are looked through.
  if (node->t_nlevel) return node->t_value;
  // Bounded by the tree height, which buildtree limits.
  if (node->t_left) out |= subtree_regs(cg, node->t_left);
  if (node->t_right) out |= subtree_regs(cg, node->t_right);
  for (const TreeNode *a : node->t_args) out |= subtree_regs(cg, a);
  return out;
}

// The whole subtree is walked, so calls nested in operands or arguments add their registers too.
void call_regs_visitor(CodeGen &cg, RegisterSet &set, TreeNode *node) {
  tree_walk(node, [&](TreeNode *t) {
    if (t->t_op == OP_CALL) set |= calleeSet(cg, t);
  });
}

void mark_named_regs(CodeGen &cg, TreeNode *node) {
  // Bounded by the tree height, which buildtree limits.
  if (!node) return;
  RegisterSet named;
  const uint32_t arity = kOperators[node->t_op].props & ARITY;
  if (node->t_op == OP_REG || node->t_op == OP_ID) {
    if (uint32_t r = ownReg(node)) named = regset_of(cg, r);
    node->t_height = 1;
  } else if (arity == NULLARY || (!node->t_left && !node->t_right && node->t_args.empty())) {
    node->t_height = 1;
  } else {
    uint32_t h = 1;
    if (node->t_left) {
      mark_named_regs(cg, node->t_left);
      named |= node->t_left->t_named;
      // A child adds one to the height, except below an ADDR node on the left. A left leaf of
      // height 1 and a right child of height 2 give max(2, 3) = 3. Arguments add their named
      // registers but no height.
      h = node->t_left->t_height + (node->t_op == OP_ADDR ? 0 : 1);
    }
    if (node->t_right) {
      mark_named_regs(cg, node->t_right);
      named |= node->t_right->t_named;
      h = std::max(h, node->t_right->t_height + 1);
    }
    for (TreeNode *a : node->t_args) {
      mark_named_regs(cg, a);
      named |= a->t_named;
    }
    node->t_height = h;
  }
  node->t_named = named;
}

int select_tree(CodeGen &cg, TreeNode *tree, uint32_t goal, const RegisterSet &allowed) {
  SelectState &s = cg.sel;
  ++s.selections;
  if (!tree) return MATCH_SHAPE;
  if (tree->t_op == OP_ASM) return 0;
  select_setPosition(cg, tree);
  // This has to run before the search, which reads t_named at every node to admit registers that
  // the tree itself names.
  mark_named_regs(cg, tree);
  s.need = RegisterSet{};
  s.callFlag = false;
  // Remembered results hold for one selection only: between selections the tree and the sets
  // recorded for callees may change.
  s.memo.clear();
  s.wins.clear();
  s.stamped.clear();
  s.depth = 0;
  s.depthReported = false;
  return static_cast<int>(match_patterns(cg, tree, goal, allowed, RegisterSet{}, RegisterSet{}));
}

// Returns 0 on success, with the match left in the node's per-level arrays, or a union of MATCH_
// bits. An empty C means no wish. A chain rule calls this again on the same node for its source
// goal, and then puts its own level on top of the levels that call made.
uint32_t match_patterns(CodeGen &cg, TreeNode *node, uint32_t goal, RegisterSet A, RegisterSet B, RegisterSet C) {
  SelectState &s = cg.sel;
  const PatternTable &tab = table(cg);
  const RegisterTables &rt = reg_tables(cg);
  ++s.matchCalls;
  if (!node) return MATCH_SHAPE;
  if (s.depth >= kDepthReport && !s.depthReported) {
    s.depthReported = true;
    msg(701);
  }
  if (s.depth >= kDepthLimit) return MATCH_SHAPE;
  DepthGuard guard(s);

  const MatchMemoKey key{node->t_serial, goal, A, B, C};
  if (const MatchMemoEntry *m = s.memo.find(key)) {
    ++s.memoHits;
    // Callers look at s.need after a failure, so the saved registers are merged in again although
    // no search is run.
    if (m->result & MATCH_NEED) {
      s.need |= m->need;
      return MATCH_NEED;
    }
    return m->result;
  }
  // A match lives in the nodes themselves, so a win counts only while no node of the subtree was
  // rewritten by a later search with other sets. If it was won at stamp 12 and a child now bears
  // stamp 15, the search is run again.
  if (const uint64_t *w = s.wins.find(key)) {
    const uint64_t wonAt = *w;
    bool intact = true;
    tree_walk(node, [&](TreeNode *t) {
      const uint64_t *at = s.stamped.find(t);
      if (at && *at > wonAt) intact = false;
    });
    if (intact) {
      ++s.winHits;
      return 0;
    }
  }
  s.stamped[node] = ++s.stamp;

  if (!node->t_args.empty())
    if (uint32_t r = matchArgs(cg, node, goal, A, B)) return remember(cg, key, r);

  const int s0 = pattern_lookup(tab, goal, node->t_op);
  if (s0 == 0) return remember(cg, key, MATCH_SHAPE);

  const RegisterSet realC = realRegs(cg, C);
  // None of the wanted machine registers is allowed or named in the subtree, so the candidates
  // need not be tried. An earlier need set is kept, as it may be more precise.
  if (!realC.empty() && !realC.meets(A) && !realC.meets(node->t_named)) {
    if (s.need.empty()) s.need = C;
    return remember(cg, key, MATCH_NEED);
  }

  // The candidates in list order.
  // The candidates in list order: a run of the candidate array ending in a
  // negated entry, or the one candidate of the slot.
  const uint32_t first = s0 < 0 ? 0 : static_cast<uint32_t>(s0);

  // For such an operator a match of the right operand first is not accepted on its own; the search
  // goes on to try the left one first even when both sides have matched.
  const bool ordered = kOperators[node->t_op].props & 0x100;
  // Whether a child's operator has patterns towards a goal, for the goal
  // the last candidate wanted on that side: runs of candidates want the
  // same goals of the same children, and selection changes no operator.
  uint32_t askedGoal[2] = {0, 0};
  bool hasPatterns[2] = {false, false};
  uint32_t res = 0;
  bool nodeFails = false;
  uint32_t won = 0;
  bool more = true;
  for (uint32_t at = first; more; ++at) {
    uint32_t P;
    // A slot of -37 stands for pattern 37 alone and the loop runs once. A slot of 5 starts a run:
    // with entries 12, 40, -9 from there on, patterns 12, 40 and 9 are tried, the negative one
    // being the last.
    if (s0 < 0) {
      P = static_cast<uint32_t>(-s0);
      more = false;
    } else {
      if (at >= tab.candidateCount) break;
      const int16_t e = tab.candidates[at];
      P = static_cast<uint32_t>(e < 0 ? -e : e);
      more = e > 0;
    }
    if (P == 0 || P >= tab.recordCount) continue;
    const PatternRecord &p = tab.records[P];
    const uint64_t bits = p.p_bits;
    const uint32_t kind = static_cast<uint32_t>(bits & 7);
    // A chain rule has a goal number where a base pattern has an operator. Its source is the same
    // node, so the checks on the children are skipped for it.
    const bool chain = p.p_op >= tab.firstGoal && p.p_op < tab.exactBase;
    if (node->t_nlevel < 9) node->t_pat[node->t_nlevel] = static_cast<int16_t>(P);

    // Conditions, the children's shapes and the predicates.
    bool fits = (p.p_cond & cg.opt.mode) == p.p_cond;
    if (fits && !chain) {
      auto childFits = [&](int side, uint32_t want, TreeNode *child) {
        if (!want) return true;
        if (!child) return false;
        if (askedGoal[side] != want) {
          askedGoal[side] = want;
          hasPatterns[side] = pattern_lookup(tab, want, child->t_op) != 0;
        }
        if (!hasPatterns[side]) return false;
        // A goal from exactBase upwards stands for one particular pattern record, and the child
        // must also be accepted by that record.
        return want < tab.exactBase || pattern_accepts(cg, want - tab.exactBase, child);
      };
      fits = childFits(0, p.p_left, node->t_left) && childFits(1, p.p_right, node->t_right);
    }
    if (fits) fits = pattern_accepts(cg, P, node);
    if (!fits) {
      res |= MATCH_SHAPE;
      continue;
    }
    // The registers the code destroys must all be allowed.
    if (p.p_clobber) {
      const RegisterSet clob = regset_of_mask(cg, p.p_clobber);
      if (!clob.inside(A)) {
        s.need |= clob - A;
        res |= MATCH_NEED;
        continue;
      }
    }
    const uint32_t N = p.p_need;
    const RegisterSet nSet = N ? regset_of(cg, N) : RegisterSet{};
    // Only a real register, or a class without temporaries, must be met from the allowed set at
    // this point. A class that includes a temporary may still be served by it.
    const bool nFixed = N && (reg_isReal(cg, N) || (reg_isClass(cg, N) && !class_has_temp(cg, N)));
    if (nFixed && !nSet.meets(A)) {
      s.need |= nSet;
      res |= nSet.meets(B) ? MATCH_HARD : MATCH_NEED;
      continue;
    }
    RegisterSet callee;
    if (bits & PB_CALL) {
      // The callee destroys its registers whichever candidate is chosen, so a shortage here ends
      // the search for this node instead of going on to the next pattern.
      call_regs_visitor(cg, callee, node);
      const RegisterSet real = realRegs(cg, callee);
      if (!real.inside(A)) {
        node->t_goal = goal;
        s.need |= real - A;
        s.callFlag = true;
        res |= MATCH_NEED;
        nodeFails = true;
        break;
      }
    }
    // The result would be the node's own register. If that is allowed but lies outside the wanted
    // set, this pattern can't deliver what the caller asked for.
    if (node->t_op == OP_REG && kind == 5) {
      const uint32_t reg = static_cast<uint32_t>(node->t_val);
      if (reg_available(cg, A, reg) && !C.empty() && !reg_available(cg, C, reg)) {
        res |= MATCH_HARD;
        continue;
      }
    }
    // What the operands are wanted in.
    RegisterSet WL, WR;
    // The wish C is handed to the operand that supplies the result: the left for kind 1, the right
    // for kind 2. The other operand gets only its own class. For kind 3 the result is the X
    // register, so C steers that choice and both wishes stay open.
    if (kind == 1) {
      WL = merge_regclass(cg, C, p.p_lreg);
      WR = p.p_rreg ? regset_of(cg, p.p_rreg) : RegisterSet{};
    } else if (kind == 2) {
      WR = merge_regclass(cg, C, p.p_rreg);
      WL = p.p_lreg ? regset_of(cg, p.p_lreg) : RegisterSet{};
    } else if (kind != 3) {
      WL = (bits & PB_LSETS) ? merge_regclass(cg, C, p.p_lreg) : p.p_lreg ? regset_of(cg, p.p_lreg) : RegisterSet{};
      WR = (bits & PB_RSETS) ? merge_regclass(cg, C, p.p_rreg) : p.p_rreg ? regset_of(cg, p.p_rreg) : RegisterSet{};
    }
    // The Y register.
    const uint32_t T = p.p_extra;
    const RegisterSet tSet = T ? regset_of(cg, T) : RegisterSet{};
    // The Y register must come from the reserved set or from the allowed registers, narrowed to
    // the wanted ones if there is a wish. This is checked ahead of the operands to save a search
    // that could not be completed.
    if (T && !reg_available(cg, B, T) && !reg_available(cg, C.empty() ? A : (A & C), T)) {
      s.need |= tSet;
      res = MATCH_HARD;
      continue;
    }
    // A first choice of the X register.
    uint32_t r = 0;
    // A trial choice that keeps the operands' wishes away from a likely X register. The binding
    // one is made after the operands are matched and their registers known.
    if (N) {
      r = kind == 3 ? pick_reg_in(cg, A, N, C) : pick_reg(cg, A, N);
      if (!r) {
        s.need |= nSet;
        if (kind == 3 && A.meets(C)) res |= MATCH_HARD;
        else res |= nSet.meets(B) ? MATCH_NEED : MATCH_HARD;
        continue;
      }
    }
    const RegisterSet rSet = r ? regset_of(cg, r) : RegisterSet{};
    const RegisterSet S = A | node->t_named;
    if (bits & PB_SHARE) {
      if (WL.empty()) WL = WR;
      else if (WR.empty()) WR = WL;
    }
    // An operand without a wish may go to any allowed or named register except the provisional X
    // and Y. X is left in for an operand that may share its register with X.
    if (WL.empty()) WL = (bits & PB_XLEFT) ? S : (S - rSet - tSet);
    if (WR.empty()) WR = (bits & PB_XRIGHT) ? S : (S - rSet - tSet);
    RegisterSet X = ((bits & (PB_YCLOB | PB_LSETS)) ? B : RegisterSet{}) | tSet;
    if (!(bits & PB_XLEFT)) X -= rSet;

    TreeNode *L = node->t_left, *R = node->t_right;
    bool failed = false;
    if (!chain) {
      // A base pattern starts the node again at level 0 and drops whatever an earlier candidate
      // left there. The new stamp voids earlier wins that relied on those contents.
      s.stamped[node] = ++s.stamp;
      node->t_nlevel = 0;
      node->t_used = node->t_value = node->t_clobber = RegisterSet{};
      node->t_flag &= ~TN_LEFTFIRST;
      if (!p.p_left || !L) {
        // A leaf pattern: nothing below to match.
      } else if (!p.p_right || !R) {
        const uint32_t lr = match_patterns(cg, L, p.p_left, A, X, WL);
        if (lr) {
          res |= lr;
          failed = true;
        }
      } else {
        const bool keepsBX = bits & (PB_YCLOB | PB_LSETS);
        uint32_t rr = match_patterns(cg, R, p.p_right, A, X, WR);
        if (rr) {
          res |= rr;
          failed = true;
        } else {
          RegisterSet S2, X2, WL2;
          // With sharing, the left operand is steered to the very register the right one ended in.
          // Otherwise the registers holding the right value are withheld from it.
          if (bits & PB_SHARE) {
            S2 = A;
            X2 = X;
            WL2 = top_ret(R) ? regset_of(cg, top_ret(R)) : RegisterSet{};
          } else {
            S2 = A - R->t_value;
            X2 = X - R->t_value;
            WL2 = (WL.empty() ? S2 : WL) - R->t_clobber;
          }
          if (!keepsBX) X2 |= R->t_clobber;
          const uint32_t lr = match_patterns(cg, L, p.p_left, S2, X2, WL2);
          // A left operand that fails by shape fails in either order, so the left-first attempt is
          // skipped.
          if (lr == MATCH_SHAPE) {
            res |= lr;
            failed = true;
          } else if (lr == 0 && !ordered && !L->t_used.meets(R->t_value)) {
            // Right first stands.
          } else {
            // Left first.
            res |= lr & ~MATCH_NEED;
            // The left operand is first steered away from the registers the right one took, and if
            // that fails it is tried with its full wish. With WL {r1, r2} and the right value in
            // r1, {r2} is tried before {r1, r2}.
            const RegisterSet WL3 = WL - R->t_value;
            uint32_t l2 = match_patterns(cg, L, p.p_left, A, X, WL3);
            if (l2 && WL3 != WL) l2 = match_patterns(cg, L, p.p_left, A, X, WL);
            if (l2) {
              res |= l2;
              failed = true;
            } else {
              const RegisterSet A3 = A - L->t_value, X3 = X | L->t_clobber;
              uint32_t r2 = match_patterns(cg, R, p.p_right, A3, X3, WR - L->t_clobber);
              // The right operand may now overlap the left one's registers, with the wish alone
              // steering it away. A real conflict is caught by the order test below.
              if (r2 == MATCH_NEED && !ordered) r2 = match_patterns(cg, R, p.p_right, A, X3, WR - L->t_used);
              if (r2) r2 = match_patterns(cg, R, p.p_right, A, X3, WR);
              if (r2) {
                res |= r2;
                failed = true;
              }
            }
          }
        }
        if (!failed) {
          // The order of evaluation: right first unless that lets one
          // operand destroy or overwrite what the other holds.
          const bool bothShare = (bits & PB_XLEFT) && (bits & PB_XRIGHT);
          if (node->t_op == OP_COLON || (!N && bothShare)) {
            node->t_flag &= ~TN_LEFTFIRST;
          } else {
            // When both operands may share the X register, an overlap within its class is intended
            // and doesn't count as a conflict.
            const RegisterSet Tp = bothShare ? nSet : RegisterSet{};
            // Whichever operand comes second must not touch the register that holds the first
            // value. Suppose nothing is destroyed, L ends in r2 using r1 and r2, and R ends in r1
            // using only r1. Right first fails because L needs r1; left first works because R
            // leaves r2 alone.
            if (!ordered && !R->t_clobber.meets(L->t_value) && !R->t_value.meets(L->t_used - Tp)) {
              node->t_flag &= ~TN_LEFTFIRST;
            } else if (!(node->t_flag & TN_NOLEFTFIRST) && !L->t_clobber.meets(R->t_value) &&
                       !L->t_value.meets(R->t_used - Tp)) {
              node->t_flag |= TN_LEFTFIRST;
            } else {
              // Neither order works. Machine registers in the conflict are reported so that they
              // can be freed; if only temporaries collide there is nothing to report and the
              // failure is hard.
              const RegisterSet clash =
                  realRegs(cg, (R->t_clobber & L->t_value) | (R->t_value & L->t_used) |
                                      (L->t_clobber & R->t_value) | (L->t_value & R->t_used));
              s.need |= clash;
              res |= clash.empty() ? MATCH_HARD : MATCH_NEED;
              failed = true;
            }
          }
        }
      }
    } else {
      // A chain rule: the same node towards the source goal.
      uint32_t ir = match_patterns(cg, node, p.p_op, A, X, WL);
      if (ir == MATCH_SHAPE || ir == MATCH_NEED) {
        res |= ir;
        failed = true;
      } else if (ir) {
        if ((ir & MATCH_NEED) && !s.need.inside(A)) {
          res |= ir;
          failed = true;
        } else if (s.callFlag && !regset_of(cg, rt.allReg).inside(A)) {
          // The shortage came from a call, and other candidates would contain the same call, so
          // the node fails as a whole.
          res |= ir;
          nodeFails = true;
          break;
        } else if (ir & MATCH_NEED) {
          // The registers reported missing are in fact allowed, so the source is tried once more.
          // A kind 1 rule without a class of its own passes the caller's wish straight down.
          ir = match_patterns(cg, node, p.p_op, A, X, (kind == 1 && !p.p_lreg) ? C : WL);
          if (ir) {
            res |= ir;
            failed = true;
          }
        } else {
          res |= ir;
          failed = true;
        }
      }
      // The X register of a chain rule must be distinct from what its source holds or destroys. If
      // the source has left no room, it is matched again with one register withheld: with {r0, r1}
      // allowed, both taken and r0 picked, the source must make do with r1.
      if (!failed && N && N < rt.tempBase && !(bits & PB_XLEFT)) {
        const RegisterSet room = A - node->t_value - node->t_clobber;
        if (!alloc_reg(cg, room, RegisterSet{}, RegisterSet{}, N, true)) {
          const uint32_t pick = pick_reg(cg, A, N);
          const RegisterSet pickSet = pick ? regset_of(cg, pick) : nSet;
          if (match_patterns(cg, node, p.p_op, A - pickSet, X, WL - pickSet)) {
            s.need |= nSet;
            res |= MATCH_NEED;
            failed = true;
          }
        }
      }
    }
    if (failed) continue;

    // The X register for good.
    r = 0;
    if (N) {
      const bool hasLeft = p.p_left && L && !chain;
      const bool hasRight = p.p_right && R && !chain;
      RegisterSet K = B;
      if (hasRight && !(bits & PB_XRIGHT)) K |= R->t_clobber;
      if (hasLeft && !(bits & PB_XLEFT)) K = L->t_clobber;
      if (chain && !(bits & PB_XLEFT)) K |= node->t_clobber;
      // A base pattern's node has no level yet, so this gathers the values of its operands. For a
      // chain rule it is the value of the level below.
      const RegisterSet V = subtree_regs(cg, node);
      const RegisterSet kindC = kind == 3 ? C : RegisterSet{};
      bool done = false;
      // X may coincide with a register of the left operand here. The choice stands unless it would
      // hit the right operand's value while that has to survive.
      if (bits & PB_XLEFT) {
        r = alloc_reg(cg, A, V, kindC, N, false);
        if (r && (!hasRight || (bits & PB_XRIGHT) || !R->t_value.meets(regset_of(cg, r)))) done = true;
      }
      if (!done) {
        RegisterSet S3 = A - K;
        if (bits & PB_XLEFT) {
          RegisterSet V2 = V;
          if (hasRight && !(bits & PB_XRIGHT)) V2 -= R->t_value;
          // If one of the registers already held can serve as X, the choice is limited to those
          // and no further register is taken.
          const bool there = kind == 3 ? alloc_reg(cg, V2, RegisterSet{}, C, N, true) != 0 : pick_reg(cg, V2, N) != 0;
          if (there) S3 = V2;
        } else {
          S3 -= V;
          if (hasRight && (bits & PB_XRIGHT)) S3 |= R->t_value;
        }
        if (hasRight && !(bits & PB_XRIGHT)) S3 -= R->t_value;
        r = kind == 3 ? alloc_reg(cg, S3, RegisterSet{}, C, N, true) : pick_reg(cg, S3, N);
        if (!r) {
          if (kind != 3) s.need |= nSet;
          res |= MATCH_HARD;
          continue;
        }
      }
    }
    if (node->t_nlevel >= 9) {
      res |= MATCH_SHAPE;
      continue;
    }
    // The level.
    const uint32_t k = node->t_nlevel;
    // The level is opened before its result is computed, because result_reg and set_node_regs both
    // work on level t_nlevel - 1.
    s.stamped[node] = ++s.stamp;
    node->t_xreg[k] = r;
    node->t_pat[k] = static_cast<int16_t>(P);
    node->t_yreg[k] = 0;
    node->t_nlevel = static_cast<uint8_t>(k + 1);
    // Lowering the count is enough to withdraw the level; its array entries are overwritten by the
    // next candidate that gets this far.
    auto undo = [&](uint32_t why) {
      node->t_nlevel = static_cast<uint8_t>(k);
      res |= why;
    };
    // The reserved registers are tried first for Y. After that come allowed registers that don't
    // hold the node's value, and those that are destroyed anyway.
    if (T) {
      uint32_t y = 0;
      if (reg_available(cg, X, T)) y = reg_isClass(cg, T) ? pick_reg(cg, X, T) : T;
      if (!y) {
        const RegisterSet room = (A - node->t_value) | node->t_clobber;
        if (reg_available(cg, room, T)) y = reg_isClass(cg, T) ? pick_reg(cg, room, T) : T;
      }
      if (!y) {
        undo(MATCH_HARD);
        continue;
      }
      node->t_yreg[k] = y;
    }
    uint32_t ret = result_reg(cg, node);
    if (!ret && node->t_op == OP_REG) ret = static_cast<uint32_t>(node->t_val);
    node->t_ret[k] = ret;
    if (p.p_lreg >= rt.tempBase && ret && ret < rt.tempBase) {
      undo(MATCH_NEED);
      continue;
    }
    // The result register must be stored by now, since a G escape read through template_regs may
    // refer to this very level.
    set_node_regs(cg, node);
    if (reg_isReal(cg, r)) node->t_used |= regset_of(cg, r);
    if (node->t_yreg[k]) node->t_used |= regset_of(cg, node->t_yreg[k]);
    if (bits & PB_CALL) {
      node->t_used |= callee;
      // A register that the subtree names and the callee destroys must itself be allowed,
      // otherwise its content would be lost across the call.
      if (!(callee & node->t_named).inside(A)) {
        undo(MATCH_NEED);
        continue;
      }
    }
    // Only the base level takes over the operands' used registers. Chain levels add to the same
    // t_used, which already includes them.
    if (k == 0 && !chain) {
      if (p.p_left && L) node->t_used |= L->t_used;
      if (p.p_right && R) node->t_used |= R->t_used;
    }
    // Wishes only steer the operands, so the final result is checked against the wanted set once
    // more. Temporaries pass.
    if (ret && ret < rt.tempBase && !C.empty() && !regset_of(cg, ret).inside(C)) {
      if (s.need.empty()) s.need = C;
      undo(MATCH_HARD);
      continue;
    }
    won = P;
    break;
  }

  if (won && !nodeFails) {
    const PatternRecord &p = tab.records[won];
    if (p.p_clobber) node->t_used |= regset_of_mask(cg, p.p_clobber);
    node->t_used |= node->t_named;
    if (node->t_op == 87)  // CALLARGS
      for (const TreeNode *a : node->t_args) node->t_used |= a->t_used | a->t_value | a->t_clobber;
    // The stamp is taken after the last write of this search and so exceeds those of all nodes
    // below. Any later rewrite gets a higher one and voids the win.
    s.wins[key] = ++s.stamp;
    return 0;
  }
  // No candidate gave a reason, for instance because the pattern numbers were out of range. All
  // bits are set and the next step drops MATCH_SHAPE, which leaves MATCH_NEED and MATCH_HARD.
  if (res == 0) res = MATCH_SHAPE | MATCH_NEED | MATCH_HARD;
  if (res & (MATCH_NEED | MATCH_HARD)) res &= ~MATCH_SHAPE;
  // With nothing reserved and a wish in force, a hard failure is reported as a need, so that the
  // caller may still free registers or relax the wish.
  if (B.empty() && !C.empty() && (res & MATCH_HARD)) res = (res & ~MATCH_HARD) | MATCH_NEED;
  if (node->t_op == OP_ADDR) s.need |= node->t_named;
  return remember(cg, key, res);
}
