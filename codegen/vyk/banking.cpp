// Bank tracking: which bank each data access needs, and bank_select,
// which has the architecture's writer select it.  The known-state facts
// record the bank-select bits the emitted code leaves; in __mintzl
// functions the last object selected is tracked too, so that a change of
// object forces a selection on the enhanced mid-range.
#include <cstdarg>
#include <cstdio>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/state.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

// Marker objects that exist only for their identity.
const char unbankedObject = 0;
const char unknownObject = 0;

constexpr uint32_t REG_CSTACK = 86;
// Address qualifiers that decide the bank of an undefined object.
constexpr uint64_t Q_NEAR = 0x8, Q_BANK0 = 0x10000, Q_BANK1 = 0x20000, Q_BANK2 = 0x40000, Q_BANK3 = 0x80000;
// A symbol that lives in a register (s_track).
constexpr uint32_t TR_REGPARAM_HELD = 0x2 | 0x4;

BankState &bs(CodeGen &cg) { return cg.target->esc.bank; }

uint32_t lastLevel(const TreeNode *t) { return t && t->t_nlevel ? t->t_nlevel - 1u : 0u; }

bool isBitType(const SymbolRecord *s) { return s->s_type && typeArith(s->s_type) == ARITH_BIT; }

uint64_t byteAddress(const SymbolRecord *s) { return isBitType(s) ? s->s_address / 8 : s->s_address; }

bool tracking(CodeGen &cg) {
  const SymbolRecord *f = cg.tmpl.func;
  if (!f || cg.opt.testOpts[3].enabled) return false;
  return (typeQuals(f->s_type) & Q_MINTZL) != 0;
}

// The parameter-area symbol of a called function ("?" and its call name).
SymbolRecord *paramArea(CodeGen &cg, const TreeNode *call) {
  const SymbolRecord *f = call->t_funptr;
  if (!f && call->t_left && call->t_left->t_op == OP_ID) f = call->t_left->t_sym;
  if (!f) return nullptr;
  if (SymbolRecord *named = symFind(cg, cache_sprintf("?%s", symCallName(f)))) return named;
  // A function's own area symbol, made with its storage.
  return typeIsFunction(f->s_type) ? funcParamAreaSym(cg, const_cast<SymbolRecord *>(f)) : nullptr;
}

// The bank, object and whether the operand is held in a register, at a
// pattern level (the rules of request -6).
struct Resolved {
  const void *object;
  int32_t bank;
};

Resolved resolveOperand(CodeGen &cg, TreeNode *tree, uint32_t level) {
  BankState &s = bs(cg);
  if (level > 8) level = 8;
  if (tree->t_ret[level] > 99) return {&unknownObject, s.localBank};
  while (tree->t_op == OP_CONV && tree->t_left) {
    tree = tree->t_left;
    level = lastLevel(tree);
    if (tree->t_ret[level] > 99) return {&unknownObject, s.localBank};
  }
  if (tree->t_ret[level] != 0 && tree->t_op != OP_CALL && tree->t_ret[level] != REG_CSTACK)
    return {&unbankedObject, BANK_NONE};
  auto [o, b] = bank_ofTree(cg, tree);
  return {o, b};
}

}  // namespace

BankArch bank_arch(const CodeGen &cg) {
  // The device's architecture bits tested in place, as the chip_isVYK...
  // queries test them (asked at nearly every bank selection).
  const ChipInfo *ci = cg.chip;
  const uint32_t bits = ci && ci->c_arch ? ci->c_arch->bits : 0;
  if (bits & (ARCH_VYK12E | ARCH_VYK12IE)) return BankArch::vyk12e;
  if (bits & ARCH_VYK12) return BankArch::vyk12;
  if (bits & (ARCH_VYK14E | ARCH_VYK14EX)) return BankArch::vyk14e;
  if (bits & ARCH_VYK14) return BankArch::vyk14;
  return BankArch::other;
}

uint64_t bsr_bits(const CodeGen &cg) {
  const BankArch a = bank_arch(cg);
  if (a != BankArch::vyk14e && a != BankArch::vyk12e) return 0;
  uint64_t bits = 0;
  for (uint32_t b = 0; b < cg.chip->c_banks; ++b) bits |= b;
  return bits & 0xFF;
}

void mach_setKnownBank(CodeGen &cg, int32_t bank) { bs(cg).localBank = bank; }

void bank_reset(CodeGen &cg) {
  bs(cg).trackedBank = BANK_UNKNOWN;
  bs(cg).trackedObject = nullptr;
}

std::pair<const void *, int32_t> bank_ofTree(CodeGen &cg, TreeNode *tree) {
  static const uint32_t kPlus = static_cast<uint32_t>(icodeKeyword("+"));
  // Bounded by the tree height.
  // A conversion of an address (a cast to another pointer type) reaches
  // the same object.
  while (tree && (tree->t_op == OP_ADDR || tree->t_op == OP_STAR || tree->t_op == kPlus ||
                  tree->t_op == tmplop::BITFIELD || tree->t_op == OP_CONV) &&
         tree->t_left)
    tree = tree->t_left;
  if (!tree) return {nullptr, BANK_UNKNOWN};
  if (tree->t_op == OP_ID) {
    SymbolRecord *s = tree->t_sym;
    if (!s) return {nullptr, BANK_UNKNOWN};
    if ((s->s_track & TR_REGPARAM_HELD) == TR_REGPARAM_HELD) return {s, BANK_NONE};
    if (s->s_flags & SF_ABSADDR) {
      const uint64_t a = byteAddress(s);
      if (a == 11 || vyk14_isCoreSfr(cg, tree) || vyk14e_isCoreSfr(cg, tree)) return {&unbankedObject, BANK_NONE};
      const SymbolRecord *last = s;
      // Owner chains are short and acyclic: members of absolute objects.
      for (int n = 0; n < 64 && (last->s_flags & SF_INOWNER) && last->s_owner && (last->s_owner->s_flags & SF_ABSADDR);
           ++n)
        last = last->s_owner;
      return {s, static_cast<int32_t>(chip_bankOf(cg.chip, static_cast<uint32_t>(byteAddress(last))))};
    }
    int32_t bank = BANK_UNKNOWN;
    const bool undefined = (s->s_flags & SF_EXTERN) != 0;
    if (undefined) {
      const uint64_t q = typeQuals(s->s_type) & cg.addrQualMask;
      if (q & Q_NEAR) bank = BANK_NONE;
      else if (q & Q_BANK0) bank = 0;
      else if (q & Q_BANK1) bank = 1;
      else if (q & Q_BANK2) bank = 2;
      else if (q & Q_BANK3) bank = 3;
    }
    if (!s->s_space || undefined) return {s, bank};
    return {s, s->s_space->v_bank};
  }
  if (tree->t_op == OP_CONST) {
    // An object at a constant address (a register reached through a cast
    // of its address): the bank of that address; INDF, PCL, STATUS, FSR,
    // PCLATH and INTCON stand in every bank.
    const auto a = static_cast<uint32_t>(tree->t_val);
    const uint32_t offset = a & 0x7F;
    const bool core = bank_arch(cg) == BankArch::vyk14e ? offset < 12
                                                        : offset == 0 || (offset >= 2 && offset <= 4) || offset == 10 ||
                                                              offset == 11;
    if (core && bank_arch(cg) != BankArch::vyk12 && bank_arch(cg) != BankArch::vyk12e) return {&unbankedObject, BANK_NONE};
    return {&unbankedObject, static_cast<int32_t>(chip_bankOf(cg.chip, a))};
  }
  if (tree->t_op == OP_CALL) {
    SymbolRecord *p = paramArea(cg, tree);
    if (!p) return {nullptr, BANK_UNKNOWN};
    if (!p->s_space) return {p, BANK_UNKNOWN};
    return {p, p->s_space->v_bank};
  }
  return {nullptr, BANK_UNKNOWN};
}

int32_t bank_ofOperand(CodeGen &cg, TreeNode *tree, uint32_t level) {
  if (!tree) return BANK_UNKNOWN;
  return resolveOperand(cg, tree, level).bank;
}

int32_t bank_ofPointee(CodeGen &cg, TreeNode *tree) {
  static const uint32_t kPlus = static_cast<uint32_t>(icodeKeyword("+"));
  // Bounded by the tree height.
  while (tree && (tree->t_op == kPlus || tree->t_op == tmplop::BITFIELD) && tree->t_left) tree = tree->t_left;
  if (!tree) return BANK_UNKNOWN;
  if (tree->t_op == OP_CONST) return static_cast<int32_t>(tree->t_val >> 7);
  if (tree->t_op == OP_ADDR) return bank_ofTree(cg, tree).second;
  DB_CHECK_TEXT(tree->t_op == OP_ID, "tp->t_op == ID");
  if (tree->t_op != OP_ID || !tree->t_sym) return BANK_UNKNOWN;
  const SymbolRecord *s = tree->t_sym;
  constexpr uint64_t SF_AREA = 0x8000;  // one of a function's area symbols
  if (s->s_storage == STOR_PARAM || s->s_storage == STOR_AUTO || (s->s_flags & SF_AREA)) return bs(cg).localBank;
  const TypeRecord *u = typeUnqual(s->s_type);
  if (!u || (u->t_item != T_STRUCT && u->t_item != T_ARRAY) || !s->s_space) return BANK_UNKNOWN;
  const int32_t b = s->s_space->v_bank;
  if (b == BANK_NONE) return BANK_NONE;
  return b >= 0 && b < static_cast<int32_t>(cg.chip->c_banks) ? b : BANK_UNKNOWN;
}

int32_t bank_ofSymbol(CodeGen &cg, const SymbolRecord *sym) {
  // Owner chains are short and acyclic: members of absolute objects.
  for (int n = 0; n < 64 && (sym->s_flags & SF_INOWNER) && sym->s_owner && (sym->s_owner->s_flags & SF_ABSADDR); ++n)
    sym = sym->s_owner;
  return static_cast<int32_t>(chip_bankOf(cg.chip, static_cast<uint32_t>(byteAddress(sym))));
}

int32_t bank_current(CodeGen &cg) {
  switch (bank_arch(cg)) {
    case BankArch::vyk12: return vyk12_currentBank(cg);
    case BankArch::vyk14: return vyk14_currentBank(cg);
    case BankArch::vyk14e:
    case BankArch::vyk12e: return vyk14e_currentBank(cg);
    default: DB_CHECK_TEXT(false, "0"); return BANK_UNKNOWN;
  }
}

void bank_select(CodeGen &cg, TreeNode *tree, uint32_t level, int32_t request) {
  BankState &s = bs(cg);
  int32_t sel = request, val = request;
  const void *object = nullptr;
  bool explicitWithTree = false;
  switch (request) {
    case BANK_LOCAL:
      sel = val = s.localBank;
      object = &unknownObject;
      break;
    case BANK_ZERO:
      sel = val = 0;
      object = &unbankedObject;
      break;
    case BANK_OPERAND:
      if (!tree) {
        DB_CHECK_TEXT(false, "tp != NULL");
        sel = val = BANK_UNKNOWN;
      } else {
        const Resolved r = resolveOperand(cg, tree, level);
        object = r.object;
        sel = val = r.bank;
      }
      break;
    case BANK_REMEMBERED:
      sel = BANK_REMEMBERED;
      val = BANK_UNKNOWN;
      break;
    default:
      explicitWithTree = tree != nullptr;
      break;
  }
  bool forced = false;
  if (tracking(cg) && object != &unbankedObject) {
    const bool same = object && object == s.trackedObject && val == s.trackedBank && s.trackedBank != BANK_UNKNOWN &&
                      !explicitWithTree;
    if (!same) {
      s.trackedBank = val;
      s.trackedObject = object;
      if (sel == BANK_NONE) sel = 0;
      forced = true;
    }
  }
  const BankArch arch = bank_arch(cg);
  // A call's result is read from the callee's parameter area.
  const SymbolRecord *unplaced = !tree || sel != BANK_UNKNOWN ? nullptr
                                 : tree->t_op == OP_ID        ? tree->t_sym
                                 : tree->t_op == OP_CALL      ? paramArea(cg, tree)
                                                              : nullptr;
  if (unplaced) {
    // An object not placed yet: the assembler finds its bank.
    const SymbolRecord *x = unplaced;
    const uint64_t id = static_cast<uint64_t>(x->s_serial) << 20;
    const uint64_t named = facts_value(cg, KS_BANKSEL_ID);
    if (named != 0 && named == id) return;
    if (!cg.suppressOutput) {
      const char *line = isBitType(x) ? cache_sprintf("\tbanksel\t(%s/8)&07fh\n", symCallName(x))
                                      : cache_sprintf("\tbanksel\t%s\n", symCallName(x));
      asm_puts(cg, line);
    }
    facts_forget(cg, arch == BankArch::vyk14e || arch == BankArch::vyk12e ? bsr_bits(cg) : KS_BANKBITS);
    facts_set(cg, KS_BANKSEL_ID, id);
    return;
  }
  if (sel <= -2 && sel != BANK_REMEMBERED) return;
  facts_forget(cg, KS_BANKSEL_ID);
  switch (arch) {
    case BankArch::vyk12: vyk12_selectBank(cg, tree, sel); break;
    case BankArch::vyk12e: vyk12e_selectBank(cg, tree, sel); break;
    case BankArch::vyk14: vyk14_selectBank(cg, tree, sel); break;
    case BankArch::vyk14e: vyk14e_selectBank(cg, tree, sel, forced); break;
    default: DB_CHECK_TEXT(false, "0"); break;
  }
}

// A block start forgets only the tracked object's bank: the bank facts
// are the block's entry facts, which the block writer sets (for the first
// block of a function they come from its call sites).
void forget_bank(CodeGen &cg) { bank_reset(cg); }

void asm_forgetState(CodeGen &cg) {
  facts_forget(cg, ~uint64_t{0});
  bank_reset(cg);
}
