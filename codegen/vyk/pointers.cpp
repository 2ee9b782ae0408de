// Pointer sizes and classes of the 12/14-bit target: the flags and the size
// (1 or 2 bytes) a pointer needs for what it may point to, the pseudo-symbols
// that stand for addresses made from integers (NULL, ROM, DEFAULT and RAM),
// the __ram / __rom check of a pointer's targets and the pointer class the
// debug-symbol writer records.
#include <algorithm>
#include <cstring>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

// Qualifiers tested on the pointed-to type. check_ptr_space reports the first as __ram and the
// second as __rom, and either one makes ptr_sizeFromTargets answer two bytes for a data pointer.
constexpr uint64_t Q_RAM = 0x2000000, Q_ROM = 0x1000000;

bool baseline(const CodeGen &cg) { return chip_isBaseline(cg.chip); }
bool enhanced(const CodeGen &cg) { return chip_isEMidrange(cg.chip); }

DataOutState &state(CodeGen &cg) { return cg.target->dataout; }

// Returns the element type with its qualifiers still on; the unqualified copy serves just for the
// test. The guard ends the walk after 4096 levels should the type chain loop.
TypeRecord *skipArrays(TypeRecord *t) {
  for (size_t guard = 0; t && guard < 4096; ++guard) {
    TypeRecord *u = typeUnqual(t);
    if (!u || u->t_item != T_ARRAY) return t;
    t = u->t_next;
  }
  return t;
}

// The pointer level of a pointer symbol's type, or null.
TypeRecord *pointerLevel(const SymbolRecord *s) {
  if (!s) return nullptr;
  TypeRecord *t = typeUnqual(skipArrays(s->s_type));
  return t && t->t_item == T_PTR ? t : nullptr;
}

// Gives 0 for a null symbol or a type that is no pointer, so callers can test bits without
// checking first.
uint64_t pointeeQuals(const SymbolRecord *s) {
  TypeRecord *p = pointerLevel(s);
  return p ? typeQuals(p->t_next) : 0;
}

bool pointsToVoid(CodeGen &cg, const SymbolRecord *s) {
  TypeRecord *p = pointerLevel(s);
  return p && typeUnqual(p->t_next) == cg.tyVoid;
}

// A bank outside 0 to 47 gives no flag. That includes -1, common memory, which callers must record
// as PF_COMMON themselves.
uint64_t bankFlag(int32_t bank) { return bank >= 0 && bank < 48 ? pflag(PF_BANK0 + static_cast<uint32_t>(bank)) : 0; }

// Counts at least one bank, so allBanks is not empty and the reach in space_symbol is not zero
// even for a chip record with no bank count.
uint32_t banksOfDevice(CodeGen &cg) { return std::max<uint32_t>(1, cg.chip->c_banks); }

uint64_t allBanks(CodeGen &cg) {
  uint64_t f = 0;
  for (uint32_t b = 0; b < banksOfDevice(cg) && b < 48; ++b) f |= bankFlag(static_cast<int32_t>(b));
  return f;
}

// The nearest function on the owner chain decides, starting with the symbol itself. An object
// outside any function answers false.
bool inReentrantFunction(const SymbolRecord *s) {
  for (size_t guard = 0; s && guard < 4096; ++guard, s = s->s_owner)
    if (typeIsFunction(s->s_type)) return s->s_track & TR_STACKED;
  return false;
}

// Number of bank pairs (0/1, 2/3, ...) with a flag.
uint32_t bankPairs(uint64_t flags, bool &pairZero) {
  // Flags for banks 0, 1 and 4 give two pairs, 0/1 and 4/5, with pairZero set. On chips with
  // 128-byte banks a pair is 256 bytes, which is what one address byte can tell apart.
  uint32_t n = 0;
  pairZero = false;
  for (uint32_t pair = 0; pair < 24; ++pair) {
    const uint64_t m = pflag(PF_BANK0 + 2 * pair) | pflag(PF_BANK0 + 2 * pair + 1);
    if (flags & m) {
      ++n;
      if (pair == 0) pairZero = true;
    }
  }
  return n;
}

uint32_t bytesPerBank(CodeGen &cg) { return baseline(cg) ? 32 : 128; }

SymbolRecord *pseudo(CodeGen &cg, const char *name, uint64_t quals, uint32_t count, uint64_t address, VarSpace *space) {
  SymbolRecord *s = symAbsArray(cg, name, quals, count, address);
  s->s_storage = STOR_STATIC;
  s->s_space = space;
  return s;
}

}  // namespace

// Made once and kept in the shared state, because ptr_sizeFromTargets recognises this symbol by
// comparing its address with nullSym.
SymbolRecord *null_space_sym(CodeGen &cg) {
  DataOutState &d = state(cg);
  if (!d.nullSym) d.nullSym = pseudo(cg, "NULL", 0, 1, 0, cg.spNull);
  return d.nullSym;
}

// The value counts just when given is set; otherwise the result stands for an unknown address in
// the target's space. A given zero is settled first, so it yields NULL even for a const or __rom
// target.
SymbolRecord *space_symbol(CodeGen &cg, TypeRecord *target, TypeRecord *source, uint64_t value, bool given) {
  DataOutState &d = state(cg);
  if (value == 0 && given) return null_space_sym(cg);
  const uint64_t q = typeQuals(target);
  // A const target goes to ROM unless it is also __ram, in which case it takes the data path
  // below.
  if ((q & (Q_CONST | Q_ROM)) && !(q & Q_RAM)) {
    if (!d.romSym) {
      const uint64_t words = cg.chip->c_romsize ? cg.chip->c_romsize : 1;
      d.romSym = pseudo(cg, "ROM", Q_CONST, static_cast<uint32_t>(std::min<uint64_t>(words, 0xFFFFFFFFu)), 0, cg.spCode);
    }
    return d.romSym;
  }
  const uint32_t bank = bytesPerBank(cg), banks = banksOfDevice(cg);
  const uint32_t srcSize = source ? typeSizeof(source) : 2;
  uint64_t reach = static_cast<uint64_t>(banks) * bank;
  bool byteWide = false;
  if (srcSize == 1 && (reach & 0xE0)) reach = 2ull * bank, byteWide = true;
  if (given) {
    // All ones in the source's width selects DEFAULT: 0xFF for one byte, 0xFFFF for two. Sizes of
    // 8 and up are split off because shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = srcSize >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * srcSize)) - 1;
    if (value == mask) {
      if (!d.defaultSym) d.defaultSym = pseudo(cg, "DEFAULT", 0, 1, 0, cg.spNull);
      return d.defaultSym;
    }
    // The slot is a reference into the map, so filling it keeps the symbol for later requests.
    // Both reach and value form the key, since either one changes the array that is made.
    SymbolRecord *&s = d.ramAt[{reach, value}];
    if (!s) s = pseudo(cg, cache_sprintf("RAM%llu_%llu", static_cast<unsigned long long>(reach),
                                         static_cast<unsigned long long>(value)),
                       0, static_cast<uint32_t>(reach), value, cg.spData);
    return s;
  }
  SymbolRecord *&s = byteWide ? d.ramByteSym : d.ramSym;
  if (!s) s = pseudo(cg, byteWide ? "RAM_BYTE" : "RAM", 0, static_cast<uint32_t>(reach), 0, cg.spData);
  return s;
}

uint32_t mach_codePtrSize(CodeGen &cg) { return enhanced(cg) ? 2 : 1; }

// Besides returning the size, this rebuilds p_flags and adds ROM or RAM marks to the targets'
// p_flags2. check_ptr_space and ptr_isByteRamPtr read those results without computing them, so
// this has to run before them.
uint32_t ptr_sizeFromTargets(CodeGen &cg, PointRecord *p) {
  // Without a point, a complete graph means one byte is enough; an incomplete one gets the wider
  // size.
  if (!p) return cg.pointGraphComplete ? 1 : 2;
  DataOutState &d = state(cg);
  SymbolRecord *ps = pointSymbol(p);
  const uint32_t codePtr = mach_codePtrSize(cg);
  if (pointIsFuncPtr(p)) {
    p->p_flags = pflag(PF_FUNC);
    return codePtr;
  }
  p->p_flags = 0;
  // The least size for a void pointer. It is applied through max on most one-byte answers below,
  // so an enhanced chip's void pointer keeps two bytes there.
  uint32_t base = ps && pointsToVoid(cg, ps) ? (enhanced(cg) ? 2 : 1) : 0;
  uint64_t f = 0;
  uint32_t largest = 0;
  for (PointRecord *t : p->targets) {
    SymbolRecord *s = t->p_sym;
    if (!s) continue;
    VarSpace *sp = s->s_space;
    // Recorded ahead of the special cases, because several of them leave the loop body early and
    // would lose the flag.
    if (sp && (sp->v_flags & VF_BIGRAM)) f |= pflag(PF_LINEAR);
    if (s == d.nullSym) {
      if (ps && pointsToVoid(cg, ps)) base = std::max(base, codePtr);
      f |= pflag(PF_NULL);
      continue;
    }
    if (s == d.defaultSym) {
      // DEFAULT may be anywhere, so it counts as every bank plus code. Both marks are set so that
      // a __ram check and a __rom check can each name it.
      f |= allBanks(cg) | pflag(PF_CODEM);
      t->p_flags2 |= pflag(PF_ROMTARGET) | pflag(PF_RAMTARGET);
      continue;
    }
    if (typeIsFunction(s->s_type)) {
      TypeRecord *pl = pointerLevel(ps);
      // A function target counts under these two conditions alone; otherwise it adds neither a
      // flag nor a size.
      if ((pl && pl->t_arith == 0) || (cg.opt.stackModel & (STACK_HYBRID | STACK_REENTRANT))) {
        base = std::max(base, codePtr);
        f |= pflag(PF_FUNC);
      }
      continue;
    }
    // A static object of a stacked function still has a fixed bank, while its other objects are
    // stack variables and force two bytes. There is no continue here: the object's space is still
    // classified below.
    if (inReentrantFunction(s)) {
      t->p_flags2 |= pflag(PF_RAMTARGET);
      if (s->s_storage == STOR_STATIC && sp) f |= bankFlag(sp->v_bank);
      else f |= pflag(PF_STACKVAR);
    }
    largest = std::max(largest, typeSizeof(s->s_type));
    if (s == d.ramSym || s == d.ramByteSym || !sp) {
      f |= allBanks(cg);
      t->p_flags2 |= pflag(PF_RAMTARGET);
      continue;
    }
    if (sp->v_kind == 3) {
      f |= pflag(PF_EEPROM);
      t->p_flags2 |= pflag(PF_ROMTARGET) | pflag(PF_RAMTARGET);
      continue;
    }
    if (sp == cg.spCode || sp->v_kind == 0) {
      f |= pflag(PF_CODEM);
      t->p_flags2 |= pflag(PF_ROMTARGET);
      // A member is judged by the object holding it, whose address, initialiser and section decide
      // the two const flags. Either flag rules out a one-byte code pointer below.
      const SymbolRecord *o = (s->s_flags & SF_INOWNER) && s->s_owner ? s->s_owner : s;
      if ((o->s_flags & SF_ABSADDR) && !symData(cg, o).init.empty()) f |= pflag(PF_ABSCONST);
      if (o->s_section) f |= pflag(PF_SECCONST);
      continue;
    }
    if (sp == cg.spNull) {
      f |= pflag(PF_NULL);
      continue;
    }
    if (sp->v_flags & VF_BIGRAM) {
      f |= allBanks(cg) | pflag(PF_LINEAR);
      t->p_flags2 |= pflag(PF_RAMTARGET);
      continue;
    }
    t->p_flags2 |= pflag(PF_RAMTARGET);
    if (s->s_flags & SF_ABSADDR) {
      const uint64_t a = s->s_address;
      if (!(chip_isVYK12(cg.chip) && a > 255) && bytesPerBank(cg))
        f |= bankFlag(static_cast<int32_t>(chip_bankOf(cg.chip, static_cast<uint32_t>(a))));
    } else if (sp->v_bank == -1) {
      f |= pflag(PF_COMMON);
    } else if (s->s_section) {
      // An object in a named section is taken to be in any bank, whatever bank its space gives.
      f |= allBanks(cg);
    } else if (!s->s_owner || !inReentrantFunction(s)) {
      f |= sp->v_bank >= 0 ? bankFlag(sp->v_bank) : allBanks(cg);
    }
  }
  // EEPROM can share a pointer with NULL but with no other kind of target: EEPROM with NULL
  // passes, EEPROM with bank 0 is fatal. An incomplete graph is not judged.
  if (cg.pointGraphComplete && (f & pflag(PF_EEPROM)) &&
      (f & ~(pflag(PF_EEPROM) | pflag(PF_NULL) | pflag(PF_WARNED))))
    msg_fatal(1402);
  p->p_flags = f;
  // The size.
  if (!(f & ~pflag(PF_NULL))) p->p_flags = f = f & pflag(PF_NULL);
  const uint64_t q = pointeeQuals(ps);
  // These conditions settle the size before the targets are weighed, so their order ahead of the
  // EEPROM, function and code tests matters.
  if ((q & (Q_RAM | Q_ROM)) || cg.opt.mintzl || (f & pflag(PF_STACKVAR)) || (f & pflag(PF_LINEAR))) return 2;
  if (f & pflag(PF_EEPROM)) return std::max<uint32_t>(base, 1);
  if (f & pflag(PF_FUNC)) return codePtr;
  if (f & pflag(PF_CODEM)) {
    // One byte serves a code pointer only if it has no data target, no absolute or sectioned
    // constant, and the string table is small.
    if ((f & (kAllBankFlags | pflag(PF_COMMON) | pflag(PF_ANYBANK) | pflag(PF_SECCONST) | pflag(PF_ABSCONST))) ||
        !strtab_isSmall(cg))
      return 2;
    return std::max<uint32_t>(base, 1);
  }
  if (baseline(cg)) return 1;
  if (largest > 255) return 2;
  bool pairZero = false;
  uint32_t pairs = bankPairs(f, pairZero);
  // Common memory costs nothing beside pair 0 alone, but counts as a further pair otherwise.
  // Common with bank 0 stays at one pair and one byte; common with bank 2 becomes two pairs and
  // two bytes.
  if ((f & pflag(PF_COMMON)) && (pairs > 1 || !pairZero)) ++pairs;
  if ((f & pflag(PF_COMMON)) && pairs == 0) pairs = 1;
  // No bank at all is believed only when the graph is complete; before that the answer stays at
  // two bytes.
  if (pairs == 0) return cg.pointGraphComplete ? std::max<uint32_t>(base, 1) : 2;
  if (pairs == 1) return std::max<uint32_t>(base, 1);
  return 2;
}

// The size call comes first because it also refreshes the p_flags read below. The tests run from
// the most specific fact to the most general, and a void pointer's class is just its size.
uint32_t check_ptr_class(CodeGen &cg, PointRecord *p) {
  uint32_t s = ptr_sizeFromTargets(cg, p);
  if (s < 1 || s > 3) s = 0;
  if (!p) return s;
  const uint64_t f = p->p_flags;
  SymbolRecord *ps = pointSymbol(p);
  if (pointIsFuncPtr(p) || (f & pflag(PF_FUNC))) return enhanced(cg) ? 37 : 27;
  if (ps && pointsToVoid(cg, ps)) return s;
  if (f & pflag(PF_EEPROM)) return 28;
  const uint64_t q = pointeeQuals(ps);
  if (q & Q_RAM) return 39;
  if (q & Q_ROM) return 25;
  const uint64_t banks = f & kAllBankFlags;
  if (!cg.opt.mintzl) {
    if (f & pflag(PF_CODEM)) {
      if (banks || (f & (pflag(PF_COMMON) | pflag(PF_ANYBANK) | pflag(PF_SECCONST) | pflag(PF_STACKVAR)))) return 26;
      if (!strtab_isSmall(cg) || (f & pflag(PF_ABSCONST))) return 25;
      return 24;
    }
    if ((f & pflag(PF_STACKVAR)) || s == 2) return baseline(cg) && cg.chip->c_banks < 9 ? 20 : 39;
    return s;
  }
  // NULL belongs to both sets. A pointer whose single target is NULL therefore passes this first
  // test and gets 25, not 39.
  const uint64_t codeSide = pflag(PF_NULL) | pflag(PF_CODEM) | pflag(PF_ABSCONST) | pflag(PF_SECCONST) | pflag(PF_FUNC);
  if ((f & codeSide) && !(f & ~codeSide)) return 25;
  const uint64_t ramSide = pflag(PF_NULL) | pflag(PF_ANYBANK) | pflag(PF_STACKVAR) | pflag(PF_COMMON) |
                           (pflag(PF_BANK0) | pflag(PF_BANK0 + 1) | pflag(PF_BANK0 + 2) | pflag(PF_BANK0 + 3));
  // The RAM set names banks 0 to 3 only, so a pointer to bank 4 alone has no RAM flag here and
  // gets 26.
  if ((f & (pflag(PF_CODEM) | pflag(PF_EEPROM) | pflag(PF_ABSCONST) | pflag(PF_SECCONST) | pflag(PF_FUNC))) ||
      !(f & ramSide))
    return 26;
  return 39;
}

// Relies on flags and target marks left by ptr_sizeFromTargets, and stays silent while the graph
// is incomplete, when further targets may still turn up.
void check_ptr_space(CodeGen &cg, PointRecord *p) {
  if (!cg.pointGraphComplete || !p) return;
  SymbolRecord *ps = pointSymbol(p);
  if (!ps || !ps->s_type) return;
  const uint64_t q = pointeeQuals(ps);
  const uint64_t f = p->p_flags;
  const uint64_t codeSide = pflag(PF_CODEM) | pflag(PF_EEPROM) | pflag(PF_ABSCONST) | pflag(PF_SECCONST) | pflag(PF_FUNC);
  const uint64_t ramSide = pflag(PF_NULL) | pflag(PF_ANYBANK) | pflag(PF_STACKVAR) | pflag(PF_COMMON) |
                           (pflag(PF_BANK0) | pflag(PF_BANK0 + 1) | pflag(PF_BANK0 + 2) | pflag(PF_BANK0 + 3));
  auto report = [&](uint64_t mark, const char *what) {
    for (PointRecord *t : p->targets)
      if (t->p_sym && (t->p_flags2 & mark)) msg(1513, symSrcName(t->p_sym), symSrcName(ps), what);
  };
  if ((q & Q_RAM) && ((f & codeSide) || !(f & ramSide))) report(pflag(PF_ROMTARGET), "__ram");
  // NULL satisfies a __ram pointer but is masked out here, so it does not count as a RAM target
  // against a __rom one.
  if ((q & Q_ROM) && (!(f & codeSide) || (f & (ramSide & ~pflag(PF_NULL))))) report(pflag(PF_RAMTARGET), "__rom");
}

// Can only raise the given size. Outside enhanced chips and the mintzl setting, global or on the
// current function, the size passes through and the point is not evaluated.
uint32_t adjust_ptr_size(CodeGen &cg, uint32_t size, TreeNode *, PointRecord *point) {
  if (enhanced(cg) || cg.opt.mintzl || (cg.rd.curFunc && (typeQuals(cg.rd.curFunc->s_type) & Q_MINTZL)))
    return std::max(size, ptr_sizeFromTargets(cg, point));
  return size;
}

// Reads the flags already stored in the point. Any code target refuses the pointer, and at least
// one bank or common target is needed.
bool ptr_isByteRamPtr(CodeGen &, TreeNode *tree, PointRecord *point) {
  if (!tree || !point || typeSizeof(tree->t_type) != 1) return false;
  TypeRecord *u = typeUnqual(tree->t_type);
  if (!u || u->t_item != T_PTR) return false;
  const uint64_t f = point->p_flags;
  return !(f & pflag(PF_CODEM)) && (f & (kAllBankFlags | pflag(PF_COMMON)));
}
