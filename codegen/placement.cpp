// Placing global objects: the storage spaces cut around the objects at fixed
// addresses and linked into a tree of enclosing spaces, the weight by which
// variables are offered to the spaces, the choice of a space for one object,
// and the placement of all of them with a relaxed retry when the first order
// leaves one without a space.  A space never takes more than its size: an
// object that fits nowhere gets error 1250, never an overlapping place.
#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

VarSpace g_noSpace;  // the address of the "no space" answer; never written

// Only spaces that pass this test get a parent and a new order number in varspaceLinkParents. DATA
// itself does not pass, being the root of the tree.
bool isOrdinaryData(const CodeGen &cg, const VarSpace *s) {
  return s->v_spaceno == 1 && !(s->v_flags & VF_SFR) && s != cg.spData && s != cg.spStack && s != cg.spAbs &&
         !(s->v_flags & VF_SECTION);
}

void removeFrom(std::vector<VarSpace *> &list, VarSpace *s) {
  list.erase(std::remove(list.begin(), list.end(), s), list.end());
}

// A space need not have every kind of psect, so null gives null.
PsectDesc *copyPsect(CodeGen &cg, const PsectDesc *p, const char *suffix) {
  if (!p) return nullptr;
  PsectDesc *n = cg.psects.make();
  *n = *p;
  n->pd_name = cache_sprintf("%s%s", p->pd_name, suffix);
  // The structure copy also took over the link to the next psect, which belongs to the original
  // alone.
  n->pd_next = nullptr;
  return n;
}

void renamePsect(PsectDesc *p, const char *suffix) {
  if (p) p->pd_name = cache_sprintf("%s%s", p->pd_name, suffix);
}

bool inList(const std::vector<VarSpace *> &list, const VarSpace *s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

VarSpace *noSpace() { return &g_noSpace; }

bool sym_isBit(const SymbolRecord *s) {
  const TypeRecord *t = typeUnqual(s->s_type);
  return t && t->t_item == T_BASIC && t->t_arith == ARITH_BIT;
}

// ---- absolute objects and the space tree ----------------------------------------------

void varsCollectAbsolute(CodeGen &cg) {
  for (SymbolRecord *s : cg.allocList)
    if ((s->s_flags & SF_ABSADDR) &&
        std::find(cg.whole.absObjects.begin(), cg.whole.absObjects.end(), s) == cg.whole.absObjects.end())
      cg.whole.absObjects.push_back(s);
}

// Rebuilds the parent links from the address ranges, then sorts and numbers the list. It does
// nothing once spacesLinked is set, so the ranges must have their final cuts before;
// varspaceReserveAbsolute calls it after cutting and sets the flag later.
void varspaceLinkParents(CodeGen &cg) {
  if (cg.whole.spacesLinked) return;
  std::vector<VarSpace *> &list = cg.spaceList;
  for (VarSpace *s : list)
    if (isOrdinaryData(cg, s)) s->v_parent = nullptr;
  // Descending size puts a space ahead of any smaller space inside it; the base and then the
  // serial number settle ties.
  std::stable_sort(list.begin(), list.end(), [](const VarSpace *a, const VarSpace *b) {
    if (a->v_size != b->v_size) return a->v_size > b->v_size;
    if (a->v_base != b->v_base) return a->v_base > b->v_base;
    return a->v_serial > b->v_serial;
  });
  for (VarSpace *s : list) {
    if (!isOrdinaryData(cg, s)) continue;
    // A space that no other encloses hangs directly under DATA.
    VarSpace *parent = cg.spData;
    for (VarSpace *t : list) {
      // The encloser must be at least as wide, so a bit space can lie under a byte space but not
      // the other way round.
      if (t == s || !isOrdinaryData(cg, t) || t->v_spaceno != s->v_spaceno || t->v_width < s->v_width) continue;
      // The whole range has to lie inside: 0x20 to 0x7F is within 0x00 to 0xFF, while 0x70 to 0x8F
      // is not within 0x20 to 0x7F.
      if (s->v_base < t->v_base || s->v_base + s->v_size > t->v_base + t->v_size) continue;
      if ((s->v_flags & VF_BIGRAM) || (t->v_flags & VF_BIGRAM)) continue;
      // Two spaces of one range: the older is the parent, so the pair
      // never points at each other.
      if (s->v_base == t->v_base && s->v_size == t->v_size && t->v_serial > s->v_serial) continue;
      parent = t;
      break;
    }
    s->v_parent = parent;
  }
  std::stable_sort(list.begin(), list.end(), [](const VarSpace *a, const VarSpace *b) {
    if (a->v_parent == b) return true;
    if (b->v_parent == a) return false;
    if (a->v_order != b->v_order) return a->v_order < b->v_order;
    if (a->v_base != b->v_base) return a->v_base > b->v_base;
    return a->v_serial > b->v_serial;
  });
  uint32_t order = 0;
  for (VarSpace *s : list) {
    // The numbers follow the sorted list without gaps; spaces that are not ordinary data keep the
    // order they had.
    if (isOrdinaryData(cg, s)) s->v_order = order++;
    // With size 0 spaceSuitsSym refuses the space for every object.
    if (s->v_spaceno == 1 && (s->v_flags & VF_SFR)) s->v_size = 0;
  }
}

// Cuts the bytes of objects at fixed addresses out of the data spaces, drops spaces that are
// covered completely, and then links the tree. It runs once, as spacesReserved is set on entry.
// spacesLinked must stay clear until the end, or varspaceLinkParents would return at once.
void varspaceReserveAbsolute(CodeGen &cg) {
  WholeState &w = cg.whole;
  if (w.spacesReserved) return;
  w.spacesReserved = true;
  varsCollectAbsolute(cg);
  std::vector<VarSpace *> removed;
  for (SymbolRecord *o : w.absObjects) {
    if (typeIsFunction(o->s_type)) continue;
    // Such constants live in the code space and cut nothing out of the data spaces.
    if (o->s_storage >= STOR_EXTERN && (typeQuals(o->s_type) & Q_CONST)) {
      o->s_space = cg.spCode;
      continue;
    }
    const bool bit = sym_isBit(o);
    // The address of a bit object counts bits: bit 259 lies in byte 259 / 8 = 32, and that whole
    // byte is reserved.
    const uint64_t addr = bit ? o->s_address / 8 : o->s_address;
    const uint64_t end = addr + (bit ? 1 : typeSizeof(o->s_type));
    // Only a fixed space is kept here; otherwise the absolute space stands until the loop finds a
    // data space that contains the address.
    if (!o->s_space || !(o->s_space->v_flags & VF_FIXED)) o->s_space = cg.spAbs;
    // The loop walks a copy because varspaceNew appends to cg.spaceList, which could invalidate
    // the iteration. A new upper part starts behind the object, so this object need not visit it.
    const std::vector<VarSpace *> snapshot = cg.spaceList;
    for (VarSpace *s : snapshot) {
      if (s->v_spaceno != 1 || (s->v_flags & VF_SFR) || !s->v_size) continue;
      // The ranges are half open, so neighbours that only touch do not overlap. The sum is made in
      // 64 bits so that an end at 2^32 does not wrap to 0.
      if (!(s->v_base < end && addr < uint64_t(s->v_base) + s->v_size)) continue;
      if (s->v_base <= addr) o->s_space = s;
      const uint64_t top = uint64_t(s->v_base) + s->v_size;
      // The object lies inside with room on both sides: s keeps the lower part and h takes the
      // upper. A space at 0x20 of size 0x50 with an object in 0x30 and 0x31 becomes 0x20 of size
      // 0x10 and 0x32 of size 0x3E.
      if (addr > s->v_base && end < top) {
        VarSpace *h = varspaceNew(cg, cache_sprintf("%sh", s->v_name), s->v_width, s->v_parent, s->v_spaceno, 0);
        // The structure copy would overwrite the new serial number, which varspaceLinkParents
        // needs to tell equal spaces apart, so it is saved and put back.
        const uint32_t serial = h->v_serial;
        *h = *s;
        h->v_serial = serial;
        h->v_name = cache_sprintf("%sh", s->v_name);
        // Each half gets psects of its own. The copies are made before the originals are renamed
        // with "l", so the "h" is added to the plain names.
        h->v_cstack = copyPsect(cg, s->v_cstack, "h");
        h->v_bss = copyPsect(cg, s->v_bss, "h");
        h->v_data = copyPsect(cg, s->v_data, "h");
        h->v_idata = copyPsect(cg, s->v_idata, "h");
        h->v_nv = copyPsect(cg, s->v_nv, "h");
        // The upper part starts empty; objects and counts already recorded stay with the lower
        // part.
        h->v_objects.clear();
        h->v_stackhigh = h->v_bytes = h->v_bits = h->v_nvbits = h->v_childused = 0;
        h->v_base = static_cast<uint32_t>(end);
        h->v_size = static_cast<uint32_t>(top - end);
        h->v_flags |= VF_CUT;
        s->v_size = static_cast<uint32_t>(addr - s->v_base);
        s->v_flags |= VF_CUT;
        s->v_name = cache_sprintf("%sl", s->v_name);
        for (PsectDesc *p : {s->v_cstack, s->v_bss, s->v_data, s->v_idata, s->v_nv}) renamePsect(p, "l");
        // The upper part must join the lists that its lower part is in, or symAssignSpace would
        // not offer it to automatic or bit objects.
        if (inList(cg.stackSpaces, s)) cg.stackSpaces.push_back(h);
        if (inList(cg.bitSpaces, s)) cg.bitSpaces.push_back(h);
      } else if (addr > s->v_base) {
        // The object reaches the top of the space or beyond, so only the part below it remains.
        s->v_size = static_cast<uint32_t>(addr - s->v_base);
        s->v_flags |= VF_CUT;
      } else if (end < top) {
        // The size is reduced first because the amount is worked out from the old base.
        s->v_size -= static_cast<uint32_t>(end - s->v_base);
        s->v_base = static_cast<uint32_t>(end);
        s->v_flags |= VF_CUT;
      } else if (!inList(removed, s)) {
        // The object covers the whole space. The space keeps its range until the loops are done,
        // so a second object can meet it again; the test above keeps it from being listed twice.
        removed.push_back(s);
      }
    }
  }
  for (VarSpace *s : removed) {
    removeFrom(cg.spaceList, s);
    removeFrom(cg.stackSpaces, s);
    removeFrom(cg.bitSpaces, s);
    s->v_kept = 0;
    // No symbol may go on pointing at a dropped space; those without a fixed address are placed
    // anew by symPlace.
    for (SymbolRecord *sym : cg.allSymbols)
      if (sym->s_space == s) {
        sym->s_space = nullptr;
        if (!(sym->s_flags & SF_ABSADDR)) sym->s_space = symPlace(cg, sym);
      }
  }
  for (SymbolRecord *o : w.absObjects)
    if (o->s_space && !o->s_space->v_kept) o->s_space = cg.spAbs;
  varspaceLinkParents(cg);
  place_ram_objects(cg);
  // DATA is only the parent of the spaces; as the default automatic space
  // (a device without RAM classes) it is unbounded.
  const bool dataOnly = cg.stackSpaces.size() == 1 && cg.stackSpaces[0] == cg.spData;
  cg.spData->v_size = dataOnly ? 0xFFFFFFu : 0;
  w.spacesLinked = true;
}

void varspaceSumUsage(CodeGen &cg) {
  // Children before parents: a space's depth in the tree orders the sums.
  std::vector<std::pair<uint32_t, VarSpace *>> byDepth;
  byDepth.reserve(cg.spaceList.size());
  for (VarSpace *s : cg.spaceList) {
    uint32_t d = 0;
    // The limit ends the walk even if the parent links formed a ring.
    for (const VarSpace *p = s->v_parent; p && d < 64; p = p->v_parent) ++d;
    byDepth.emplace_back(d, s);
    s->v_childused = 0;
  }
  std::stable_sort(byDepth.begin(), byDepth.end(), [](auto &a, auto &b) { return a.first > b.first; });
  for (auto &[d, s] : byDepth) {
    (void)d;
    // Each space hands its use up one level, which is why deeper spaces come first. DATA as a
    // parent is left out, so its v_childused stays 0 here.
    if (s->v_parent && s->v_parent != cg.spData) s->v_parent->v_childused += varspaceUsed(s);
  }
}

uint32_t typeUnitSize(const TypeRecord *type) {
  // Arrays count as one element, and a struct as the rounded mean of its members' unit sizes:
  // members of 1, 2 and 4 bytes give (7 + 1) / 3 = 2. The result is at least 1, so it never
  // cancels a use count in varWeight.
  const TypeRecord *t = typeUnqual(const_cast<TypeRecord *>(type));
  while (t && t->t_item == T_ARRAY) t = typeUnqual(t->t_next);
  if (!t) return 1;
  if (t->t_item == T_STRUCT) {
    if (t->t_members.empty()) return 1;
    uint32_t sum = 0;
    for (const SymbolRecord *m : t->t_members) sum += typeUnitSize(m->s_type);
    const uint32_t n = static_cast<uint32_t>(t->t_members.size());
    return std::max<uint32_t>(1, (sum + n / 2) / n);
  }
  return std::max<uint32_t>(1, typeSizeof(t));
}

// The higher weight is placed first. Normally it is use per byte: an unqualified 2-byte object
// used 10 times gets (256 * 20 + 1280) / 2 = 3200, a 20-byte array of such elements used as often
// only 6400 / 20 = 320. With bySize the size itself is weighed and nothing is divided out, so
// large objects lead.
uint64_t varWeight(CodeGen &cg, SymbolRecord *sym, bool bySize) {
  if (sym->s_flags & SF_ABSADDR) return 0;
  uint64_t size = typeSizeof(sym->s_type);
  // The size becomes the divisor below, so it must not be 0.
  if (!size) size = 1;
  uint64_t w = size, d = 1;
  if (!bySize) {
    auto it = cg.whole.uses.find(sym);
    // An object without an entry in the use table falls back on its reference count.
    w = uint64_t(typeUnitSize(sym->s_type)) * (it == cg.whole.uses.end() ? sym->s_refcount : it->second);
    d = size;
  }
  const uint64_t q = typeQuals(sym->s_type);
  const uint32_t mode = cg.opt.addrqual;
  if ((mode == AQ_REQUEST || mode == AQ_REQUIRE) && (q & ~uint64_t(0x7FF3)) && sym->s_type->t_item == T_QUAL) {
    // Returns at once with a weight between 1073741823 and 2147483646; the cap on w keeps the sum
    // below 2^31.
    if (mode == AQ_REQUIRE) return std::min<uint64_t>(w, 1073741823) + 1073741823;
    w *= 3;
  } else if (q & 0x8) {
    w *= 3;
  }
  if (sym_isBit(sym)) w = 2 * w + 5;
  if (q & Q_VOLATILE) w *= 2;
  const bool nonVolatile = (sym->s_flags & SF_ABSADDR) || cg.whole.persistent.count(sym) || (q & 0x20);
  const uint64_t b = nonVolatile ? 0 : 1280;
  // Scaling before the division keeps differences that whole numbers would lose: 3 / 20 and 1 / 20
  // are both 0, while with b at 1280 they become 102 and 76.
  return (256 * w + b) / d;
}

// ---- one object ---------------------------------------------------------------------

bool space_fits(const VarSpace *space, uint32_t n) {
  // The bytes must fit in the space and in each space above it, since a child's bytes lie in its
  // parents' ranges too. Size 0 counts as no limit here, which lets the walk pass DATA when it is
  // only the root; a null space gives true.
  for (const VarSpace *s = space; s; s = s->v_parent)
    if (s->v_size && varspaceUsed(s) + n > s->v_size) return false;
  return true;
}

// Answers from the counts of what has been placed so far and reserves nothing itself; the caller
// adds the object to the counts.
bool spaceSuitsSym(CodeGen &cg, VarSpace *space, SymbolRecord *sym) {
  if (!space || space == noSpace()) return false;
  const bool bit = sym_isBit(sym);
  const uint32_t size = typeIsFunction(sym->s_type) ? 0 : bit ? 1 : typeSizeof(sym->s_type);
  // DATA with a size serves as a storage space itself; then only the room counts and the tests
  // below are skipped.
  if (space == cg.spData && space->v_size) return varspaceUsed(space) + size <= space->v_size;
  if (!mach_checkPlacement(cg, space, sym)) return false;
  if ((sym->s_flags & SF_ABSADDR) && !typeIsFunction(sym->s_type) && !(space->v_flags & VF_FIXED)) return false;
  // An initialised object needs a space that has a psect for initialised data.
  if (cg.whole.initialised.count(sym) && !space->v_data) return false;
  if (bit ? space->v_width != 1 : space->v_width < 8) return false;
  if (!space->v_size) return false;
  if (bit) {
    // A partly used last byte of bits takes another bit without a byte.
    if (space->v_bits % 8) return true;
    // After 16 bits the next one opens a third byte, which must fit here and in every enclosing
    // space; after 11 bits the test above has already accepted it.
    if (varspaceUsed(space) + 1 > space->v_size) return false;
    return space_fits(space->v_parent, 1);
  }
  if (varspaceUsed(space) + size > space->v_size) return false;
  return space_fits(space->v_parent, size);
}

namespace {

// The general data spaces: every ordinary data space of the space list.
std::vector<VarSpace *> globalSpaces(CodeGen &cg) {
  std::vector<VarSpace *> out;
  for (VarSpace *s : cg.spaceList)
    if (s->v_spaceno == 1 && s != cg.spData && s != cg.spStack && s != cg.spAbs && !(s->v_flags & VF_BIT)) out.push_back(s);
  // A fallback for when no other data space is left; DATA with size 0 is not offered.
  if (out.empty() && cg.spData->v_size) out.push_back(cg.spData);
  return out;
}

}  // namespace

namespace {

// The space of an object declared in a named section: made by the first
// object of the section, with one psect named after it.  Null when the
// object is of another kind than the section's first (message 1435).
VarSpace *sectionSpace(CodeGen &cg, SymbolRecord *sym) {
  Section *sec = sym->s_section;
  const bool bit = sym_isBit(sym);
  const bool nv = (sym->s_flags & SF_ABSADDR) || cg.whole.persistent.count(sym) || (typeQuals(sym->s_type) & 0x20);
  // The kind sums up what the section holds, and objects share a section only when their kinds are
  // equal: a plain uninitialised object gives 0x1, an initialised bit 0x20 | 0x80 = 0xA0.
  uint32_t kind = cg.whole.initialised.count(sym) ? 0x20 : nv ? 0x40 : 0x1;
  if ((typeQuals(sym->s_type) & Q_EEPROM) == Q_EEPROM) kind |= 0x100;
  if (bit) kind |= 0x80;
  if (typeQuals(sym->s_type) & 0x4) kind |= 0x200;
  if (!sec->space) {
    VarSpace *s = varspaceNew(cg, sec->name, bit ? 1 : 8, nullptr, 1, VF_SECTION | (bit ? uint32_t(VF_BIT) : 0u));
    // varspaceNew put the space at the end of the general list. It is taken off again so that only
    // objects naming the section reach it; sectionSpaces keeps it for the counter reset in
    // varsAllocatePass.
    cg.spaceList.pop_back();
    cg.sectionSpaces.push_back(s);
    s->v_size = 0x8ffffff;
    s->v_qualbits = 0;
    const uint32_t unit = bit ? 1 : 2, bitKind = bit ? uint32_t(PK_BIT) : 0u;
    const char *flags = bit ? "space=1,bit" : "space=1";
    if (kind & 0x20) {
      s->v_data = psectNew(cg, sec->name, unit, PK_DATA | bitKind, flags);
      s->v_idata = psectNew(cg, cache_sprintf("i%s", sec->name), unit, PK_IDATA | bitKind, "space=0");
    } else if (kind & 0x40) {
      s->v_nv = psectNew(cg, sec->name, unit, PK_NV | bitKind, flags);
    } else {
      s->v_bss = psectNew(cg, sec->name, unit, PK_BSS | bitKind, flags);
    }
    sec->space = s;
    sec->kind = kind;
    return s;
  }
  if (sec->kind == kind || sec->kind == 0) return sec->space;
  msg_once(1435, symSrcName(sym), sec->name);
  return nullptr;
}

}  // namespace

// Chooses a space but leaves s_space to the caller. Null means that the object needs no space here
// or that error 1250 has been given; noSpace() means that nothing fits and report was false, so
// that the caller can try another order. Otherwise the first space that suits wins, list by list.
VarSpace *symAssignSpace(CodeGen &cg, SymbolRecord *sym, bool report) {
  if (typeIsFunction(sym->s_type)) return nullptr;
  if (sym->s_section && sym->s_storage >= STOR_EXTERN) {
    msg_setPosition(sym->s_filename, &sym->s_line, nullptr, nullptr);
    VarSpace *s = sectionSpace(cg, sym);
    msg_setPosition(nullptr, nullptr);
    // After a clash of kinds the object goes on and is placed like one without a section.
    if (s) return s;
  }
  const bool floating = (sym->s_flags & SF_EXTERN) && !(sym->s_flags & SF_ABSADDR);
  const uint32_t qual = static_cast<uint32_t>(typeQuals(sym->s_type)) & cg.addrQualMask;
  // An external object without an address gets a space only when a qualifier asks for one.
  if (floating && !qual) return nullptr;
  const bool local = sym->s_storage < STOR_EXTERN;
  std::vector<std::vector<VarSpace *>> lists;
  if (sym_isBit(sym)) {
    if (!cg.bitSpaces.empty()) lists.push_back(cg.bitSpaces);
    else lists.push_back(local ? cg.stackSpaces : globalSpaces(cg));
  } else {
    std::vector<VarSpace *> group;
    // eeprom names the memory an object lives in, not an address within
    // it: it is honoured whatever the address-qualifier mode.
    const bool eeprom = (qual & static_cast<uint32_t>(Q_EEPROM)) != 0;
    if ((cg.opt.addrqual != AQ_IGNORE || eeprom) && qual)
      for (VarSpace *s : cg.spaceList)
        if ((s->v_qualbits & qual) == qual && s->v_qualbits) group.push_back(s);
    if (!group.empty()) {
      lists.push_back(group);
      // The general spaces are a second choice, which a binding qualifier (AQ_REQUIRE or eeprom)
      // does not get.
      if (cg.opt.addrqual != AQ_REQUIRE && !eeprom) lists.push_back(local ? cg.stackSpaces : globalSpaces(cg));
    } else {
      lists.push_back(local ? cg.stackSpaces : globalSpaces(cg));
    }
  }
  for (const std::vector<VarSpace *> &list : lists) {
    size_t start = 0;
    auto at = std::find(list.begin(), list.end(), sym->s_space);
    if (at != list.end()) {
      // The search resumes at the object's present space. The first time that space no longer
      // suits, SF_MOVED is set and the whole list is tried; from then on the search only goes
      // forward from where the object is, so repeated passes cannot move it back and forth within
      // a list.
      if ((sym->s_flags & SF_MOVED) || spaceSuitsSym(cg, *at, sym)) start = static_cast<size_t>(at - list.begin());
      else sym->s_flags |= SF_MOVED;
    }
    for (size_t i = start; i < list.size(); ++i)
      if (spaceSuitsSym(cg, list[i], sym)) return list[i];
  }
  // An absolute object already has its address, so it ends in the absolute space instead of in
  // error 1250.
  if ((sym->s_flags & SF_ABSADDR) && (!sym->s_space || !(sym->s_space->v_flags & VF_FIXED))) return cg.spAbs;
  if (!report) return noSpace();
  const uint32_t size = sym_isBit(sym) ? 1 : typeSizeof(sym->s_type);
  msg_setPosition(sym->s_filename, &sym->s_line, nullptr, nullptr);
  msg(1250, static_cast<long>(size), size == 1 ? "" : "s", symSrcName(sym));
  msg_setPosition(nullptr, nullptr);
  return nullptr;
}

// ---- placement of all globals ------------------------------------------------------------

namespace {

std::vector<SymbolRecord *> candidatesOf(CodeGen &cg, const std::vector<SymbolRecord *> &queue) {
  // The non-volatile objects (absolute), then the uninitialised, then the
  // initialised ones, each in queue order.
  std::vector<SymbolRecord *> nv, bss, data;
  for (SymbolRecord *s : queue) {
    // Functions, discarded or unreached symbols, non-variables and objects in the code space take
    // no data memory.
    if (s->s_discarded || typeIsFunction(s->s_type) || s->s_class != SC_VAR) continue;
    if (s->s_track & TR_UNREACHED) continue;
    if (s->s_space == cg.spCode) continue;
    if ((s->s_flags & SF_ABSADDR) || cg.whole.persistent.count(s) || (typeQuals(s->s_type) & 0x20)) nv.push_back(s);
    else if (cg.whole.initialised.count(s)) data.push_back(s);
    else bss.push_back(s);
  }
  nv.insert(nv.end(), bss.begin(), bss.end());
  nv.insert(nv.end(), data.begin(), data.end());
  return nv;
}

}  // namespace

std::vector<SymbolRecord *> alloc_candidates(CodeGen &cg) { return candidatesOf(cg, cg.allocList); }

std::vector<SymbolRecord *> report_globals(CodeGen &cg) {
  // Once the program data has made its variable lists from the allocation
  // queue, those lists hold the objects.
  if (!cg.allocList.empty()) return alloc_candidates(cg);
  const DataState &ds = cg.data;
  std::vector<SymbolRecord *> queue;
  for (const auto *list : {&ds.nvList, &ds.uninitList, &ds.initList}) queue.insert(queue.end(), list->begin(), list->end());
  return candidatesOf(cg, queue);
}

// Places the globals one by one in descending weight and counts each into its space. The result is
// false only when an object found no space and relaxed was off. With relaxed on, objects are
// weighed by size and the first failure is reported and ends the pass with true.
bool varsAllocatePass(CodeGen &cg, bool qualifiedOnly, bool relaxed) {
  WholeState &w = cg.whole;
  const uint32_t mode = cg.opt.addrqual;
  if (qualifiedOnly && ((mode != AQ_REQUIRE && mode != AQ_REQUEST) || (mode == AQ_REQUEST && w.framePlacement)))
    return true;
  // All counts restart at zero, so a retry is not charged for the places of the pass that failed.
  for (VarSpace *s : cg.spaceList) s->v_bytes = s->v_bits = s->v_nvbits = 0;
  for (VarSpace *s : cg.sectionSpaces) s->v_bytes = s->v_bits = s->v_nvbits = 0;
  std::vector<SymbolRecord *> work;
  for (SymbolRecord *s : alloc_candidates(cg)) {
    if ((s->s_flags & (SF_EXTERN | SF_ABSADDR)) == SF_EXTERN) {
      const bool located = s->s_type->t_item == T_QUAL && (typeQuals(s->s_type) & cg.addrQualMask);
      // The set makes message 2028 appear once for an object, however many passes are run.
      if (!located && w.warned2028.insert(s).second) {
        msg_setPosition(nullptr, nullptr);
        msg(2028, symSrcName(s));
      }
      continue;
    }
    // Their bytes were already cut out of the spaces by varspaceReserveAbsolute.
    if (s->s_flags & SF_ABSADDR) continue;
    if (qualifiedOnly && !(s->s_type->t_item == T_QUAL && (typeQuals(s->s_type) & ~uint64_t(0x7FF3)))) continue;
    work.push_back(s);
  }
  // Coverage objects go last, in serial order. The serial number also settles equal weights, so
  // the result does not depend on the order of the queue.
  std::stable_sort(work.begin(), work.end(), [&](SymbolRecord *a, SymbolRecord *b) {
    const bool ca = a->s_flags & SF_COVERAGE, cb = b->s_flags & SF_COVERAGE;
    if (ca != cb) return cb;
    if (!ca) {
      const uint64_t wa = varWeight(cg, a, relaxed), wb = varWeight(cg, b, relaxed);
      if (wa != wb) return wa > wb;
    }
    return a->s_serial < b->s_serial;
  });
  for (SymbolRecord *s : work) {
    if (!btemp_isFree(cg, s)) continue;
    const uint32_t size = typeSizeof(s->s_type);
    VarSpace *cand = nullptr;
    if (!qualifiedOnly) {
      // Looks for a space that a function using the variable already occupies: the function's own
      // space if it has parameters, else that of its first memory automatic that suits.
      auto users = w.usedby.find(s);
      if (users != w.usedby.end())
        for (SymbolRecord *f : users->second) {
          if (cand) break;
          FuncFrame &ff = frame_of(cg, f);
          if (ff.parsize && f->s_space && spaceSuitsSym(cg, f->s_space, s)) cand = f->s_space;
          else
            for (SymbolRecord *t : f->s_autos)
              if ((t->s_track & TR_MEMORY) && spaceSuitsSym(cg, t->s_space, s)) {
                cand = t->s_space;
                break;
              }
        }
    }
    // The users' space counts only for the first placement. An object placed by an earlier pass
    // goes through symAssignSpace, which starts from its present space.
    VarSpace *space = (!qualifiedOnly && cand && !(s->s_track & TR_PLACED)) ? cand : symAssignSpace(cg, s, relaxed);
    if (!space) return true;
    if (space == noSpace()) return false;
    if (s->s_space != space) {
      s->s_space = space;
      if (std::find(w.relocated.begin(), w.relocated.end(), s) == w.relocated.end()) w.relocated.push_back(s);
    }
    s->s_track |= TR_PLACED;
    if (sym_isBit(s)) ((s->s_flags & SF_ABSADDR) ? space->v_nvbits : space->v_bits) += 1;
    else space->v_bytes += size;
    // Brought up to date after every object, because spaceSuitsSym checks the next one against the
    // use of the parent spaces.
    varspaceSumUsage(cg);
  }
  return true;
}

// A failed pass is repeated with the largest objects first, as these are hardest to fit once the
// spaces fill up. The counts restart, but s_space and the SF_MOVED and TR_PLACED marks of the
// first pass stay and steer the second.
void varsAllocate(CodeGen &cg, bool qualifiedOnly) {
  if (!varsAllocatePass(cg, qualifiedOnly, false)) varsAllocatePass(cg, qualifiedOnly, true);
}
