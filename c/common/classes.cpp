// Linker classes, memory spaces and psects (see classes.h), and their option
// text.  Lists of spaces, classes and psects are short and searched
// linearly; every query about free ranges builds a temporary list from a
// class's three range lists.
#include "c/common/classes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "c/common/chipprivate.h"
#include "common/adtcheck.h"
#include "common/alert.h"
#include "common/linknum.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// A kind indexes the three-element lc_ranges array, so code taking one from its caller must stop
// on a false result here before it touches the array.
bool validKind(uint32_t kind) {
  DB_CHECK_TEXT(kind <= RANGE_RESERVED, "kind <= 2");
  return kind <= RANGE_RESERVED;
}

// Both ends are inclusive. The sum is made in 64 bits so that 0 to 0xFFFFFFFF gives 0x100000000
// and not 0.
uint64_t lengthOf(const RangeNode *n) { return static_cast<uint64_t>(n->hi) - n->lo + 1; }

RangeNode *newNode(uint32_t lo, uint32_t hi) {
  auto *n = static_cast<RangeNode *>(safe_calloc(sizeof(RangeNode)));
  n->lo = lo;
  n->hi = hi;
  return n;
}

// Kind 0 less kind 1.
RangeNode *freeRanges(const LinkerClass *cls) {
  // The subtraction yields a new list and leaves the class's own lists alone; the caller owns the
  // result and must free it. It is null when nothing is left.
  return subtract_ranges(cls->lc_ranges[RANGE_CLASS], cls->lc_ranges[RANGE_EXCLUDED]);
}

// Kind 0 less kind 1 less kind 2: where a placement may go.
RangeNode *candidates(const LinkerClass *cls) {
  // Subtraction takes away one list at a time, so an intermediate list is needed and freed here;
  // only the second result goes to the caller.
  RangeNode *f = freeRanges(cls);
  RangeNode *c = subtract_ranges(f, cls->lc_ranges[RANGE_RESERVED]);
  free_ranges(f);
  return c;
}

// Record names are cached strings, so code that frees a record leaves its names alone. A null name
// stays null.
const char *internOrNull(const char *s) { return s ? cache_string(s) : nullptr; }

}  // namespace

// ---- memory spaces ------------------------------------------------------------

MemorySpace *add_memory_space(MemorySpace **head, const MemorySpace *tmpl) {
  ADT_CHECK(head != nullptr && tmpl != nullptr, "head != NULL && space != NULL");
  MemorySpace **link = head;
  // An exact, case-sensitive name match returns the existing space and ignores the template's
  // other values. Without a match the walk ends with link at the null tail, so the new space goes
  // last. A template without a name never matches and is added each time.
  for (; *link; link = &(*link)->ms_next)
    if (tmpl->ms_name && (*link)->ms_name && std::strcmp((*link)->ms_name, tmpl->ms_name) == 0) return *link;
  auto *s = static_cast<MemorySpace *>(safe_calloc(sizeof(MemorySpace)));
  *s = *tmpl;
  // The structure copy brought in the template's pointers. The names are replaced by cached ones,
  // and the class list and next link are cut so that the new space shares neither with the
  // template. The template may therefore be a local variable, as in parse_memory_space.
  s->ms_name = internOrNull(tmpl->ms_name);
  s->ms_title = internOrNull(tmpl->ms_title);
  s->ms_classes = nullptr;
  s->ms_next = nullptr;
  *link = s;
  return s;
}

// Case is ignored here, while add_memory_space compares exactly. Two spaces whose names differ
// only in case can both be in the list, and the earlier one is found.
MemorySpace *find_memory_space(MemorySpace *list, const char *name) {
  if (name == nullptr) return nullptr;
  for (; list; list = list->ms_next)
    if (list->ms_name && strcasecmp(list->ms_name, name) == 0) return list;
  return nullptr;
}

// The replacement takes over the old space's position and next link, overwriting its own. Only the
// old record is freed, not its classes. When the old space is not in the list, nothing is changed
// or freed.
void replace_memory_space(MemorySpace **head, MemorySpace *old, MemorySpace *replacement) {
  if (head == nullptr || old == nullptr || replacement == nullptr) return;
  for (MemorySpace **link = head; *link; link = &(*link)->ms_next) {
    if (*link != old) continue;
    replacement->ms_next = old->ms_next;
    *link = replacement;
    free(old);
    return;
  }
}

// The space's classes are not freed with it; free_space_classes does that, and it needs the record
// to be still there.
void remove_memory_space(MemorySpace **head, MemorySpace *space) {
  if (head == nullptr || space == nullptr) return;
  for (MemorySpace **link = head; *link; link = &(*link)->ms_next) {
    if (*link != space) continue;
    *link = space->ms_next;
    free(space);
    return;
  }
}

// The classes stay, with all three of their range lists empty; ms_cleared records that this was
// done.
void clear_space_ranges(MemorySpace *space) {
  if (space == nullptr) return;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next) free_class_ranges(c);
  space->ms_cleared = 1;
}

// Blocks recorded with GAP_RESERVE become candidates again, while those recorded with GAP_EXCLUDE
// stay taken. Unlike clear_space_ranges, this does not set ms_cleared.
void clear_space_kind2(MemorySpace *space) {
  if (space == nullptr) return;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next) {
    free_ranges(c->lc_ranges[RANGE_RESERVED]);
    c->lc_ranges[RANGE_RESERVED] = nullptr;
  }
}

void free_space_classes(MemorySpace *space) {
  if (space == nullptr) return;
  free_class_list(space->ms_classes);
  // add_class walks this list from its head, so the head must not be left pointing at freed
  // records.
  space->ms_classes = nullptr;
  space->ms_cleared = 1;
}

void free_memory_spaces(MemorySpace *list) {
  while (list) {
    MemorySpace *next = list->ms_next;
    free_class_list(list->ms_classes);
    free(list);
    list = next;
  }
}

// Each copied class gets copies of all three lists and the copied space as
// its owner, so either list can be changed or freed without the other.
MemorySpace *copy_memory_spaces(const MemorySpace *list) {
  MemorySpace *head = nullptr;
  MemorySpace **tail = &head;
  for (; list; list = list->ms_next) {
    auto *s = static_cast<MemorySpace *>(safe_calloc(sizeof(MemorySpace)));
    *s = *list;
    s->ms_next = nullptr;
    s->ms_classes = nullptr;
    LinkerClass **ctail = &s->ms_classes;
    for (const LinkerClass *c = list->ms_classes; c; c = c->lc_next) {
      auto *d = static_cast<LinkerClass *>(safe_calloc(sizeof(LinkerClass)));
      *d = *c;
      // After the structure copy the list pointers are still the source's; each must be replaced
      // by a copy, or both classes would free the same nodes. The psect list is not copied and
      // stays shared with the source class.
      for (int k = 0; k < 3; ++k) d->lc_ranges[k] = copy_ranges(c->lc_ranges[k]);
      d->lc_space = s;
      d->lc_next = nullptr;
      *ctail = d;
      ctail = &d->lc_next;
    }
    *tail = s;
    tail = &s->ms_next;
  }
  return head;
}

// Makes reservations permanent for the whole space: each reserved range is added to the excluded
// list of every class, its own included, and the reserved list is then dropped. From then on the
// ranges are missing from class_size and class_ranges_string too, not just from the candidates for
// placement. The inner loop changes only excluded lists, so the walk over the reserved one is not
// disturbed.
void spread_reserved_ranges(MemorySpace *space) {
  if (space == nullptr) return;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next) {
    for (const RangeNode *r = c->lc_ranges[RANGE_RESERVED]; r; r = r->next)
      for (LinkerClass *d = space->ms_classes; d; d = d->lc_next)
        add_discrete_range(&d->lc_ranges[RANGE_EXCLUDED], r->lo, r->hi, 1);
    free_ranges(c->lc_ranges[RANGE_RESERVED]);
    c->lc_ranges[RANGE_RESERVED] = nullptr;
  }
}

void add_space_range(MemorySpace *space, uint32_t kind, uint32_t lo, uint32_t hi, uint32_t boundary) {
  if (space == nullptr) return;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next) add_class_range(c, kind, lo, hi, boundary);
}

int space_contains_addr(uint32_t address, const MemorySpace *space) {
  if (space == nullptr) return 0;
  for (const LinkerClass *c = space->ms_classes; c; c = c->lc_next)
    if (class_contains_addr(address, c)) return 1;
  return 0;
}

// The number 0xFFFFFFFF matches every space. Otherwise the search goes on past a space that has
// the number but not the address, since a later one may share the number.
int spaces_contain_addr(uint32_t address, const MemorySpace *list, uint32_t number) {
  for (; list; list = list->ms_next)
    if ((number == 0xFFFFFFFFu || list->ms_number == number) && space_contains_addr(address, list)) return 1;
  return 0;
}

// Sizes are added class by class, so an address that two classes cover counts twice.
uint32_t space_size(const MemorySpace *space) {
  uint32_t total = 0;
  for (const LinkerClass *c = space ? space->ms_classes : nullptr; c; c = c->lc_next) total += class_size(c);
  return total;
}

// ---- linker classes -------------------------------------------------------------

LinkerClass *add_class(MemorySpace *space, const char *name, uint32_t unit, uint32_t loadOffset,
                       uint32_t overrun, uint64_t number) {
  ADT_CHECK(space != nullptr, "space != NULL");
  // A named class is unique within its space: if it exists, it is returned as it is and the unit,
  // offset, overrun and number passed here are ignored. A null name never matches, so such a class
  // is appended each time.
  LinkerClass **link = &space->ms_classes;
  for (; *link; link = &(*link)->lc_next)
    if (name && (*link)->lc_name && std::strcmp((*link)->lc_name, name) == 0) return *link;
  auto *c = static_cast<LinkerClass *>(safe_calloc(sizeof(LinkerClass)));
  c->lc_name = internOrNull(name);
  c->lc_unit = unit;
  c->lc_loadOffset = loadOffset;
  c->lc_overrun = overrun;
  c->lc_number = number;
  c->lc_space = space;
  *link = c;
  return c;
}

LinkerClass *find_class(const MemorySpace *space, const char *name) {
  if (space == nullptr || name == nullptr) return nullptr;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next)
    if (c->lc_name && std::strcmp(c->lc_name, name) == 0) return c;
  return nullptr;
}

// The first space in list order that has the class wins, even if later spaces have one of the same
// name.
LinkerClass *find_class_any(const MemorySpace *list, const char *name) {
  for (; list; list = list->ms_next)
    if (LinkerClass *c = find_class(list, name)) return c;
  return nullptr;
}

// A null or empty prefix matches every class that has a name; classes without one are never
// reported. Matches are appended to the vector, which lets match_classes_any gather several spaces
// into one result.
void match_classes(const MemorySpace *space, const char *prefix, Vector *result) {
  DB_CHECK_TEXT(result != nullptr, "vec != NULL");
  if (space == nullptr || result == nullptr) return;
  size_t n = prefix ? std::strlen(prefix) : 0;
  for (LinkerClass *c = space->ms_classes; c; c = c->lc_next)
    if (c->lc_name && (n == 0 || std::strncmp(c->lc_name, prefix, n) == 0)) vec_add(result, c);
}

void match_classes_any(const MemorySpace *list, const char *prefix, Vector *result) {
  DB_CHECK_TEXT(result != nullptr, "vec != NULL");
  if (result == nullptr) return;
  for (; list; list = list->ms_next) match_classes(list, prefix, result);
}

// Unlinks the class without freeing it, so the caller now owns it. Its next link is cut because
// free_class_list would otherwise go on into the classes still in the space.
void remove_class(MemorySpace *space, LinkerClass *cls) {
  if (space == nullptr || cls == nullptr) return;
  for (LinkerClass **link = &space->ms_classes; *link; link = &(*link)->lc_next) {
    if (*link != cls) continue;
    *link = cls->lc_next;
    cls->lc_next = nullptr;
    return;
  }
}

void add_class_range(LinkerClass *cls, uint32_t kind, uint32_t lo, uint32_t hi, uint32_t boundary) {
  if (cls == nullptr || !validKind(kind)) return;
  // A range given as start and count arrives with hi one below lo when the count is 0: lo 0x100
  // and hi 0xFF give 0. It is dropped here, before the check that would report it as reversed.
  if (static_cast<uint32_t>(hi + 1 - lo) == 0) return;  // an empty count
  DB_CHECK_TEXT(lo <= hi, "lo <= hi");
  if (lo > hi) return;
  // With boundary 0 the range goes in undivided and may join its neighbours; any other value is
  // passed to add_range_split.
  if (boundary == 0)
    add_discrete_range(&cls->lc_ranges[kind], lo, hi, 1);
  else
    add_range_split(&cls->lc_ranges[kind], lo, hi, boundary, 0);
}

void add_class_range_whole(LinkerClass *cls, uint32_t kind, uint32_t lo, uint32_t hi) {
  if (cls == nullptr || !validKind(kind)) return;
  DB_CHECK_TEXT(lo <= hi, "lo <= hi");
  if (lo > hi) return;
  // The join flag is clear, so the range stays a node of its own beside an adjacent one.
  // class_ranges_string relies on such separate nodes to write equal neighbours as one repeated
  // item.
  add_discrete_range(&cls->lc_ranges[kind], lo, hi, 0);
}

void repeat_class_range(LinkerClass *cls, uint32_t kind, uint32_t lo, uint32_t hi, uint32_t step) {
  if (cls == nullptr || !validKind(kind) || cls->lc_ranges[RANGE_CLASS] == nullptr) return;
  // The top is read once, before any copy is added. When the kind is RANGE_CLASS the copies go
  // into the very list that is measured, and reading the top again could keep moving the end of
  // the loop.
  uint32_t top = class_top_kind0(cls);
  if (top <= lo) return;
  DB_CHECK_TEXT(step != 0, "step != 0");
  if (step == 0) return;
  // An empty range (hi + 1 == lo) adds nothing, but neither does a reversed one.
  bool empty = lo > hi;
  // With a top of 0x3FF, lo 0x20, hi 0x2F and step 0x100, copies start at 0x20, 0x120, 0x220 and
  // 0x320; 0x420 is past the top. The counters have 64 bits so that a step beyond 0xFFFFFFFF ends
  // the loop instead of wrapping to low addresses, and the end is capped before it is narrowed.
  for (uint64_t start = lo, end = hi; start < top; start += step, end += step) {
    if (!empty)
      add_range_split(&cls->lc_ranges[kind], static_cast<uint32_t>(start),
                      static_cast<uint32_t>(std::min<uint64_t>(end, 0xFFFFFFFFu)), step, 0);
  }
}

// Changes the first class range that starts exactly at oldStart, in place, and returns that node,
// which the class still owns. Its position in the list stays the same. Null means that no range
// starts there.
RangeNode *remap_class_range(LinkerClass *cls, uint32_t oldStart, uint32_t newStart, uint32_t newEnd) {
  ADT_CHECK(cls != nullptr, "cls != NULL");
  for (RangeNode *n = cls->lc_ranges[RANGE_CLASS]; n; n = n->next) {
    if (n->lo != oldStart) continue;
    n->lo = newStart;
    // A newEnd of 0 keeps the length by moving the end as far as the start. Unsigned wrap makes
    // this work downwards too: 0x200 to 0x2FF moved to 0x100 ends at 0x1FF.
    n->hi = newEnd != 0 ? newEnd : n->hi + (newStart - oldStart);
    return n;
  }
  return nullptr;
}

LinkerClass *restrict_class_ranges(LinkerClass *cls, const LinkerClass *other, int share) {
  if (cls == nullptr || other == nullptr || cls->lc_ranges[RANGE_CLASS] == nullptr ||
      other->lc_ranges[RANGE_CLASS] == nullptr)
    return nullptr;
  // The intersection must exist before the old list is freed, because it is computed from that
  // list. This order also holds when both arguments are the same class.
  RangeNode *both = intersect_ranges(cls->lc_ranges[RANGE_CLASS], other->lc_ranges[RANGE_CLASS]);
  free_ranges(cls->lc_ranges[RANGE_CLASS]);
  cls->lc_ranges[RANGE_CLASS] = both;
  if (share && cls != other) {
    // A copy, so that each class owns the lists it frees.
    free_ranges(cls->lc_ranges[RANGE_EXCLUDED]);
    cls->lc_ranges[RANGE_EXCLUDED] = copy_ranges(other->lc_ranges[RANGE_EXCLUDED]);
  }
  return cls;
}

void free_class_ranges(LinkerClass *cls) {
  if (cls == nullptr) return;
  for (auto &list : cls->lc_ranges) {
    free_ranges(list);
    list = nullptr;
  }
}

void free_class_list(LinkerClass *first) {
  while (first) {
    LinkerClass *next = first->lc_next;
    free_class_ranges(first);
    free(first);
    first = next;
  }
}

// Only the class's own ranges count here, whether or not parts of them are excluded. The result is
// 0 for a class without ranges, as it is for one that covers address 0 alone.
uint32_t class_top_kind0(const LinkerClass *cls) {
  uint32_t top = 0;
  for (const RangeNode *n = cls ? cls->lc_ranges[RANGE_CLASS] : nullptr; n; n = n->next) top = std::max(top, n->hi);
  return top;
}

// Excluded ranges do not count: for a class of 0 to 0x3FF with 0x300 to 0x3FF excluded the result
// is 0x2FF, where class_top_kind0 gives 0x3FF.
uint32_t class_top_addr(const LinkerClass *cls) {
  if (cls == nullptr) return 0;
  RangeNode *f = freeRanges(cls);
  uint32_t top = 0;
  for (const RangeNode *n = f; n; n = n->next) top = std::max(top, n->hi);
  free_ranges(f);
  return top;
}

uint32_t class_bottom_addr(const LinkerClass *cls) {
  if (cls == nullptr) return 0xFFFFFFFFu;
  RangeNode *f = freeRanges(cls);
  // Only the first node is read, so this depends on the list ascending. A class with nothing free
  // gives 0xFFFFFFFF, the same as a null class.
  uint32_t bottom = f ? f->lo : 0xFFFFFFFFu;
  free_ranges(f);
  return bottom;
}

// An excluded address still counts as contained, because only the class's own ranges are looked
// at; class_contains_range works on what is left after exclusion.
int class_contains_addr(uint32_t address, const LinkerClass *cls) {
  return cls ? in_range_list(cls->lc_ranges[RANGE_CLASS], address) : 0;
}

int class_contains_range(const RangeNode *range, const LinkerClass *cls) {
  if (range == nullptr || cls == nullptr) return 0;
  RangeNode *f = freeRanges(cls);
  int found = 0;
  // Both ends must lie in the same free node. With 0x100 to 0x1FF and 0x200 to 0x2FF as separate
  // nodes, 0x1F0 to 0x20F is not found although every address in it is free.
  for (const RangeNode *n = f; n && !found; n = n->next)
    found = n->lo <= range->lo && range->lo <= n->hi && n->lo <= range->hi && range->hi <= n->hi;
  free_ranges(f);
  return found;
}

uint32_t class_size(const LinkerClass *cls) { return cls ? ranges_size_free(freeRanges(cls)) : 0; }

RangeNode *largest_range(const LinkerClass *cls) {
  RangeNode *c = cls ? candidates(cls) : nullptr;
  const RangeNode *best = nullptr;
  // The strict comparison keeps the earliest of several equally long ranges.
  for (const RangeNode *n = c; n; n = n->next)
    if (best == nullptr || lengthOf(n) > lengthOf(best)) best = n;
  // The caller gets a node of its own, as the candidate list is freed next. With a null class or
  // no candidate it covers the whole 32-bit space, so this result is never null, unlike that of
  // smallest_range.
  RangeNode *result = best ? newNode(best->lo, best->hi) : newNode(0, 0xFFFFFFFFu);
  free_ranges(c);
  return result;
}

RangeNode *smallest_range(const LinkerClass *cls) {
  RangeNode *c = cls ? candidates(cls) : nullptr;
  const RangeNode *best = nullptr;
  for (const RangeNode *n = c; n; n = n->next)
    if (best == nullptr || lengthOf(n) < lengthOf(best)) best = n;
  RangeNode *result = best ? newNode(best->lo, best->hi) : nullptr;
  free_ranges(c);
  return result;
}

RangeNode *find_class_gap(MemorySpace *space, LinkerClass *cls, uint32_t size, int mode) {
  return find_class_gap_ex(space, cls, size, mode, 0);
}

RangeNode *find_class_gap_ex(MemorySpace *space, LinkerClass *cls, uint32_t size, int mode, int top) {
  if (cls == nullptr) return nullptr;
  RangeNode *c = candidates(cls);
  if (c == nullptr) return nullptr;
  // Any other mode only tests: if some candidate could hold the size, fatal message 1314 ends the
  // call and it does not return; otherwise the result is null.
  if (mode != GAP_EXCLUDE && mode != GAP_RESERVE && mode != GAP_FIND) {
    bool fits = false;
    for (const RangeNode *n = c; n && !fits; n = n->next) fits = lengthOf(n) >= size;
    free_ranges(c);
    if (fits) chip_fatal(1314);
    return nullptr;
  }
  const RangeNode *taken = nullptr;
  // An exact fit anywhere in the list is preferred, which keeps longer ranges whole. Failing that,
  // the first longer range is taken, not the shortest one. For size 0x10 with 0x100 to 0x1FF and
  // 0x400 to 0x40F free, the second is chosen.
  for (const RangeNode *n = c; n && !taken; n = n->next)
    if (lengthOf(n) == size) taken = n;
  for (const RangeNode *n = c; n && !taken; n = n->next)
    if (lengthOf(n) > size) taken = n;
  if (taken == nullptr || size == 0) {  // nothing to reserve for an empty block
    free_ranges(c);
    return nullptr;
  }
  RangeNode *block = newNode(taken->lo, taken->hi);
  free_ranges(c);
  // In this mode the caller gets the whole free range, which may be longer than the size asked
  // for, and nothing is recorded as taken.
  if (mode == GAP_FIND) return block;
  if (lengthOf(block) != size) {
    // Taking 0x10 addresses from 0x100 to 0x1FF gives 0x1F0 to 0x1FF at the top, or 0x100 to 0x10F
    // at the bottom.
    if (top)
      block->lo = block->hi - size + 1;
    else
      block->hi = block->lo + size - 1;
  }
  // An excluded block disappears from the class's free ranges altogether, a reserved one only from
  // the candidates for later placements.
  uint32_t kind = mode == GAP_EXCLUDE ? RANGE_EXCLUDED : RANGE_RESERVED;
  // The block is recorded in every class of the space, as several may cover the same addresses and
  // must not hand them out again. With a null space it is returned but recorded nowhere.
  for (LinkerClass *d = space ? space->ms_classes : nullptr; d; d = d->lc_next)
    add_discrete_range(&d->lc_ranges[kind], block->lo, block->hi, 1);
  return block;
}

// ---- psects ------------------------------------------------------------------------

namespace {

// The base of a psect name: the name (at most 79 characters) without its
// trailing decimal digits, unless they follow a '_'.
std::string psectBase(const char *name) {
  std::string base(name, strnlen(name, 79));
  size_t end = base.size();
  while (end > 0 && base[end - 1] >= '0' && base[end - 1] <= '9') --end;
  // So "text12" becomes "text", but "bank_1" stays whole.
  if (end < base.size() && end > 0 && base[end - 1] == '_') return base;
  return base.substr(0, end);
}

bool sameName(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }

ClassPsect *newPsect() { return static_cast<ClassPsect *>(safe_calloc(sizeof(ClassPsect))); }

}  // namespace

const char *psect_base_lookup(const ClassPsect *first, const char *name) {
  if (name == nullptr) return nullptr;
  // The base is compared as a prefix, so "text3" finds "text1" and also "textual". The first match
  // decides, even if its description is null.
  std::string base = psectBase(name);
  for (; first; first = first->cp_next)
    if (first->cp_name && std::strncmp(first->cp_name, base.c_str(), base.size()) == 0)
      return first->cp_description;
  return nullptr;
}

void add_psect(LinkerClass *cls, const char *name, uint32_t unit, const char *description,
               uint32_t linkAddr, uint32_t loadAddr, uint32_t size) {
  if (cls == nullptr) return;
  if (cls->lc_psects == nullptr) {
    // The first psect of a class takes every value as given, addresses included, even when its
    // size is 0; the code for later ones leaves the addresses alone in that case.
    ClassPsect *p = newPsect();
    p->cp_name = internOrNull(name);
    p->cp_unit = unit;
    p->cp_description = internOrNull(description);
    p->cp_size = size;
    p->cp_linkAddr = linkAddr;
    p->cp_loadAddr = loadAddr;
    cls->lc_psects = p;
    return;
  }
  ClassPsect *found = nullptr;
  ClassPsect *last = cls->lc_psects;
  // The whole list is walked even after a match, because a new name is appended after the last
  // record. The match kept is the first one.
  for (ClassPsect *p = cls->lc_psects; p; p = p->cp_next) {
    if (!found && sameName(p->cp_name, name)) found = p;
    last = p;
  }
  ClassPsect *rec;
  // A size of 0 on either side means the two calls describe one psect, so the record is completed
  // in place. Two nonzero sizes mean a second piece of the same name, which gets its own record.
  if (found && !(size != 0 && found->cp_size != 0)) {
    rec = found;  // updated in place
  } else {
    rec = newPsect();
    // This lookup must come before the record is linked in, or it could find the new record
    // itself. The description of a psect with the same base name is borrowed.
    if (description == nullptr && name) rec->cp_description = psect_base_lookup(cls->lc_psects, name);
    if (found) {  // a psect that occurs more than once: right after the first
      rec->cp_next = found->cp_next;
      found->cp_next = rec;
    } else {
      last->cp_next = rec;
    }
  }
  if (name) rec->cp_name = cache_string(name);
  // A unit already set is kept, while a description given in this call replaces the old one.
  if (rec->cp_unit == 0) rec->cp_unit = unit;
  if (description) rec->cp_description = cache_string(description);
  // Without a size the addresses are ignored, so a later call that only adds a description cannot
  // wipe out a placement.
  if (size != 0) {
    rec->cp_size = size;
    rec->cp_linkAddr = linkAddr;
    rec->cp_loadAddr = loadAddr;
  }
}

ClassPsect *lookup_psect(const LinkerClass *cls, const char *name) {
  if (cls == nullptr || name == nullptr) return nullptr;
  for (ClassPsect *p = cls->lc_psects; p; p = p->cp_next)
    if (sameName(p->cp_name, name)) return p;
  return nullptr;
}

ClassPsect *find_psect(const LinkerClass *cls, const char *name) {
  DB_CHECK_TEXT(cls != nullptr, "cls != NULL");
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  return lookup_psect(cls, name);
}

void append_psect(ClassPsect *first, ClassPsect *second) {
  // A null first list has no tail to link to, so the second list is then left unattached; the
  // caller must handle that case.
  if (first == nullptr) return;
  while (first->cp_next) first = first->cp_next;
  first->cp_next = second;
}

// The test runs the other way from psect_base_lookup: the listed psect's name must be a prefix of
// the given one, so "text" answers for "text5". The first match in list order wins, not the
// longest, and 0 means no match.
uint32_t psect_prefix_unit(const LinkerClass *cls, const char *name) {
  if (cls == nullptr || name == nullptr) return 0;
  for (const ClassPsect *p = cls->lc_psects; p; p = p->cp_next)
    if (p->cp_name && std::strncmp(name, p->cp_name, std::strlen(p->cp_name)) == 0) return p->cp_unit;
  return 0;
}

// A stable sort, ascending: equal keys keep their order.
void sort_psects(LinkerClass *cls, int mode) {
  ADT_CHECK(cls != nullptr, "cls != NULL");
  if (mode != SORT_LINK && mode != SORT_LOAD && mode != SORT_SIZE) return;
  std::vector<ClassPsect *> v;
  // The records are only collected as pointers and relinked below; none is copied or freed, so
  // pointers to them held elsewhere stay valid.
  for (ClassPsect *p = cls->lc_psects; p; p = p->cp_next) v.push_back(p);
  auto key = [mode](const ClassPsect *p) {
    return mode == SORT_LINK ? p->cp_linkAddr : mode == SORT_LOAD ? p->cp_loadAddr : p->cp_size;
  };
  std::stable_sort(v.begin(), v.end(), [&](const ClassPsect *a, const ClassPsect *b) { return key(a) < key(b); });
  ClassPsect **link = &cls->lc_psects;
  for (ClassPsect *p : v) {
    *link = p;
    link = &p->cp_next;
  }
  *link = nullptr;
}

// Psects that overlap those before them in link order count the shared
// addresses once.  The overlap is measured against the furthest end so far
// and never exceeds the psect's own size, so a psect that lies inside an
// earlier one adds nothing and takes nothing off.
uint64_t class_psect_usage(LinkerClass *cls, const char *const (*units)[2]) {
  if (cls == nullptr || cls->lc_psects == nullptr || units == nullptr) return 0;
  size_t count = 0;
  while (units[count][0] != nullptr) ++count;
  if (count == 0) return 0;
  // The overlap count needs ascending link addresses. The class's list is left in that order
  // afterwards.
  sort_psects(cls, SORT_LINK);
  std::vector<uint64_t> used(count, 0);
  bool havePrev = false;
  uint64_t prevEnd = 0;
  for (const ClassPsect *p = cls->lc_psects; p; p = p->cp_next) {
    // The unit indexes the table of counts, whose size is the number of entries before the null
    // name. A psect with a unit outside it is skipped altogether and does not move prevEnd either.
    DB_CHECK_TEXT(p->cp_unit < count, "psect->unit < nunits");
    if (p->cp_unit >= count) continue;
    used[p->cp_unit] += p->cp_size;
    if (p->cp_size == 0) continue;
    // Psects of 0x20 addresses at 0x100 and 0x110 give 0x20 plus 0x20 less 0x120 - 0x110 = 0x10,
    // so 0x30 in all. The end is kept in 64 bits because a psect may end exactly at the top of the
    // address space.
    if (havePrev && prevEnd > p->cp_linkAddr)
      used[p->cp_unit] -= std::min<uint64_t>(prevEnd - p->cp_linkAddr, p->cp_size);
    havePrev = true;
    prevEnd = std::max(prevEnd, static_cast<uint64_t>(p->cp_linkAddr) + p->cp_size);
  }
  uint64_t total = 0;
  for (uint64_t u : used) total += u;
  return total;
}

// ---- units -------------------------------------------------------------------------

uint64_t convert_units(uint64_t v, uint32_t from, uint32_t to) {
  DB_CHECK_TEXT(from <= UNIT_WORDS && to <= UNIT_WORDS, "unit <= 3");
  if (from == UNIT_NONE || to == UNIT_NONE || from == to || from > UNIT_WORDS || to > UNIT_WORDS) return v;
  // Conversions to a larger unit round up, so a part of a unit counts as a whole one: 9 bits take
  // 2 bytes, 17 bits take 2 words and 3 bytes take 2 words. Those to a smaller unit are exact
  // multiples.
  if (from == UNIT_BITS) return to == UNIT_BYTES ? (v + 7) / 8 : (v + 15) / 16;
  if (from == UNIT_BYTES) return to == UNIT_WORDS ? (v + 1) / 2 : v * 8;
  return to == UNIT_BYTES ? v * 2 : v * 16;
}

double percentage(uint64_t part, uint64_t whole) {
  // An empty whole gives 0 instead of a division by zero.
  if (whole == 0) return 0.0;
  return static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// ---- option text ------------------------------------------------------------------

int getnum(const char **cursor, uint32_t *result) { return linknum_read(*cursor, *result) ? 0 : 1; }

namespace {

// before, "0", the value in upper-case hexadecimal, "h", after: what
// "0%Xh" prints, without the formatter (a driver run makes a few hundred).
// The text is made in a small buffer and appended at once.
void appendHex(std::string &s, const char *before, uint32_t v, const char *after) {
  // The buffer has no bounds check. It needs the two zeros of "0" and terminator-free text, at
  // most 8 digits, the "h" and what the callers pass as before and after, which is one character
  // at most each; longer strings would need a larger buffer.
  char buf[32];
  char *p = buf;
  while (*before != '\0') *p++ = *before++;
  *p++ = '0';
  int digits = 1;
  for (uint32_t rest = v >> 4; rest != 0; rest >>= 4) ++digits;
  // Digits are filled in from the lowest backwards: 0x1F gives "01Fh" and 0 gives "00h".
  for (int i = digits - 1; i >= 0; --i) p[i] = "0123456789ABCDEF"[(v >> (4 * (digits - 1 - i))) & 0xF];
  p += digits;
  *p++ = 'h';
  while (*after != '\0') *p++ = *after++;
  s.append(buf, static_cast<size_t>(p - buf));
}

}  // namespace

// item := lo "-" hi ["/" load] ["x" count]  |  lo "-" (lo + overrun - 1) "-" hi ["/" load]
const char *class_ranges_string(const LinkerClass *cls, const char *prefix, const char *name) {
  if (cls == nullptr) return cache_string("");
  RangeNode *f = freeRanges(cls);
  if (f == nullptr) return cache_string("");
  std::string text;
  text.reserve(128);
  text += prefix ? prefix : "";
  text += name ? name : "";
  text += '=';
  const uint32_t load = cls->lc_loadOffset;
  const uint32_t overrun = cls->lc_overrun;
  bool first = true;
  for (const RangeNode *n = f; n;) {
    if (!first) text += ",";
    first = false;
    appendHex(text, "", n->lo, "-");
    // With an overrun each node is written separately, and equal neighbours are not gathered into
    // a repeat.
    if (overrun != 0) {
      appendHex(text, "", n->lo + overrun - 1, "-");
      appendHex(text, "", n->hi, "");
      if (load) appendHex(text, "/", load + n->lo, "");
      n = n->next;
      continue;
    }
    // The run of equal, consecutive nodes starting here.
    uint32_t len = n->hi - n->lo;
    uint32_t count = 1;
    const RangeNode *last = n;
    // The test for 0xFFFFFFFF keeps last->hi + 1 from wrapping to 0. Nodes 0x100 to 0x1FF, 0x200
    // to 0x2FF and 0x300 to 0x3FF make one item, "0100h-01FFhx3".
    while (last->next && last->hi != 0xFFFFFFFFu && last->next->lo == last->hi + 1 &&
           last->next->hi - last->next->lo == len) {
      last = last->next;
      ++count;
    }
    appendHex(text, "", n->hi, "");
    if (load) appendHex(text, "/", load + n->lo, "");
    if (count >= 2) {
      text += 'x';
      text += std::to_string(static_cast<int>(count));  // as "%d" prints it
    }
    n = last->next;
  }
  free_ranges(f);
  return cache_view(text.data(), text.size());
}

namespace {

// More copies than this in one item is not a memory description.
constexpr uint32_t kMaxRepeat = 65536;

}  // namespace

// text  := anything "=" item ("," item)* ["/" load]
// item  := lo "-" hi ["-" overrun] [("x" | "X" | "*") count]
void parse_class_ranges(LinkerClass *cls, const char *text) {
  if (cls == nullptr || text == nullptr) return;
  const char *p = std::strchr(text, '=');
  // chip_fatal never returns, so the code after each of these tests may rely on the syntax checked
  // so far.
  if (p == nullptr) chip_fatal(442);
  for (;;) {
    ++p;  // the "=" or "," before the item
    if (*p == '\0') chip_fatal(442);
    uint32_t lo, hi, third = 0, count = 1;
    if (getnum(&p, &lo)) chip_fatal(443, text);
    if (*p != '-') chip_fatal(444);
    ++p;
    if (getnum(&p, &hi) || hi < lo) chip_fatal(445, text);
    if (*p == '-') {
      ++p;
      if (getnum(&p, &third)) chip_fatal(446, text);
    }
    if (*p == 'x' || *p == 'X' || *p == '*') {
      ++p;
      if (getnum(&p, &count)) chip_fatal(448, text);
    }
    // For 0x100 to 0x1FF with a count of 3 the length is 0x100, the copies start at 0x100, 0x200
    // and 0x300, and the last ends at 0x1FF + 0x200 = 0x3FF. A count of 0 adds nothing.
    const uint64_t len = static_cast<uint64_t>(hi) - lo + 1;
    // The copies must stay inside the 32-bit address space.
    if (count > kMaxRepeat || (count > 0 && hi + len * (count - 1) > 0xFFFFFFFFu)) chip_fatal(448, text);
    // The copies ascend, so each insertion starts after the nodes that lie
    // wholly before it; with the join flag clear that gives the same list
    // as inserting from the head.
    RangeNode **from = &cls->lc_ranges[RANGE_CLASS];
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t a = static_cast<uint32_t>(lo + len * k), b = static_cast<uint32_t>(hi + len * k);
      while (*from && (*from)->hi < a) from = &(*from)->next;
      add_discrete_range(from, a, b, 0);
    }
    // There is one overrun per class, so the last item decides; an item without one sets it back
    // to 0.
    cls->lc_overrun = third;
    if (*p != ',') break;
  }
  if (*p == '/') {
    ++p;
    uint32_t load;
    if (getnum(&p, &load)) chip_fatal(442);
    cls->lc_loadOffset = load;
  }
  if (*p != '\0') chip_fatal(449, p);
}

// text := digits sep name ":" hexdigits "@" class "=" items
LinkerClass *parse_memory_space(const char *text, MemorySpace **head) {
  if (text == nullptr || head == nullptr) return nullptr;
  const char *p = text;
  uint32_t number = 0;
  if (*p < '0' || *p > '9') chip_fatal(449, text);
  while (*p >= '0' && *p <= '9') number = number * 10 + static_cast<uint32_t>(*p++ - '0');
  if (*p == '\0') chip_fatal(449, text);
  ++p;  // the separator
  const char *colon = std::strchr(p, ':');
  if (colon == nullptr) chip_fatal(449, text);
  const char *spaceName = cache_stringN(p, static_cast<uint32_t>(colon - p));
  const char *at = std::strchr(colon + 1, '@');
  // At most 16 hexadecimal digits are let through, which is what the 64-bit class number can hold.
  if (at == nullptr || at == colon + 1 || at - colon - 1 > 16) chip_fatal(449, text);
  uint64_t classNumber = 0;
  for (const char *d = colon + 1; d < at; ++d) {
    int v = linknum_hexDigit(*d);
    if (v < 0) chip_fatal(449, text);
    classNumber = classNumber << 4 | static_cast<uint64_t>(v);
  }
  const char *equals = std::strchr(at + 1, '=');
  if (equals == nullptr) chip_fatal(442);
  const char *className = cache_stringN(at + 1, static_cast<uint32_t>(equals - at - 1));

  MemorySpace *space = *head;
  while (space && !sameName(space->ms_name, spaceName)) space = space->ms_next;
  if (space == nullptr) {
    MemorySpace tmpl{};
    // The space is new, so its number comes from the text. For a space or class that already
    // exists the numbers in the text are checked but not stored, and the ranges are added to those
    // it has.
    tmpl.ms_name = spaceName;
    tmpl.ms_title = spaceName;
    tmpl.ms_number = number;
    tmpl.ms_unit = UNIT_BYTES;
    space = add_memory_space(head, &tmpl);
  }
  LinkerClass *cls = find_class(space, className);
  if (cls == nullptr) cls = add_class(space, className, UNIT_BYTES, 0, 0, classNumber);
  // The text from the class name on is passed, as parse_class_ranges skips everything up to the
  // "=" itself.
  parse_class_ranges(cls, at + 1);
  return cls;
}

// Writes two global symbols for each range, numbered from 0 in list order. The upper one is one
// past the end: for 0x100 to 0x1FF and the name CODE, __LCODE0 is 256 and __HCODE0 is 512.
void emit_range_symbols(const RangeNode *list, const char *name) {
  const char *n = name ? name : "";
  int i = 0;
  for (; list; list = list->next, ++i) {
    std::printf("\tGLOBAL\t__L%s%d\n", n, i);
    std::printf("__L%s%d\tEQU\t%u\n", n, i, list->lo);
    std::printf("\tGLOBAL\t__H%s%d\n", n, i);
    std::printf("__H%s%d\tEQU\t%u\n", n, i, static_cast<uint32_t>(list->hi + 1));
  }
}

namespace {

// This one table serves both directions, so a flag added here is written and read alike. Its order
// is the order of the letters in the text: SPACE_WRITE with SPACE_FAKE gives "wf".
const struct {
  uint32_t bit;
  char letter;
} kSpaceFlags[] = {{SPACE_WRITE, 'w'}, {SPACE_EXEC, 'x'}, {SPACE_NOPROG, 's'}, {SPACE_FAKE, 'f'}};

}  // namespace

const char *space_flags_string(uint32_t flags) {
  std::string s;
  uint32_t known = 0;
  for (const auto &f : kSpaceFlags) {
    known |= f.bit;
    if (flags & f.bit) s += f.letter;
  }
  DB_CHECK_TEXT((flags & ~known) == 0, "flag has a letter");
  return cache_string(s.c_str());
}

// Letters may come in any order and may repeat; those not in the table are ignored, and a null
// text gives no flags.
uint32_t parse_space_flags(const char *text) {
  DB_CHECK_TEXT(text != nullptr, "str != NULL");
  uint32_t flags = 0;
  for (const char *p = text ? text : ""; *p; ++p)
    for (const auto &f : kSpaceFlags)
      if (*p == f.letter) flags |= f.bit;
  return flags;
}
