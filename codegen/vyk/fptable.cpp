// Function-pointer tables of the baseline and mid-range devices: a function
// pointer is a one-byte index into a jump table of its interrupt level; an
// indirect call loads the index into W and calls the table head, which adds
// W to the program counter, and entry 0 traps calls through a null pointer.
// The address-taken functions are collected as their code is written, in
// groups of the copies of one C function, and the tables are written at the
// end of the output.
#include <algorithm>

#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/kvdebug.h"

namespace {

// Larger groups first, then the group made later first.
bool groupBefore(const ProgramState::FpGroup &a, const ProgramState::FpGroup &b) {
  if (a.members.size() != b.members.size()) return a.members.size() > b.members.size();
  return a.serial > b.serial;
}

void noEntries(CodeGen &cg, const char *p) {
  asm_printf(cg, "\tglobal\t%sfpbase\n%sfpbase\tequ\t0\nglobal\t%sfptable\n%sfptable:\n\tgoto %sfptable\t;no entries\n", p, p,
             p, p, p);
}

void fileLine(CodeGen &cg) { asm_printf(cg, "\tfile \"\"\n\tline\t#\n"); }

// The head of a level's table: the page set-up and the null-pointer trap.
void emit_func_ptr_table(CodeGen &cg, const char *p) {
  const ArchTraits &a = vyk_traits(cg);
  asm_printf(cg, "\tglobal\t%sfptable,__%sfptable\n__%sfptable:\n%sfptable:\n", p, p, p, p);
  if (a.enhanced) {
    asm_printf(cg, "\tmovlp high(%sfptable)\n", p);
  } else if (a.midrange) {
    asm_printf(cg, "\tmovwf (btemp+1)&07Fh\n\tmovlw high(%sfptable)\n\tmovwf pclath\n\tmovf (btemp+1)&07Fh,w\n", p);
    cg.target->btempUsed = true;
  }
  asm_printf(cg, "\taddwf pc\n");
  asm_printf(cg, "\tglobal\t%sfpbase\n%sfpbase:\n", p, p);
  asm_printf(cg, "\tgoto %sfpbase\t; Call via a null pointer and you will get stuck here.\n", p);
}

}  // namespace

uint32_t fptable_add(CodeGen &cg, SymbolRecord *f) {
  if (!f || !(f->s_track & TR_ADDR)) {
    DB_CHECK_TEXT(false, "pp != NULL && (pp->s_track & T_ADDR)");
    return 0;
  }
  if (vyk_traits(cg).enhanced) return 1;
  ProgramState &p = cg.target->prog;
  p.fpGroupsMade = true;
  // Both the function start and every use of the function's address add
  // it: a function already in a group keeps its one entry.
  bool present = false;
  for (const ProgramState::FpGroup &g : p.fpGroups)
    present = present || std::find(g.members.begin(), g.members.end(), f) != g.members.end();
  ProgramState::FpGroup group;
  if (present) {
  } else if (f->s_copies.empty()) {
    if (f->s_levels == 0) f->s_levels = 1;
    group.members.push_back(f);
  } else {
    auto first = std::find_if(f->s_copies.begin(), f->s_copies.end(), [](SymbolRecord *c) { return c != nullptr; });
    if (first != f->s_copies.end() && *first == f)
      for (SymbolRecord *c : f->s_copies)
        if (c) group.members.push_back(c);
  }
  if (!group.members.empty()) {
    group.serial = ++p.fpSerial;
    auto at = std::upper_bound(p.fpGroups.begin(), p.fpGroups.end(), group, groupBefore);
    p.fpGroups.insert(at, group);
  }
  if (vyk_namedByB(cg, f)) {
    p.fpLevels |= f->s_levels;
    return f->s_levels;
  }
  return 0;
}

void fptable_writeAll(CodeGen &cg) {
  ProgramState &p = cg.target->prog;
  if (!p.fpGroupsMade) {
    if (p.fpLevels) noEntries(cg, vyk_levelPrefix(cg));
    return;
  }
  p.fpLevels |= 1;
  const bool anyLevel = (cg.opt.stackModel & (STACK_HYBRID | STACK_REENTRANT)) != 0;
  // Entries per level: a function, or null for a placeholder.
  std::vector<std::pair<uint32_t, std::vector<SymbolRecord *>>> levels;
  for (uint32_t n = 0; n < 16; ++n) {
    const uint32_t mask = 1u << n;
    if (!(p.fpLevels & mask)) continue;
    std::vector<SymbolRecord *> entries;
    uint32_t real = 0;
    for (const ProgramState::FpGroup &g : p.fpGroups) {
      SymbolRecord *pick = nullptr;
      for (SymbolRecord *m : g.members) {
        if (anyLevel || (m->s_levels & mask)) {
          pick = m;
          break;
        }
      }
      entries.push_back(pick);
      if (pick) ++real;
    }
    const char *prefix = vyk_maskName(mask);
    asm_printf(cg, "\tglobal\t%sfptotal\n%sfptotal equ %u\n", prefix, prefix, real);
    while (!entries.empty() && !entries.back()) entries.pop_back();
    levels.emplace_back(mask, std::move(entries));
  }
  fileLine(cg);
  vyk_psect(cg, 16);
  const ArchTraits &a = vyk_traits(cg);
  for (auto &[mask, entries] : levels) {
    const char *px = vyk_maskName(mask);
    if (entries.empty()) {
      noEntries(cg, px);
      continue;
    }
    emit_func_ptr_table(cg, px);
    for (size_t i = 0; i < entries.size(); ++i) {
      SymbolRecord *f = entries[i];
      if (f && (f->s_track & TR_UNUSED)) {
        asm_printf(cg, "fp_%s equ 0\n", f->s_basename);
        continue;
      }
      fileLine(cg);
      if (!f) {
        asm_printf(cg, "fp_%su%zu:\n\tljmp\tfp_%su%zu\t; unused\n", px, i, px, i);
        continue;
      }
      asm_printf(cg, "fp_%s:\n", f->s_basename);
      if (a.baseline && (f->s_track & TR_ENTRYSTUB) && !vyk_tableCall(f) && !vyk_isMain(f))
        asm_printf(cg, "entry_%s:\n\tglobal\tentry_%s\n", f->s_basename, f->s_basename);
      asm_printf(cg, "\tljmp\t%s\n", f->s_basename);
    }
    asm_printf(cg, "\tglobal __end_of__%sfptable\n\t__end_of__%sfptable:\n", px, px);
    asm_printf(cg, "\tglobal __size_of__%sfptable\n\t__size_of__%sfptable\tequ\t__end_of__%sfptable-__%sfptable\n", px, px,
               px, px);
  }
  p.fpGroups.clear();
  p.fpGroupsMade = false;
}
