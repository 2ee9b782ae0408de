// Psect placement at the end of pass 1: common symbols, merging of
// module-local psects, the -P options, class allocation, default placement
// of what is left, the generated bound symbols, final symbol values, and the
// PSECT, SYM, SIGNAT and SEGMENT records that follow.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"

namespace binder {

extern std::vector<LinkSymbol *> g_ordinary;

namespace {

enum Mode { M_NONE = 0, Catenate = 1, Explicit = 2, InClass = 3, AfterPsect = 4, AsLink = 5, Dot = 6 };
const char *modeName(int m) {
  static const char *n[] = {"", "Catenate", "Explicit", "InClass", "AfterPsect", "AsLink", "Dot"};
  return m >= 0 && m <= 6 ? n[m] : "";
}

uint32_t linkCur = 0, loadCur = 0, savedLoad = 0, cursorScale = 1, curMin = 0, loadMin = 0;
int linkMode = Explicit, loadMode = Explicit;

uint32_t ceilDiv(uint32_t a, uint32_t b) { return b ? static_cast<uint32_t>((uint64_t(a) + b - 1) / b) : a; }
uint32_t roundUp(uint32_t v, uint32_t b) { return b && v % b ? v + (b - v % b) : v; }
uint32_t roundMask(uint32_t v, uint32_t b) { return b ? (v + b - 1) & ~(b - 1) : v; }

bool isPsect(const LinkSymbol *s) { return s->kind() == SF_PSECT; }
bool isClass(const LinkSymbol *s) { return s->kind() == SF_ISGROUP; }

void removeLoadBlock(Psect *p, uint32_t units) {
  uint32_t d = opt.wordMode ? 1 : p->delta();
  Subrange(g_master, p->ps_load / d, (p->ps_load + units) / d, p->ps_loadspace);
}

void takeScale(Psect *p) {
  if (p->ps_scale != cursorScale) {
    cursorScale = p->ps_scale;
    linkCur = loadCur * cursorScale;
  }
  if (p->ps_reloc) {
    linkCur = roundUp(linkCur, p->ps_reloc * p->ps_scale);
    if (!(p->ps_symbol->sy_flags & PSECT_BIGSEG)) loadCur = roundUp(loadCur, p->ps_reloc);
  }
}

void DefCat(LinkSymbol *s) {
  Psect *p = s->ps;
  if (p->ps_state != 0) msg(436, s->sy_name);
  uint32_t units = ceilDiv(p->ps_size, p->ps_scale);
  if (!(s->sy_flags & PSECT_ABS)) {
    if (p->ps_size && !(s->sy_state & ST_ALLOCFAIL)) msg(526, s->sy_name, sym_fileName(s));
    takeScale(p);
    p->ps_link = linkCur;
    p->ps_load = loadCur;
    if (opt.debug >= 1) dbg(1, "%s: DefCat: %X/%X (%X)\n", s->sy_name.c_str(), p->ps_link, p->ps_load, p->ps_size);
    linkCur += p->ps_size;
    loadCur += units;
  }
  p->ps_state = 1;
  removeLoadBlock(p, units);
}

void segmentFor(Psect *p, uint32_t size, uint32_t link, bool contiguityTest, uint8_t space,
                uint8_t delta, const std::string &cls) {
  bool fresh = g_segments.empty() || linkMode != Catenate || loadMode != Catenate;
  if (!fresh && contiguityTest) {
    Segment &l = g_segments.back();
    fresh = roundUp(l.sg_load + l.sg_size, p->ps_reloc) != loadCur &&
            l.sg_load + roundUp(l.sg_size, p->ps_reloc) != loadCur;
  }
  if (fresh) {
    Segment &sg = new_segment(p, size, loadCur, link, p->ps_symbol->sy_name, cls, space, delta);
    p->ps_selector = sg.sg_selector;
  } else {
    Segment &l = g_segments.back();
    l.sg_size = roundUp(l.sg_size, p->ps_reloc);
    if (opt.debug >= 1) dbg(1, "Extend seg: %s to %X/%X\n", l.sg_name.c_str(), l.sg_size, size);
    l.sg_size += size;
    p->ps_selector = l.sg_selector;
  }
}

std::string className(const Psect *p) { return p->ps_class ? p->ps_class->sy_name : std::string(); }

size_t nameEnd(const char *p) { return std::strcspn(p, "%+,/="); }

LinkSymbol *findPsectOrClass(const std::string &name) {
  LinkSymbol *s = sym_lookupGlobal(name, SF_PSECT);
  if (s) return s->sy_psect ? s->sy_psect : s;
  return sym_lookupGlobal(name, SF_ISGROUP);
}

// One -P text: entry {"," entry}
//   entry: name {"+" name} ["=" ["-"] origin] ["+" min] ["%" align] ["/" load ["+" min]]
void doP(const std::string &text) {
  const char *p = text.c_str();
  if (text.empty() || text.back() == ',') msg(494, text, p);
  uint32_t prevBytes = 0;
  bool downward = false;
  for (;;) {
    size_t n = nameEnd(p);
    std::string name(p, n);
    p += n;
    LinkSymbol *s = findPsectOrClass(name);
    if (!s) msg(450, name);
    Psect *P = s->ps;
    bool cls = isClass(s);
    if (!cls) {
      if (s->sy_flags & PSECT_ABS) msg(492, s->sy_name);
      else if (P->ps_state != 0) msg(493, s->sy_name);
    }
    while (*p == '+' && std::isalpha(static_cast<unsigned char>(p[1]))) {
      p++;
      size_t m = nameEnd(p);
      std::string jn(p, m);
      p += m;
      LinkSymbol *j = sym_lookupGlobal(jn, SF_PSECT);
      if (!j) msg(450, jn);
      if (j->sy_flags & PSECT_ABS) msg(492, j->sy_name);
      else if (j->ps->ps_state != 0) msg(493, j->sy_name);
      j->ps->ps_link = P->ps_size;
      P->ps_size += j->ps->ps_size;
      j->sy_psect = s;
      j->ps->ps_state = 1;
    }
    const char *entryEnd = p + std::strcspn(p, ",");
    bool slash = std::memchr(p, '/', static_cast<size_t>(entryEnd - p)) != nullptr;
    takeScale(P);
    savedLoad = loadCur;
    uint32_t units = ceilDiv(P->ps_size, P->ps_scale);
    uint32_t words = units / P->delta();
    LinkSymbol *linkRef = nullptr, *loadRef = nullptr;
    bool forceTop = false;
    curMin = 0;
    loadMin = 0;
    if (*p == '=') {
      p++;
      if (*p == '-') {
        downward = forceTop = true;
        p++;
      }
      if (*p == '.') {
        linkMode = Dot;
        p++;
      } else {
        size_t m = nameEnd(p);
        std::string on(p, m);
        LinkSymbol *o = m ? findPsectOrClass(on) : nullptr;
        uint32_t v;
        if (o && isClass(o)) {
          linkMode = InClass;
          linkRef = o;
          if (!slash) loadMode = InClass;
          p += m;
        } else if (o) {
          linkMode = AfterPsect;
          linkRef = o;
          if (!slash) {
            loadMode = AfterPsect;
            loadRef = o;
          }
          p += m;
        } else if (get_number(p, v)) {
          linkCur = v;
          linkMode = Explicit;
          if (!slash) {
            loadMode = Explicit;
            loadCur = v;
          }
        } else {
          msg(451);
        }
      }
    }
    if (*p == '+') {
      p++;
      uint32_t v;
      if (!get_number(p, v)) msg(452);
      if (linkCur < v) {
        linkCur = v;
        if (!slash && loadCur < v) loadCur = v;
      }
      curMin = v;
      if (!slash) loadMin = v;
    }
    if (*p == '%') {
      p++;
      uint32_t v;
      if (!get_number(p, v)) msg(453);
      uint32_t b = v * P->delta();
      linkCur = roundUp(linkCur, b);
      loadCur = linkCur;
      linkMode = Catenate;
      if (!slash) loadMode = Catenate;
    }
    LinkSymbol *loadClass = nullptr;
    if (*p == '/') {
      p++;
      s->sy_state |= ST_SEPLOAD;
      if (*p == '.') {
        p++;
        if (linkMode == Dot) {
          s->sy_state &= static_cast<uint8_t>(~ST_SEPLOAD);
          msg(454);
        }
        loadMode = AsLink;
      } else if (*p == '%') {
        p++;
        uint32_t v;
        if (!get_number(p, v)) msg(453);
        savedLoad = roundMask(savedLoad, v * P->delta());
        loadCur = savedLoad;
        loadMode = Catenate;
      } else {
        size_t m = nameEnd(p);
        std::string on(p, m);
        LinkSymbol *o = m ? findPsectOrClass(on) : nullptr;
        uint32_t v;
        if (o && isClass(o)) {
          loadMode = InClass;
          loadClass = o;
          p += m;
        } else if (o) {
          loadMode = AfterPsect;
          loadRef = o;
          p += m;
        } else if (get_number(p, v)) {
          loadCur = v;
          loadMode = Explicit;
        } else {
          loadCur = savedLoad;
          loadMode = Catenate;
        }
      }
      if (*p == '+') {
        p++;
        uint32_t v;
        if (!get_number(p, v)) msg(452);
        loadMin = v;
        if (loadCur < v) loadCur = v;
      }
    }
    if (*p != ',' && *p != '\0') msg(494, text, p);

    if (!cls) {
      uint32_t delta = P->delta();
      P->ps_withtotal = P->ps_size;
      for (LinkSymbol *w : P->ps_withs) P->ps_withtotal += w->ps->ps_size;
      bool placedByClass = false;
      if (linkMode == AfterPsect && linkRef) {
        Psect *Q = linkRef->ps;
        linkCur = Q->ps_link + Q->ps_size;
        if (linkCur < curMin) linkCur = curMin;
        linkCur = roundUp(linkCur, P->ps_reloc * P->ps_scale);
      } else if (linkMode == InClass && linkRef) {
        if (P->ps_size && !(linkRef->sy_flags & SF_RANGES)) msg(1315, s->sy_name);
        if (linkCur < curMin) linkCur = curMin;
        uint32_t lk = 0, ld = 0;
        alloc_in_class(linkRef, s, curMin, lk, ld, forceTop);
        linkCur = lk;
        if (loadMode == InClass && !loadClass) loadCur = ld;
        placedByClass = true;
      }
      if (P->ps_reloc && !(s->sy_flags & PSECT_BIGSEG) && linkCur % (P->ps_reloc * P->ps_scale))
        msg(455, s->sy_name, P->ps_reloc);
      if (linkMode == Explicit || linkMode == InClass) linkCur *= delta;
      if (downward && linkMode != InClass) linkCur = linkCur - prevBytes - delta * words;
      P->ps_link = linkCur;
      if (loadMode == InClass && loadClass) {
        if (loadClass->sy_flags & SF_RANGES) {
          if (!P->ps_withs.empty()) msg(495);
          P->ps_loadspace = loadClass->ps->ps_space;
          P->ps_state = 0;
          uint32_t lk = 0, ld = 0;
          alloc_in_class(loadClass, s, loadMin, lk, ld, false);
          loadCur = ld;
          P->ps_link = linkCur;
        }
      } else if (loadMode == AfterPsect && loadRef) {
        Psect *Q = loadRef->ps;
        loadCur = Q->ps_load + ceilDiv(Q->ps_size, Q->ps_scale);
        if (loadCur < loadMin) loadCur = loadMin;
        loadCur = roundUp(loadCur, P->ps_reloc);
      } else if (loadMode == AsLink) {
        loadCur = ceilDiv(linkCur, P->ps_scale);
      }
      if (P->ps_reloc && !(s->sy_flags & PSECT_BIGSEG) && loadCur % P->ps_reloc)
        msg(456, s->sy_name, P->ps_reloc);
      if (loadMode == Explicit || loadMode == InClass) loadCur *= delta;
      if (downward && loadMode != InClass) loadCur = loadCur - prevBytes - delta * words;
      if (linkMode == Dot) P->ps_link = loadCur;
      P->ps_load = loadCur;
      if (opt.debug >= 1) {
        dbg(1, "%s: %s: %X/%X (%X)", s->sy_name.c_str(), modeName(linkMode), P->ps_link / delta,
            P->ps_load / delta, P->ps_size);
        if (linkRef) dbg(1, " [%s]", linkRef->sy_name.c_str());
        if (loadMode != linkMode) dbg(1, " Load: %s", modeName(loadMode));
        dbg(1, "\n");
      }
      if (!placedByClass)
        segmentFor(P, delta * words, linkCur, true, P->ps_space, P->ps_delta ? P->ps_delta : 1, className(P));
      loadCur += words * delta;
      linkCur = P->ps_link + units * P->ps_scale;
      if (linkMode == Dot) linkCur = P->ps_link + units * P->ps_scale;
      if (P->ps_state == 0) P->ps_state = 1;
      removeLoadBlock(P, units);
      prevBytes = words * delta;
      if (linkMode == Explicit || linkMode == AfterPsect) linkMode = Catenate;
      if (loadMode == Explicit || loadMode == AfterPsect) loadMode = Catenate;
    } else {
      if (opt.debug >= 1) dbg(1, "CLASS %s\n", s->sy_name.c_str());
      std::vector<LinkSymbol *> members = P->members;
      std::sort(members.begin(), members.end(),
                [](const LinkSymbol *a, const LinkSymbol *b) { return a->sy_serial < b->sy_serial; });
      uint32_t cdelta = P->delta();
      for (LinkSymbol *m : members) {
        Psect *M = m->ps;
        if (!M || M->ps_state != 0 || m->sy_psect) continue;
        uint32_t mu = roundUp(ceilDiv(M->ps_size, M->ps_scale), M->ps_reloc);
        if (linkMode == Catenate) linkCur = roundUp(linkCur, M->ps_reloc * M->ps_scale);
        if (linkMode == InClass && (linkRef->sy_flags & SF_RANGES)) {
          uint32_t lk = 0, ld = 0;
          alloc_in_class(linkRef, m, curMin, lk, ld, forceTop);
          linkCur = lk;
          if (loadMode == InClass && !loadClass) loadCur = ld;
        }
        if (M->ps_reloc && linkCur % (M->ps_reloc * M->ps_scale)) msg(455, m->sy_name, M->ps_reloc);
        uint32_t lc = linkCur;
        if (linkMode == Explicit || linkMode == InClass) lc *= cdelta;
        M->ps_link = lc;
        if (linkMode == Catenate) linkCur += mu * M->ps_scale;
        if (loadClass) {
          uint32_t lk = 0, ld = 0;
          alloc_in_class(loadClass, m, loadMin, lk, ld, false);
          loadCur = ld;
          M->ps_link = lc;
        }
        if (!(m->sy_flags & PSECT_BIGSEG)) {
          loadCur = roundUp(loadCur, M->ps_reloc);
          if (M->ps_reloc && loadCur % M->ps_reloc) msg(456, m->sy_name, M->ps_reloc);
        }
        uint32_t ldc = loadCur;
        if (loadMode == Explicit || loadMode == InClass) ldc *= cdelta;
        M->ps_load = ldc;
        segmentFor(M, mu, M->ps_link, false, P->ps_space, P->ps_delta ? P->ps_delta : 1, s->sy_name);
        loadCur = ldc + mu;
        if (linkMode != Catenate) linkCur = M->ps_link + mu * M->ps_scale;
        M->ps_state = 1;
        removeLoadBlock(M, mu);
      }
      P->ps_state = 1;
      if (linkMode == Explicit) linkMode = Catenate;
      if (loadMode == Explicit) loadMode = Catenate;
    }
    if (*p == '\0') break;
    p++;
  }
}

uint32_t withTotal(LinkSymbol *s) {
  Psect *p = s->ps;
  uint32_t t = p->ps_size;
  for (LinkSymbol *w : p->ps_withs) {
    w->ps->ps_withchild = 1;
    t += withTotal(w);
  }
  p->ps_withtotal = t;
  return t;
}

void classAllocation() {
  std::vector<LinkSymbol *> list;
  for (Psect *p : g_psects) {
    LinkSymbol *s = p->ps_symbol;
    if (!isPsect(s) || (s->sy_flags & PSECT_ABS) || s->sy_psect) continue;
    bool take = !p->ps_withs.empty()
                    ? p->ps_state != 3
                    : p->ps_state == 0 && p->ps_class && (p->ps_class->sy_flags & SF_RANGES);
    if (take) {
      list.push_back(s);
      if (opt.debug >= 1) dbg(1, "Add_alloc: %s %X\n", s->sy_name.c_str(), p->ps_size);
    }
  }
  for (LinkSymbol *s : list) withTotal(s);
  std::sort(list.begin(), list.end(), [](const LinkSymbol *a, const LinkSymbol *b) {
    const Psect *x = a->ps, *y = b->ps;
    if ((x->ps_state == 1) != (y->ps_state == 1)) return x->ps_state == 1;
    if (x->ps_space != y->ps_space) return x->ps_space > y->ps_space;
    if (x->ps_class && y->ps_class && x->ps_class->ps->ps_classtotal != y->ps_class->ps->ps_classtotal)
      return x->ps_class->ps->ps_classtotal < y->ps_class->ps->ps_classtotal;
    if (x->ps_withchild != y->ps_withchild) return x->ps_withchild == 0;
    if (x->ps_withs.empty() != y->ps_withs.empty()) return !x->ps_withs.empty();
    if (x->ps_withtotal != y->ps_withtotal) return x->ps_withtotal > y->ps_withtotal;
    if (x->ps_withs.size() != y->ps_withs.size()) return x->ps_withs.size() > y->ps_withs.size();
    return a->sy_serial > b->sy_serial;
  });
  for (LinkSymbol *s : list) {
    Psect *p = s->ps;
    if (!(p->ps_state == 0 || (!p->ps_withs.empty() && p->ps_state != 3))) continue;
    if (chain_alloc(g_master, s, 0, 0xFFFFFFFFu, false)) {
      finalise_psect(s);
    } else {
      uint32_t d = p->delta();
      msg(1347, p->ps_size / d, p->ps_withtotal / d, s->sy_name,
          p->ps_class ? p->ps_class->sy_name : std::string(), g_largestFree);
      acfsm_issue(p);
      s->sy_state |= ST_ALLOCFAIL;
    }
  }
}

// Defines a generated symbol unless it is already defined.
void generated(const std::string &name, uint32_t value, LinkSymbol *rel) {
  LinkSymbol *s = sym_lookupGlobal(name, 0);
  if (s && s->type() != SYM_EXTERN) return;
  sym_define(name, g_defaultPsect, value, SF_GLOBAL);
  s = sym_lookupGlobal(name, 0);
  if (s && rel) s->sy_psect = rel;
}

void mergeLocalPsects() {
  std::unordered_map<std::string, std::vector<LinkSymbol *>> local;
  size_t n = g_psects.size();
  for (size_t i = 0; i < n; i++) {
    Psect *p = g_psects[i];
    if (!p->ps_delta) p->ps_delta = 1;
    uint32_t lim = space_limit(p->ps_space);
    if (lim && (p->ps_limit == 0 || lim < p->ps_limit)) p->ps_limit = lim;
    LinkSymbol *s = p->ps_symbol;
    if (!isPsect(s) || (s->sy_flags & SF_GLOBAL) || s->sy_psect) continue;
    if (p->ps_class && (p->ps_class->sy_flags & SF_RANGES)) continue;
    auto &cands = local[s->sy_name];
    LinkSymbol *match = nullptr;
    for (LinkSymbol *e : cands) {
      Psect *q = e->ps;
      if (q->ps_class == p->ps_class && q->ps_maxsize == p->ps_maxsize && q->ps_reloc == p->ps_reloc &&
          uint64_t(q->ps_size) + p->ps_size <= q->ps_maxsize) {
        match = e;
        break;
      }
    }
    if (match) {
      p->ps_link = match->ps->ps_size;
      match->ps->ps_size += p->ps_size;
      s->sy_psect = match;
      p->ps_state = 1;
    } else {
      LinkSymbol *q = pool_symbol();
      q->sy_name = s->sy_name;
      q->sy_flags = SF_PSECT | SF_LOCALCOPY | (s->sy_flags & 0xFFFF);
      q->sy_file = s->sy_file;
      q->sy_module = s->sy_module;
      q->sy_serial = g_serial++;
      q->ps = p;
      p->ps_symbol = q;
      s->ps = nullptr;
      s->sy_psect = q;
      cands.push_back(q);
    }
  }
}

// Final values; returns true when the undefined symbols are being listed.
bool finalValues() {
  bool listing = false;
  if (g_nundef != 0) {
    bool one = g_nundef == 1;
    listing = opt.I ? msg(one ? 594 : 595) : msg(one ? 499 : 500);
    if (listing)
      for (LinkSymbol *s : sym_slotOrder()) {
        if (s->kind() != 0 || s->type() != SYM_EXTERN) continue;
        msg_printPart(0, "%s(%s) ", s->sy_name, sym_fileName(s));
        g_nundef--;
        s->sy_psect = g_defaultPsect;
        s->sy_value = 0;
      }
  }
  for (LinkSymbol *s : g_ordinary) {
    if (s->type() == SYM_REDIRECT || s->type() == SYM_EXTERN) continue;
    LinkSymbol *ps = s->sy_psect;
    if (!ps || ps->kind() != SF_PSECT) continue;
    // A psect joined into another (the generated symbols of a joined psect
    // still name it) lies at its offset inside the psect it joined.
    PartRef r = psect_part(ps);
    if (!(r.flags & PSECT_ABS) && r.root->ps) s->sy_value += r.link();
  }
  return listing;
}

void redirects() {
  for (LinkSymbol *s : g_ordinary) {
    if (s->type() != SYM_REDIRECT) continue;
    uint32_t sum = 0;
    LinkSymbol *t = s;
    std::unordered_set<LinkSymbol *> seen;
    bool loop = false;
    while (t && t->type() == SYM_REDIRECT) {
      if (!seen.insert(t).second) {
        loop = true;
        break;
      }
      sum += t->sy_value;
      t = t->sy_psect;
    }
    if (loop || !t) {
      msg(479, s->sy_name);
      continue;
    }
    s->sy_flags = t->sy_flags;
    s->sy_psect = t->sy_psect;
    s->sy_state = t->sy_state;
    s->sy_signature = t->sy_signature;
    s->sy_value = sum + t->sy_value;
  }
}

}  // namespace

void place_psects() {
  pos.module = nullptr;
  // Step 1: the compiled stack.
  bool grew = call_build();
  avmap_read();
  // Step 2: common symbols at the end of their psects.
  for (LinkSymbol *s : sym_slotOrder()) {
    if (s->kind() != 0 || s->type() != SYM_COMM || !s->sy_psect || !s->sy_psect->ps) continue;
    Psect *P = s->sy_psect->ps;
    bool big = s->sy_psect->sy_flags & PSECT_BIGSEG;
    if (P->ps_common == 0 && !big && P->ps_reloc) P->ps_size = roundUp(P->ps_size, P->ps_reloc);
    uint32_t a = big ? 0 : P->ps_reloc;
    if (s->sy_value < a) a = s->sy_value;
    if (a) P->ps_common = (P->ps_common + a - 1) & ~(a - 1);
    uint32_t size = s->sy_value;
    s->sy_value = P->ps_common + P->ps_size;
    P->ps_common += size;
    P->ps_pending += size;
    pending_touch(P);
    s->sy_flags = (s->sy_flags & ~0xFFFFu) | SF_GLOBAL;
    grew = true;
  }
  if (grew) fold_pending();
  // Step 4: limits of spaces, merging of module-local psects.
  mergeLocalPsects();
  // A with list that names a module-local psect whose record went to the
  // psect made for it now names that psect.
  for (Psect *p : g_psects)
    for (LinkSymbol *&w : p->ps_withs)
      if (!w->ps && w->sy_psect && w->sy_psect->ps) w = w->sy_psect;
  // Step 5.
  build_master_list();
  for (Psect *p : g_psects)
    if (p->ps_symbol->sy_flags & SF_BOUND) Subrange(g_master, p->ps_lowbound, p->ps_highbound, p->ps_space);
  // Step 6.
  if (!opt.R) {
    linkCur = loadCur = 0;
    cursorScale = 1;
    linkMode = loadMode = Explicit;
    for (const std::string &t : opt.P) doP(t);
  }
  // Step 7.
  classAllocation();
  // Step 8: symbols of joined psects.
  for (LinkSymbol *s : g_ordinary) {
    if (s->type() == SYM_REDIRECT || !s->sy_psect) continue;
    LinkSymbol *P = s->sy_psect;
    if (P->kind() != SF_PSECT || !P->sy_psect) continue;
    LinkSymbol *Q = P->sy_psect;
    while (Q->sy_psect && Q->kind() == SF_PSECT && Q->sy_psect != Q) Q = Q->sy_psect;
    if (P->ps) s->sy_value += P->ps->ps_link;
    s->sy_psect = Q;
  }
  // Step 9.
  uint32_t spLo[5] = {0}, spHi[5] = {0};
  bool spSet[5] = {false};
  size_t n = g_psects.size();
  for (size_t i = 0; i < n; i++) {
    Psect *R = g_psects[i];
    LinkSymbol *S = R->ps_symbol;
    if (R->ps_maxsize && R->ps_size / R->delta() > R->ps_maxsize) {
      msg(497, S->sy_name, R->ps_size / R->delta(), R->ps_maxsize);
      out_stop();
    }
    if (R->ps_limit && (uint64_t(R->ps_link) + R->ps_size) / R->delta() > R->ps_limit)
      msg(498, S->sy_name, static_cast<uint32_t>((uint64_t(R->ps_link) + R->ps_size) / R->delta()), R->ps_limit);
    if (!opt.R && R->ps_state == 0) {
      if (isPsect(S) && (S->sy_flags & PSECT_ABS) && (S->sy_flags & SF_BOUND)) {
        R->ps_link = R->ps_load = R->ps_lowbound;
        R->ps_size = R->ps_highbound;
        R->ps_pending = R->ps_highbound - R->ps_lowbound;
        pending_touch(R);
        R->ps_state = 1;
      } else if (!(S->sy_flags & 0x1000)) {  // NOTE psect, or a class with -A ranges
        if (isPsect(S)) {
          DefCat(S);
        } else {
          std::vector<LinkSymbol *> members = R->members;
          std::sort(members.begin(), members.end(),
                    [](const LinkSymbol *a, const LinkSymbol *b) { return a->sy_serial < b->sy_serial; });
          for (LinkSymbol *m : members)
            if (m->ps && m->ps->ps_state == 0 && !m->sy_psect) DefCat(m);
          R->ps_state = 1;
        }
      }
    }
    if (!opt.R && !opt.F && (S->sy_flags & SF_GLOBAL) && S != g_defaultPsect) {
      if (isPsect(S)) {
        generated("__L" + S->sy_name, 0, S);
        generated("__H" + S->sy_name, R->ps_size, S);
        if (R->ps_load != R->ps_link || (S->sy_state & ST_SEPLOAD))
          generated("__B" + S->sy_name, R->ps_load - R->ps_link, S);
      } else {
        if (sym_lookupGlobal("__L" + S->sy_name, 0)) generated("__L" + S->sy_name, R->ps_lowbound, nullptr);
        if (sym_lookupGlobal("__H" + S->sy_name, 0)) generated("__H" + S->sy_name, R->ps_highbound, nullptr);
      }
    }
    if (opt.R && isPsect(S) && !S->sy_psect) {
      uint8_t body[OBJ_MAX_BODY];
      ObjBody b(g_order);
      b.u32(R->ps_size);
      b.str(S->sy_name);
      if (!b.overflowed()) {
        std::memcpy(body, b.data(), b.size());
        text_flush();
        out_flush();
        out_write(REC_TEXT, std::span<const uint8_t>(body, b.size()));
      }
    }
    if (R->ps_space < 5 && isPsect(S)) {
      uint32_t lo = R->ps_link / R->delta();
      uint32_t hi = static_cast<uint32_t>((uint64_t(R->ps_link) + R->ps_size) / R->delta());
      unsigned sp = R->ps_space;
      if (!spSet[sp]) {
        spLo[sp] = lo;
        spHi[sp] = hi;
        spSet[sp] = true;
      } else {
        spLo[sp] = std::min(spLo[sp], lo);
        spHi[sp] = std::max(spHi[sp], hi);
      }
    }
    R->ps_size = 0;
  }
  // Step 10.
  if (!opt.R && !opt.F) {
    for (unsigned sp = 0; sp < 5; sp++)
      if (spSet[sp]) {
        generated("__Lspace_" + std::to_string(sp), spLo[sp], nullptr);
        generated("__Hspace_" + std::to_string(sp), spHi[sp], nullptr);
      }
    for (auto &e : g_spaceEnds) generated("__S" + std::to_string(e.first), e.second, nullptr);
  }
  // Step 11.
  if (!opt.R) {
    bool listing = finalValues();
    redirects();
    if (listing) {
      // The undefined references of module-local symbols end the list.
      for (Input &in : inputs) {
        std::vector<Module *> mods = in.modules;
        if (in.object) mods.push_back(in.object);
        for (Module *m : mods)
          if (m && g_nundef != 0)
            for (LinkSymbol *s : m->symList)
              if (s->type() == SYM_EXTERN) msg_printPart(0, "%s (%s) ", s->sy_name, m->name);
      }
      msg_printPart(1, "");
    }
  }
  // Step 12: PSECT, SYM and SIGNAT records.
  if (!opt.S && !opt.binary) {
    for (LinkSymbol *s : sym_slotOrder()) {
      if (opt.F) break;  // -F keeps only symbol and signature records
      if (!isPsect(s) || s->sy_psect) continue;
      uint32_t f = s->sy_flags & ~(SF_PSECT | SF_LOCALCOPY) & 0xFFFF;
      if (!opt.R) {
        if (!(f & PSECT_ABS)) f &= ~(SF_GLOBAL | uint32_t(PSECT_OVRLD | PSECT_ABS));
        f |= PSECT_ABS | PSECT_OVRLD;
      }
      ObjBody b(g_order);
      b.u16(static_cast<uint16_t>(f));
      b.str(s->sy_name);
      if (b.overflowed()) continue;
      // One psect per record: readers take a PSECT body as one flags field
      // and one name.
      out_flush();
      out_write(REC_PSECT, b.span());
    }
    for (LinkSymbol *s : sym_slotOrder()) {
      if (s->kind() != 0) continue;
      if (s->type() == SYM_EXTERN && !opt.R) continue;
      if (!(s->sy_flags & SF_GLOBAL)) continue;
      write_symbol(s);
    }
    if (opt.R || opt.F) {
      for (LinkSymbol *s : sym_slotOrder()) {
        if (s->kind() != 0 || !(s->sy_flags & SF_SIGNATURE)) continue;
        ObjBody b(g_order);
        b.u16(s->sy_signature);
        b.str(s->sy_name);
        if (b.overflowed()) continue;
        if (uint8_t *q = out_begin(REC_SIGNAT, b.size())) std::memcpy(q, b.data(), b.size());
      }
    }
  }
  if (!opt.R)
    for (LineRecord &r : g_lines)
      if (r.psect) {
        PartRef part = psect_part(r.psect);
        if (part.root->ps) r.address += part.link() / part.root->ps->delta();
      }
  lines_sort();
  if (opt.hasG && !opt.binary) {
    for (const Segment &sg : g_segments) {
      if (!sg.sg_size) continue;
      ObjBody b(g_order);
      b.u32(sg.sg_size);
      b.u32(sg.sg_link);
      b.u16(static_cast<uint16_t>(sg.sg_selector));
      b.u16(0);
      b.u32(sg.sg_load);
      b.str(sg.sg_name);
      if (b.overflowed()) continue;
      if (uint8_t *q = out_begin(REC_SEGMENT, b.size())) std::memcpy(q, b.data(), b.size());
    }
  }
  // Step 13: overlapping segments, found by a sweep over the load order.
  std::vector<size_t> idx;
  for (size_t i = 0; i < g_segments.size(); i++)
    if (g_segments[i].sg_size) idx.push_back(i);
  std::sort(idx.begin(), idx.end(), [](size_t a, size_t b) {
    const Segment &x = g_segments[a], &y = g_segments[b];
    if (x.sg_space != y.sg_space) return x.sg_space < y.sg_space;
    if (x.sg_load != y.sg_load) return x.sg_load < y.sg_load;
    return a < b;
  });
  for (size_t k = 0; k < idx.size(); k++) {
    const Segment &a = g_segments[idx[k]];
    uint64_t aend = uint64_t(a.sg_load) + a.sg_size;
    for (size_t j = k + 1; j < idx.size(); j++) {
      const Segment &b = g_segments[idx[j]];
      if (b.sg_space != a.sg_space || b.sg_load >= aend) break;
      const Segment &x = idx[k] < idx[j] ? a : b, &y = idx[k] < idx[j] ? b : a;
      msg(596, x.sg_name, x.sg_load, x.sg_load + x.sg_size - 1, y.sg_name, y.sg_load,
          y.sg_load + y.sg_size - 1);
    }
  }
}

}  // namespace binder
