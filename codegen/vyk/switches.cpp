// The switch strategies of the 12/14-bit devices: a chain of XOR tests, a
// direct jump table of long jumps, a 256-entry jump table, and the ranged
// tables (plain, doubled with padding, and placed right after the jump).
// Each row prices a switch and writes its code; the core's planner chooses.
#include <cstring>
#include <map>

#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/switchplan.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

uint32_t lo(const SwitchInfo &s) { return static_cast<uint32_t>(s.min & 255); }
uint32_t hi(const SwitchInfo &s) { return static_cast<uint32_t>(s.max & 255); }

// Loads the byte of a wider selector that this switch decides on; a
// one-byte selector is already in W.
void loadSelector(CodeGen &cg, const SwitchInfo &s) {
  const TreeNode *t = s.tree;
  if (!t) return;
  const TreeNode *sel = t->t_op == OP_SWITCH && t->t_left ? t->t_left : t;
  if (!sel->t_type || typeSizeof(sel->t_type) <= 1) return;
  if (sel->t_op != OP_ID || !sel->t_sym) {
    DB_CHECK_TEXT(false, "switch selector is a plain object");
    return;
  }
  const VarSpace *sp = sel->t_sym->s_space;
  const int bank = sp ? sp->v_bank : -1;
  vyk_selectBank(cg, bank);
  // The offset counts units of size bytes, so offset 1 with size 1 reads the object's second byte.
  asm_printf(cg, "\tmovf\t(%s+%u),w\n", sel->t_sym->s_basename, s.offset * s.size);
}

void gotoLabel(CodeGen &cg, const char *px, uint32_t label) { asm_printf(cg, "\tgoto\t%sl%u\n", px, label); }

std::map<uint32_t, uint32_t> labelsByValue(const SwitchInfo &s) {
  std::map<uint32_t, uint32_t> m;
  // Keys are low bytes, the form in which the table writers look them up. emplace keeps what is
  // already there, so of two cases with the same low byte the earlier label wins.
  for (const SwitchCase &c : s.cases) m.emplace(static_cast<uint32_t>(c.value & 255), c.label);
  return m;
}

// ---- simple_byte ----------------------------------------------------------------
bool simple_cost(CodeGen &cg, SwitchInfo &s) {
  const size_t n = s.cases.size();
  // Each case costs xorlw, skipnz and goto, and the default one more goto: 10 cases take 31. With
  // 256 cases simple_emit leaves out the last xorlw and skipnz and the default goto, hence 769 - 3
  // = 766.
  s.instructions = n == 256 ? 766 : static_cast<uint32_t>(3 * n + 1);
  s.cycles = s.instructions / 2 + 1;
  const SymbolRecord *f = cg.target->prog.curFunc;
  return !(f && (f->s_flags & SF_ABSADDR));  // not in absolute text
}

void simple_emit(CodeGen &cg, SwitchInfo &s) {
  // W carries the selector XORed with the last case tested, so each xorlw takes out the previous
  // value and puts in the next. For cases 3 and 5 the operands are 3^0 and 5^3; after the second,
  // W is selector^5, which is zero just for 5. Nothing between two tests may change W.
  const char *px = vyk_levelPrefix(cg);
  if (s.size != 1) DB_CHECK_TEXT(false, "ip->size == 1");
  if (s.cases.empty()) {
    gotoLabel(cg, px, s.defLabel);
    return;
  }
  loadSelector(cg, s);
  asm_printf(cg, "\tasmopt push\n\tasmopt off\n");
  const bool full = s.cases.size() == 256;
  uint32_t previous = 0;
  for (size_t i = 0; i < s.cases.size(); ++i) {
    const SwitchCase &c = s.cases[i];
    // Once 255 distinct byte values have failed, the last one needs no test and its goto ends the
    // chain.
    if (!(full && i == 255)) {
      asm_printf(cg, "\txorlw\t%llu^%u\t; case %llu\n", static_cast<unsigned long long>(c.value & 255), previous & 255,
                 static_cast<unsigned long long>(c.value));
      asm_printf(cg, "\tskipnz\n");
    }
    gotoLabel(cg, px, c.label);
    previous = static_cast<uint32_t>(c.value);
  }
  if (!full) gotoLabel(cg, px, s.defLabel);
  asm_printf(cg, "\tasmopt pop\n");
}

// ---- direct_byte ------------------------------------------------------------------
uint32_t directPageBits(CodeGen &cg) {
  // The result p makes a long jump count as p + 1 words. Pages hold 2048 words: a size of 8192
  // gives 8191 >> 11 = 3, which is two bits. An enhanced device needs one extra word at most.
  const uint64_t words = cg.chip ? cg.chip->c_romsize : 0;
  if (vyk_traits(cg).enhanced) return words > 2048 ? 1 : 0;
  return words ? vyk_bitLength((words - 1) >> 11) : 0;
}

bool direct_cost(CodeGen &cg, SwitchInfo &s) {
  const ArchTraits &a = vyk_traits(cg);
  if (a.baseline || s.cases.empty()) return false;
  // kBase counts the instructions direct_emit writes to scale the index for each p, such as clrc,
  // rlf, addwf and addlw for p = 2. A changed sequence there needs a changed entry here.
  static constexpr uint32_t kBase[6] = {2, 3, 4, 4, 6, 6};
  const uint32_t p = directPageBits(cg);
  if (!a.enhanced && p > 5) return false;
  // One long jump for each value from min to max. With p = 2, min 3 and max 12 on a device that is
  // not enhanced, the table has 3 * 10 = 30 words, the cycles are 4 + 3 + 4 = 11 and the
  // instructions 41.
  const uint32_t words = (p + 1) * (((hi(s) - lo(s)) & 255) + 1);
  // direct_emit adds the index to the low address byte without passing a carry to pclath, so the
  // table has to fit in one 256-word block.
  if (words > 256) return false;
  s.cycles = (a.enhanced ? 2 : kBase[p]) + (lo(s) ? 3 : 0) + (hi(s) != 255 ? 4 : 0);
  s.instructions = s.cycles + words;
  return true;
}

void direct_emit(CodeGen &cg, SwitchInfo &s) {
  const ArchTraits &a = vyk_traits(cg);
  const char *px = vyk_levelPrefix(cg);
  const char *r = a.tableReg;
  const uint32_t p = directPageBits(cg);
  const uint32_t l = lo(s), h = hi(s);
  if (!a.enhanced && p > 5) return;
  loadSelector(cg, s);
  const uint32_t L = vyk_newLabel(cg);
  // Adding -min leaves carry clear when the selector is below min: with min 3, selector 2 gives
  // 255 without carry and goes to the default, while 5 gives index 2 with carry.
  if (l) asm_printf(cg, "\taddlw\t-%u\n\tskipc\ngoto %sl%u\n", l, px, s.defLabel);
  asm_printf(cg, "\tmovwf %s\n", r);
  // Carry is set once the index reaches the number of values. For 3 to 12 that is 10, so index 9
  // passes and 10 goes to the default. W is overwritten here; the scaling below reads the index
  // from the table register.
  if (h < 255) asm_printf(cg, "\tmovlw\t%d\n\tsubwf\t%s,w\nskipnc\ngoto %sl%u\n", static_cast<int>(1 - l + h), r, px, s.defLabel);
  if (a.enhanced) asm_printf(cg, "movlp high(%sS%u)\n", px, L);
  else asm_printf(cg, "movlw high(%sS%u)\nmovwf pclath\n", px, L);
  // Each case multiplies the index i by p + 1 and adds the table's low address. For p = 4, W keeps
  // i while the register becomes 4i, giving 5i; for p = 5, 2i + 4i gives 6i. One clrc serves two
  // rotates because the 256-word limit keeps i so small that the first rotate shifts out a zero.
  switch (p) {
    case 0: asm_printf(cg, "\tmovlw low(%sS%u)\n\taddwf %s,w\n", px, L, r); break;
    case 1:
      if (a.enhanced) asm_printf(cg, "\tlslf %s,w\n", r);
      else asm_printf(cg, "\tclrc\n\trlf %s,w\n", r);
      asm_printf(cg, "\taddlw low(%sS%u)\n", px, L);
      break;
    case 2: asm_printf(cg, "\tclrc\n\trlf %s,w\n\taddwf %s,w\n\taddlw low(%sS%u)\n", r, r, px, L); break;
    case 3: asm_printf(cg, "\tclrc\n\trlf %s,f\n\trlf %s,w\n\taddlw low(%sS%u)\n", r, r, px, L); break;
    case 4:
      asm_printf(cg, "\tmovf %s,w\n\tclrc\n\trlf %s,f\n\trlf %s,f\n\taddwf %s,w\n\taddlw low(%sS%u)\n", r, r, r, r, px, L);
      break;
    case 5:
      asm_printf(cg, "\tclrc\n\trlf %s,f\n\tmovf %s,w\n\trlf %s,f\n\taddwf %s,w\n\taddlw low(%sS%u)\n", r, r, r, r, px, L);
      break;
    default: msg(686, static_cast<int>(p)); break;
  }
  asm_printf(cg, "\tmovwf pc\n");
  vyk_psect(cg, 10, cg.target->prog.swtextCounter++);
  asm_printf(cg, "%sS%u:\n", px, L);
  const auto labels = labelsByValue(s);
  // Values between the cases get a jump to the default, so that the scaled index finds an entry
  // for each value.
  for (uint32_t v = l; v <= h; ++v) {
    auto it = labels.find(v);
    asm_printf(cg, "\tljmp\t%sl%u\n", px, it != labels.end() ? it->second : s.defLabel);
  }
  const SymbolRecord *f = cg.target->prog.curFunc;
  // Output is now in the table's psect, so the code after the switch has to be led back to the
  // function's own.
  if (f) {
    cg.target->prog.curPsect.clear();  // forced
    vyk_textPsect(cg, f);
  }
}

// ---- search_byte --------------------------------------------------------------------
bool search_cost(CodeGen &, SwitchInfo &) { return false; }
void search_emit(CodeGen &, SwitchInfo &) {}

// ---- the jump tables --------------------------------------------------------------------
void tableWriter(CodeGen &cg, SwitchInfo &s, bool ranged, bool doubled, bool far) {
  const ArchTraits &a = vyk_traits(cg);
  if (a.baseline) return;
  const char *px = vyk_levelPrefix(cg);
  const char *r = a.tableReg;
  const uint32_t l = lo(s), h = hi(s);
  loadSelector(cg, s);
  const uint32_t L = vyk_newLabel(cg);
  // A ranged table has neither a lower nor an upper test, so its selector must already lie within
  // 0 to max.
  if (!ranged && l) asm_printf(cg, "\taddlw\t-%u\n\tskipc\ngoto %sl%u\n", l, px, s.defLabel);
  asm_printf(cg, "\tasmopt push\n\tasmopt off\n");
  if (doubled) {
    if (a.enhanced) asm_printf(cg, "\tlslf wreg,w\n");
    else asm_printf(cg, "\tmovwf %s\naddwf %s,w\n", r, r);
  }
  // The short forms jump relative to pc, so the table must follow at once. The long form builds
  // the address and passes a carry to pclath: low byte 0xF0 plus index 0x20 leaves 0x10 and raises
  // pclath by one, so that table may cross a 256-word boundary.
  if (ranged && !far) asm_printf(cg, a.enhanced ? "\tbrw\n" : "\taddwf pc\n");
  else if (ranged && a.enhanced && h < 127) asm_printf(cg, "\tbrw\n");
  else
    asm_printf(cg, "\tmovwf %s\n\tmovlw high(%sS%u)\n\tmovwf pclath\n\tmovlw low(%sS%u)\n\taddwf %s,w\n\tskipnc\nincf pclath\n\tmovwf pc\n",
               r, px, L, px, L, r);
  asm_printf(cg, "%sS%u:\n", px, L);
  const auto labels = labelsByValue(s);
  // Running on to 255 is what spares the unranged table an upper test.
  const uint32_t last = ranged ? h : 255;
  for (uint32_t v = l; v <= last; ++v) {
    auto it = labels.find(v);
    // A doubled entry is two words in both branches below, the stride that the doubled index
    // relies on.
    if (!doubled) {
      gotoLabel(cg, px, it != labels.end() ? it->second : s.defLabel);
    } else if (it != labels.end()) {
      gotoLabel(cg, px, it->second);
      asm_printf(cg, "\tgoto\t%sl%u\t;switch padding\n", px, s.defLabel);
    } else {
      asm_printf(cg, "\tnop\t;switch padding\n");
      gotoLabel(cg, px, s.defLabel);
    }
  }
  asm_printf(cg, "\tasmopt pop\n");
}

bool jumptable_cost(CodeGen &cg, SwitchInfo &s) {
  if (vyk_traits(cg).baseline) return false;
  // The 3 extra for a min above 0 are the addlw, skipc and goto of the lower test.
  s.instructions = lo(s) ? 263 : 260;
  s.cycles = lo(s) ? 9 : 6;
  return true;
}
void jumptable_emit(CodeGen &cg, SwitchInfo &s) { tableWriter(cg, s, false, false, true); }

// The extra cycles of the jump into a far ranged table.
uint32_t farJumpCycles(CodeGen &cg, const SwitchInfo &s) {
  // 127 is also the bound at which tableWriter gives up brw for the computed address; the two
  // tests must agree.
  if (vyk_traits(cg).enhanced) return hi(s) >= 127 ? 4 : 2;
  return 4;
}

// min must be 0 because tableWriter subtracts nothing for a ranged table.
bool rangeUsable(CodeGen &cg, const SwitchInfo &s) { return !vyk_traits(cg).baseline && s.min == 0 && !s.cases.empty(); }

bool rangetable_cost(CodeGen &cg, SwitchInfo &s) {
  if (!rangeUsable(cg, s)) return false;
  s.instructions = hi(s) - lo(s) + 5;
  s.cycles = 2 + farJumpCycles(cg, s);
  return true;
}
void rangetable_emit(CodeGen &cg, SwitchInfo &s) { tableWriter(cg, s, true, false, true); }

bool spacedrange_cost(CodeGen &cg, SwitchInfo &s) {
  if (!rangeUsable(cg, s)) return false;
  const bool mid = !vyk_traits(cg).enhanced;
  s.instructions = 2 * (hi(s) - lo(s)) + 7 + (mid ? 1 : 0);
  s.cycles = (mid ? 5 : 4) + farJumpCycles(cg, s);
  return true;
}
void spacedrange_emit(CodeGen &cg, SwitchInfo &s) { tableWriter(cg, s, true, true, true); }

bool locatedrange_cost(CodeGen &cg, SwitchInfo &s) {
  if (!rangeUsable(cg, s)) return false;
  s.instructions = hi(s) - lo(s) + 1;
  s.cycles = 3;
  return true;
}
void locatedrange_emit(CodeGen &cg, SwitchInfo &s) { tableWriter(cg, s, true, false, false); }

// name, widths, bit, fixed timing, last resort, listed, inlinable, cost, emit
constexpr SwitchStrategy kStrategies[] = {
    {"simple_byte", 1, 0x2, false, false, true, true, simple_cost, simple_emit},
    {"direct_byte", 1, 0x8, true, false, true, false, direct_cost, direct_emit},
    {"search_byte", 1, 0x4, false, false, true, true, search_cost, search_emit},
    {"jumptable", 1, 0x80, true, true, true, false, jumptable_cost, jumptable_emit},
    {"rangetable", 1, 0x100, true, true, false, false, rangetable_cost, rangetable_emit},
    {"spacedrange", 1, 0x200, true, true, false, false, spacedrange_cost, spacedrange_emit},
    {"locatedrange", 1, 0x400, true, true, false, false, locatedrange_cost, locatedrange_emit},
};

}  // namespace

std::vector<const SwitchStrategy *> switch_strategies(CodeGen &) {
  // The pointers refer to the constant table, so they stay valid for the whole run.
  std::vector<const SwitchStrategy *> rows;
  for (const SwitchStrategy &s : kStrategies) rows.push_back(&s);
  return rows;
}
