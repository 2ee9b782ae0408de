// Switch planning: the cases of a switch tree collected and checked, every
// registered strategy of the target asked for its price, one chosen by the
// requested kind, selectors wider than the strategies split into a switch on
// the high part with sub-switches on the rest, and the plan written through
// the chosen strategies after a comment that lists the candidates.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"

namespace {

std::string format(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

uint64_t maskFor(uint32_t size) { return size >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * size)) - 1; }

bool meets(const SwitchInfo &c, uint32_t r) {
  if ((r >= 1 && r <= 3) || (r >= 7 && r <= 10)) return c.strategy->bit == (1u << r);
  if (r == 6) return c.strategy->fixed;
  return false;
}

bool candidateBefore(const SwitchInfo &a, const SwitchInfo &b, uint32_t r) {
  const SwitchStrategy &sa = *a.strategy, &sb = *b.strategy;
  if (sa.lastResort != sb.lastResort) return !sa.lastResort;
  if (sa.lastResort) return a.strategyIndex < b.strategyIndex;
  if (r <= 3) {
    const bool ha = r && sa.bit == (1u << r), hb = r && sb.bit == (1u << r);
    if (ha != hb) return ha;
  }
  if (r == 4) {
    if (a.cycles != b.cycles) return a.cycles < b.cycles;
    if (a.instructions != b.instructions) return a.instructions < b.instructions;
  } else if (r == 6) {
    if (sa.fixed != sb.fixed) return sa.fixed;
    if (a.instructions != b.instructions) return a.instructions < b.instructions;
    if (a.cycles != b.cycles) return a.cycles < b.cycles;
    return a.strategyIndex < b.strategyIndex;
  } else {
    if (a.instructions != b.instructions) return a.instructions < b.instructions;
    if (a.cycles != b.cycles) return a.cycles < b.cycles;
  }
  if (sa.fixed != sb.fixed) return sa.fixed;
  return a.strategyIndex < b.strategyIndex;
}

uint32_t selectorBytes(const SwitchInfo &info) {
  return info.tree && info.tree->t_left ? typeSizeof(info.tree->t_left->t_type) : info.size;
}

bool anyNotInlinable(const SwitchInfo &p) {
  if (p.strategy && !p.strategy->inlinable) return true;
  for (const SwitchInfo &s : p.subs)
    if (anyNotInlinable(s)) return true;
  return false;
}

}  // namespace

const char *switch_kindName(uint32_t kind) {
  static constexpr const char *kNames[] = {"auto",  "simple", "search",    "direct",      "speed",       "space",
                                           "time",  "jumptable", "rangetable", "spacedrange", "locatedrange"};
  return kind < 11 ? kNames[kind] : "auto";
}

void switch_register(CodeGen &cg, const SwitchStrategy *strategy) { cg.whole.strategies.push_back(strategy); }

void switchSort(SwitchInfo &info) {
  std::stable_sort(info.cases.begin(), info.cases.end(),
                   [](const SwitchCase &a, const SwitchCase &b) { return a.value < b.value; });
  for (size_t i = 1; i < info.cases.size(); ++i)
    if (info.cases[i].value == info.cases[i - 1].value) msg_once(695, static_cast<long>(info.cases[i].value));
  if (!info.cases.empty()) {
    info.min = info.cases.front().value;
    info.max = info.cases.back().value;
  }
  for (SwitchInfo &s : info.subs) switchSort(s);
}

bool switchChoose(CodeGen &cg, SwitchInfo &info, SwitchInfo &chosen) {
  if (!info.size || selectorBytes(info) % info.size) return false;
  switchSort(info);
  std::vector<SwitchInfo> cands;
  for (uint32_t i = 0; i < cg.whole.strategies.size(); ++i) {
    const SwitchStrategy *s = cg.whole.strategies[i];
    if (!(s->widths & (1u << (info.size - 1)))) continue;
    SwitchInfo copy = info;
    copy.strategy = s;
    copy.strategyIndex = i;
    copy.number = ++cg.whole.switchSerial;
    if (s->cost && s->cost(cg, copy)) cands.push_back(std::move(copy));
  }
  if (cands.empty()) return false;
  std::string comment = info.comment;
  comment += format("; Switch size %d, requested type \"%s\"\n; Number of cases is %u, Range of values is %lld to %lld\n"
                    "; switch strategies available:\n; Name         Instructions Cycles\n",
                    static_cast<int>(info.size), switch_kindName(info.requested),
                    static_cast<unsigned>(info.cases.size()), static_cast<long long>(info.min),
                    static_cast<long long>(info.max));
  const uint32_t r = info.requested;
  std::stable_sort(cands.begin(), cands.end(),
                   [r](const SwitchInfo &a, const SwitchInfo &b) { return candidateBefore(a, b, r); });
  int pick = -1;
  for (size_t i = 0; i < cands.size(); ++i) {
    if (pick < 0 && meets(cands[i], r)) pick = static_cast<int>(i);
    if (cands[i].strategy->listed)
      comment += format("; %-12s%12u%6u (%s)\n", cands[i].strategy->name, cands[i].instructions, cands[i].cycles,
                        cands[i].strategy->fixed ? "fixed" : "average");
  }
  if (pick < 0) pick = 0;
  chosen = std::move(cands[static_cast<size_t>(pick)]);
  if (((r >= 1 && r <= 3) && chosen.strategy->bit != (1u << r)) || (r == 6 && !chosen.strategy->fixed))
    msg_once(1380, switch_kindName(r));
  chosen.comment = comment + format(";\tChosen strategy is %s\n\n", chosen.strategy->name);
  return true;
}

bool switchSplit(CodeGen &cg, const SwitchInfo &info, SwitchInfo &top) {
  const uint32_t n = info.size;
  if (n <= 1) return false;
  const uint32_t bytes = selectorBytes(info);
  top = SwitchInfo{};
  top.comment = info.comment;
  top.tree = info.tree;
  top.requested = info.requested;
  top.defLabel = info.defLabel;
  top.label = info.label;
  top.subs = info.subs;
  top.number = ++cg.whole.switchSerial;
  uint32_t lowSize, lowBase, lowOffset;
  if (n % 2) {
    top.size = 1;
    top.offset = info.offset + n - 1;
    top.base = bytes;
    lowSize = n - 1;
    lowBase = n;
    lowOffset = info.offset;
  } else {
    top.size = n / 2;
    top.base = bytes / (n / 2);
    top.offset = 2 * info.offset + 1;
    lowSize = n / 2;
    lowBase = bytes / (n / 2);
    lowOffset = 2 * info.offset;
  }
  const size_t firstNew = top.subs.size();
  std::vector<uint64_t> keys;
  for (const SwitchCase &c : info.cases) {
    const uint64_t key = lowSize >= 8 ? 0 : c.value >> (8 * lowSize);
    auto it = std::find(keys.begin(), keys.end(), key);
    size_t at;
    if (it == keys.end()) {
      keys.push_back(key);
      SwitchInfo sub;
      sub.size = lowSize;
      sub.base = lowBase;
      sub.offset = lowOffset;
      sub.label = static_cast<uint32_t>(++cg.rd.nextLabel);
      sub.requested = info.requested;
      sub.defLabel = info.defLabel;
      sub.tree = info.tree;
      sub.number = ++cg.whole.switchSerial;
      top.subs.push_back(sub);
      top.cases.push_back(SwitchCase{key & maskFor(top.size), sub.label, top.size});
      at = top.subs.size() - 1;
    } else {
      at = firstNew + static_cast<size_t>(it - keys.begin());
    }
    top.subs[at].cases.push_back(SwitchCase{c.value & maskFor(lowSize), c.label, lowSize});
  }
  top.comment += format("; Switch on %d bytes has been partitioned into a top level switch of size %d, and %d sub-switches\n",
                        static_cast<int>(n), static_cast<int>(top.size), static_cast<int>(keys.size()));
  switchSort(top);
  return true;
}

bool switchPlan(CodeGen &cg, SwitchInfo &info, SwitchInfo &plan) {
  SwitchInfo chosen;
  if (!switchChoose(cg, info, chosen)) {
    SwitchInfo split;
    if (!switchSplit(cg, info, split)) return false;
    return switchPlan(cg, split, plan);
  }
  for (SwitchInfo &sub : chosen.subs) {
    SwitchInfo subPlan;
    if (!switchPlan(cg, sub, subPlan)) return false;
    sub = std::move(subPlan);
  }
  plan = std::move(chosen);
  return true;
}

void switchEmit(CodeGen &cg, SwitchInfo &plan) {
  if (!plan.comment.empty()) asm_puts(cg, plan.comment.c_str());
  if (plan.strategy && plan.strategy->emit) plan.strategy->emit(cg, plan);
  for (SwitchInfo &sub : plan.subs) {
    asm_printf(cg, "l%u:\n", sub.label);
    switchEmit(cg, sub);
  }
}

void genSwitch(CodeGen &cg, TreeNode *t) {
  if (!t || !t->t_left) return;
  // The target's strategies, registered at the first switch.
  if (cg.whole.strategies.empty())
    for (const SwitchStrategy *s : switch_strategies(cg)) switch_register(cg, s);
  SwitchInfo info;
  info.requested = t->t_swkind;
  info.tree = t;
  info.size = typeSizeof(t->t_left->t_type);
  if (!info.size) info.size = 1;
  const TypeRecord *st = t->t_left->t_type;
  if (st && st->t_item == T_QUAL) st = st->t_next;
  if (st && st->t_item == T_QUAL) msg_fatal(1096);
  const bool isSigned = typeArith(st) == ARITH_SIGNED;
  const uint32_t bits = 8 * info.size;
  int64_t lo = 0, hi = 0;
  const bool checked = info.size != 4 && info.size < 8;
  if (checked) {
    lo = isSigned ? -(int64_t(1) << (bits - 1)) : 0;
    hi = isSigned ? (int64_t(1) << (bits - 1)) - 1 : (int64_t(1) << bits) - 1;
  }
  msg_setPosition(t->t_file, &t->t_line, nullptr, nullptr);
  TreeNode *n = t->t_right;
  while (n && n->t_op == OP_COMMA) {
    TreeNode *br = n->t_left;
    if (br && br->t_op == OP_CBRANCH && br->t_left && br->t_right) {
      if (br->t_left->t_op != OP_CONST) {
        msg(697);
      } else if (checked && (br->t_left->t_val < lo || br->t_left->t_val > hi)) {
        msg(696, static_cast<long>(br->t_left->t_val));
      } else {
        info.cases.push_back(SwitchCase{static_cast<uint64_t>(br->t_left->t_val) & maskFor(info.size),
                                        static_cast<uint32_t>(br->t_right->t_val), info.size});
      }
    }
    n = n->t_right;
  }
  if (n && n->t_op == OP_CONST) info.defLabel = static_cast<uint32_t>(n->t_val);
  info.offset = 0;
  info.base = 1;
  switchSort(info);
  SwitchInfo plan;
  if (!switchPlan(cg, info, plan)) {
    msg_once(1379);
    return;
  }
  if (anyNotInlinable(plan) && cg.whole.curFunc) cg.whole.curFunc->s_flags |= SF_NOINLINE;
  switchEmit(cg, plan);
}
