// The free memory of all classes (the master range list), its operations
// Addrange, Subrange and MapLink2Load, class allocation of one psect with
// the psects placed "with" it, the finalising of a placed psect, segments
// and their selectors, and the highest used address per space.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "binder/binder.h"
#include "common/alert.h"

namespace binder {

namespace {
// One range of the master list as it stood before memory was taken from it, with its load address.
// It is a copy, so MapLink2Load can still translate addresses inside ranges that Subrange has
// since cut.
struct LinkMapEntry {
  Psect *cls;
  uint8_t space, delta;
  uint32_t lo, len, load;
};
}  // namespace

// Allocation's working state: the free memory before the first allocation
// (for the report of a failed one), the depth of nested allocations.
struct RangeWork {
  std::vector<LinkMapEntry> snapshot;
  bool snapTaken = false;
  // Grows by 4 for each nested chain_alloc, so it serves as the indentation of the debug trace,
  // and divided by 4 as the nesting level.
  int depth = 0;
  bool acfsmDone = false;
};
RangeWork *state_new(RangeWork *) { return new RangeWork(); }
void state_free(RangeWork *s) { delete s; }

namespace {

// Units by which addresses of a class are divided. It is 1 outside word mode and for a zero
// ps_delta, so callers can divide by the result without a test.
uint32_t classDelta(Link &lk, const Psect *c) { return lk.opt.wordMode && c && c->ps_delta ? c->ps_delta : 1; }
// Rounds up, so 7 by 2 gives 4. The sum is made in 64 bits because a + b - 1 could wrap in 32; a
// divisor of 0 leaves a as it is.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return b ? static_cast<uint32_t>((uint64_t(a) + b - 1) / b) : a; }

// Keeps the highest end seen for a space. The table holds 16 spaces; a further one gives message
// 525 and is not recorded.
void spaceEnd(Link &lk, uint8_t space, uint32_t end) {
  for (auto &e : lk.spaceEnds)
    if (e.first == space) {
      if (end > e.second) e.second = end;
      return;
    }
  if (lk.spaceEnds.size() >= 16) {
    msg_once(525, static_cast<unsigned>(space));
    return;
  }
  lk.spaceEnds.emplace_back(space, end);
}

}  // namespace

void Addrange(Link &lk, RangeList &list, Psect *cls, uint32_t lo, uint32_t len, uint32_t overrun,
              uint32_t load, bool no_check, ClassRange *before, size_t beforeIndex, uint64_t *maxEnd) {
  // A range already held by one of the same class with the same distance between link and load
  // address is dropped: with 0x100-0x200 loaded at 0x100, adding 0x120-0x140 loaded at 0x120 does
  // nothing, but loaded at 0x520 it is kept. maxEnd must be the highest end in the list; when the
  // new range ends beyond it, no range can hold it and the search is skipped.
  if (!no_check && (!maxEnd || *maxEnd >= uint64_t(lo) + len)) {
    for (const ClassRange &r : list)
      if (r.cls == cls && r.lo <= lo && uint64_t(r.lo) + r.len >= uint64_t(lo) + len &&
          r.overrun >= overrun && r.load - r.lo == load - lo)
        return;
  }
  uint32_t limit = cls ? space_limit(lk, cls->ps_space) : 0;
  // A limit of 0 means none. A range starting at or above the limit is dropped, one crossing it is
  // cut: with limit 0x1000, 0x200 units from 0xF00 become 0x100. The class total below therefore
  // counts the cut length.
  if (limit) {
    if (lo >= limit) return;
    if (uint64_t(lo) + len > limit) len = limit - lo;
  }
  if (!no_check && cls) cls->ps_classtotal += len;
  if (maxEnd) *maxEnd = std::max(*maxEnd, uint64_t(lo) + len);
  ClassRange r{lo, len, load, overrun, cls, 0};
  // The pointer just tells that a position was given; beforeIndex is the position used.
  if (before) list.insert(list.begin() + static_cast<long>(beforeIndex), r);
  else list.push_back(r);
}

// Takes the load addresses from (included) to to (excluded) out of every range of the space. Both
// come in undivided and are scaled per class, since classes of one space may differ in delta.
void Subrange(Link &lk, RangeList &list, uint32_t from, uint32_t to, uint8_t space) {
  if (from == to) return;
  if (lk.opt.debugLevel >= 2) dbg(lk, 2, "Subrange %X-%X space %d\n", from, to, space);
  for (size_t i = 0; i < list.size(); i++) {
    ClassRange &r = list[i];
    if (!r.cls || r.cls->ps_space != space) continue;
    uint32_t d = classDelta(lk, r.cls);
    uint32_t f = from / d, t = to / d;
    uint32_t L = r.load;
    uint64_t E = uint64_t(r.load) + r.len;
    if (t >= E && f <= L) {
      // A range used up stays in the list with length 0, so indexes do not shift; chain_alloc
      // passes over it for any psect that needs memory.
      r.len = 0;
      r.overrun = 0;
    } else if (f <= L && L < t && t < E) {
      uint32_t cut = t - L;
      // The bottom is cut, so link and load address move up together and keep their distance. The
      // overrun lies past the untouched end and stays.
      r.lo += cut;
      r.load += cut;
      r.len -= cut;
    } else if (t >= E && L < f && f < E) {
      r.len = f - L;
      // The memory just past the new end is now taken, so nothing may run over it.
      r.overrun = 0;
    } else if (L < f && t < E) {
      uint32_t cut = t - L;
      // A hole in the middle splits the range: taking 0x140-0x180 from 0x100-0x200 leaves
      // 0x180-0x200 and 0x100-0x140. The upper part must be built before r is shortened, and it
      // keeps the overrun and the TOP flag. It goes in front of the lower part, so a search in
      // list order meets it first; the insertion may move the elements, so r is not used after it.
      ClassRange upper{r.lo + cut, r.len - cut, t, r.overrun, r.cls, r.flags};
      r.len = f - L;
      r.overrun = 0;
      list.insert(list.begin() + static_cast<long>(i), upper);
      i++;  // past the lower part (this range)
    } else if (E <= f && f < E + r.overrun) {
      r.overrun = static_cast<uint32_t>(f - E);
    }
  }
}

uint32_t MapLink2Load(Link &lk, uint32_t address, uint8_t space) {
  // The copy is made at the first call and not refreshed, so the translation does not change as
  // allocation shrinks the master list.
  if (!lk.rangeWork->snapTaken) {
    for (const ClassRange &r : lk.master)
      lk.rangeWork->snapshot.push_back({r.cls, r.cls ? r.cls->ps_space : uint8_t(0),
                            static_cast<uint8_t>(classDelta(lk, r.cls)), r.lo, r.len, r.load});
    lk.rangeWork->snapTaken = true;
  }
  for (const LinkMapEntry &e : lk.rangeWork->snapshot) {
    if (e.space != space) continue;
    uint32_t d = lk.opt.wordMode ? e.delta : 1;
    uint32_t a = address / d;
    // The end address itself counts as inside, because callers also map the end of an area: with
    // link 0x100, length 0x80 and load 0x4100, address 0x180 gives 0x4180. The first matching
    // range in list order wins, and an address in none of them is returned unchanged.
    if (e.lo <= a && uint64_t(a) <= uint64_t(e.lo) + e.len) return ((a - e.lo) + e.load) * d;
  }
  return address;
}

// A range is marked TOP when the end of another range of its space lies
// strictly inside it (the load address excluded, the end excluded); a
// range's own end never does.  The ends of each space in order, so each
// range is one search, not a comparison with every other range.  The same
// marks as comparing every pair, which the debug trace still does to
// report each pair.
static void markTops(RangeList &list) {
  std::vector<uint64_t> ends;  // space above bit 40, end below
  ends.reserve(list.size());
  // An end is the sum of two 32-bit values and needs at most 33 bits, so it cannot carry into the
  // space number.
  for (const ClassRange &r : list)
    if (r.cls) ends.push_back(uint64_t(r.cls->ps_space) << 40 | (uint64_t(r.load) + r.len));
  std::sort(ends.begin(), ends.end());
  for (ClassRange &r : list) {
    if (!r.cls) continue;
    uint64_t space = uint64_t(r.cls->ps_space) << 40;
    // The lowest end above the load address decides: if it is not below the range's own end, no
    // other is. For 0-0x100 and 0x80-0x180 the ends are 0x100 and 0x180; the second range finds
    // 0x100 and is marked, the first finds its own end and is not.
    auto it = std::upper_bound(ends.begin(), ends.end(), space | r.load);
    if (it != ends.end() && *it < (space | (uint64_t(r.load) + r.len))) r.flags |= 1;
  }
}

void build_master_list(Link &lk) {
  if (lk.opt.debugLevel >= 1) dbg(lk, 1, "Building master list\n");
  // A range that an earlier range of its class holds is dropped; each class
  // is listed once, so the ranges of a class are checked against its own
  // ones only, not against the whole list made so far.
  bool fresh = lk.master.empty();
  RangeList own;
  for (LinkSymbol *c : lk.classesWithRanges) {
    // With an empty master list, each class is gathered in its own list and appended afterwards.
    // Otherwise ranges are checked against everything already in the master list, and the ownEnd
    // shortcut is off because it knows nothing of those.
    RangeList &to = fresh ? own : lk.master;
    own.clear();
    uint64_t ownEnd = 0;  // of the class's ranges in `own`
    for (const ClassRange &r : c->ps->ps_ranges)
      Addrange(lk, to, c->ps, r.lo, r.len, r.overrun, r.load, false, nullptr, 0, fresh ? &ownEnd : nullptr);
    if (fresh) lk.master.insert(lk.master.end(), own.begin(), own.end());
  }
  // A range whose end lies inside another range of the same space fills
  // from the top, so the two do not compete for the same load addresses.
  // Pairs are compared per space only, in list order.
  if (lk.opt.debugLevel < 1) markTops(lk.master);
  else
    for (size_t i = 0; i < lk.master.size(); i++)
      for (size_t j = i + 1; j < lk.master.size(); j++) {
        ClassRange &a = lk.master[i], &b = lk.master[j];
        if (!a.cls || !b.cls || a.cls->ps_space != b.cls->ps_space) continue;
        uint64_t ae = uint64_t(a.load) + a.len, be = uint64_t(b.load) + b.len;
        if (b.load < ae && ae < be) {
          b.flags |= 1;
          if (lk.opt.debugLevel >= 1) dbg(lk, 1, "Set TOP on %s - inside %s\n", b.cls->ps_symbol->sy_name.c_str(), a.cls->ps_symbol->sy_name.c_str());
        } else if (a.load < be && be < ae) {
          a.flags |= 1;
          if (lk.opt.debugLevel >= 1) dbg(lk, 1, "Set TOP on %s - inside %s\n", a.cls->ps_symbol->sy_name.c_str(), b.cls->ps_symbol->sy_name.c_str());
        }
      }
  // Areas already taken are removed after the marks are set, so the marks reflect whole ranges and
  // pieces split off inherit them. The first MapLink2Load call here also takes the snapshot before
  // anything is cut.
  for (const DabsEntry &e : lk.dabs) {
    uint32_t f = MapLink2Load(lk, e.address, e.space);
    uint32_t t = MapLink2Load(lk, e.address + e.size, e.space);
    Subrange(lk, lk.master, f, t, e.space);
  }
}

void unroll(Link &lk, LinkSymbol *sym) {
  Psect *p = sym->ps;
  if (lk.opt.debugLevel >= 1) dbg(lk, 1, "Unroll %s\n", sym->sy_name.c_str());
  // State 2 is a tentative placement and goes back to 0, unplaced; a finalised psect (3) keeps its
  // place. The range list is not restored here: callers drop their working copy.
  if (p->ps_state == 2) p->ps_state = 0;
  for (LinkSymbol *w : p->ps_withs) unroll(lk, w);
}

// Places the psects that go with p inside the window of ps_maxsize units starting at base: base
// 0x100 and maxsize 0x80 give 0x100 to 0x17F for a delta of 1. It stops at the first failure and
// leaves those already placed for the caller to unroll.
static bool allocWiths(Link &lk, RangeList &list, Psect *p, uint32_t base, bool reverse) {
  uint32_t d = p->delta();
  size_t n = p->ps_withs.size();
  for (size_t k = 0; k < n; k++) {
    LinkSymbol *w = p->ps_withs[reverse ? n - 1 - k : k];
    uint32_t lo = base * d;
    uint32_t hi = (p->ps_maxsize + base - 1) * d;
    if (!chain_alloc(lk, list, w, lo, hi, false)) return false;
  }
  return true;
}

bool chain_alloc(Link &lk, RangeList &list, LinkSymbol *sym, uint32_t lo_bound, uint32_t hi_bound,
                 bool force_top) {
  Psect *P = sym->ps;
  uint32_t size_units = ceilDiv(P->ps_size, P->ps_scale);
  lk.largestFree = 0;
  // A psect placed earlier is not moved: it must already lie within the bounds, and then its
  // companions are placed or checked around it.
  if (P->ps_state != 0) {
    if (P->ps_load < lo_bound || uint64_t(P->ps_load) + size_units - 1 > hi_bound) return false;
    uint32_t base = P->ps_load / P->delta();
    // Rounds down to the start of the window; the mask works only for a ps_maxsize that is a power
    // of two. For 0x80, base 0x1A4 becomes 0x180.
    if (P->ps_maxsize) base &= ~(P->ps_maxsize - 1);
    if (!allocWiths(lk, list, P, base, false)) {
      unroll(lk, sym);
      return false;
    }
    if (lk.opt.debugLevel >= 1) dbg(lk, 1, "%*s  %d:Already %s: %X/%X\n", lk.rangeWork->depth, "", lk.rangeWork->depth / 4, sym->sy_name.c_str(), P->ps_link, P->ps_load);
    return true;
  }
  if (uint64_t(lo_bound) + size_units > hi_bound) return false;
  // The working copy of the list is made when a range is taken: most
  // ranges of the master list belong to other classes.
  RangeList work;
  lk.rangeWork->depth += 4;
  const Psect *own = P->ps_class ? P->ps_class->ps : nullptr;
  for (size_t i = 0; i < list.size(); i++) {
    // Memory comes from the psect's own class alone, so a psect without a class finds none and the
    // result is false.
    if (!own || list[i].cls != own) continue;
    const ClassRange R = list[i];
    if (R.len > lk.largestFree) lk.largestFree = R.len;
    // From here addresses and sizes are in units of d: with d 2, bounds 0x200 to 0x3FF become
    // 0x100 to 0x1FF, and 7 units of size become 4 words. They are multiplied back when the result
    // is stored.
    uint32_t d = lk.opt.wordMode ? classDelta(lk, R.cls) : P->delta();
    uint32_t words = ceilDiv(size_units, d);
    uint32_t lo_w = lo_bound / d;
    uint32_t hi_w = lo_w + (hi_bound - lo_bound) / d;
    if (words && uint64_t(R.overrun) + R.len < words) continue;
    uint32_t link = 0, load = 0;
    // An empty psect takes no memory: the first range of its class accepts it, even one cut to
    // length 0, and its link and load address are 0.
    if (words != 0) {
      bool plain = !(R.flags & 1) && !R.overrun && !force_top;
      bool top;
      // A plain range fills from the bottom, a TOP one from its end: 0x20 words in 0x100-0x200 go
      // to 0x100 or to 0x1E0. A psect that fills a plain range exactly takes the top branch with
      // the same result.
      if (plain) top = !(words < R.len);
      else top = words >= R.len || words > R.overrun;
      uint32_t v = plain ? 0 : R.overrun;
      if (!top) {
        link = R.lo;
        load = R.load;
        if (P->ps_reloc && link % P->ps_reloc) {
          // Padding is worked out on the link address and applied to both: link 0x105 with
          // ps_reloc 0x10 moves up by 0xB to 0x110. If the psect no longer fits after it, the next
          // range is tried.
          uint32_t pad = P->ps_reloc - link % P->ps_reloc;
          if (uint64_t(pad) + words > uint64_t(R.len) + v) continue;
          link += pad;
          load += pad;
        }
        if (load < lo_w) {
          link += lo_w - load;
          load = lo_w;
        }
        if (uint64_t(load) + words - 1 > hi_w) continue;
      } else {
        if (v < words && uint64_t(R.load) + R.len >= words - v) {
          link = R.lo + R.len + v - words;
          load = R.load + R.len + v - words;
        } else {
          link = R.lo + R.len - 1;
          load = R.load + R.len - 1;
        }
        // A psect from the top that ends above the upper bound is slid down, provided it fits
        // between the range's start and the bound: 0x20 words at 0x1E0 with bound 0x17F go to
        // 0x160.
        if (hi_w > R.load && uint64_t(hi_w) + 1 - R.load >= words &&
            uint64_t(load) + words - 1 > hi_w) {
          uint32_t down = load + words - 1 - hi_w;
          link -= down;
          load -= down;
        }
        if (P->ps_reloc) {
          // Alignment from the top goes down, as going up could leave the range: 0x160 with
          // ps_reloc 0x40 becomes 0x140.
          uint32_t down = link % P->ps_reloc;
          link -= down;
          load -= down;
          if (link < R.lo || load < R.load) continue;
        }
        if (load < lo_w || uint64_t(load) + words - 1 > hi_w) continue;
      }
      if (!(R.lo <= link && uint64_t(link) + words <= uint64_t(R.lo) + R.len)) continue;
      // Subrange divides by the class delta in word mode only, so the addresses are scaled up in
      // that case only.
      uint32_t wm = lk.opt.wordMode ? d : 1;
      work = list;
      Subrange(lk, work, load * wm, (load + words) * wm, P->ps_loadspace);
      spaceEnd(lk, P->ps_loadspace, load + words);
    } else {
      work = list;
    }
    P->ps_state = 2;
    if (!P->ps_withs.empty()) {
      uint32_t base = load;
      if (P->ps_maxsize) base &= ~(P->ps_maxsize - 1);
      if (!allocWiths(lk, work, P, base, false)) {
        // The first try may have placed some companions and taken memory for them. All are
        // unrolled, this psect included, so its state is set again and its memory taken from a new
        // copy before the companions are tried in reverse order. If that fails too, the next range
        // gets its turn.
        unroll(lk, sym);
        P->ps_state = 2;
        work = list;
        if (words) Subrange(lk, work, load * (lk.opt.wordMode ? d : 1), (load + words) * (lk.opt.wordMode ? d : 1), P->ps_loadspace);
        if (!allocWiths(lk, work, P, base, true)) {
          unroll(lk, sym);
          work = list;
          continue;
        }
      }
    }
    P->ps_load = load * d;
    P->ps_link = link * d * P->ps_scale;
    P->ps_words = words;
    // In this search the caller's list changes here and not before, so a failed attempt costs no
    // memory.
    list = std::move(work);
    if (lk.opt.debugLevel >= 1) dbg(lk, 1, "%*s  %d:Alloced %s: %X/%X\n", lk.rangeWork->depth - 4, "", (lk.rangeWork->depth - 4) / 4, sym->sy_name.c_str(), P->ps_link, P->ps_load);
    lk.rangeWork->depth -= 4;
    return true;
  }
  lk.rangeWork->depth -= 4;
  return false;
}

// Issued at most once per link, and just for a psect of space 0.
void acfsm_issue(Link &lk, const Psect *p) {
  if (lk.opt.acfsmMessage && !lk.rangeWork->acfsmDone && p->ps_space == 0) {
    lk.rangeWork->acfsmDone = true;
    msg(static_cast<uint32_t>(lk.opt.acfsmMessage));
  }
}

bool alloc_in_class(Link &lk, LinkSymbol *cls, LinkSymbol *sym, uint32_t min, uint32_t &link,
                    uint32_t &load, bool force_top) {
  Psect *P = sym->ps;
  LinkSymbol *saved = P->ps_class;
  // chain_alloc picks ranges by ps_class, so cls stands in during the search. The psect's own
  // class is back before finalise_psect, which credits the bounds and the segment to it.
  P->ps_class = cls;
  bool ok = chain_alloc(lk, lk.master, sym, min, 0xFFFFFFFFu, force_top);
  P->ps_class = saved;
  if (ok) {
    finalise_psect(lk, sym);
    link = P->ps_link / P->delta();
    load = P->ps_load / P->delta();
    return true;
  }
  // link and load are left unset on failure. An empty psect fails silently; for others the
  // ST_ALLOCFAIL flag also keeps relocation from reporting overflows caused by the missing
  // address.
  if (P->ps_size) {
    msg(1346, P->ps_size / P->delta(), sym->sy_name, cls->sy_name, lk.largestFree);
    acfsm_issue(lk, P);
    sym->sy_state |= ST_ALLOCFAIL;
  }
  return false;
}

// A selector already set wins. Without a selector option it is the load address, divided by
// ps_reloc if that is nonzero. Otherwise the option is worked out strictly left to right without
// precedence, and a letter replaces the value so far: "A+2*4" with load address 0x10 gives 0x48.
uint32_t select_segment(Link &lk, uint32_t n, Psect *p, uint32_t load, uint32_t link) {
  if (p->ps_selector) return p->ps_selector;
  if (!lk.opt.selectorGiven) return p->ps_reloc ? load / p->ps_reloc : load;
  uint32_t acc = 0;
  const char *s = lk.opt.selector.c_str();
  while (*s) {
    char c = *s++;
    if (c == 'A' || c == 'a') acc = load;
    else if (c == 'K' || c == 'k') acc = link;
    else if (c == 'N' || c == 'n') acc = n;
    else if (c == '+' || c == '-' || c == '*' || c == 'x' || c == 'X' || c == '/') {
      uint32_t v;
      if (!get_number(s, v)) msg_fatal(435, lk.opt.selector);
      if (c == '+') acc += v;
      else if (c == '-') acc -= v;
      else if (c == '/') {
        if (v == 0) msg_fatal(435, lk.opt.selector);
        acc /= v;
      } else acc *= v;
    } else {
      msg_fatal(435, lk.opt.selector);
    }
  }
  return acc;
}

Segment &new_segment(Link &lk, const Psect *p, uint32_t size, uint32_t load, uint32_t link,
                     const std::string &name, const std::string &cls, uint8_t space,
                     uint8_t delta) {
  Segment s;
  s.sg_size = size;
  s.sg_load = load;
  s.sg_link = link;
  s.sg_name = name;
  // A name already in use gets "%" and the serial number, so a second "text" with serial 7 becomes
  // "text%7".
  for (const Segment &o : lk.segments)
    if (sameName(o.sg_name, name)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%%%u", static_cast<unsigned>(lk.serial));
      s.sg_name = name + buf;
      break;
    }
  // Called before the segment is appended, so the list's size is the index the new segment will
  // have.
  s.sg_selector = select_segment(lk, static_cast<uint32_t>(lk.segments.size()), const_cast<Psect *>(p), load, link);
  s.sg_class = cls;
  s.sg_space = space;
  s.sg_delta = delta;
  s.sg_serial = lk.serial++;
  if (lk.opt.debugLevel >= 1) dbg(lk, 1, "New seg: %s @%X + %X/%X\n", s.sg_name.c_str(), load, size, delta);
  lk.segments.push_back(std::move(s));
  return lk.segments.back();
}

void finalise_psect(Link &lk, LinkSymbol *sym) {
  Psect *P = sym->ps;
  // Only tentative placements are finalised, so a companion shared by several psects is counted
  // once.
  if (P->ps_state != 2) return;
  if (P->ps_class && P->ps_words) {
    Psect *c = P->ps_class->ps;
    // A high bound below the low one marks a class with nothing placed yet; the first psect sets
    // both.
    if (c->ps_highbound < c->ps_lowbound) {
      c->ps_lowbound = c->ps_highbound = P->ps_link;
    } else if (P->ps_link < c->ps_lowbound) {
      c->ps_lowbound = P->ps_link;
    }
    if (P->ps_link + P->ps_words > c->ps_highbound) c->ps_highbound = P->ps_link + P->ps_words;
  }
  P->ps_state = 3;
  std::string cname = P->ps_class ? P->ps_class->sy_name : std::string();
  uint32_t units = ceilDiv(P->ps_size, P->ps_scale);
  Segment *seg = nullptr;
  // A psect that starts where a segment of the same space, class and delta ends is joined to it:
  // 0x40 units at 0x100 plus 0x20 at 0x140 make one of 0x60. It then shares that segment's
  // selector.
  for (Segment &s : lk.segments)
    if (s.sg_space == P->ps_space && sameName(s.sg_class, cname) && s.sg_delta == P->delta() &&
        s.sg_load + s.sg_size == P->ps_load) {
      seg = &s;
      break;
    }
  if (seg) seg->sg_size += units;
  else seg = &new_segment(lk, P, units, P->ps_load, P->ps_link, sym->sy_name, cname, P->ps_space, P->delta());
  P->ps_selector = seg->sg_selector;
  for (LinkSymbol *w : P->ps_withs) finalise_psect(lk, w);
}

void dbg(Link &lk, int level, const char *format, ...) {
  if (lk.opt.debugLevel < level) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}

}  // namespace binder
