// The free memory of all classes (the master range list), its operations
// Addrange, Subrange and MapLink2Load, class allocation of one psect with
// the psects placed "with" it, the finalising of a placed psect, segments
// and their selectors, and the highest used address per space.
#include <cstdarg>
#include <cstdio>

#include "binder/binder.h"
#include "common/alert.h"

namespace binder {

RangeList g_master;
std::vector<Segment> g_segments;
std::vector<std::pair<uint8_t, uint32_t>> g_spaceEnds;
uint32_t g_largestFree = 0;

namespace {

struct LinkMapEntry {
  Psect *cls;
  uint8_t space, delta;
  uint32_t lo, len, load;
};
std::vector<LinkMapEntry> g_snapshot;
bool g_snapTaken = false;
int g_depth = 0;
bool g_acfsmDone = false;

uint32_t classDelta(const Psect *c) { return opt.wordMode && c && c->ps_delta ? c->ps_delta : 1; }
uint32_t ceilDiv(uint32_t a, uint32_t b) { return b ? static_cast<uint32_t>((uint64_t(a) + b - 1) / b) : a; }

void spaceEnd(uint8_t space, uint32_t end) {
  for (auto &e : g_spaceEnds)
    if (e.first == space) {
      if (end > e.second) e.second = end;
      return;
    }
  if (g_spaceEnds.size() >= 16) {
    msg_once(525, static_cast<unsigned>(space));
    return;
  }
  g_spaceEnds.emplace_back(space, end);
}

}  // namespace

void ranges_reset() {
  g_master.clear();
  g_segments.clear();
  g_spaceEnds.clear();
  g_largestFree = 0;
  g_snapshot.clear();
  g_snapTaken = false;
  g_depth = 0;
  g_acfsmDone = false;
}

void Addrange(RangeList &list, Psect *cls, uint32_t lo, uint32_t len, uint32_t overrun,
              uint32_t load, bool no_check, ClassRange *before, size_t beforeIndex) {
  if (!no_check) {
    for (const ClassRange &r : list)
      if (r.cls == cls && r.lo <= lo && uint64_t(r.lo) + r.len >= uint64_t(lo) + len &&
          r.overrun >= overrun && r.load - r.lo == load - lo)
        return;
  }
  uint32_t limit = cls ? space_limit(cls->ps_space) : 0;
  if (limit) {
    if (lo >= limit) return;
    if (uint64_t(lo) + len > limit) len = limit - lo;
  }
  if (!no_check && cls) cls->ps_classtotal += len;
  ClassRange r{lo, len, load, overrun, cls, 0};
  if (before) list.insert(list.begin() + static_cast<long>(beforeIndex), r);
  else list.push_back(r);
}

void Subrange(RangeList &list, uint32_t from, uint32_t to, uint8_t space) {
  if (from == to) return;
  if (opt.debug >= 2) dbg(2, "Subrange %X-%X space %d\n", from, to, space);
  for (size_t i = 0; i < list.size(); i++) {
    ClassRange &r = list[i];
    if (!r.cls || r.cls->ps_space != space) continue;
    uint32_t d = classDelta(r.cls);
    uint32_t f = from / d, t = to / d;
    uint32_t L = r.load;
    uint64_t E = uint64_t(r.load) + r.len;
    if (t >= E && f <= L) {
      r.len = 0;
      r.overrun = 0;
    } else if (f <= L && L < t && t < E) {
      uint32_t cut = t - L;
      r.lo += cut;
      r.load += cut;
      r.len -= cut;
    } else if (t >= E && L < f && f < E) {
      r.len = f - L;
      r.overrun = 0;
    } else if (L < f && t < E) {
      uint32_t cut = t - L;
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

uint32_t MapLink2Load(uint32_t address, uint8_t space) {
  if (!g_snapTaken) {
    for (const ClassRange &r : g_master)
      g_snapshot.push_back({r.cls, r.cls ? r.cls->ps_space : uint8_t(0),
                            static_cast<uint8_t>(classDelta(r.cls)), r.lo, r.len, r.load});
    g_snapTaken = true;
  }
  for (const LinkMapEntry &e : g_snapshot) {
    if (e.space != space) continue;
    uint32_t d = opt.wordMode ? e.delta : 1;
    uint32_t a = address / d;
    if (e.lo <= a && uint64_t(a) <= uint64_t(e.lo) + e.len) return ((a - e.lo) + e.load) * d;
  }
  return address;
}

void build_master_list() {
  if (opt.debug >= 1) dbg(1, "Building master list\n");
  for (LinkSymbol *c : g_classesWithRanges)
    for (const ClassRange &r : c->ps->ps_ranges)
      Addrange(g_master, c->ps, r.lo, r.len, r.overrun, r.load, false);
  // A range whose end lies inside another range of the same space fills
  // from the top, so the two do not compete for the same load addresses.
  // Pairs are compared per space only, in list order.
  for (size_t i = 0; i < g_master.size(); i++)
    for (size_t j = i + 1; j < g_master.size(); j++) {
      ClassRange &a = g_master[i], &b = g_master[j];
      if (!a.cls || !b.cls || a.cls->ps_space != b.cls->ps_space) continue;
      uint64_t ae = uint64_t(a.load) + a.len, be = uint64_t(b.load) + b.len;
      if (b.load < ae && ae < be) {
        b.flags |= 1;
        if (opt.debug >= 1) dbg(1, "Set TOP on %s - inside %s\n", b.cls->ps_symbol->sy_name.c_str(), a.cls->ps_symbol->sy_name.c_str());
      } else if (a.load < be && be < ae) {
        a.flags |= 1;
        if (opt.debug >= 1) dbg(1, "Set TOP on %s - inside %s\n", a.cls->ps_symbol->sy_name.c_str(), b.cls->ps_symbol->sy_name.c_str());
      }
    }
  for (const DabsEntry &e : g_dabs) {
    uint32_t f = MapLink2Load(e.address, e.space);
    uint32_t t = MapLink2Load(e.address + e.size, e.space);
    Subrange(g_master, f, t, e.space);
  }
}

void unroll(LinkSymbol *sym) {
  Psect *p = sym->ps;
  if (opt.debug >= 1) dbg(1, "Unroll %s\n", sym->sy_name.c_str());
  if (p->ps_state == 2) p->ps_state = 0;
  for (LinkSymbol *w : p->ps_withs) unroll(w);
}

static bool allocWiths(RangeList &list, Psect *p, uint32_t base, bool reverse) {
  uint32_t d = p->delta();
  size_t n = p->ps_withs.size();
  for (size_t k = 0; k < n; k++) {
    LinkSymbol *w = p->ps_withs[reverse ? n - 1 - k : k];
    uint32_t lo = base * d;
    uint32_t hi = (p->ps_maxsize + base - 1) * d;
    if (!chain_alloc(list, w, lo, hi, false)) return false;
  }
  return true;
}

bool chain_alloc(RangeList &list, LinkSymbol *sym, uint32_t lo_bound, uint32_t hi_bound,
                 bool force_top) {
  Psect *P = sym->ps;
  uint32_t size_units = ceilDiv(P->ps_size, P->ps_scale);
  g_largestFree = 0;
  if (P->ps_state != 0) {
    if (P->ps_load < lo_bound || uint64_t(P->ps_load) + size_units - 1 > hi_bound) return false;
    uint32_t base = P->ps_load / P->delta();
    if (P->ps_maxsize) base &= ~(P->ps_maxsize - 1);
    if (!allocWiths(list, P, base, false)) {
      unroll(sym);
      return false;
    }
    if (opt.debug >= 1) dbg(1, "%*s  %d:Already %s: %X/%X\n", g_depth, "", g_depth / 4, sym->sy_name.c_str(), P->ps_link, P->ps_load);
    return true;
  }
  if (uint64_t(lo_bound) + size_units > hi_bound) return false;
  RangeList work = list;
  g_depth += 4;
  for (size_t i = 0; i < list.size(); i++) {
    const ClassRange R = list[i];
    uint32_t d = opt.wordMode ? classDelta(R.cls) : P->delta();
    uint32_t words = ceilDiv(size_units, d);
    uint32_t lo_w = lo_bound / d;
    uint32_t hi_w = lo_w + (hi_bound - lo_bound) / d;
    bool mine = P->ps_class && R.cls == P->ps_class->ps;
    if (mine && R.len > g_largestFree) g_largestFree = R.len;
    if (words && uint64_t(R.overrun) + R.len < words) continue;
    if (!mine) continue;
    uint32_t link = 0, load = 0;
    if (words != 0) {
      bool plain = !(R.flags & 1) && !R.overrun && !force_top;
      bool top;
      if (plain) top = !(words < R.len);
      else top = words >= R.len || words > R.overrun;
      uint32_t v = plain ? 0 : R.overrun;
      if (!top) {
        link = R.lo;
        load = R.load;
        if (P->ps_reloc && link % P->ps_reloc) {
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
        if (hi_w > R.load && uint64_t(hi_w) + 1 - R.load >= words &&
            uint64_t(load) + words - 1 > hi_w) {
          uint32_t down = load + words - 1 - hi_w;
          link -= down;
          load -= down;
        }
        if (P->ps_reloc) {
          uint32_t down = link % P->ps_reloc;
          link -= down;
          load -= down;
          if (link < R.lo || load < R.load) continue;
        }
        if (load < lo_w || uint64_t(load) + words - 1 > hi_w) continue;
      }
      if (!(R.lo <= link && uint64_t(link) + words <= uint64_t(R.lo) + R.len)) continue;
      uint32_t wm = opt.wordMode ? d : 1;
      Subrange(work, load * wm, (load + words) * wm, P->ps_loadspace);
      spaceEnd(P->ps_loadspace, load + words);
    }
    P->ps_state = 2;
    if (!P->ps_withs.empty()) {
      uint32_t base = load;
      if (P->ps_maxsize) base &= ~(P->ps_maxsize - 1);
      if (!allocWiths(work, P, base, false)) {
        unroll(sym);
        P->ps_state = 2;
        work = list;
        if (words) Subrange(work, load * (opt.wordMode ? d : 1), (load + words) * (opt.wordMode ? d : 1), P->ps_loadspace);
        if (!allocWiths(work, P, base, true)) {
          unroll(sym);
          work = list;
          continue;
        }
      }
    }
    P->ps_load = load * d;
    P->ps_link = link * d * P->ps_scale;
    P->ps_words = words;
    list = std::move(work);
    if (opt.debug >= 1) dbg(1, "%*s  %d:Alloced %s: %X/%X\n", g_depth - 4, "", (g_depth - 4) / 4, sym->sy_name.c_str(), P->ps_link, P->ps_load);
    g_depth -= 4;
    return true;
  }
  g_depth -= 4;
  return false;
}

void acfsm_issue(const Psect *p) {
  if (opt.acfsm && !g_acfsmDone && p->ps_space == 0) {
    g_acfsmDone = true;
    msg(static_cast<uint32_t>(opt.acfsm));
  }
}

bool alloc_in_class(LinkSymbol *cls, LinkSymbol *sym, uint32_t min, uint32_t &link,
                    uint32_t &load, bool force_top) {
  Psect *P = sym->ps;
  LinkSymbol *saved = P->ps_class;
  P->ps_class = cls;
  bool ok = chain_alloc(g_master, sym, min, 0xFFFFFFFFu, force_top);
  P->ps_class = saved;
  if (ok) {
    finalise_psect(sym);
    link = P->ps_link / P->delta();
    load = P->ps_load / P->delta();
    return true;
  }
  if (P->ps_size) {
    msg(1346, P->ps_size / P->delta(), sym->sy_name, cls->sy_name, g_largestFree);
    acfsm_issue(P);
    sym->sy_state |= ST_ALLOCFAIL;
  }
  return false;
}

uint32_t select_segment(uint32_t n, Psect *p, uint32_t load, uint32_t link) {
  if (p->ps_selector) return p->ps_selector;
  if (!opt.hasG) return p->ps_reloc ? load / p->ps_reloc : load;
  uint32_t acc = 0;
  const char *s = opt.G.c_str();
  while (*s) {
    char c = *s++;
    if (c == 'A' || c == 'a') acc = load;
    else if (c == 'K' || c == 'k') acc = link;
    else if (c == 'N' || c == 'n') acc = n;
    else if (c == '+' || c == '-' || c == '*' || c == 'x' || c == 'X' || c == '/') {
      uint32_t v;
      if (!get_number(s, v)) msg(435, opt.G);
      if (c == '+') acc += v;
      else if (c == '-') acc -= v;
      else if (c == '/') {
        if (v == 0) msg(435, opt.G);
        acc /= v;
      } else acc *= v;
    } else {
      msg(435, opt.G);
    }
  }
  return acc;
}

Segment &new_segment(const Psect *p, uint32_t size, uint32_t load, uint32_t link,
                     const std::string &name, const std::string &cls, uint8_t space,
                     uint8_t delta) {
  Segment s;
  s.sg_size = size;
  s.sg_load = load;
  s.sg_link = link;
  s.sg_name = name;
  for (const Segment &o : g_segments)
    if (o.sg_name == name) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%%%u", static_cast<unsigned>(g_serial));
      s.sg_name = name + buf;
      break;
    }
  s.sg_selector = select_segment(static_cast<uint32_t>(g_segments.size()), const_cast<Psect *>(p), load, link);
  s.sg_class = cls;
  s.sg_space = space;
  s.sg_delta = delta;
  s.sg_serial = g_serial++;
  if (opt.debug >= 1) dbg(1, "New seg: %s @%X + %X/%X\n", s.sg_name.c_str(), load, size, delta);
  g_segments.push_back(std::move(s));
  return g_segments.back();
}

void finalise_psect(LinkSymbol *sym) {
  Psect *P = sym->ps;
  if (P->ps_state != 2) return;
  if (P->ps_class && P->ps_words) {
    Psect *c = P->ps_class->ps;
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
  for (Segment &s : g_segments)
    if (s.sg_space == P->ps_space && s.sg_class == cname && s.sg_delta == P->delta() &&
        s.sg_load + s.sg_size == P->ps_load) {
      seg = &s;
      break;
    }
  if (seg) seg->sg_size += units;
  else seg = &new_segment(P, units, P->ps_load, P->ps_link, sym->sy_name, cname, P->ps_space, P->delta());
  P->ps_selector = seg->sg_selector;
  for (LinkSymbol *w : P->ps_withs) finalise_psect(w);
}

void dbg(int level, const char *format, ...) {
  if (opt.debug < level) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}

}  // namespace binder
