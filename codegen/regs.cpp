// Register sets and classes of the code selector: the line's register and
// class tables (shipped by the target, class lists copied per run so the
// target can edit them), the sets of registers, classes and masks, the
// choice of a register from a class, the per-statement temporary area, the
// register lists of pragmas and the texts naming registers and sets.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

// The class lists copied and the caches made, at the first question of a
// run (kept out of line: every question after it only tests the tables).
[[gnu::noinline, gnu::cold]] SelectState &makeReady(CodeGen &cg) {
  SelectState &s = cg.sel;
  const RegisterTables &t = target_reg_tables();
  s.tables = &t;
  // Class lists are indexed by class number less firstClass, while the three caches below are
  // indexed by the number itself, so a real register can use them too.
  s.classLists.assign(t.lastClass - t.firstClass + 1, {});
  for (uint32_t c = t.firstClass; c <= t.lastClass; ++c) {
    // Each class's members in one allocation.
    const uint16_t *first = t.classes[c - t.firstClass], *last = first;
    while (last && *last) ++last;
    // The source list ends at a zero. A class with no table entry, or an entry that starts with
    // zero, keeps an empty list.
    if (first != last) s.classLists[c - t.firstClass].assign(first, last);
  }
  // All ones, an empty set and -1 mean "not worked out yet". A result that happens to equal its
  // marker is still right, just derived again at each question.
  s.masks.assign(t.lastClass + 1, ~uint64_t{0});
  s.setOf.assign(t.lastClass + 1, RegisterSet{});
  s.hasTemp.assign(t.lastClass + 1, -1);
  return s;
}

inline SelectState &ready(CodeGen &cg) { return cg.sel.tables ? cg.sel : makeReady(cg); }

// Forgets what was derived from a class's list.
void classChanged(SelectState &s, uint32_t c) {
  // Call this after each edit of a class list, or the old answers stay in use. No other class's
  // mask goes stale, since maskOf takes real registers alone from a class list.
  s.masks[c] = ~uint64_t{0};
  s.setOf[c] = RegisterSet{};
  s.hasTemp[c] = -1;
  s.maskSets.clear();
}

// The low seven bits rank registers; temporaries rank last.
uint32_t rank(CodeGen &cg, uint32_t r) { return reg_isTemp(cg, r) ? 127 : reg_kind(cg, r) & 0x7F; }

}  // namespace

const RegisterTables &reg_tables(CodeGen &cg) { return *ready(cg).tables; }

bool reg_isReal(CodeGen &cg, uint32_t n) { return n >= 1 && n <= reg_tables(cg).lastReg; }
bool reg_isClass(CodeGen &cg, uint32_t n) {
  const RegisterTables &t = reg_tables(cg);
  return n >= t.firstClass && n <= t.lastClass;
}
// There is no upper bound: any number from tempBase up counts as a temporary.
bool reg_isTemp(CodeGen &cg, uint32_t n) { return n >= reg_tables(cg).tempBase; }

uint32_t reg_kind(CodeGen &cg, uint32_t n) { return reg_isReal(cg, n) ? reg_tables(cg).regs[n].kind : 0; }

std::vector<uint32_t> reg_parts(CodeGen &cg, uint32_t n) {
  std::vector<uint32_t> out;
  if (!reg_isReal(cg, n)) return out;
  for (const uint16_t *p = reg_tables(cg).partsOf(n); p && *p; ++p) out.push_back(*p);
  return out;
}

const std::vector<uint32_t> &class_members(CodeGen &cg, uint32_t c) {
  // The function returns a reference, so a number that is no class needs an empty list that
  // outlives the call. Don't edit a class while walking the list returned for it.
  static const std::vector<uint32_t> none;
  SelectState &s = ready(cg);
  return reg_isClass(cg, c) ? s.classLists[c - s.tables->firstClass] : none;
}

namespace {

// The mask of a register or class: a class's members', a compound
// register's parts', or the register's own bit.  Walks the tables and the
// class lists in place (no copies of the part lists).
uint64_t maskOf(SelectState &s, uint32_t n) {
  const RegisterTables &t = *s.tables;
  if (n == 0 || n > t.lastClass) return 0;
  if (s.masks[n] != ~uint64_t{0}) return s.masks[n];
  uint64_t m = 0;
  s.masks[n] = 0;  // a component list that loops ends here
  if (n >= t.firstClass) {
    for (uint32_t r : s.classLists[n - t.firstClass])
      if (r >= 1 && r <= t.lastReg) m |= maskOf(s, r);
  } else if (n <= t.lastReg) {
    // A register with a part list takes its mask from the parts alone; its own mask field is not
    // read.
    if (const uint16_t *p = t.partsOf(n))
      for (; *p; ++p) m |= maskOf(s, *p);
    else
      m = t.regs[n].mask;
  }
  return s.masks[n] = m;
}

}  // namespace

uint64_t reg_mask(CodeGen &cg, uint32_t n) { return maskOf(ready(cg), n); }

RegisterSet regset_of(CodeGen &cg, uint32_t n) {
  SelectState &s = ready(cg);
  const RegisterTables &t = *s.tables;
  RegisterSet out;
  if (n >= t.tempBase) {
    // add ignores numbers from kLimit (128) up, so a temporary that high gives an empty set.
    out.add(n);
    return out;
  }
  if (n == 0 || n > t.lastClass) return out;
  if (!s.setOf[n].empty()) return s.setOf[n];
  const uint64_t m = maskOf(s, n);
  // The set names registers without parts, so a compound register or a class appears as its
  // leaves. Any leaf sharing a mask bit is taken, and temporaries listed in a class are left out.
  for (uint32_t r = 1; r <= t.lastReg; ++r)
    if (!t.regs[r].parts && (t.regs[r].mask & m)) out.add(r);
  return s.setOf[n] = out;
}

RegisterSet regset_of_mask(CodeGen &cg, uint64_t mask) {
  SelectState &s = ready(cg);
  auto it = s.maskSets.find(mask);
  if (it != s.maskSets.end()) return it->second;
  const RegisterTables &t = *s.tables;
  RegisterSet out;
  for (uint32_t r = 1; r <= t.lastReg; ++r)
    if (!t.regs[r].parts && (t.regs[r].mask & mask)) out.add(r);
  DB_CHECK_TEXT(!out.empty(), "rs != NULL");
  return s.maskSets[mask] = out;
}

RegisterSet regset_real(CodeGen &cg, const RegisterSet &set) {
  // The set less every number from the first temporary up: one mask.
  const uint32_t base = reg_tables(cg).tempBase;
  // No temporary fits in a set when the first one lies past its limit.
  if (base >= RegisterSet::kLimit) return set;
  RegisterSet below;
  // The tests keep each shift below 64, as a wider one is undefined. With base 70 the low word is
  // kept whole and the high word is masked with 0x3F, leaving 64 to 69.
  below.w[0] = base >= 64 ? ~uint64_t{0} : (uint64_t{1} << base) - 1;
  below.w[1] = base > 64 ? (uint64_t{1} << (base - 64)) - 1 : 0;
  return set & below;
}

void regset_add_leaves(CodeGen &cg, RegisterSet &set, uint32_t r) {
  const std::vector<uint32_t> parts = reg_parts(cg, r);
  if (parts.empty()) {
    set.add(r);
    return;
  }
  // A register that lists itself among its parts would otherwise recurse without end.
  for (uint32_t p : parts)
    if (p != r) regset_add_leaves(cg, set, p);
}

bool regs_overlap(const RegisterSet &a, const RegisterSet &b) { return a.meets(b); }
bool reg_overlaps(CodeGen &cg, const RegisterSet &set, uint32_t n) { return set.meets(regset_of(cg, n)); }
bool regset_isEmpty(const RegisterSet &set) { return set.empty(); }

bool reg_available(CodeGen &cg, const RegisterSet &set, uint32_t n) {
  if (reg_isTemp(cg, n)) return true;
  if (n == 0) return false;
  if (set.has(n)) return true;
  const RegisterSet of = regset_of(cg, n);
  // The empty set lies inside every set, so without the first test a number that stands for no
  // register would count as available. For a class, all its leaves must be free, not just one
  // member's.
  return !of.empty() && of.inside(set);
}

int class_has_temp(CodeGen &cg, uint32_t n) {
  SelectState &s = ready(cg);
  if (n >= s.tables->tempBase) return 1;
  if (!reg_isClass(cg, n)) return 0;
  if (s.hasTemp[n] < 0) {
    // Zero is stored first, and the loop can only raise it to 1.
    s.hasTemp[n] = 0;
    for (uint32_t m : class_members(cg, n))
      if (m >= s.tables->tempBase) s.hasTemp[n] = 1;
  }
  return s.hasTemp[n];
}

int class_drop_temps(CodeGen &cg, uint32_t c) {
  if (!reg_isClass(cg, c)) return 0;
  SelectState &s = ready(cg);
  std::vector<uint32_t> &list = s.classLists[c - s.tables->firstClass];
  auto at = std::find_if(list.begin(), list.end(), [&](uint32_t m) { return m >= s.tables->tempBase; });
  // The cut runs from the first temporary to the end of the list, so a register listed after a
  // temporary goes as well. With no temporary nothing is erased, yet the result is still 1.
  list.erase(at, list.end());
  classChanged(s, c);
  return 1;
}

int class_remove_reg(CodeGen &cg, uint32_t c, uint32_t r) {
  // allReg can't be taken out of a class. The result is 1 only when a member was really removed.
  if (!reg_isClass(cg, c) || !reg_isReal(cg, r) || r == reg_tables(cg).allReg) return 0;
  SelectState &s = ready(cg);
  std::vector<uint32_t> &list = s.classLists[c - s.tables->firstClass];
  auto at = std::find(list.begin(), list.end(), r);
  if (at == list.end()) return 0;
  list.erase(at);
  classChanged(s, c);
  return 1;
}

uint32_t pick_reg(CodeGen &cg, const RegisterSet &free, uint32_t n) {
  const RegisterTables &t = reg_tables(cg);
  if (n >= t.tempBase) return n;
  if (n == 0 || n > t.lastClass) {
    DB_CHECK_TEXT(false, "class > 0 && class < MAXREG");
    return reg_available(cg, free, n) ? n : 0;
  }
  if (reg_isReal(cg, n)) return reg_available(cg, free, n) ? n : 0;
  if (!reg_isClass(cg, n)) return 0;
  const RegisterSet &used = cg.sel.funcUsed;
  uint32_t choice = 0;
  for (uint32_t m : class_members(cg, n)) {
    if (reg_isClass(cg, m)) {
      DB_CHECK_TEXT(false, "x < CLBASE");
      continue;
    }
    const bool temp = m >= t.tempBase;
    if (!temp && !reg_available(cg, free, m)) continue;
    if (!choice) {
      choice = m;
      continue;
    }
    // A temporary never displaces an earlier choice, and once a temporary is chosen no later
    // register displaces it, so its place in the list matters.
    if (temp || choice >= t.tempBase) continue;
    const uint32_t km = rank(cg, m), kc = rank(cg, choice);
    const bool cUsed = regset_of(cg, choice).inside(used), mUsed = regset_of(cg, m).inside(used);
    // The lower rank wins. On equal rank a register the function already uses beats one it
    // doesn't; otherwise the earlier member stays. Against an unused choice of rank 5, a used
    // member of rank 5 wins, but one of rank 6 loses.
    if (km < kc || (km == kc && !cUsed && mUsed)) choice = m;
  }
  return choice;
}

uint32_t pick_reg_in(CodeGen &cg, const RegisterSet &free, uint32_t n, const RegisterSet &wanted) {
  // A temporary is always available, whatever registers are wanted (as
  // alloc_reg takes it).
  if (wanted.empty() || reg_isTemp(cg, n)) return pick_reg(cg, free, n);
  if (reg_isClass(cg, n)) {
    // Members are tried one at a time, so list order decides here, not rank.
    for (uint32_t m : class_members(cg, n))
      if (!reg_isClass(cg, m))
        if (uint32_t r = pick_reg_in(cg, free, m, wanted)) return r;
    return 0;
  }
  // Sharing one leaf with the wanted set is enough here, whereas alloc_reg wants the register
  // wholly inside it.
  return regset_of(cg, n).meets(wanted) ? pick_reg(cg, free, n) : 0;
}

uint32_t alloc_reg(CodeGen &cg, const RegisterSet &free, const RegisterSet &near, const RegisterSet &wanted, uint32_t n,
                   bool cheapest) {
  SelectState &s = cg.sel;
  if (reg_isTemp(cg, n)) return n;
  if (!reg_isClass(cg, n) || (wanted.empty() && near.empty() && !cheapest)) {
    const uint32_t r = pick_reg(cg, free, n);
    // need gathers the registers that requests failed to get; it is added to, never cleared, here.
    if (!r) s.need |= regset_of(cg, n);
    return r;
  }
  // This is noted even if the loop below still succeeds with a temporary, which is exempt from the
  // wanted test.
  if (!wanted.empty() && !free.meets(wanted)) s.need |= wanted;
  uint32_t first = 0, best = 0;
  for (uint32_t m : class_members(cg, n)) {
    if (reg_isClass(cg, m)) continue;
    const uint32_t r = pick_reg(cg, free, m);
    if (!r) continue;
    if (!wanted.empty() && !reg_isTemp(cg, r) && !regset_of(cg, r).inside(wanted)) continue;
    if (cheapest) {
      // Equal ranks go to the later member: ranks 3, 5, 3 give the third. near plays no part in
      // this mode.
      if (!best || rank(cg, r) <= rank(cg, best)) best = r;
      continue;
    }
    if (!first) {
      first = r;
      if (near.empty()) break;
    }
    if (!near.empty() && regset_of(cg, r).meets(near)) {
      // The first candidate to meet near ends the search, but it loses to the first fit if that
      // has a strictly lower rank: 2 against 4 returns the first fit, 4 against 4 the near one.
      best = rank(cg, first) < rank(cg, r) ? first : r;
      break;
    }
  }
  // Reached without a best when near is empty or no candidate met it; the first fit then serves.
  if (!cheapest && !best) best = first;
  if (!best) s.need |= regset_of(cg, n);
  return best;
}

uint32_t alloc_temp(CodeGen &cg, const TreeNode *node, uint32_t n) {
  SelectState &s = ready(cg);
  const uint32_t base = s.tables->tempBase;
  // A number above base carries its size: base + 3 asks for three units. With tempOffset at 2 that
  // returns base + 2 and leaves the offset at 5. Otherwise the node's size counts, at least 1.
  uint32_t size = n > base ? n - base : 0;
  if (n <= base) size = node ? std::max<uint32_t>(1, node_size(node)) : 1;
  const uint32_t at = s.tempOffset;
  s.tempOffset += size;
  s.tempMax = std::max(s.tempMax, s.tempOffset);
  return base + at;
}

// Numbers handed out before are given out again after this. tempMax stays, so it keeps the largest
// extent reached.
void temp_reset(CodeGen &cg) { cg.sel.tempOffset = 0; }

RegisterSet parse_reg_list(CodeGen &cg, const char *text) {
  const RegisterTables &t = reg_tables(cg);
  RegisterSet out;
  if (!text) return out;
  const char *p = text;
  // Both scans test *p before strchr, which also finds the terminating zero and would let the
  // first scan run off the text.
  while (*p) {
    while (*p && std::strchr(", \t\n]", *p)) ++p;
    const char *start = p;
    while (*p && !std::strchr(", \t\n]", *p)) ++p;
    if (p == start) continue;
    const std::string word(start, static_cast<size_t>(p - start));
    uint32_t found = 0;
    for (uint32_t r = 1; r <= t.lastReg && !found; ++r) {
      if (t.regs[r].kind >= 128 || !t.regs[r].name[0]) continue;
      if (strcasecmp(t.regs[r].name, word.c_str()) == 0) found = r;
    }
    // A compound register enters the set as its leaves, the form regset_of also gives. An unknown
    // word is reported and the rest of the list is still read.
    if (found) regset_add_leaves(cg, out, found);
    else msg(749, word.c_str());
  }
  return out;
}

std::string reg_name(CodeGen &cg, uint64_t n) {
  const RegisterTables &t = reg_tables(cg);
  char buf[40];
  if (n >= t.firstClass && n <= t.lastClass) {
    std::string out = "(";
    bool firstMember = true;
    for (uint32_t m : class_members(cg, static_cast<uint32_t>(n))) {
      if (!firstMember) out += "|";
      firstMember = false;
      out += reg_name(cg, m);
    }
    return out + ")";
  }
  if (n >= 1 && n <= t.lastReg) return t.regs[n].name;
  if (n == t.tempBase) return "TEMPREG";
  if (n > t.tempBase && n <= 65535) {
    std::snprintf(buf, sizeof buf, "TEMPREG%llu", static_cast<unsigned long long>(n - t.tempBase));
    return buf;
  }
  // What is left below tempBase, zero included, is printed as bare hex; numbers above 65535 get a
  // U in front.
  if (n < t.tempBase) {
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(n));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "U%llX", static_cast<unsigned long long>(n));
  return buf;
}

std::string regset_name(CodeGen &cg, const RegisterSet &set) {
  const RegisterTables &t = reg_tables(cg);
  if (set.empty()) return "[]";
  // Counting down means that of several registers with the same set, the highest number gives the
  // name.
  for (uint32_t r = t.lastReg; r >= 1; --r)
    if (regset_of(cg, r) == set) {
      std::string one = "[";
      one += reg_name(cg, r);
      one += ']';
      return one;
    }
  std::vector<uint32_t> m;
  for (uint32_t r = 0; r < RegisterSet::kLimit; ++r)
    if (set.has(r)) m.push_back(r);
  auto nameOf = [&](uint32_t r) {
    if (r < t.tempBase) return reg_name(cg, r);
    std::string temp = "T";
    temp += std::to_string(r - t.tempBase);
    return temp;
  };
  constexpr size_t kLong = 329;
  std::string out = "[";
  size_t i = 0;
  while (i < m.size()) {
    // The length is tested before a name is added, so the text can pass the limit by one name.
    if (out.size() >= kLong) {
      out += "+more...";
      break;
    }
    if (i) out += "+";
    out += nameOf(m[i]);
    size_t j = i;
    while (j + 1 < m.size() && m[j + 1] == m[j] + 1) ++j;
    if (j > i) {
      if (out.size() >= kLong) {
        out += "+more...";
        break;
      }
      // Two neighbours are joined by a plus and a longer run by a dash: members 4, 5, 6 and 9
      // print as the names of 4-6+9, members 4 and 5 as 4+5.
      out += j - i == 1 ? '+' : '-';
      out += nameOf(m[j]);
    }
    i = j + 1;
  }
  return out + "]";
}
