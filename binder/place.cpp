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
#include "binder/placement.h"
#include "objfmt/records.h"
#include "common/alert.h"
#include "common/linknum.h"

namespace binder {

namespace {

enum Mode { M_NONE = 0, Catenate = 1, Explicit = 2, InClass = 3, AfterPsect = 4, AsLink = 5, Dot = 6 };
const char *modeName(int m) {
  static const char *n[] = {"", "Catenate", "Explicit", "InClass", "AfterPsect", "AsLink", "Dot"};
  return m >= 0 && m <= 6 ? n[m] : "";
}

}  // namespace

// The link and load cursors of placement, with the modes that move them.
struct PlaceCursor {
  uint32_t linkCur = 0, loadCur = 0, savedLoad = 0, cursorScale = 1, curMin = 0, loadMin = 0;
  int linkMode = Explicit, loadMode = Explicit;
  // The last psect ended exactly at the top of the 32-bit addresses (the
  // cursor wrapped to 0): nothing more can follow it there.
  bool linkAtTop = false, loadAtTop = false;
};
PlaceCursor *state_new(PlaceCursor *) { return new PlaceCursor(); }
void state_free(PlaceCursor *s) { delete s; }

namespace {

uint32_t ceilDiv(uint32_t a, uint32_t b) { return b ? static_cast<uint32_t>((uint64_t(a) + b - 1) / b) : a; }
uint32_t roundUp(uint32_t v, uint32_t b) { return b && v % b ? v + (b - v % b) : v; }
uint32_t roundMask(uint32_t v, uint32_t b) { return b ? (v + b - 1) & ~(b - 1) : v; }

bool isPsect(const LinkSymbol *s) { return s->kind() == SF_PSECT; }
bool isClass(const LinkSymbol *s) { return s->kind() == SF_ISGROUP; }

void removeLoadBlock(Link &lk, Psect *p, uint32_t units) {
  uint32_t d = lk.opt.wordMode ? 1 : p->delta();
  Subrange(lk, lk.master, p->ps_load / d, (p->ps_load + units) / d, p->ps_loadspace);
}

void takeScale(Link &lk, Psect *p) {
  if (p->ps_scale != lk.cursor->cursorScale) {
    lk.cursor->cursorScale = p->ps_scale;
    lk.cursor->linkCur = lk.cursor->loadCur * lk.cursor->cursorScale;
  }
  if (p->ps_reloc) {
    lk.cursor->linkCur = roundUp(lk.cursor->linkCur, p->ps_reloc * p->ps_scale);
    if (!(p->ps_symbol->sy_flags & PSECT_BIGSEG)) lk.cursor->loadCur = roundUp(lk.cursor->loadCur, p->ps_reloc);
  }
}

void DefCat(Link &lk, LinkSymbol *s) {
  Psect *p = s->ps;
  if (p->ps_state != 0) msg_fatal(436, s->sy_name);
  uint32_t units = ceilDiv(p->ps_size, p->ps_scale);
  if (!(s->sy_flags & PSECT_ABS)) {
    if (p->ps_size && !(s->sy_state & ST_ALLOCFAIL)) msg(526, s->sy_name, sym_fileName(lk, s));
    takeScale(lk, p);
    p->ps_link = lk.cursor->linkCur;
    p->ps_load = lk.cursor->loadCur;
    if (lk.opt.debugLevel >= 1) dbg(lk, 1, "%s: DefCat: %X/%X (%X)\n", s->sy_name.c_str(), p->ps_link, p->ps_load, p->ps_size);
    lk.cursor->linkCur += p->ps_size;
    lk.cursor->loadCur += units;
  }
  p->ps_state = 1;
  removeLoadBlock(lk, p, units);
}

void segmentFor(Link &lk, Psect *p, uint32_t size, uint32_t link, bool contiguityTest, uint8_t space,
                uint8_t delta, const std::string &cls) {
  bool fresh = lk.segments.empty() || lk.cursor->linkMode != Catenate || lk.cursor->loadMode != Catenate;
  if (!fresh && contiguityTest) {
    Segment &l = lk.segments.back();
    fresh = roundUp(l.sg_load + l.sg_size, p->ps_reloc) != lk.cursor->loadCur &&
            l.sg_load + roundUp(l.sg_size, p->ps_reloc) != lk.cursor->loadCur;
  }
  if (fresh) {
    Segment &sg = new_segment(lk, p, size, lk.cursor->loadCur, link, p->ps_symbol->sy_name, cls, space, delta);
    p->ps_selector = sg.sg_selector;
  } else {
    Segment &l = lk.segments.back();
    l.sg_size = roundUp(l.sg_size, p->ps_reloc);
    if (lk.opt.debugLevel >= 1) dbg(lk, 1, "Extend seg: %s to %X/%X\n", l.sg_name.c_str(), l.sg_size, size);
    l.sg_size += size;
    p->ps_selector = l.sg_selector;
  }
}

std::string className(const Psect *p) { return p->ps_class ? p->ps_class->sy_name : std::string(); }

LinkSymbol *findPsectOrClass(Link &lk, const std::string &name) {
  LinkSymbol *s = sym_lookupGlobal(lk, name, SF_PSECT);
  if (s) return s->sy_psect ? s->sy_psect : s;
  return sym_lookupGlobal(lk, name, SF_ISGROUP);
}

// ---- -P placement -----------------------------------------------------------------
// The state one -P option carries from entry to entry: once an entry was
// placed downward ("=-") the following ones are too, each below the one
// before it.
struct OptionRun {
  const PlacementOption &option;
  bool downward = false;
  uint32_t prevBytes = 0;
};

// The references an entry's addresses resolved to.
struct EntryRefs {
  LinkSymbol *linkRef = nullptr;    // class or psect of the link address
  LinkSymbol *loadRef = nullptr;    // psect the load address follows
  LinkSymbol *loadClass = nullptr;  // class of the load address
  bool forceTop = false;
};

[[noreturn]] void badFormat(const OptionRun &run, size_t at) {
  msg_fatal(494, run.option.text, run.option.text.c_str() + at);
}

// An address that does not fit in 32 bits would wrap to a small one.
[[noreturn]] void tooBig(const std::string &number) { msg_fatal(2083, number); }

// A word of an entry read as a number: false when it is none; a number
// followed by more of the word is a bad format there.
bool wordNumber(const OptionRun &run, const std::string &word, size_t at, uint32_t &v) {
  const char *q = word.c_str();
  bool fits = true;
  if (!linknum_readChecked(q, v, fits)) return false;
  if (!fits) tooBig(word.substr(0, static_cast<size_t>(q - word.c_str())));
  if (*q) badFormat(run, at + static_cast<size_t>(q - word.c_str()));
  return true;
}

// What a word of an entry names: a class or a psect (`ref`), a number (`v`),
// or nothing the link knows.
enum class WordIs { Class, Psect, Number, Nothing };
WordIs resolveWord(Link &lk, const OptionRun &run, const std::string &word, size_t at, LinkSymbol *&ref,
                   uint32_t &v) {
  LinkSymbol *o = word.empty() ? nullptr : findPsectOrClass(lk, word);
  if (o) {
    ref = o;
    return isClass(o) ? WordIs::Class : WordIs::Psect;
  }
  return wordNumber(run, word, at, v) ? WordIs::Number : WordIs::Nothing;
}

// The psect or class an entry places, with the psects "+" joins to it.
LinkSymbol *entryTarget(Link &lk, const PlacementEntry &e) {
  LinkSymbol *s = findPsectOrClass(lk, e.name);
  if (!s) msg_fatal(450, e.name);
  Psect *P = s->ps;
  if (!isClass(s)) {
    if (s->sy_flags & PSECT_ABS) msg(492, s->sy_name);
    else if (P->ps_state != 0) msg(493, s->sy_name);
  }
  for (const std::string &jn : e.joined) {
    LinkSymbol *j = sym_lookupGlobal(lk, jn, SF_PSECT);
    if (!j) msg_fatal(450, jn);
    if (j->sy_flags & PSECT_ABS) msg(492, j->sy_name);
    else if (j->ps->ps_state != 0) msg(493, j->sy_name);
    j->ps->ps_link = P->ps_size;
    P->ps_size += j->ps->ps_size;
    j->sy_psect = s;
    j->ps->ps_state = 1;
  }
  return s;
}

// "=" [-] ("." | word), "+" min, "%" align: the link address and with it,
// unless the entry has a "/", the load address.
void linkAddress(Link &lk, OptionRun &run, const PlacementEntry &e, const Psect *P, EntryRefs &r) {
  PlaceCursor &c = *lk.cursor;
  if (e.link != PlaceFrom::None) {
    if (e.downward) run.downward = r.forceTop = true;
    if (e.link == PlaceFrom::Dot) {
      c.linkMode = Dot;
    } else {
      LinkSymbol *o = nullptr;
      uint32_t v = 0;
      switch (resolveWord(lk, run, e.linkWord, e.linkWordAt, o, v)) {
        case WordIs::Class:
          c.linkMode = InClass;
          r.linkRef = o;
          if (!e.slash) c.loadMode = InClass;
          break;
        case WordIs::Psect:
          c.linkMode = AfterPsect;
          r.linkRef = o;
          if (!e.slash) {
            c.loadMode = AfterPsect;
            r.loadRef = o;
          }
          break;
        case WordIs::Number:
          c.linkCur = v;
          c.linkMode = Explicit;
          if (!e.slash) {
            c.loadMode = Explicit;
            c.loadCur = v;
          }
          break;
        case WordIs::Nothing: msg_fatal(451);
      }
    }
  }
  if (e.hasMin) {
    if (c.linkCur < e.min) {
      c.linkCur = e.min;
      if (!e.slash && c.loadCur < e.min) c.loadCur = e.min;
    }
    c.curMin = e.min;
    if (!e.slash) c.loadMin = e.min;
  }
  if (e.hasAlign) {
    c.linkCur = roundUp(c.linkCur, e.align * P->delta());
    c.loadCur = c.linkCur;
    c.linkMode = Catenate;
    if (!e.slash) c.loadMode = Catenate;
  }
}

// "/" ("." | "%" align | word) ["+" min]: a load address of its own.
void loadAddress(Link &lk, const OptionRun &run, const PlacementEntry &e, LinkSymbol *s, EntryRefs &r) {
  PlaceCursor &c = *lk.cursor;
  s->sy_state |= ST_SEPLOAD;
  if (e.load == PlaceFrom::Dot) {
    if (c.linkMode == Dot) {
      s->sy_state &= static_cast<uint8_t>(~ST_SEPLOAD);
      msg_fatal(454);
    }
    c.loadMode = AsLink;
  } else if (e.load == PlaceFrom::Align) {
    c.savedLoad = roundMask(c.savedLoad, e.loadAlign * s->ps->delta());
    c.loadCur = c.savedLoad;
    c.loadMode = Catenate;
  } else {
    LinkSymbol *o = nullptr;
    uint32_t v = 0;
    switch (resolveWord(lk, run, e.loadWord, e.loadWordAt, o, v)) {
      case WordIs::Class:
        c.loadMode = InClass;
        r.loadClass = o;
        break;
      case WordIs::Psect:
        c.loadMode = AfterPsect;
        r.loadRef = o;
        break;
      case WordIs::Number:
        c.loadCur = v;
        c.loadMode = Explicit;
        break;
      case WordIs::Nothing:
        // No load address: the load cursor goes on from where it was.
        c.loadCur = c.savedLoad;
        c.loadMode = Catenate;
        if (!e.loadWord.empty()) badFormat(run, e.loadWordAt);
        break;
    }
  }
  if (e.hasLoadMin) {
    c.loadMin = e.loadMin;
    if (c.loadCur < e.loadMin) c.loadCur = e.loadMin;
  }
}

// Link address modes that need more than the cursor: after a psect, and
// allocation in a class.
void linkAfterPsect(PlaceCursor &c, const Psect *P, const LinkSymbol *after) {
  const Psect *Q = after->ps;
  c.linkCur = Q->ps_link + Q->ps_size;
  if (c.linkCur < c.curMin) c.linkCur = c.curMin;
  c.linkCur = roundUp(c.linkCur, P->ps_reloc * P->ps_scale);
}

void linkInClass(Link &lk, LinkSymbol *s, const EntryRefs &r) {
  PlaceCursor &c = *lk.cursor;
  if (s->ps->ps_size && !(r.linkRef->sy_flags & SF_RANGES)) msg(1315, s->sy_name);
  if (c.linkCur < c.curMin) c.linkCur = c.curMin;
  uint32_t linkAt = 0, ld = 0;
  alloc_in_class(lk, r.linkRef, s, c.curMin, linkAt, ld, r.forceTop);
  c.linkCur = linkAt;
  if (c.loadMode == InClass && !r.loadClass) c.loadCur = ld;
}

// Load address modes: allocation in a class, after a psect, at the link address.
void loadInClass(Link &lk, LinkSymbol *s, const EntryRefs &r) {
  PlaceCursor &c = *lk.cursor;
  Psect *P = s->ps;
  if (!(r.loadClass->sy_flags & SF_RANGES)) return;
  if (!P->ps_withs.empty()) msg(495);
  P->ps_loadspace = r.loadClass->ps->ps_space;
  P->ps_state = 0;
  uint32_t linkAt = 0, ld = 0;
  alloc_in_class(lk, r.loadClass, s, c.loadMin, linkAt, ld, false);
  c.loadCur = ld;
  P->ps_link = c.linkCur;
}

void loadAfterPsect(PlaceCursor &c, const Psect *P, const LinkSymbol *after) {
  const Psect *Q = after->ps;
  c.loadCur = Q->ps_load + ceilDiv(Q->ps_size, Q->ps_scale);
  if (c.loadCur < c.loadMin) c.loadCur = c.loadMin;
  c.loadCur = roundUp(c.loadCur, P->ps_reloc);
}

void loadAsLink(PlaceCursor &c, const Psect *P) { c.loadCur = ceilDiv(c.linkCur, P->ps_scale); }

// Places one psect at the cursors.
void placePsect(Link &lk, OptionRun &run, LinkSymbol *s, const EntryRefs &r, uint32_t units, uint32_t words) {
  PlaceCursor &c = *lk.cursor;
  Psect *P = s->ps;
  uint32_t delta = P->delta();
  P->ps_withtotal = P->ps_size;
  for (LinkSymbol *w : P->ps_withs) P->ps_withtotal += w->ps->ps_size;
  bool placedByClass = false;
  // Addresses are 32 bits: a psect that would reach past them is refused
  // rather than wrapped round to low memory.
  auto wraps = [&](uint64_t address) {
    if (address > UINT32_MAX) msg_fatal(2084, s->sy_name);
  };
  if (c.linkMode != Catenate) c.linkAtTop = false;
  if (c.loadMode != Catenate) c.loadAtTop = false;
  if (P->ps_size && (c.linkAtTop || c.loadAtTop)) wraps(uint64_t(UINT32_MAX) + 1);
  if (c.linkMode == AfterPsect && r.linkRef) {
    linkAfterPsect(c, P, r.linkRef);
  } else if (c.linkMode == InClass && r.linkRef) {
    linkInClass(lk, s, r);
    placedByClass = true;
  }
  if (P->ps_reloc && !(s->sy_flags & PSECT_BIGSEG) && c.linkCur % (P->ps_reloc * P->ps_scale))
    msg_fatal(455, s->sy_name, P->ps_reloc);
  if (c.linkMode == Explicit || c.linkMode == InClass) {
    wraps(uint64_t(c.linkCur) * delta);
    c.linkCur *= delta;
  }
  if (run.downward && c.linkMode != InClass) c.linkCur = c.linkCur - run.prevBytes - delta * words;
  P->ps_link = c.linkCur;
  if (c.loadMode == InClass && r.loadClass) loadInClass(lk, s, r);
  else if (c.loadMode == AfterPsect && r.loadRef) loadAfterPsect(c, P, r.loadRef);
  else if (c.loadMode == AsLink) loadAsLink(c, P);
  if (P->ps_reloc && !(s->sy_flags & PSECT_BIGSEG) && c.loadCur % P->ps_reloc)
    msg_fatal(456, s->sy_name, P->ps_reloc);
  if (c.loadMode == Explicit || c.loadMode == InClass) {
    wraps(uint64_t(c.loadCur) * delta);
    c.loadCur *= delta;
  }
  if (run.downward && c.loadMode != InClass) c.loadCur = c.loadCur - run.prevBytes - delta * words;
  if (c.linkMode == Dot) P->ps_link = c.loadCur;
  P->ps_load = c.loadCur;
  if (P->ps_size) wraps(uint64_t(P->ps_link) + P->ps_size - 1);
  if (words) wraps(uint64_t(P->ps_load) + uint64_t(words) * delta - 1);
  if (lk.opt.debugLevel >= 1) {
    dbg(lk, 1, "%s: %s: %X/%X (%X)", s->sy_name.c_str(), modeName(c.linkMode), P->ps_link / delta,
        P->ps_load / delta, P->ps_size);
    if (r.linkRef) dbg(lk, 1, " [%s]", r.linkRef->sy_name.c_str());
    if (c.loadMode != c.linkMode) dbg(lk, 1, " Load: %s", modeName(c.loadMode));
    dbg(lk, 1, "\n");
  }
  if (!placedByClass)
    segmentFor(lk, P, delta * words, c.linkCur, true, P->ps_space, P->ps_delta ? P->ps_delta : 1, className(P));
  c.loadAtTop = uint64_t(c.loadCur) + uint64_t(words) * delta == uint64_t(UINT32_MAX) + 1;
  c.linkAtTop = uint64_t(P->ps_link) + uint64_t(units) * P->ps_scale == uint64_t(UINT32_MAX) + 1;
  c.loadCur += words * delta;
  c.linkCur = P->ps_link + units * P->ps_scale;
  if (P->ps_state == 0) P->ps_state = 1;
  removeLoadBlock(lk, P, units);
  run.prevBytes = words * delta;
  if (c.linkMode == Explicit || c.linkMode == AfterPsect) c.linkMode = Catenate;
  if (c.loadMode == Explicit || c.loadMode == AfterPsect) c.loadMode = Catenate;
}

// Places the psects of a class not yet placed, in the order they were made.
void placeClass(Link &lk, LinkSymbol *s, const EntryRefs &r) {
  PlaceCursor &c = *lk.cursor;
  Psect *P = s->ps;
  if (lk.opt.debugLevel >= 1) dbg(lk, 1, "CLASS %s\n", s->sy_name.c_str());
  std::vector<LinkSymbol *> members = P->members;
  std::sort(members.begin(), members.end(),
            [](const LinkSymbol *a, const LinkSymbol *b) { return a->sy_serial < b->sy_serial; });
  uint32_t cdelta = P->delta();
  for (LinkSymbol *m : members) {
    Psect *M = m->ps;
    if (!M || M->ps_state != 0 || m->sy_psect) continue;
    uint32_t mu = roundUp(ceilDiv(M->ps_size, M->ps_scale), M->ps_reloc);
    if (c.linkMode == Catenate) c.linkCur = roundUp(c.linkCur, M->ps_reloc * M->ps_scale);
    if (c.linkMode == InClass && (r.linkRef->sy_flags & SF_RANGES)) {
      uint32_t linkAt = 0, ld = 0;
      alloc_in_class(lk, r.linkRef, m, c.curMin, linkAt, ld, r.forceTop);
      c.linkCur = linkAt;
      if (c.loadMode == InClass && !r.loadClass) c.loadCur = ld;
    }
    if (M->ps_reloc && c.linkCur % (M->ps_reloc * M->ps_scale)) msg_fatal(455, m->sy_name, M->ps_reloc);
    uint32_t lc = c.linkCur;
    if (c.linkMode == Explicit || c.linkMode == InClass) lc *= cdelta;
    M->ps_link = lc;
    if (c.linkMode == Catenate) c.linkCur += mu * M->ps_scale;
    if (r.loadClass) {
      uint32_t linkAt = 0, ld = 0;
      alloc_in_class(lk, r.loadClass, m, c.loadMin, linkAt, ld, false);
      c.loadCur = ld;
      M->ps_link = lc;
    }
    if (!(m->sy_flags & PSECT_BIGSEG)) {
      c.loadCur = roundUp(c.loadCur, M->ps_reloc);
      if (M->ps_reloc && c.loadCur % M->ps_reloc) msg_fatal(456, m->sy_name, M->ps_reloc);
    }
    uint32_t ldc = c.loadCur;
    if (c.loadMode == Explicit || c.loadMode == InClass) ldc *= cdelta;
    M->ps_load = ldc;
    segmentFor(lk, M, mu, M->ps_link, false, P->ps_space, P->ps_delta ? P->ps_delta : 1, s->sy_name);
    c.loadCur = ldc + mu;
    if (c.linkMode != Catenate) c.linkCur = M->ps_link + mu * M->ps_scale;
    M->ps_state = 1;
    removeLoadBlock(lk, M, mu);
  }
  P->ps_state = 1;
  if (c.linkMode == Explicit) c.linkMode = Catenate;
  if (c.loadMode == Explicit) c.loadMode = Catenate;
}

// One -P option, entry by entry: the target and its joins, the link and
// load addresses, a syntax error where the text has one, then the placement.
void placeOption(Link &lk, const PlacementOption &option) {
  OptionRun run{option};
  if (option.trailingComma) badFormat(run, 0);
  PlaceCursor &c = *lk.cursor;
  for (const PlacementEntry &e : option.entries) {
    LinkSymbol *s = entryTarget(lk, e);
    Psect *P = s->ps;
    takeScale(lk, P);
    c.savedLoad = c.loadCur;
    uint32_t units = ceilDiv(P->ps_size, P->ps_scale);
    uint32_t words = units / P->delta();
    EntryRefs r;
    c.curMin = 0;
    c.loadMin = 0;
    linkAddress(lk, run, e, P, r);
    if (e.hasLoad) loadAddress(lk, run, e, s, r);
    if (e.error == 494) badFormat(run, e.errorAt);
    if (e.error == 2083) {
      const char *at = run.option.text.c_str() + e.errorAt;
      tooBig(std::string(at, std::strcspn(at, "%+,/=")));
    }
    if (e.error) msg_fatal(e.error);
    if (isClass(s)) placeClass(lk, s, r);
    else placePsect(lk, run, s, r, units, words);
  }
}

uint32_t withTotal(Link &lk, LinkSymbol *s) {
  Psect *p = s->ps;
  uint32_t t = p->ps_size;
  for (LinkSymbol *w : p->ps_withs) {
    w->ps->ps_withchild = 1;
    t += withTotal(lk, w);
  }
  p->ps_withtotal = t;
  return t;
}

void classAllocation(Link &lk) {
  std::vector<LinkSymbol *> list;
  for (Psect *p : lk.psects) {
    LinkSymbol *s = p->ps_symbol;
    if (!isPsect(s) || (s->sy_flags & PSECT_ABS) || s->sy_psect) continue;
    bool take = !p->ps_withs.empty()
                    ? p->ps_state != 3
                    : p->ps_state == 0 && p->ps_class && (p->ps_class->sy_flags & SF_RANGES);
    if (take) {
      list.push_back(s);
      if (lk.opt.debugLevel >= 1) dbg(lk, 1, "Add_alloc: %s %X\n", s->sy_name.c_str(), p->ps_size);
    }
  }
  for (LinkSymbol *s : list) withTotal(lk, s);
  // The order is total (the creation serial decides last, latest first), so
  // the sorted list is the same however it is reached.  The list is made in
  // creation order: reversed, it is often sorted already (psects whose other
  // keys agree), and then it is only checked.
  std::reverse(list.begin(), list.end());
  auto before = [](const LinkSymbol *a, const LinkSymbol *b) {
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
  };
  if (!std::is_sorted(list.begin(), list.end(), before)) std::sort(list.begin(), list.end(), before);
  for (LinkSymbol *s : list) {
    Psect *p = s->ps;
    if (!(p->ps_state == 0 || (!p->ps_withs.empty() && p->ps_state != 3))) continue;
    if (chain_alloc(lk, lk.master, s, 0, 0xFFFFFFFFu, false)) {
      finalise_psect(lk, s);
    } else {
      uint32_t d = p->delta();
      msg(1347, p->ps_size / d, p->ps_withtotal / d, s->sy_name,
          p->ps_class ? p->ps_class->sy_name : std::string(), lk.largestFree);
      acfsm_issue(lk, p);
      s->sy_state |= ST_ALLOCFAIL;
    }
  }
}

// Defines a generated symbol unless it is already defined.
void generated(Link &lk, const std::string &name, uint32_t value, LinkSymbol *rel) {
  LinkSymbol *s = sym_lookupGlobal(lk, name, 0);
  if (s && s->type() != SYM_EXTERN) return;
  LinkSymbol *d = sym_define(lk, name, lk.defaultPsect, value, SF_GLOBAL);
  s = lk.pos.module ? sym_lookupGlobal(lk, name, 0) : d;
  if (s && rel) s->sy_psect = rel;
}

void mergeLocalPsects(Link &lk) {
  std::unordered_map<std::string, std::vector<LinkSymbol *>> local;
  size_t n = lk.psects.size();
  for (size_t i = 0; i < n; i++) {
    Psect *p = lk.psects[i];
    if (!p->ps_delta) p->ps_delta = 1;
    uint32_t lim = space_limit(lk, p->ps_space);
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
      LinkSymbol *q = pool_symbol(lk);
      q->sy_name = s->sy_name;
      q->sy_flags = SF_PSECT | SF_LOCALCOPY | (s->sy_flags & 0xFFFF);
      q->sy_file = s->sy_file;
      q->sy_module = s->sy_module;
      q->sy_serial = lk.serial++;
      q->ps = p;
      p->ps_symbol = q;
      s->ps = nullptr;
      s->sy_psect = q;
      cands.push_back(q);
    }
  }
}

// Final values; returns true when the undefined symbols are being listed.
bool finalValues(Link &lk) {
  bool listing = false;
  if (lk.nundef != 0) {
    bool one = lk.nundef == 1;
    listing = lk.opt.undefinedWarns ? msg(one ? 594 : 595) : msg(one ? 499 : 500);
    if (listing)
      for (LinkSymbol *s : sym_slotOrder(lk)) {
        if (s->kind() != 0 || s->type() != SYM_EXTERN) continue;
        msg_printPart(0, "%s(%s) ", s->sy_name, sym_fileName(lk, s));
        lk.nundef--;
        s->sy_psect = lk.defaultPsect;
        s->sy_value = 0;
      }
  }
  for (LinkSymbol *s : lk.ordinary) {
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

void redirects(Link &lk) {
  for (LinkSymbol *s : lk.ordinary) {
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

// Common symbols at the end of their psects; true when a psect grew.
bool commonSymbols(Link &lk) {
  bool grew = false;
  for (LinkSymbol *s : sym_slotOrder(lk)) {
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
    pending_touch(lk, P);
    s->sy_flags = (s->sy_flags & ~0xFFFFu) | SF_GLOBAL;
    grew = true;
  }
  return grew;
}

// Symbols of psects joined into others take the joined psect and its offset.
void joinedSymbols(Link &lk) {
  for (LinkSymbol *s : lk.ordinary) {
    if (s->type() == SYM_REDIRECT || !s->sy_psect) continue;
    LinkSymbol *P = s->sy_psect;
    if (P->kind() != SF_PSECT || !P->sy_psect) continue;
    LinkSymbol *Q = P->sy_psect;
    while (Q->sy_psect && Q->kind() == SF_PSECT && Q->sy_psect != Q) Q = Q->sy_psect;
    if (P->ps) s->sy_value += P->ps->ps_link;
    s->sy_psect = Q;
  }
}

// The lowest and highest address used in each of the first memory spaces.
struct SpaceExtent {
  uint32_t lo = 0, hi = 0;
  bool set = false;
};
constexpr unsigned kExtentSpaces = 5;

// Every psect once placement is over: its size and limit checked, default
// placement of what no option and no class placed, the generated bound
// symbols, with -R its size record, and the extent of its space.
void finishPsects(Link &lk, SpaceExtent (&extents)[kExtentSpaces]) {
  size_t n = lk.psects.size();
  for (size_t i = 0; i < n; i++) {
    Psect *R = lk.psects[i];
    LinkSymbol *S = R->ps_symbol;
    if (R->ps_maxsize && R->ps_size / R->delta() > R->ps_maxsize) {
      msg(497, S->sy_name, R->ps_size / R->delta(), R->ps_maxsize);
      out_stop(lk);
    }
    if (R->ps_limit && (uint64_t(R->ps_link) + R->ps_size) / R->delta() > R->ps_limit)
      msg(498, S->sy_name, static_cast<uint32_t>((uint64_t(R->ps_link) + R->ps_size) / R->delta()), R->ps_limit);
    if (!lk.opt.relocatable && R->ps_state == 0) {
      if (isPsect(S) && (S->sy_flags & PSECT_ABS) && (S->sy_flags & SF_BOUND)) {
        R->ps_link = R->ps_load = R->ps_lowbound;
        R->ps_size = R->ps_highbound;
        R->ps_pending = R->ps_highbound - R->ps_lowbound;
        pending_touch(lk, R);
        R->ps_state = 1;
      } else if (!(S->sy_flags & 0x1000)) {  // NOTE psect, or a class with -A ranges
        if (isPsect(S)) {
          DefCat(lk, S);
        } else {
          std::vector<LinkSymbol *> members = R->members;
          std::sort(members.begin(), members.end(),
                    [](const LinkSymbol *a, const LinkSymbol *b) { return a->sy_serial < b->sy_serial; });
          for (LinkSymbol *m : members)
            if (m->ps && m->ps->ps_state == 0 && !m->sy_psect) DefCat(lk, m);
          R->ps_state = 1;
        }
      }
    }
    if (!lk.opt.relocatable && !lk.opt.noCode && (S->sy_flags & SF_GLOBAL) && S != lk.defaultPsect) {
      if (isPsect(S)) {
        generated(lk, "__L" + S->sy_name, 0, S);
        generated(lk, "__H" + S->sy_name, R->ps_size, S);
        if (R->ps_load != R->ps_link || (S->sy_state & ST_SEPLOAD))
          generated(lk, "__B" + S->sy_name, R->ps_load - R->ps_link, S);
      } else {
        if (sym_lookupGlobal(lk, "__L" + S->sy_name, 0)) generated(lk, "__L" + S->sy_name, R->ps_lowbound, nullptr);
        if (sym_lookupGlobal(lk, "__H" + S->sy_name, 0)) generated(lk, "__H" + S->sy_name, R->ps_highbound, nullptr);
      }
    }
    if (lk.opt.relocatable && isPsect(S) && !S->sy_psect) {
      // With -R, an empty TEXT record gives the psect's size.
      ObjText size;
      size.offset = R->ps_size;
      size.psect = S->sy_name;
      ObjBody b(lk.byteOrder);
      if (obj_putText(b, size)) {
        text_flush(lk);
        out_flush(lk);
        out_write(lk, REC_TEXT, b.span());
      }
    }
    if (R->ps_space < kExtentSpaces && isPsect(S)) {
      uint32_t lo = R->ps_link / R->delta();
      uint32_t hi = static_cast<uint32_t>((uint64_t(R->ps_link) + R->ps_size) / R->delta());
      SpaceExtent &e = extents[R->ps_space];
      if (!e.set) {
        e.lo = lo;
        e.hi = hi;
        e.set = true;
      } else {
        e.lo = std::min(e.lo, lo);
        e.hi = std::max(e.hi, hi);
      }
    }
    R->ps_size = 0;
  }
}

// The generated symbols of the space extents and ends.
void spaceSymbols(Link &lk, const SpaceExtent (&extents)[kExtentSpaces]) {
  if (!lk.opt.relocatable && !lk.opt.noCode) {
    for (unsigned sp = 0; sp < kExtentSpaces; sp++)
      if (extents[sp].set) {
        generated(lk, "__Lspace_" + std::to_string(sp), extents[sp].lo, nullptr);
        generated(lk, "__Hspace_" + std::to_string(sp), extents[sp].hi, nullptr);
      }
    for (auto &e : lk.spaceEnds) generated(lk, "__S" + std::to_string(e.first), e.second, nullptr);
  }
}

// Final symbol values, redirections, and the list of undefined symbols.
void finalSymbols(Link &lk) {
  if (!lk.opt.relocatable) {
    bool listing = finalValues(lk);
    redirects(lk);
    if (listing) {
      // The undefined references of module-local symbols end the list.
      for (Input &in : lk.inputs) {
        std::vector<Module *> mods = in.modules;
        if (in.object) mods.push_back(in.object);
        for (Module *m : mods)
          if (m && lk.nundef != 0)
            for (LinkSymbol *s : m->symList)
              if (s->type() == SYM_EXTERN) msg_printPart(0, "%s (%s) ", s->sy_name, m->name);
      }
      msg_printPart(1, "");
    }
  }
}

// The PSECT, SYM and SIGNAT records of the output.
void writeModelRecords(Link &lk) {
  if (!lk.opt.noSymbols && !lk.opt.binaryOutput) {
    for (LinkSymbol *s : sym_slotOrder(lk)) {
      if (lk.opt.noCode) break;  // -F keeps only symbol and signature records
      if (!isPsect(s) || s->sy_psect) continue;
      uint32_t f = s->sy_flags & ~(SF_PSECT | SF_LOCALCOPY) & 0xFFFF;
      if (!lk.opt.relocatable) {
        if (!(f & PSECT_ABS)) f &= ~(SF_GLOBAL | uint32_t(PSECT_OVRLD | PSECT_ABS));
        f |= PSECT_ABS | PSECT_OVRLD;
      }
      ObjBody b(lk.byteOrder);
      if (!obj_putPsect(b, ObjPsect{static_cast<uint16_t>(f), s->sy_name})) continue;
      // One psect per record: readers take a PSECT body as one flags field
      // and one name.
      out_flush(lk);
      out_write(lk, REC_PSECT, b.span());
    }
    for (LinkSymbol *s : sym_slotOrder(lk)) {
      if (s->kind() != 0) continue;
      if (s->type() == SYM_EXTERN && !lk.opt.relocatable) continue;
      if (!(s->sy_flags & SF_GLOBAL)) continue;
      write_symbol(lk, s);
    }
    if (lk.opt.relocatable || lk.opt.noCode) {
      for (LinkSymbol *s : sym_slotOrder(lk)) {
        if (s->kind() != 0 || !(s->sy_flags & SF_SIGNATURE)) continue;
        ObjBody b(lk.byteOrder);
        if (!obj_putSignat(b, ObjSignat{s->sy_signature, s->sy_name})) continue;
        if (uint8_t *q = out_begin(lk, REC_SIGNAT, b.size())) std::memcpy(q, b.data(), b.size());
      }
    }
  }
}

// Line records move with their psects.
void lineAddresses(Link &lk) {
  if (!lk.opt.relocatable)
    for (LineRecord &r : lk.lines)
      if (r.psect) {
        PartRef part = psect_part(r.psect);
        if (part.root->ps) r.address += part.link() / part.root->ps->delta();
      }
  lines_sort(lk);
}

// With -G, a SEGMENT record per segment.
void writeSegments(Link &lk) {
  if (lk.opt.selectorGiven && !lk.opt.binaryOutput) {
    for (const Segment &sg : lk.segments) {
      if (!sg.sg_size) continue;
      ObjSegment entry;
      entry.size = sg.sg_size;
      entry.link = sg.sg_link;
      entry.selector = static_cast<uint16_t>(sg.sg_selector);
      entry.load = sg.sg_load;
      entry.name = sg.sg_name;
      ObjBody b(lk.byteOrder);
      if (!obj_putSegment(b, entry)) continue;
      if (uint8_t *q = out_begin(lk, REC_SEGMENT, b.size())) std::memcpy(q, b.data(), b.size());
    }
  }
}

// Overlapping segments, found by a sweep over the load order.
void overlapCheck(Link &lk) {
  std::vector<size_t> idx;
  for (size_t i = 0; i < lk.segments.size(); i++)
    if (lk.segments[i].sg_size) idx.push_back(i);
  std::sort(idx.begin(), idx.end(), [&lk](size_t a, size_t b) {
    const Segment &x = lk.segments[a], &y = lk.segments[b];
    if (x.sg_space != y.sg_space) return x.sg_space < y.sg_space;
    if (x.sg_load != y.sg_load) return x.sg_load < y.sg_load;
    return a < b;
  });
  for (size_t k = 0; k < idx.size(); k++) {
    const Segment &a = lk.segments[idx[k]];
    uint64_t aend = uint64_t(a.sg_load) + a.sg_size;
    for (size_t j = k + 1; j < idx.size(); j++) {
      const Segment &b = lk.segments[idx[j]];
      if (b.sg_space != a.sg_space || b.sg_load >= aend) break;
      const Segment &x = idx[k] < idx[j] ? a : b, &y = idx[k] < idx[j] ? b : a;
      msg(596, x.sg_name, x.sg_load, x.sg_load + x.sg_size - 1, y.sg_name, y.sg_load,
          y.sg_load + y.sg_size - 1);
    }
  }
}

}  // namespace

void place_psects(Link &lk) {
  lk.pos.module = nullptr;
  // The compiled stack first: its blocks add to psect sizes.
  bool grew = call_build(lk);
  avmap_read(lk);
  if (commonSymbols(lk)) grew = true;
  if (grew) fold_pending(lk);
  // Limits of spaces, merging of module-local psects.
  mergeLocalPsects(lk);
  // A with list that names a module-local psect whose record went to the
  // psect made for it now names that psect.
  for (Psect *p : lk.psects)
    for (LinkSymbol *&w : p->ps_withs)
      if (!w->ps && w->sy_psect && w->sy_psect->ps) w = w->sy_psect;
  // The free memory of the classes, less the bounds of PSECTBOUND psects.
  build_master_list(lk);
  for (Psect *p : lk.psects)
    if (p->ps_symbol->sy_flags & SF_BOUND) Subrange(lk, lk.master, p->ps_lowbound, p->ps_highbound, p->ps_space);
  // The -P options, in order, from address 0.
  if (!lk.opt.relocatable) {
    lk.cursor->linkCur = lk.cursor->loadCur = 0;
    lk.cursor->cursorScale = 1;
    lk.cursor->linkMode = lk.cursor->loadMode = Explicit;
    for (const std::string &t : lk.opt.placements) placeOption(lk, placement_parse(t));
  }
  // Psects of classes with ranges, by allocation.
  classAllocation(lk);
  joinedSymbols(lk);
  SpaceExtent extents[kExtentSpaces];
  finishPsects(lk, extents);
  spaceSymbols(lk, extents);
  finalSymbols(lk);
  writeModelRecords(lk);
  lineAddresses(lk);
  writeSegments(lk);
  overlapCheck(lk);
}

}  // namespace binder
