// Object placement and qualifiers of the 12/14-bit devices: which spaces an
// object may use under its near, __mintzl, eeprom and far qualifiers, the
// qualifiers and absolute addresses applied to a finished declaration, the
// byte-temporary registers, eeprom accesses in trees, and which unused
// objects may be set aside.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/placement.h"
#include "codegen/vyk/state.h"
#include "codegen/whole.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/kvinstdir.h"

namespace {

constexpr uint64_t Q_FAR = 0x4, Q_NEAR = 0x8;
constexpr uint32_t TN_EEADDR = 0x10000000, TN_EEWRITE = 0x20000000;

// Under other addrqual settings near neither admits an object to common memory nor lifts a
// __mintzl exclusion.
bool honoured(const CodeGen &cg) { return cg.opt.addrqual == AQ_REQUIRE || cg.opt.addrqual == AQ_REQUEST; }
bool isCommon(const VarSpace *s) { return s->v_bank == -1; }

// The number n of a "___BTEMP<n>" name (n up to 43), or -1.
int btempNumber(const SymbolRecord *s) {
  // The prefix is eight characters long, so n[8] is the first digit, and the number must run to
  // the end of the name: "___BTEMP12" gives 12, while "___BTEMP3x" and "___BTEMP44" give -1.
  // Callers index place.btemp with the result, which is why the range is checked here.
  const char *n = s->s_lexname;
  if (!n || !text_hasPrefix(n, "___BTEMP") || !std::isdigit(static_cast<unsigned char>(n[8]))) return -1;
  char *end = nullptr;
  const long v = std::strtol(n + 8, &end, 10);
  return (*end || v > 43) ? -1 : static_cast<int>(v);
}

// Compares with the whole mask, so a type that has just some of the Q_EEPROM bits does not count.
bool isEepromQualified(const TypeRecord *t) { return t && (typeQuals(t) & Q_EEPROM) == Q_EEPROM; }

// SF_LINEARADDR stands in for SF_ABSADDR while a user-fixed linear object waits for
// place_ram_objects; SF_TARGETPLACED marks objects that function has given an address.
constexpr uint64_t SF_LINEARADDR = 0x400000, SF_TARGETPLACED = 0x10000000;

// Objects that must lie in linear memory across banks (enhanced devices):
// larger than a bank, or absolute at a linear address past a bank's end.
bool needsLinear(const CodeGen &cg, const SymbolRecord *o) {
  if (!chip_isEMidrange(cg.chip) || (o->s_flags & SF_FAKE) || isEepromQualified(o->s_type) ||
      typeIsFunction(o->s_type))
    return false;
  const uint32_t size = sym_isBit(o) ? 1 : typeSizeof(o->s_type);
  if (cg.target->largestBank && size > cg.target->largestBank) return true;
  if (!(o->s_flags & SF_ABSADDR) || (o->s_space && (o->s_space->v_flags & VF_SFR))) return false;
  // Bit objects keep their address in bits, so bit address 0x103 is byte 0x20.
  const uint64_t a = sym_isBit(o) ? o->s_address / 8 : o->s_address;
  if (a < cg.chip->c_linearbase) return false;
  const uint32_t banked = chip_linearToBanked(cg.chip, static_cast<uint32_t>(a));
  const uint32_t bs = cg.chip->c_banksize ? cg.chip->c_banksize : 128;
  // Offset 111 (0x6F) is the last byte before common memory at 0x70. With 128-byte banks, 16 bytes
  // at offset 0x60 end at 111 and stay banked; 17 bytes end at 112 and need linear memory.
  return (banked & (bs - 1)) + size - 1 > 111;
}

// Both ends are inclusive and must lie in the same space; a range that straddles two spaces gives
// null.
VarSpace *bigramHolding(CodeGen &cg, uint64_t lo, uint64_t hi) {
  for (VarSpace *s : cg.target->bigram)
    if (lo >= s->v_base && hi < uint64_t(s->v_base) + s->v_size) return s;
  return nullptr;
}

// Compares just the leading characters, ignoring case, so files in subdirectories of the include
// directory match too.
bool inIncludeDir(const char *file) {
  const char *inc = kvinstdir(KVINSTDIR_INCLUDE);
  if (!file || !inc) return false;
  return strncasecmp(file, inc, std::strlen(inc)) == 0;
}

}  // namespace

// Near wins over __mintzl when qualifiers are honoured. Bit 2 of opt.mintzl extends the ban on
// common memory to objects without either qualifier; when qualifiers are not honoured, that bit is
// not consulted here.
bool mach_canPlaceIn(CodeGen &cg, const VarSpace *space, const SymbolRecord *object) {
  if (!space || !object) return false;
  const uint64_t q = typeQuals(object->s_type);
  if (!honoured(cg)) return !((q & Q_MINTZL) && isCommon(space));
  if (q & Q_NEAR) return true;
  if (q & Q_MINTZL) return !isCommon(space);
  return !((cg.opt.mintzl & 2) && isCommon(space));
}

// Besides answering, this reports bad qualifiers and may rewrite the object's type, so it is not a
// pure query. Unlike mach_canPlaceIn it also matches memory kind and size against the space.
bool mach_checkPlacement(CodeGen &cg, VarSpace *space, SymbolRecord *object) {
  if (!space || !object) return false;
  const uint64_t q = typeQuals(object->s_type);
  if (isCommon(space) && ((q & Q_MINTZL) || (cg.opt.mintzl & 2)) && !((q & Q_NEAR) && honoured(cg))) return false;
  if (typeIsFunction(object->s_type) && (q & Q_FAR)) {
    msg(1324, "far");
    object->s_type = typeUnqual(object->s_type);
  }
  // Eeprom objects and spaces of kind 3 go together exclusively: such an object is refused
  // elsewhere, and other objects are refused there. The messages for autos and bits do not alter
  // the answer.
  if (isEepromQualified(object->s_type)) {
    if (object->s_storage == STOR_AUTO) msg(1406);
    else if (sym_isBit(object)) msg(1407);
    return space->v_kind == 3 && !chip_isBaseline(cg.chip);
  }
  if (space->v_kind == 3) return false;
  const uint32_t size = typeSizeof(object->s_type);
  const bool bigram = space->v_flags & VF_BIGRAM;
  // With a largest bank of 80 bytes, an 80-byte object takes an ordinary space and an 81-byte one
  // a VF_BIGRAM space, unless it is SF_FAKE. A largestBank of 0 means no limit, so ordinary spaces
  // are accepted at any size.
  if (size <= cg.target->largestBank || !cg.target->largestBank) return !bigram;
  return (object->s_flags & SF_FAKE) ? !bigram : bigram;
}

void apply_qualifiers(CodeGen &cg, SymbolRecord *sym) {
  TargetState &t = *cg.target;
  // Registration is what lets mach_keepUnused set this temporary aside later.
  if (const int n = btempNumber(sym); n >= 0) t.place.btemp[n] = sym;
  // Messages below refer to the declaration; every way out resets the position so later messages
  // do not inherit it.
  msg_setPosition(sym->s_filename, &sym->s_line, nullptr, nullptr);
  if (sym_isBit(sym) && sym->s_storage == STOR_AUTO) msg(698);
  // An absolute address on a local is reported only if it came from an __address__ attribute.
  if ((sym->s_storage == STOR_AUTO || (sym->s_storage == STOR_STATIC && sym->s_level >= 2)) &&
      (sym->s_flags & SF_ABSADDR))
    for (const AttrSet *a : sym->s_attrs)
      if (a && a->def && a->def->name && std::strcmp(a->def->name, "__address__") == 0) {
        msg(1457, symSrcName(sym));
        break;
      }
  if (sym->s_storage == STOR_STATIC && sym->s_level >= 2 && (typeQuals(sym->s_type) & Q_NEAR)) {
    msg(1324, "near");
    sym->s_type = typeQualify(cg, typeUnqual(sym->s_type), typeQuals(sym->s_type) & ~Q_NEAR);
  }
  if (sym->s_space == cg.spCode) {
    if (sym->s_flags & SF_ABSADDR) {
      t.place.absConst = true;
      // Treated as volatile, so accesses to a constant at a fixed address are not optimised like
      // ordinary ones.
      sym->s_track |= TR_VOLATILE;
      if (cg.chip && sym->s_address > cg.chip->c_romtop) msg(1262, symSrcName(sym), "code");
    } else if (sym->s_section) {
      t.place.sectionConst = true;
    }
  }
  // Leaves before the RAM checks below, which would test a program-memory object against data
  // spaces.
  if (sym->s_storage >= STOR_EXTERN && (typeQuals(sym->s_type) & Q_CONST)) {
    sym->s_space = cg.spCode;
    msg_setPosition(nullptr, nullptr);
    return;
  }
  if (sym->s_storage >= STOR_EXTERN && needsLinear(cg, sym)) {
    if (sym->s_flags & SF_ABSADDR) {
      sym->s_flags &= ~SF_ABSADDR;
      sym->s_flags |= SF_LINEARADDR;
      // An object bigger than a bank may have been given a banked address; from here on s_address
      // is linear in either case.
      if (sym->s_address < cg.chip->c_linearbase)
        sym->s_address = chip_bankedToLinear(cg.chip, static_cast<uint32_t>(sym->s_address));
    }
    // The search keeps an object listed once even if its qualifiers are applied again, since a
    // second entry would be given memory twice.
    if (std::find(t.place.linear.begin(), t.place.linear.end(), sym) == t.place.linear.end()) t.place.linear.push_back(sym);
    t.place.anyLinear = true;
    const uint32_t size = typeSizeof(sym->s_type);
    // Before placement no address is final, so the first bigram space serves provisionally;
    // afterwards the space is looked up by address.
    sym->s_space = !t.place.placed ? (t.bigram.empty() ? nullptr : t.bigram.front())
                                   : bigramHolding(cg, sym->s_address, sym->s_address + size - 1);
    msg_setPosition(nullptr, nullptr);
    return;
  }
  if ((sym->s_flags & SF_ABSADDR) && !typeIsFunction(sym->s_type)) {
    const bool bit = sym_isBit(sym);
    const uint64_t a = bit ? sym->s_address / 8 : sym->s_address;
    const uint32_t size = bit ? 0 : typeSizeof(sym->s_type);
    if (t.btempSize && a >= t.btempBase && a <= t.btempBase + t.btempSize - 1)
      msg(1396, symSrcName(sym), "common", t.btempBase, t.btempBase + t.btempSize - 1);
    VarSpace *found = nullptr;
    // Byte-wide spaces are tried first and bit-wide ones second; a bit object starts at the second
    // pass and so never matches a byte-wide space.
    for (int pass = bit ? 1 : 0; pass < 2 && !found; ++pass)
      for (VarSpace *s : cg.spaceList) {
        if (s->v_spaceno != 1 || s->v_kind != 1 || (pass == 0) != (s->v_width == 8)) continue;
        if (s->v_width != 8 && s->v_width != 1) continue;
        if (a >= s->v_base && a + size <= uint64_t(s->v_base) + (s->v_size ? s->v_size : 0)) {
          found = s;
          break;
        }
      }
    if (found) {
      sym->s_space = found;
      if (found->v_flags & VF_SFR) sym->s_track |= TR_VOLATILE;
    } else if (sym->s_flags & SF_FAKE) {
      sym->s_space = cg.spData;
    } else if (cg.stackSpaces.empty() || (cg.stackSpaces.size() == 1 && cg.stackSpaces[0] == cg.spData)) {
      // No RAM classes were given: nothing to check the address against.
    } else {
      // A null space marks the address as lying in no known data memory. Declarations from the
      // installed include directory are spared the message.
      sym->s_space = nullptr;
      if (!inIncludeDir(sym->s_filename)) msg(1262, symSrcName(sym), "data");
    }
  }
  msg_setPosition(nullptr, nullptr);
}

namespace {

// Part of an object within one bank. place_ram_objects writes each piece as a DABS line and then
// cuts it off its space.
struct Piece {
  VarSpace *space;
  uint32_t address, count;
  bool fromBase;  // the piece starts at the space's base (else it is its top)
};

// The pieces of an object of `size` bytes over consecutive descending banks
// from list[start]; empty when the run breaks.  A fixed object's first
// piece ends at `lastByte` (banked).
std::vector<Piece> findRun(const CodeGen &cg, const std::vector<VarSpace *> &list, size_t start, uint32_t size,
                           int64_t lastByte) {
  // Works from the object's end to its start, as the banks descend. For 100 bytes over bank 2
  // (base 0x120, 80 bytes) and bank 1 (base 0xA0, 80 bytes), both empty, the first piece is all 80
  // bytes at 0x120 and the second the top 20 bytes of bank 1, at 0xA0 + 80 - 20 = 0xDC.
  std::vector<Piece> out;
  uint32_t left = size;
  const uint32_t bs = cg.chip->c_banksize ? cg.chip->c_banksize : 128;
  for (size_t i = start; i < list.size() && left; ++i) {
    VarSpace *s = list[i];
    // The minimum keeps the subtraction from wrapping when more is used than the space now holds.
    const uint32_t freeBytes = s->v_size - std::min(s->v_size, varspaceUsed(s));
    if (!freeBytes) return {};
    // Linear memory joins neighbouring banks, so a gap, or a second space of the same bank, ends
    // the run.
    if (!out.empty() && out.back().space->v_bank != s->v_bank + 1) return {};
    if (out.empty()) {
      uint32_t take = freeBytes;
      if (lastByte >= 0) {
        if (lastByte < s->v_base || lastByte >= int64_t(s->v_base) + s->v_size) return {};
        take = static_cast<uint32_t>(lastByte - s->v_base + 1);
      }
      take = std::min(take, left);
      // A piece that other banks continue must start at the bank's GPR start.
      if (take < left && (s->v_base % bs) != 0x20) return {};
      out.push_back({s, s->v_base, take, true});
      left -= take;
      continue;
    }
    const bool whole = left > freeBytes;
    // Between two pieces a bank is taken up to its end.
    if (whole && (s->v_base % bs) != 0x20) return {};
    const uint32_t take = whole ? freeBytes : left;
    out.push_back({s, s->v_base + s->v_size - take, take, !whole});
    // A bank used up whole is cut from its base; the final partial piece is cut from the top,
    // where reducing v_size is enough.
    out.back().fromBase = whole;
    left -= take;
  }
  // Bytes left over mean the list ended too early, and a partial run is of no use.
  return left ? std::vector<Piece>{} : out;
}

}  // namespace

namespace {

// A baseline device has no linear memory: an object larger than its
// largest bank can never be placed, and is refused before any code is
// generated for it (objects that fit a bank are placed with the frames).
void refuseOversized(CodeGen &cg) {
  uint32_t largest = 0;
  for (const VarSpace *s : cg.spaceList)
    if (s->v_spaceno == 1 && s->v_kind == 1 && s->v_width == 8 && !(s->v_flags & VF_SFR) && s->v_bank >= -1)
      largest = std::max(largest, s->v_size);
  // Without any RAM space there is no limit to compare with.
  if (!largest) return;
  for (SymbolRecord *o : alloc_candidates(cg)) {
    if ((o->s_flags & (SF_EXTERN | SF_ABSADDR)) || sym_isBit(o) || isEepromQualified(o->s_type)) continue;
    const uint32_t size = typeSizeof(o->s_type);
    if (size <= largest) continue;
    msg_setPosition(o->s_filename, &o->s_line, nullptr, nullptr);
    msg(1250, static_cast<long>(size), size == 1 ? "" : "s", symSrcName(o));
    msg_setPosition(nullptr, nullptr);
  }
}

}  // namespace

void place_ram_objects(CodeGen &cg) {
  TargetState &t = *cg.target;
  if (!cg.opt.firstRun && cg.chip && chip_isBaseline(cg.chip)) refuseOversized(cg);
  if (cg.opt.firstRun || !cg.chip || !chip_isEMidrange(cg.chip)) return;
  // Set even when nothing is waiting, because apply_qualifiers then looks up spaces by address.
  t.place.placed = true;
  if (t.place.linear.empty()) return;
  std::vector<VarSpace *> ram;
  for (VarSpace *s : cg.spaceList)
    if (s->v_kind == 1 && s->v_width == 8 && s->v_bank >= 0 && !(s->v_flags & VF_SFR) && s->v_size > varspaceUsed(s))
      ram.push_back(s);
  // findRun depends on descending bank order; the other keys make the order within a bank
  // repeatable.
  std::stable_sort(ram.begin(), ram.end(), [](const VarSpace *a, const VarSpace *b) {
    if (a->v_bank != b->v_bank) return a->v_bank > b->v_bank;
    if ((a->v_flags & VF_SECTION) && (b->v_flags & VF_SECTION) && a->v_base != b->v_base) return a->v_base > b->v_base;
    if (a->v_order != b->v_order) return a->v_order > b->v_order;
    return a->v_serial > b->v_serial;
  });
  std::vector<SymbolRecord *> objs = t.place.linear;
  std::stable_sort(objs.begin(), objs.end(), [&](const SymbolRecord *a, const SymbolRecord *b) {
    const bool ia = cg.whole.initialised.count(a), ib = cg.whole.initialised.count(b);
    if (ia != ib) return ia;
    const uint32_t sa = typeSizeof(a->s_type), sb = typeSizeof(b->s_type);
    if (sa != sb) return sa > sb;
    const bool la = a->s_flags & SF_LINEARADDR, lb = b->s_flags & SF_LINEARADDR;
    if (la != lb) return la;
    if (la && a->s_address != b->s_address) return a->s_address < b->s_address;
    return a->s_serial < b->s_serial;
  });
  // Walks the sorted list backwards, so uninitialised objects are placed before initialised ones,
  // and smaller before larger within each group.
  for (size_t k = objs.size(); k-- > 0;) {
    SymbolRecord *o = objs[k];
    const uint32_t size = typeSizeof(o->s_type);
    const bool fixed = o->s_flags & SF_LINEARADDR;
    int64_t lastByte = -1;
    // A fixed object is anchored by its last byte because findRun starts at the end; -1 leaves the
    // run free to start in any bank.
    if (fixed) lastByte = chip_linearToBanked(cg.chip, static_cast<uint32_t>(o->s_address + size - 1));
    std::vector<Piece> run;
    for (size_t start = 0; start < ram.size() && run.empty(); ++start) run = findRun(cg, ram, start, size, lastByte);
    msg_setPosition(o->s_filename, &o->s_line, nullptr, nullptr);
    if (run.empty()) {
      msg(1250, static_cast<long>(size), size == 1 ? "" : "s", symSrcName(o));
      msg_setPosition(nullptr, nullptr);
      continue;
    }
    // The last piece lies in the lowest bank and holds the object's first byte, so its address
    // gives the linear address of the whole object.
    const Piece &tail = run.back();
    const uint64_t linear = fixed ? o->s_address : chip_bankedToLinear(cg.chip, tail.address);
    for (const Piece &p : run) {
      if (fixed && &p == &run.front())
        asm_printf(cg, "DABS 1,%u,%llu\t;%s\n", p.address, static_cast<unsigned long long>(p.count), o->s_basename);
      else
        asm_printf(cg, "DABS 1,%u,%d\t;%s\n", p.address, static_cast<int>(p.count), o->s_basename);
      // Later objects see only what remains. In the 100-byte example bank 2 ends with base 0x170
      // and size 0, and bank 1 keeps base 0xA0 with size 60.
      if (p.fromBase) p.space->v_base += p.count;
      p.space->v_size -= p.count;
    }
    if (VarSpace *b = bigramHolding(cg, linear, linear + size - 1)) {
      if (b->v_class) {
        RangeNode r{};
        r.lo = static_cast<uint32_t>(linear);
        r.hi = static_cast<uint32_t>(linear + size - 1);
        // Excluding the range keeps the linker class from offering the same bytes through their
        // linear addresses.
        if (class_contains_range(&r, b->v_class))
          add_class_range(const_cast<LinkerClass *>(b->v_class), RANGE_EXCLUDED, r.lo, r.hi, 0);
      }
      o->s_space = b;
    } else {
      o->s_space = nullptr;
      msg(1262, symSrcName(o), "data");
    }
    o->s_address = linear;
    o->s_flags |= SF_ABSADDR | SF_TARGETPLACED;
    msg_setPosition(nullptr, nullptr);
  }
}

// Vetoes nothing; the size rules are applied in mach_checkPlacement.
bool mach_tooBigFor(CodeGen &, const SymbolRecord *, const VarSpace *) { return false; }

namespace {

// Operators that store into their left operand: "++", "--", "=" and the
// compound assignments, numbered from "=" to "=|" around "==".
bool isUpdateOp(uint32_t op) {
  return op == OP_INCR || op == OP_DECR || (op >= OP_ASSIGN && op <= OP_ASSIGNOR && op != OP_EQUAL);
}

}  // namespace

// Returns false for a node that is, or has just been marked as, an eeprom address, and true
// otherwise, including for null.
bool mark_eeprom_access(CodeGen &, TreeNode *t) {
  if (!t) return true;
  auto eeprom = [](const TreeNode *n) {
    return n && (isEepromQualified(n->t_type) || (n->t_op == OP_ID && n->t_sym && isEepromQualified(n->t_sym->s_type)));
  };
  if (t->t_op == OP_ADDR && t->t_left && t->t_left->t_op == OP_ID && eeprom(t->t_left)) {
    // The mark goes on the operand, not on the address operator, so the operand itself gives false
    // when it is visited.
    t->t_left->t_flag |= TN_EEADDR;
    return false;
  }
  if (isUpdateOp(t->t_op)) {
    TreeNode *dest = t->t_left;
    // Covers a named eeprom object and a store through a pointer to eeprom; the flag sits on the
    // destination, leaving the operator unmarked.
    if (dest && ((dest->t_op == OP_ID && eeprom(dest)) || (dest->t_op == OP_STAR && isEepromQualified(dest->t_type))))
      dest->t_flag |= TN_EEWRITE;
    return !(t->t_flag & TN_EEADDR);
  }
  if (t->t_op == OP_BITFIELD && isEepromQualified(t->t_type)) {
    t->t_flag |= TN_EEADDR;
    return false;
  }
  return !(t->t_flag & TN_EEADDR);
}

bool mach_keepUnused(CodeGen &cg, SymbolRecord *object) {
  // A registered byte temporary is marked unreached and set aside; that mark is what btemp_isFree
  // tests. An unregistered one is kept.
  if (const int n = btempNumber(object); n >= 0) {
    if (cg.target->place.btemp[n]) {
      object->s_track |= TR_UNREACHED;
      return false;
    }
    return true;
  }
  if (cg.opt.optLevel >= 2 && (cg.opt.mode & (M_SPEEDOPT | M_SPACEOPT))) return true;
  if (cg.opt.stackModel == STACK_REENTRANT) return true;
  return cg.whole.curFunc && (cg.whole.curFunc->s_track & TR_REENTRANT);
}

bool btemp_isFree(CodeGen &cg, const SymbolRecord *object) {
  // Anything that is not a byte temporary counts as free. A temporary is not free only if it is
  // the registered symbol for its number and mach_keepUnused has set it aside.
  const int n = btempNumber(object);
  return n < 0 || cg.target->place.btemp[n] != object || !(object->s_track & TR_UNREACHED);
}

bool sym_inAbsoluteOwner(const SymbolRecord *sym) {
  return (sym->s_flags & SF_INOWNER) && sym->s_owner && (sym->s_owner->s_flags & SF_ABSADDR);
}

// The templates write a temporary's operand without selecting its bank, so
// on a device with several banks the temporaries live in common memory.
VarSpace *mach_tempSpace(CodeGen &cg) {
  // Null means no particular space is demanded, which is also the result when no suitable common
  // space exists.
  if (!cg.chip || cg.chip->c_banks <= 1) return nullptr;
  for (VarSpace *s : cg.stackSpaces)
    if (isCommon(s) && s->v_width == 8 && s->v_spaceno == 1 && !(s->v_flags & VF_SFR)) return s;
  return nullptr;
}

// Temporaries take the bank of the current function's auto area. Common memory (bank -1), a
// reentrant function or no function at all gives BANK_NONE; an area outside the stack spaces gives
// BANK_UNKNOWN.
int32_t temp_bank(CodeGen &cg) {
  SymbolRecord *f = const_cast<SymbolRecord *>(cg.tmpl.func);
  if (!f || (f->s_track & TR_REENTRANT)) return BANK_NONE;
  const SymbolRecord *area = funcAutoAreaSym(cg, f);
  const VarSpace *s = area ? area->s_space : nullptr;
  if (!s || std::find(cg.stackSpaces.begin(), cg.stackSpaces.end(), s) == cg.stackSpaces.end()) return BANK_UNKNOWN;
  return s->v_bank >= 0 ? s->v_bank : BANK_NONE;
}

// Temporaries that did not fit common memory are selected like any other
// banked operand; the templates touch a temporary before a skip whenever
// one follows it, so the selection never lands behind a skip.
void temp_selectBank(CodeGen &cg) {
  const int32_t bank = temp_bank(cg);
  if (bank >= 0) bank_select(cg, nullptr, 0, bank);
}
