// Storage spaces and their psects: the fixed spaces, one space per address
// range of each RAM class of the device (and a bit space for each single
// bank), adjusted by the target; the ordering and grouping by address
// qualifier; and the space an object is placed in.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/textfmt.h"
#include "common/alert.h"
#include "common/stringcache.h"

// Storage spaces are created through one constructor that also registers them in cg.spaceList, so
// a later step that rejects a space has to take it out again. symInitSpaces drives the setup:
// fixed spaces first, then spaces built from the address ranges of the RAM classes, then sorting,
// and target_init last. The sorted order matters afterwards, because symPlace takes the first
// space with enough room. symPlace only reads the usage counters and reserves nothing, so repeated
// calls can return the same space.
VarSpace *varspaceFind(CodeGen &cg, const char *name) {
  for (VarSpace *s : cg.spaceList)
    if (std::strcmp(s->v_name, name) == 0) return s;
  for (VarSpace *s : cg.sectionSpaces)
    if (std::strcmp(s->v_name, name) == 0) return s;
  return nullptr;
}

VarSpace *varspaceNew(CodeGen &cg, const char *name, uint32_t width, VarSpace *parent, int32_t spaceno,
                      uint32_t flags) {
  VarSpace *s = cg.spaces.make();
  s->v_name = cache_string(name);
  s->v_serial = static_cast<uint32_t>(cg.spaces.size());
  // A width of 0 means the default of 8 bits.
  s->v_width = width ? width : 8;
  s->v_parent = parent;
  s->v_spaceno = spaceno;
  s->v_flags = flags;
  // -3 stands for no bank number, the same value bankFromName returns for a name without digits.
  s->v_bank = -3;
  cg.spaceList.push_back(s);
  return s;
}

namespace {

// A psect of a name and flags already interned.
PsectDesc *psectInterned(CodeGen &cg, const char *name, uint32_t unit, uint32_t kind, const char *flags) {
  // The name and flags pointers are stored as given, so callers must pass cached strings and not a
  // temporary buffer.
  PsectDesc *p = cg.psects.make();
  p->pd_name = name;
  p->pd_unit = unit;
  p->pd_kind = kind;
  p->pd_flags = flags;
  return p;
}

}  // namespace

PsectDesc *psectNew(CodeGen &cg, const char *name, uint32_t unit, uint32_t kind, const char *flags) {
  return psectInterned(cg, cache_string(name), unit, kind, flags ? cache_string(flags) : nullptr);
}

uint32_t varspaceUsed(const VarSpace *s) {
  // Bits and nvbits are rounded up to bytes separately: 9 bits and 1 nvbit count as 2 + 1 = 3
  // bytes, not 2.
  return s->v_stackhigh + s->v_bytes + (s->v_bits + 7) / 8 + (s->v_nvbits + 7) / 8 + s->v_childused;
}

namespace {

bool spaceBefore(const VarSpace *a, const VarSpace *b) {
  if (a->v_order != b->v_order) return a->v_order < b->v_order;
  // After v_order, a child sorts before its own parent, then spaces with a parent before those
  // without, then larger before smaller. On equal sizes the higher serial, the one made later,
  // goes first.
  if (b->v_parent == a) return false;
  if (a->v_parent == b) return true;
  if ((a->v_parent != nullptr) != (b->v_parent != nullptr)) return a->v_parent != nullptr;
  if (a->v_size != b->v_size) return a->v_size > b->v_size;
  return a->v_serial > b->v_serial;
}

int32_t bankFromName(const char *name) {
  const char *p = name;
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return -3;
  int32_t n = 0;
  // Reads only the first run of digits, so a name like X12_3 gives 12. The bound stops the loop
  // after at most six significant digits, which keeps n from overflowing.
  for (; std::isdigit(static_cast<unsigned char>(*p)) && n < 100000; ++p) n = n * 10 + (*p - '0');
  return n;
}

void makeClassSpaces(CodeGen &cg, const MemorySpace *ms, const LinkerClass *cls) {
  const uint32_t spaceno = ms->ms_number;
  uint32_t index = 0;
  // Linear memory is one space over every run of adjacent ranges.
  const bool linear = mach_classIsLinear(cg, cls);
  for (const RangeNode *r = cls->lc_ranges[RANGE_CLASS]; r; r = r->next, ++index) {
    // The start is saved before the merge below moves r on. Linear ranges 0x20-0x6F and 0x70-0x7F
    // become one space with base 0x20 and size 0x60.
    const uint32_t lo = r->lo;
    while (linear && r->next && r->next->lo == r->hi + 1) r = r->next;
    // The first space keeps the plain class name and later ones get _1, _2 and so on; index counts
    // merged runs, not single ranges.
    const char *name = index ? text_cached(LineText().str(cls->lc_name).ch('_').dec(index)) : cls->lc_name;
    // A name already taken is skipped, along with the bit space that would have gone with it.
    if (varspaceFind(cg, name)) continue;
    VarSpace *s = varspaceNew(cg, name, 8, nullptr, static_cast<int32_t>(spaceno), 0);
    // The bank is read from the class name, since the suffix of a later range's name could be
    // mistaken for a bank number.
    s->v_bank = bankFromName(cls->lc_name);
    s->v_class = cls;
    s->v_size = r->hi - lo + 1;
    s->v_base = lo;
    s->v_qualbits = static_cast<uint32_t>(cls->lc_number);
    const char *flags = text_cached(LineText().lit("class=").str(cls->lc_name).lit(",space=").dec(spaceno).lit(",noexec"));
    s->v_cstack = psectInterned(cg, text_cached(LineText().lit("cstack").str(name)), 2, PK_CSTACK, flags);
    s->v_bss = psectInterned(cg, text_cached(LineText().lit("bss").str(name)), 2, PK_BSS, flags);
    s->v_data = psectInterned(cg, text_cached(LineText().lit("data").str(name)), 2, PK_DATA, flags);
    // The flags stay null here because they include pd_delta, which is read only after
    // setup_classes has run.
    s->v_idata = psectInterned(cg, text_cached(LineText().lit("idata").str(name)), 2, PK_IDATA, nullptr);
    s->v_nv = psectInterned(cg, text_cached(LineText().lit("nv").str(name)), 2, PK_NV, flags);
    // When the target refuses the space, it leaves the list but its record stays in cg.spaces. The
    // psect pointers are tested for null from here on.
    if (!setup_classes(cg, s, cls, spaceno)) {
      s->v_kept = 0;
      cg.spaceList.erase(std::find(cg.spaceList.begin(), cg.spaceList.end(), s));
      continue;
    }
    if (s->v_cstack) {
      s->v_flags |= VF_CSTACK;
      cg.stackSpaces.push_back(s);
    }
    if (s->v_idata && !s->v_idata->pd_flags)
      s->v_idata->pd_flags = text_cached(LineText().lit("class=CODE,space=0,delta=").dec(s->v_idata->pd_delta).lit(",noexec"));

    // Only the first range can get a bit space, and only once its byte space has been kept.
    if (index == 0 && mach_classIsBanked(cg, cls, spaceno)) {
      const char *bname = text_cached(LineText().lit("BIT").str(cls->lc_name));
      VarSpace *b = varspaceNew(cg, bname, 1, s, static_cast<int32_t>(spaceno), VF_BIT);
      b->v_bank = s->v_bank;
      b->v_class = cls;
      // Size and base are copied from the byte space as they are, not scaled to bits.
      b->v_size = s->v_size;
      b->v_base = s->v_base;
      b->v_qualbits = s->v_qualbits;
      const char *bflags =
          text_cached(LineText().lit("class=").str(cls->lc_name).lit(",bit,space=").dec(spaceno).lit(",noexec"));
      b->v_cstack = psectInterned(cg, text_cached(LineText().lit("bitcstack").str(cls->lc_name)), 1, PK_CSTACK | PK_BIT, bflags);
      b->v_bss = psectInterned(cg, text_cached(LineText().lit("bitbss").str(cls->lc_name)), 1, PK_BSS | PK_BIT, bflags);
      b->v_data = psectInterned(cg, text_cached(LineText().lit("bitdata").str(cls->lc_name)), 1, PK_DATA | PK_BIT, bflags);
      b->v_idata = psectInterned(cg, text_cached(LineText().lit("bitidata").str(cls->lc_name)), 1, PK_IDATA | PK_BIT,
                            cache_string("class=CODE,space=0,noexec"));
      b->v_nv = psectInterned(cg, text_cached(LineText().lit("bitnv").str(cls->lc_name)), 1, PK_NV | PK_BIT, bflags);
      // A refused bit space leaves its byte space in place, with no psects chained.
      if (!setup_classes(cg, b, cls, spaceno)) {
        b->v_kept = 0;
        cg.spaceList.erase(std::find(cg.spaceList.begin(), cg.spaceList.end(), b));
        continue;
      }
      // Links each byte psect to its bit counterpart through pd_next; a pair with either side null
      // is left alone.
      auto chain = [](PsectDesc *byte, PsectDesc *bit) {
        if (byte && bit) byte->pd_next = bit;
      };
      chain(s->v_cstack, b->v_cstack);
      chain(s->v_bss, b->v_bss);
      chain(s->v_data, b->v_data);
      chain(s->v_idata, b->v_idata);
      chain(s->v_nv, b->v_nv);
      if (b->v_cstack) {
        b->v_flags |= VF_CSTACK;
        cg.stackSpaces.push_back(b);
      }
      cg.bitSpaces.push_back(b);
    }
  }
}

// Sorts a list of spaces; a list of one space is in order as it is (and
// the sort would still allocate its buffer).
void sortSpaces(std::vector<VarSpace *> &list) {
  if (list.size() > 1) std::stable_sort(list.begin(), list.end(), spaceBefore);
}

}  // namespace

void varspaceGroupByQual(CodeGen &cg) {
  sortSpaces(cg.spaceList);
  sortSpaces(cg.bitSpaces);
  sortSpaces(cg.stackSpaces);
  // Rebuilt from zero, so the mask covers just the spaces listed now; symPlace uses it to
  // recognise address qualifiers.
  cg.addrQualMask = 0;
  for (const VarSpace *s : cg.spaceList) cg.addrQualMask |= s->v_qualbits;
}

void symInitSpaces(CodeGen &cg) {
  symbols_init(cg);
  // The fixed spaces are made before the class spaces, so a RAM class with one of these names is
  // skipped by the name check in makeClassSpaces.
  cg.spCode = varspaceNew(cg, "CODE", 8, nullptr, 0, 0);
  cg.spData = varspaceNew(cg, "DATA", 8, nullptr, 1, 0);
  cg.spAbs = varspaceNew(cg, "ABS", 8, nullptr, 1, VF_FIXED);
  cg.spNull = varspaceNew(cg, "NULL", 8, nullptr, -1, 0);
  // Needs spData to exist already, as its parent.
  cg.spStack = varspaceNew(cg, "STACK", 8, cg.spData, 1, 0);
  types_init(cg);
  for (const MemorySpace *ms = cg.memorySpaces; ms; ms = ms->ms_next)
    for (const LinkerClass *c = ms->ms_classes; c; c = c->lc_next)
      if (mach_classIsRam(cg, c, ms->ms_number)) makeClassSpaces(cg, ms, c);
  varspaceGroupByQual(cg);
  target_init(cg);
}

VarSpace *symPlace(CodeGen &cg, SymbolRecord *sym) {
  if (typeIsFunction(sym->s_type)) return nullptr;
  // Climbs through nested owners to the enclosing function; owner ends null for an object outside
  // any function.
  const SymbolRecord *owner = sym->s_owner;
  while (owner && !typeIsFunction(owner->s_type)) owner = owner->s_owner;
  if ((sym->s_storage == STOR_PARAM || sym->s_storage == STOR_AUTO) && owner && (owner->s_track & TR_STACKED))
    return cg.spStack;
  // Tested before the absolute address, so a const extern or static object goes to CODE even when
  // it has a fixed address.
  if ((sym->s_storage == STOR_EXTERN || sym->s_storage == STOR_STATIC) && (typeQuals(sym->s_type) & Q_CONST))
    return cg.spCode;
  // An object declared extern with neither an address nor an address qualifier gets no space, so
  // callers must handle null.
  if (sym->s_storage == STOR_EXTERN && (sym->s_flags & SF_EXTERN) && !(sym->s_flags & SF_ABSADDR) &&
      !(typeQuals(sym->s_type) & cg.addrQualMask))
    return nullptr;
  if (sym->s_flags & SF_ABSADDR) return cg.spAbs;
  // The first space that takes the object; allocation proper belongs to
  // the variable placement, later.
  const uint32_t size = typeSizeof(sym->s_type);
  const std::vector<VarSpace *> &list =
      (sym->s_storage == STOR_PARAM || sym->s_storage == STOR_AUTO) ? cg.stackSpaces : cg.spaceList;
  // An exact fit is accepted: with 90 of 96 bytes used, a 6-byte object fits and a 7-byte one does
  // not.
  for (VarSpace *s : list)
    if (s->v_spaceno == 1 && !(s->v_flags & (VF_SFR | VF_FIXED | VF_BIT)) && s->v_size &&
        varspaceUsed(s) + size <= s->v_size)
      return s;
  // This fallback is returned without a room check.
  return cg.spData;
}
