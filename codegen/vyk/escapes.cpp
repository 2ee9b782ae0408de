// The 12/14-bit target's template escapes: the dispatch over escape
// numbers, the operand text escapes (literal or file-register forms,
// names, masks, type descriptors, line comments) and the bank-selection
// and known-state escapes (selections, bank bits, forgetting at merge
// points and after calls, and the known state recorded at labels).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/vyk/copies.h"
#include "codegen/vyk/compare.h"
#include "codegen/vyk/calls.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/shifts.h"
#include "codegen/vyk/indirect.h"
#include "codegen/vyk/placement.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

// Carries out the numbered escapes met while a code template is written. emit_extraspecial sends
// each number to a small action here, which prints operand text, selects a bank or records and
// forgets known state, or to the module for comparisons, shifts, copies, indirect access or calls.
// The actions share the known facts in cg.tmpl and the label facts and bank state in EscapeState.
// Facts stored at a label by labelPut are used by labelGet to bring a jump to it into the same
// bank. The register and temporary operands at the end select their bank before their text is
// printed.
EscapeState &es(CodeGen &cg) { return cg.target->esc; }


// Finds the pattern chosen for a tree at one level. Levels above 8, an index of 0 or less and an
// index past the table all give null, so callers must expect to find no pattern.
const PatternRecord *recordAt(CodeGen &cg, const TreeNode *t, uint32_t level) {
  if (!cg.patterns || !t || level > 8) return nullptr;
  const int16_t p = t->t_pat[level];
  return p > 0 && static_cast<uint32_t>(p) < cg.patterns->recordCount ? &cg.patterns->records[p] : nullptr;
}

uint32_t sizeOf(const TreeNode *t) { return t && t->t_type ? typeSizeof(t->t_type) : 0; }

// Every known-state fact but the ones a merge point keeps.
void forgetAllButKept(CodeGen &cg) { facts_forget(cg, ~KS_KEEP); }

bool stackBased(const SymbolRecord *f) { return f && (f->s_track & TR_STACKED); }

// A stack-based function uses key 1 at every level. Others use their level mask, which keeps the
// facts of equally numbered labels apart between levels.
uint32_t levelKey(CodeGen &cg) { return stackBased(cg.tmpl.func) ? 1u : cg.tmpl.levelMask; }

// ---- operand text ----------------------------------------------------------------
void literalForm(CodeGen &cg, TreeNode *node, uint32_t level, const char *literal, const char *reg) {
  // Lets one template serve both operand forms. With "lw" and "wf", for instance, a template's
  // "add" ends as addlw for a constant address and as addwf for a register.
  asm_printf(cg, "%s", tree_isConstAddr(cg, node, level) ? literal : reg);
}

// Whether the operand names a special function register at a fixed
// address inside one of the --volsfrs= ranges.
bool volatileSfr(CodeGen &cg, const TreeNode *t) {
  if (cg.opt.volsfrs.empty()) return false;
  static const uint32_t kPlus = static_cast<uint32_t>(icodeKeyword("+"));
  // Bounded by the tree height.
  while (t && (t->t_op == OP_ADDR || t->t_op == OP_STAR || t->t_op == kPlus || t->t_op == tmplop::BITFIELD))
    t = t->t_left;
  if (!t || (t->t_op != OP_ID && t->t_op != OP_CONST) || !t->t_sym) return false;
  const SymbolRecord *s = t->t_sym;
  // The symbol must lie in space 1 and carry one of the two flags, otherwise its address is not
  // compared.
  if (!s->s_space || s->s_space->v_spaceno != 1 || !(s->s_flags & (SF_ABSADDR | 0x400000))) return false;
  uint64_t a = s->s_address;
  // Bit symbols count their address in bits, so bit address 24 is looked up as byte 3.
  if (s->s_type && typeArith(s->s_type) == ARITH_BIT) a /= 8;
  for (const auto &[lo, hi] : cg.opt.volsfrs) {
    // The search stops at the first range that starts above the address, so the ranges must be in
    // ascending order. With 5-7 and 16-18, address 9 passes the first and stops at the second.
    if (lo > a) return false;
    if (hi >= a) return true;
  }
  return false;
}

// The text is left in cg.tmpl.comment and not printed here. A match in the --volsfrs= ranges takes
// precedence over the volatile qualifier.
void lineComment(CodeGen &cg, const TreeNode *node) {
  if (volatileSfr(cg, node)) cg.tmpl.comment = "volsfr";
  else if (node->t_type && (typeQuals(node->t_type) & Q_VOLATILE)) cg.tmpl.comment = "volatile";
}

// Takes the first bit-field node down the left side. A tree without one prints nothing, and a node
// without a symbol prints 0.
void bitfieldWidth(CodeGen &cg, const TreeNode *node) {
  // Bounded by the tree height.
  for (const TreeNode *t = node; t; t = t->t_left)
    if (t->t_op == tmplop::BITFIELD) {
      asm_printf(cg, "%d", t->t_sym ? static_cast<int>(t->t_sym->s_bitwidth) : 0);
      return;
    }
}

void typeDescriptor(CodeGen &cg, const TreeNode *node) {
  const TreeNode *x = node->t_left;
  if (!x || !x->t_type) return;
  const TypeRecord *u = typeUnqual(x->t_type);
  uint32_t d = 0;
  const bool pointer = u && u->t_item == T_PTR;
  if (pointer) d |= 0x20;
  // Pointers are unsigned.
  const uint8_t cls = pointer ? uint8_t{ARITH_UNSIGNED} : typeArith(x->t_type);
  if (cls == ARITH_UNSIGNED) d |= 0x10;
  if (cls == ARITH_FLOAT) d |= 8;
  // The low bits hold the size less one. A 2-byte unsigned value gives 0x10 + 1, printed 011h, a
  // 2-byte pointer gives 031h, and a bit gives 00h. The leading 0 keeps a value that starts with a
  // letter readable as a number.
  if (cls != ARITH_BIT) d |= sizeOf(x) ? sizeOf(x) - 1 : 0;
  asm_printf(cg, "0%Xh", d);
}

// ---- labels ----------------------------------------------------------------------
void labelPut(CodeGen &cg, TreeNode *t) {
  if (cg.suppressOutput || !t) return;
  const KnownState &k = cg.tmpl.facts;
  LabelFacts f{t, k.known, k.values};
  if (!cg.tmpl.func) return;
  const uint32_t key = levelKey(cg);
  if (kvdebug_tracing())
    tracef(__FILE__, __LINE__, "%s: tp=%p t_val=%lld intlevel=%u facts=%llX/%llX", "label_facts_tab_put",
           static_cast<void *>(t),
                    static_cast<long long>(t->t_val), cg.tmpl.levelMask, static_cast<unsigned long long>(f.mask),
                    static_cast<unsigned long long>(f.values));
  // The facts are copied, and a later label with the same number and level key replaces the entry.
  es(cg).labelFacts[{t->t_val, key}] = f;
}

// Does nothing unless facts were recorded for the label at this level. It does not adopt them, it
// only selects the bank they imply.
void labelGet(CodeGen &cg, TreeNode *t, uint32_t level) {
  if (cg.suppressOutput || !t) return;
  const int32_t current = bank_current(cg);
  if (!cg.tmpl.func || es(cg).labelFacts.empty()) return;
  const uint32_t key = levelKey(cg);
  auto it = es(cg).labelFacts.find({t->t_val, key});
  if (it == es(cg).labelFacts.end()) return;
  const LabelFacts &f = it->second;
  if (kvdebug_tracing())
    tracef(__FILE__, __LINE__, "%s: np=%p t_val=%lld intlevel=%u facts=%llX/%llX", "label_facts_tab_get",
           static_cast<void *>(f.node),
                    static_cast<long long>(t->t_val), cg.tmpl.levelMask, static_cast<unsigned long long>(f.mask),
                    static_cast<unsigned long long>(f.values));
  KnownState &k = cg.tmpl.facts;
  const uint64_t known = k.known, values = k.values;
  // The label's facts are swapped in just long enough for bank_current to say which bank they
  // mean. Both fields are put back before bank_select runs, so that the selection starts from what
  // holds here.
  k.known = f.mask;
  k.values = f.values;
  const int32_t then = bank_current(cg);
  k.known = known;
  k.values = values;
  // No selection is needed if the label's bank was unknown or is already current.
  if (then != BANK_UNKNOWN && then != current) bank_select(cg, t, level, then);
}

// ---- btemp registers -----------------------------------------------------------------
constexpr uint32_t REG_BTEMP12 = 23, REG_BTEMP43 = 54;

SymbolRecord *btempRecord(CodeGen &cg, uint32_t reg) {
  // Register 23 maps to ___BTEMP12 and register 54 to ___BTEMP43.
  return symFind(cg, cache_sprintf("___BTEMP%u", reg - REG_BTEMP12 + 12));
}

// A referenced btemp register keeps its whole group of eight allocated.
void markGroupUsed(CodeGen &cg, uint32_t reg) {
  // Integer division rounds down to the group's start: register 33 gives 23 + 10 / 8 * 8 = 31, so
  // 31 to 38 are kept.
  const uint32_t first = REG_BTEMP12 + (reg - REG_BTEMP12) / 8 * 8;
  for (uint32_t r = first; r < first + 8; ++r)
    if (SymbolRecord *s = btempRecord(cg, r)) s->s_track &= ~TR_UNREACHED;
}

void btempBank(CodeGen &cg, uint32_t reg) {
  SymbolRecord *s = btempRecord(cg, reg);
  if (!s || !s->s_space) return;
  bank_select(cg, nullptr, 0, s->s_space->v_bank);
  markGroupUsed(cg, reg);
}

}  // namespace

// Tells whether an operand is a constant or an address, for which the literal form of an
// instruction fits and no bank is needed. A missing child ends the walk with false.
bool tree_isConstAddr(CodeGen &cg, const TreeNode *tree, uint32_t level) {
  if (!tree) return false;
  const uint32_t r = tree->t_ret[level < 9 ? level : 8];
  // A result held in one of these registers settles the answer before the operators are looked at,
  // even if the tree below is constant. Levels from 9 up use the last entry.
  if ((r >= 11 && r <= 54) || (r >= 58 && r <= 77) || r > 99) return false;
  auto op = [](const char *w) { return static_cast<uint32_t>(icodeKeyword(w)); };
  static const uint32_t kPlus = op("+"), kMinus = op("-"), kShr = op(">>"), kSeq = op(";"), kConstT = op("#T");
  // Bounded by the tree height.
  for (const TreeNode *t = tree; t;) {
    const uint32_t op = t->t_op;
    if (op == kConstT || op == OP_ADDR || op == OP_CONST || op == OP_FCONST) return true;
    if (op == kPlus || op == kMinus || op == kShr) {
      // Both sides must be constant. The left is checked by recursion and the right by the loop,
      // so an address plus 4 passes while an address plus a variable does not.
      if (!tree_isConstAddr(cg, t->t_left, 0)) return false;
      t = t->t_right;
    } else if (op == OP_CONV || op == 94 /* Push */) {
      t = t->t_left;
    } else if (op == kSeq) {
      t = t->t_right;
    } else if (op == OP_ASSIGN) {
      // The chosen pattern says which side carries the value.
      const PatternRecord *rec = recordAt(cg, t, 0);
      // Kind 2 in the pattern's low three bits follows the right side. Any other kind, or no
      // pattern, follows the left.
      t = rec && (rec->p_bits & 7) == 2 ? t->t_right : t->t_left;
    } else if (op == OP_ID) {
      return t->t_val > 0;
    } else {
      return false;
    }
  }
  return false;
}

namespace {
// Maps a pattern's goal number to the way its operand is reached. Numbers not listed are reported
// and give Access::unknown, and so does goal 0, which stands for a missing pattern.
Access accessOf(uint32_t goal) {
  switch (goal) {
    case 114: case 135: case 212: return Access::direct;
    case 160: return Access::indexed;
    case 162: return Access::pointed;
    case 179: return Access::pointed2;
    default:
      DB_CHECK_TEXT(false, "0");
      msg_print("Use of comparison extraspecials with unknown templates");
      return Access::unknown;
  }
}

}  // namespace

Access access_kind(CodeGen &cg, const TreeNode *operand) {
  // Looks at the last level of the operand's patterns: t_nlevel 3 reads index 2, and both 1 and 0
  // read index 0.
  const PatternRecord *r = operand ? recordAt(cg, operand, operand->t_nlevel ? operand->t_nlevel - 1u : 0u) : nullptr;
  return accessOf(r ? r->p_op : 0);
}

// The destination is judged by the left goal of the assignment's own pattern, not by a pattern of
// the destination's tree.
Access access_kindOfDest(CodeGen &cg, const TreeNode *assign) {
  const PatternRecord *r = recordAt(cg, assign, 0);
  return accessOf(r ? r->p_left : 0);
}

// Every path returns offset unchanged. level picks the pattern level for operand tests and bank
// selections.
int emit_extraspecial(CodeGen &cg, TreeNode *node, uint32_t escape, int offset, uint32_t level) {
  switch (escape) {
    // Escapes that stand in patterns only as markers.
    case 1: case 3: case 4: case 75: case 126:
      return offset;
  }
  // Escape 87 alone accepts a missing node. All the others may use node without testing it again.
  if (!node && escape != 87) {
    DB_CHECK_TEXT(false, "tp != NULL");
    return offset;
  }
  switch (escape) {
    // ---- operand text ----
    case 11:
      if (node->t_sym) asm_printf(cg, "%s", symCallName(node->t_sym));
      break;
    case 12: lineComment(cg, node); break;
    case 15: bitfieldWidth(cg, node); break;
    case 32: literalForm(cg, node, level, "lw", "wf"); break;
    case 33: literalForm(cg, node, level, "lw", "f"); break;
    case 34: literalForm(cg, node, level, "", ",w"); break;
    case 35: literalForm(cg, node, level, "", ",f"); break;
    case 36:
      if (node->t_sym) asm_printf(cg, "0x%llX", static_cast<unsigned long long>(node->t_sym->s_address));
      break;
    case 37: literalForm(cg, node, level, "movlw", "incf"); break;
    case 38: literalForm(cg, node, level, "+1", ""); break;
    case 46: asm_printf(cg, "&0ffh"); break;
    case 61: asm_printf(cg, "\n"); break;
    case 87: asm_printf(cg, "%s", !node || node->t_val < 1 ? "0ffh" : "00h"); break;
    case 94: typeDescriptor(cg, node); break;
    case 106: {
      const SymbolRecord *s = node->t_sym;
      if (!s) break;
      // A symbol named "Fake" stands for a bare address, so its number is printed in place of a
      // name.
      if ((s->s_flags & SF_FAKE) && s->s_basename && std::strcmp(s->s_basename, "Fake") == 0)
        asm_printf(cg, "0x%llX", static_cast<unsigned long long>(s->s_address));
      else
        asm_printf(cg, "%s", symCallName(s));
      break;
    }
    // ---- bank selection and known state ----
    case 8: labelPut(cg, node); break;
    case 9: labelGet(cg, node, level); break;
    case 13: facts_to_callees(cg, node); break;
    case 14: facts_from_callees(cg, node); break;
    case 40: bank_select(cg, node, level, BANK_OPERAND); break;
    case 42: bank_reset(cg); break;
    case 44:
      // Skipped once a local bank is set, so repeated use within a template does not select again.
      if (es(cg).bank.localBank == BANK_NONE) bank_select(cg, node, level, BANK_OPERAND);
      break;
    case 45:
      if (!cg.suppressOutput) emit_bank_suffix(cg, bank_ofOperand(cg, node, level), false);
      break;
    case 55:
      // Facts are dropped only below optimisation level 2, and not in reentrant or stack-based
      // code.
      if (cg.opt.optLevel < 2 && !(cg.opt.stackModel & STACK_REENTRANT) && !stackBased(cg.tmpl.func))
        forgetAllButKept(cg);
      break;
    case 56:
      if (!cg.suppressOutput) emit_bank_suffix(cg, bank_ofOperand(cg, node, level), true);
      break;
    case 60:
      // Both halves are needed: the bank state and the known facts are kept separately, and either
      // one left behind could suppress a selection that is needed.
      bank_reset(cg);
      forgetAllButKept(cg);
      break;
    case 62:
      if (bank_arch(cg) == BankArch::vyk12) facts_forget(cg, KS_BANKBITS | KS_BANKSEL_ID);
      break;
    case 63:
      if (bank_arch(cg) == BankArch::vyk12e &&
          cg.chip->c_banks > chip_commonTopBank(cg.chip) + 1) {
        const uint64_t bsr = bsr_bits(cg);
        // A bsr known to be within the common banks is left as it is. If it is unknown or higher,
        // the remembered bank is selected.
        if (!(facts_known(cg, bsr) && facts_value(cg, bsr) <= chip_commonTopBank(cg.chip)))
          bank_select(cg, node, level, BANK_REMEMBERED);
      }
      break;
    case 66:
      // A constant address is used as a literal, so there is no memory access that needs a bank.
      if (!tree_isConstAddr(cg, node, level)) bank_select(cg, node, level, BANK_OPERAND);
      break;
    case 90:
      if (bank_arch(cg) != BankArch::vyk12 && cg.chip && chip_hasCommon(cg.chip))
        bank_select(cg, nullptr, level, BANK_ZERO);
      break;
    case 119: bank_select(cg, nullptr, level, BANK_LOCAL); break;
    case 212: case 213: case 214: case 215: case 216: case 217: case 218: case 219:
      // Escapes 212 to 219 stand for registers 23 to 30, the first group of eight btemp registers.
      btempBank(cg, REG_BTEMP12 + (escape - 212));
      break;
    // ---- comparisons against constants ----
    case 19: cmp_equality(cg, node); break;
    case 29: cmp_order(cg, node); break;
    case 300:
      // Operands of 3 bytes or more end with bank and facts forgotten. Smaller ones keep both.
      if (sizeOf(node) >= 3) {
        bank_reset(cg);
        forgetAllButKept(cg);
      }
      break;
    // ---- byte shifts, carry steps and bit positions ----
    case 16: shift_byteInPlace(cg, node); break;
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27:
      shift_carryStep(cg, node, escape);
      break;
    case 58: case 59: shift_bitPosition(cg, node, escape); break;
    // ---- byte copies and copy loops ----
    case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105:
    case 110: case 111: case 112: case 113: case 114: case 115: case 116: case 117: case 118:
    case 121: case 122:
      copy_escape(cg, node, escape);
      break;
    // ---- indirect-access banks, pointer widening, program-memory tables ----
    case 43: case 47: case 48: case 49: case 50: case 51: case 52: case 53: case 54:
    case 57: case 72: case 86: case 97: case 120:
      ind_escape(cg, node, escape, level);
      break;
    // ---- calls, stack accounting, levels and delays ----
    case 5: case 6: case 7: case 17: case 18: case 41: case 69: case 70: case 71: case 77: case 78:
    case 79: case 81: case 82: case 83: case 84: case 85: case 89: case 92: case 95:
      calls_escape(cg, node, escape, level);
      break;
    default:
      // Numbers without an action here, and the families not built yet.
      msg(679, static_cast<int>(escape));
      break;
  }
  return offset;
}

// Lists the registers that make up a composite one. The table is built on the first call and lives
// as long as the program, so the reference stays valid. Simple and out-of-range numbers give an
// empty list.
const std::vector<uint32_t> &mach_regComponents(CodeGen &, uint32_t reg) {
  static const std::vector<std::vector<uint32_t>> table = [] {
    std::vector<std::vector<uint32_t>> t(88);
    auto run = [](uint32_t from, uint32_t n) {
      std::vector<uint32_t> v;
      for (uint32_t i = 0; i < n; ++i) v.push_back(from + i);
      return v;
    };
    t[57] = {10, 9};
    // Registers 58 to 63 are the pairs 11-12, 13-14 and so on up to 21-22. Register 64 is the odd
    // pair 12-13, which overlaps two of them.
    for (uint32_t i = 0; i < 6; ++i) t[58 + i] = run(11 + 2 * i, 2);
    t[64] = {12, 13};
    for (uint32_t i = 0; i < 4; ++i) t[65 + i] = run(11 + 3 * i, 3);
    t[69] = {12, 13, 14};
    for (uint32_t i = 0; i < 3; ++i) t[70 + i] = run(11 + 4 * i, 4);
    t[73] = {13, 14, 15, 16};
    // Registers 74 to 77 cover 23 to 54 in eights, the same groups that markGroupUsed keeps
    // allocated.
    for (uint32_t i = 0; i < 4; ++i) t[74 + i] = run(23 + 8 * i, 8);
    t[78] = {2, 3};
    t[79] = {4, 5};
    t[80] = {6, 7};
    // A component can itself be composite, as 78 is here with parts 2 and 3. A caller that wants
    // single registers has to expand the list again.
    t[81] = {1, 78};
    t[82] = {1, 79};
    t[83] = {78, 12};
    t[84] = {1, 11};
    t[85] = {56, 1};
    t[87] = {1, 78, 79, 57, 56};
    for (uint32_t r = 11; r <= 54; ++r) t[87].push_back(r);
    t[87].push_back(86);
    t[87].push_back(80);
    return t;
  }();
  static const std::vector<uint32_t> none;
  return reg < table.size() ? table[reg] : none;
}

const char *reg_operand_name(CodeGen &cg, uint32_t reg) {
  switch (reg) {
    case 79: return "indf1";
    case 78: return bank_arch(cg) == BankArch::vyk14e ? "indf0" : "indf";
    case 1:
      DB_CHECK_TEXT(bank_arch(cg) == BankArch::vyk14e, "chip_isEMidrange(ci)");
      return "wreg";
    default: return mach_regName(cg, reg);
  }
}

// For a btemp register the bank is selected and its group kept before the name is printed. One
// without a record or space falls through to the general printing.
void emit_reg_operand(CodeGen &cg, TreeNode *node, uint32_t reg, bool indirect) {
  if (reg >= REG_BTEMP12 && reg <= REG_BTEMP43) {
    SymbolRecord *s = btempRecord(cg, reg);
    if (s && s->s_space) {
      bank_select(cg, nullptr, 0, s->s_space->v_bank);
      markGroupUsed(cg, reg);
      // The mask leaves the 7-bit offset within the bank: an address of 0x1A5 is written as 0x25.
      asm_printf(cg, "(%s&7fh)", indirect ? reg_operand_name(cg, reg) : mach_regName(cg, reg));
      return;
    }
  }
  DB_CHECK_TEXT(!(reg >= 74 && reg <= 77), "!((reg >= LLTEMP0) && (reg <= LLTEMP3))");
  print_reg_operand(cg, node, reg, indirect);
}

void emit_addr_operand(CodeGen &cg, TreeNode *, uint32_t temp) {
  const SymbolRecord *f = cg.tmpl.func;
  // Reentrant functions have their temporaries printed by print_temp_reg, with no bank selection
  // here.
  if (f && (f->s_track & TR_REENTRANT)) {
    print_temp_reg(cg, temp);
    return;
  }
  BankState &b = es(cg).bank;
  const int32_t tb = temp_bank(cg);
  // Temporaries in a bank of their own select that bank alone: selecting
  // the local area's bank first would write a selection before every
  // temporary, also after a skip that guards one.
  if (tb < 0) {
    if (bank_arch(cg) == BankArch::vyk12e && b.localBank == BANK_NONE &&
        cg.chip->c_banks > chip_commonTopBank(cg.chip) + 1)
      bank_select(cg, nullptr, 0, BANK_REMEMBERED);
    bank_select(cg, nullptr, 0, BANK_LOCAL);
  }
  temp_selectBank(cg);
  // Tested after the selections, so a suppressed pass still goes through them and just the operand
  // text is held back.
  if (cg.suppressOutput) return;
  asm_printf(cg, "(??%s+%lld)", f ? symCallName(f) : "", static_cast<long long>(temp) - 100);
  // The suffix must name the bank that was really selected: the temporaries' own if they have one,
  // otherwise the local bank. Bank 0 and negative values need none.
  const int32_t suffix = tb >= 0 ? tb : b.localBank;
  if (suffix >= 1) asm_printf(cg, "^0%Xh", chip_bankAddr(cg.chip, static_cast<uint32_t>(suffix)));
}

void emit_bank_suffix(CodeGen &cg, int32_t bank, bool low) {
  es(cg).lastSuffixBank = bank;
  const uint32_t size = cg.chip ? cg.chip->c_banksize : 0x80;
  // The exclusive-or removes the bank's address bits. With 0x80-byte banks, bank 3 gives ^0180h,
  // or ^080h if only the low byte is wanted.
  if (bank >= 1) {
    uint32_t a = static_cast<uint32_t>(bank) * size;
    if (low) a &= 0xFF;
    asm_printf(cg, "^0%Xh", a);
  } else if (bank <= -2) {
    asm_printf(cg, "&0%xh", size - 1);
  }
}
