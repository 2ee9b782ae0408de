// The linker's model of names and memory: the global symbol table, the
// module-local psects and symbols, psect and class records, the class
// options (-A, -C, -D, -S, -U) and the handlers of the records that fill
// the model during the three passes.
//
// Global names are found in an open-addressed table per kind, a module's
// own names in its short lists; the later passes take the global symbols
// pass 0 found for a module's names from the list pass 0 kept.  Output that
// follows the symbol table's order (PSECT and SYM records, the undefined
// symbol list) uses the slot order of a 47,629-slot open-addressed table
// with the name hash below and forward probing; the slots are only kept to
// give that order, so the table never fills: symbols past the last free
// slot follow in creation order.  Only which slots are taken is kept (a
// bitmap of 6 KB): the order itself is each symbol's slot number.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "common/linknum.h"
#include "common/safealloc.h"
#include "objfmt/records.h"

namespace binder {

constexpr uint32_t kSlots = 47629;

// A global table of one kind: open addressing over the symbols themselves
// (the key is the symbol's own name), each slot holding the name's hash so
// that a probe touches a symbol only when the hashes agree.  Kept at most
// 70% full; nothing is ever removed.
class NameTable {
public:
  // Eight bytes of the name at a time, the last few as one word, then the
  // bits mixed down so that names that differ in their last bytes differ
  // in the low bits that pick the slot.  Only lookups use it: no output
  // follows this table's order.
  static uint64_t hash(std::string_view n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(n.data());
    size_t len = n.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
    for (; len >= 8; p += 8, len -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    }
    uint64_t w = 0;
    if (len & 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      w = v;
      p += 4;
    }
    if (len & 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      w = (w << 16) | v;
      p += 2;
    }
    if (len & 1) w = (w << 8) | *p;
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h | 1;  // 0 marks a free slot
  }
  LinkSymbol *find(std::string_view name) const { return find(name, hash(name)); }
  // With the name's hash, as insert takes it for a name find did not find.
  LinkSymbol *find(std::string_view name, uint64_t h) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot &e = slots_[i];
      if (e.hash == 0) return nullptr;
      if (e.hash == h && sameName(e.sym->sy_name, name)) return e.sym;
    }
  }
  void insert(LinkSymbol *s) { insert(s, hash(s->sy_name)); }
  void insert(LinkSymbol *s, uint64_t h) {
    if (10 * (count_ + 1) > 7 * slots_.size()) grow();
    place(Slot{h, s});
    count_++;
  }

  // Room for about n names before the first growth (an empty table only).
  void expect(size_t n) {
    if (!slots_.empty()) return;
    size_t size = 64;
    while (7 * size < 10 * n) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
  }

private:
  struct Slot {
    uint64_t hash = 0;
    LinkSymbol *sym = nullptr;
  };
  void place(Slot e) {
    size_t i = e.hash & mask_;
    while (slots_[i].hash != 0) i = (i + 1) & mask_;
    slots_[i] = e;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot &e : old)
      if (e.hash != 0) place(e);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0, count_ = 0;
};

// Records made one at a time and kept to the end of the link, in chunks:
// records made one after the other lie side by side (a module's symbols
// share cache lines and pages), and never move.  The chunks grow from 16
// records to N, so a small link makes few records it does not use.
template <class T, size_t N> class Pool {
public:
  T *make() {
    if (used_ == cap_) {
      cap_ = cap_ == 0 ? (N < 16 ? N : 16) : (2 * cap_ < N ? 2 * cap_ : N);
      chunks_.push_back(std::make_unique<T[]>(cap_));
      used_ = 0;
    }
    return &chunks_.back()[used_++];
  }

private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t used_ = 0, cap_ = 0;
};

// The lookup tables of the symbol table and the records the link owns.
struct SymTable {
  // Every record the link makes is owned here until the end of the link.
  Pool<LinkSymbol, 256> symbolPool;
  Pool<Psect, 64> psectPool;
  Pool<Module, 16> modulePool;

  NameTable table[3];  // ordinary, class, psect
  // The slots taken, a bit each, and above them a bit for each full word,
  // so that forward probing through long clusters (the name hash gathers
  // similar names into few slots) costs a few word scans.  Made at the
  // first symbol that takes a slot; the bits past the last slot count as
  // taken.
  std::vector<uint64_t> taken, fullWords;
  uint32_t used = 0, overflow = 0;
  std::vector<LinkSymbol *> slotted;     // symbols holding a slot, in creation order
  std::vector<LinkSymbol *> overflowed;  // symbols past the last free slot, in creation order
  std::vector<LinkSymbol *> slotOrder;
  bool orderDirty = true;
  NameMap<std::string> classOf;  // -C table
  std::string source;  // current source file of LINENO entries
  // Psects whose ps_pending may be non-zero: folding walks only these, so the
  // end of each module costs what the module touched, not the whole psect list.
  std::vector<Psect *> touched;
  std::vector<const LineRecord *> lineIndex;
  // The ordinary global symbols pass 0 found for names in the modules'
  // records: where the name lies in its module's bytes and the symbol, each
  // module's entries together, by position.  The later passes walk the
  // module's range as they read the same records again, so a name pass 0
  // already found costs no second hash and table probe.  A global name's
  // symbol never changes once it is in the table, so what pass 0 found is
  // what a lookup would find later.
  std::vector<uint32_t> memoPos;
  std::vector<LinkSymbol *> memoSym;
  // Passes 1 and 2: psects the records of the module being read named, by
  // name, a few slots picked by length and last byte (the code of a module
  // names a few psects again and again).  Nothing adds to a module's psects
  // after pass 0, and a global psect is only ever added, so what a name of
  // the module's bytes resolves to stays the same while the module is read.
  struct PsectSeen {
    std::string_view name;
    LinkSymbol *sym = nullptr;
  };
  PsectSeen psectSeen[8];
};
SymTable *state_new(SymTable *) { return new SymTable(); }
void state_free(SymTable *s) { delete s; }

namespace {

unsigned kindIndex(uint32_t kind) { return kind == SF_ISGROUP ? 1 : kind == SF_PSECT ? 2 : 0; }

uint32_t nameHash(std::string_view n) {
  uint32_t h = 0;
  for (size_t i = 0; i < n.size(); i++)
    h += static_cast<uint32_t>(static_cast<uint8_t>(n[i])) << (i % 16);
  return h % kSlots;
}


constexpr uint32_t kSlotWords = (kSlots + 63) / 64;

void markTaken(SymTable &t, uint32_t word, uint64_t bits) {
  t.taken[word] |= bits;
  if (t.taken[word] == ~0ull) t.fullWords[word / 64] |= 1ull << (word % 64);
}

// The first free slot at or after slot x, kSlots when there is none.
uint32_t findFree(const SymTable &t, uint32_t x) {
  uint32_t w = x / 64;
  uint64_t open = ~t.taken[w] & (~0ull << (x % 64));
  if (open == 0) {
    // The next word after w that is not full.
    uint32_t v = w + 1;
    for (;;) {
      if (v >= kSlotWords) return kSlots;
      uint64_t notFull = ~t.fullWords[v / 64] & (~0ull << (v % 64));
      if (notFull != 0) {
        v = v / 64 * 64 + static_cast<uint32_t>(__builtin_ctzll(notFull));
        break;
      }
      v = (v / 64 + 1) * 64;
    }
    if (v >= kSlotWords) return kSlots;
    w = v;
    open = ~t.taken[w];
  }
  return w * 64 + static_cast<uint32_t>(__builtin_ctzll(open));
}

void takeSlot(Link &lk, LinkSymbol *s) {
  SymTable &t = *lk.table;
  if (t.taken.empty()) {
    t.taken.assign(kSlotWords, 0);
    t.fullWords.assign((kSlotWords + 63) / 64, 0);
    markTaken(t, kSlotWords - 1, ~0ull << (kSlots % 64));
  }
  if (t.used < kSlots) {
    uint32_t h = findFree(t, nameHash(s->sy_name));
    if (h == kSlots) h = findFree(t, 0);
    t.slotted.push_back(s);
    s->slot = h;
    markTaken(t, h / 64, 1ull << (h % 64));
    t.used++;
  } else {
    s->slot = kSlots + t.overflow++;
    t.overflowed.push_back(s);
  }
  t.orderDirty = true;
}

Psect *newPsectRecord(Link &lk, LinkSymbol *s, uint32_t flags) {
  Psect *p = pool_psect(lk);
  p->ps_symbol = s;
  p->ps_scale = (flags & PSECT_BITSEG) ? 8 : 1;
  s->ps = p;
  lk.psects.push_back(p);
  return p;
}

bool globalOk(uint32_t flags) { return flags & SF_GLOBAL; }

// Where a name lies in the bytes of the module being read, -1 when it does
// not lie there (a name from an option, a library directory, a copy).
int64_t memoPosition(const Link &lk, std::string_view name) {
  const Module *m = lk.pos.module;
  if (!m || m != lk.pos.memoModule || name.empty()) return -1;
  uintptr_t p = reinterpret_cast<uintptr_t>(name.data());
  uintptr_t b = reinterpret_cast<uintptr_t>(lk.pos.image.data());
  if (p < b || p - b >= lk.pos.image.size()) return -1;
  return static_cast<int64_t>(p - b);
}

// Pass 0: notes what the name at `pos` of the current module resolves to.
void memoNote(Link &lk, int64_t pos, LinkSymbol *s) {
  SymTable &t = *lk.table;
  if (pos < 0 || lk.pos.pass != 0) return;
  // Positions rise within a module; a name looked up again is kept once.
  if (t.memoPos.size() > lk.pos.module->memoBegin && int64_t(t.memoPos.back()) >= pos) return;
  t.memoPos.push_back(static_cast<uint32_t>(pos));
  t.memoSym.push_back(s);
}

// The ordinary global symbol of a name: in the later passes from what pass
// 0 found at the name's position, else from the table.  With `record`, pass
// 0 notes a symbol it finds.
LinkSymbol *ordinaryFind(Link &lk, std::string_view name, bool record, int64_t &pos,
                         uint64_t *hashOut = nullptr) {
  SymTable &t = *lk.table;
  pos = memoPosition(lk, name);
  if (pos >= 0 && lk.pos.pass > 0) {
    uint32_t end = lk.pos.module->memoEnd;
    uint32_t &c = lk.pos.memoAt;
    while (c < end && int64_t(t.memoPos[c]) < pos) c++;
    if (c < end && int64_t(t.memoPos[c]) == pos) return t.memoSym[c];
  }
  uint64_t h = NameTable::hash(name);
  if (hashOut) *hashOut = h;
  LinkSymbol *s = t.table[0].find(name, h);
  if (s && record) memoNote(lk, pos, s);
  return s;
}

// sym_enter with the flags the symbol had before (0 for a new one); with
// `record`, pass 0 notes the global symbol a name in a module's records
// resolves to, for the later passes.
LinkSymbol *enter(Link &lk, std::string_view name, uint32_t flags, uint32_t *oldFlags, bool *created,
                  bool record) {
  uint32_t kind = flags & SF_KIND;
  if (created) *created = false;
  Module *m = lk.pos.module;
  if (m && kind == SF_PSECT) {
    if (LinkSymbol *own = m->psects.find(name)) {
      if (oldFlags) *oldFlags = own->sy_flags;
      return own->sy_psect ? own->sy_psect : own;
    }
    if (!globalOk(flags)) {
      LinkSymbol *s = sym_new(lk, name, flags & ~SF_TYPE);
      newPsectRecord(lk, s, flags);
      m->psects.add(s);
      if (oldFlags) *oldFlags = 0;
      if (created) *created = true;
      return s;
    }
  }
  if (m && kind == 0 && lk.verMajor >= 3) {
    if (LinkSymbol *own = m->syms.find(name)) {
      if (oldFlags) *oldFlags = own->sy_flags;
      own->sy_flags |= flags & ~SF_TYPE;
      return own;
    }
    if (!globalOk(flags)) {
      LinkSymbol *s = sym_new(lk, name, flags);
      m->syms.add(s);
      m->symList.push_back(s);
      if (s->type() == SYM_EXTERN) lk.nundef++;
      if (oldFlags) *oldFlags = 0;
      if (created) *created = true;
      return s;
    }
  }
  auto &tab = lk.table->table[kindIndex(kind)];
  int64_t pos = -1;
  // The hash of a name not found is the one its insertion takes.  (What
  // pass 0 found is never absent, so a name not found was hashed.)
  uint64_t h = 0;
  LinkSymbol *s;
  if (kind == 0) {
    s = ordinaryFind(lk, name, record, pos, &h);
  } else {
    h = NameTable::hash(name);
    s = tab.find(name, h);
  }
  if (s == nullptr) {
    if (kind == 0) {
      s = sym_new(lk, name, (flags & ~SF_TYPE) | SYM_EXTERN);
      lk.nundef++;
      if (lk.opt.debugLevel >= 3) dbg(lk, 3, "nundef++: %s\n", s->sy_name.c_str());
    } else {
      s = sym_new(lk, name, flags & ~SF_TYPE);
      Psect *p = newPsectRecord(lk, s, flags);
      p->ps_lowbound = 1;
      p->ps_highbound = 0;
    }
    tab.insert(s, h);
    takeSlot(lk, s);
    if (kind == 0 && record) memoNote(lk, pos, s);
    if (oldFlags) *oldFlags = 0;
    if (created) *created = true;
  } else {
    if (oldFlags) *oldFlags = s->sy_flags;
    s->sy_flags |= flags & ~SF_TYPE;
  }
  if (kind == SF_PSECT && s->sy_psect) return s->sy_psect;
  return s;
}

}  // namespace

// ---- names of a module -------------------------------------------------------
LinkSymbol *LocalNames::search(std::string_view name) const {
  if (index_) {
    auto it = index_->find(name);
    return it == index_->end() ? nullptr : it->second;
  }
  for (LinkSymbol *s : list_)
    if (sameName(s->sy_name, name)) return s;
  return nullptr;
}

void LocalNames::add(LinkSymbol *s) {
  if (find(s->sy_name)) return;
  list_.push_back(s);
  if (index_) {
    index_->emplace(s->sy_name, s);
  } else if (list_.size() > 16) {
    index_ = std::make_unique<std::unordered_map<std::string_view, LinkSymbol *>>();
    for (LinkSymbol *e : list_) index_->emplace(e->sy_name, e);
  }
}

// ---- what pass 0 found, for the later passes --------------------------------
void memo_begin(Link &lk, Module *m, std::span<const uint8_t> image) {
  lk.pos.image = image;
  lk.pos.memoModule = m;
  if (lk.pos.pass > 0)
    for (SymTable::PsectSeen &e : lk.table->psectSeen) e = {};
  if (!m) return;
  if (lk.pos.pass == 0) m->memoBegin = m->memoEnd = static_cast<uint32_t>(lk.table->memoPos.size());
  else lk.pos.memoAt = m->memoBegin;
}

void memo_end(Link &lk) {
  if (lk.pos.memoModule && lk.pos.pass == 0)
    lk.pos.memoModule->memoEnd = static_cast<uint32_t>(lk.table->memoPos.size());
  lk.pos.image = {};
  lk.pos.memoModule = nullptr;
}

void rec_reloc0(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjRelocEntry e;
  while (obj_readReloc(c, e, true) == ObjRelocRead::Entry) {
    unsigned k = e.kind;
    if (k == RELOC_RNAME || k == RELOC_RRNAME || k == RELOC_RSNAME || k == RELOC_RELBITS_RNAME) {
      int64_t pos;
      ordinaryFind(lk, e.name, true, pos);
    }
  }
}

LinkSymbol *pool_symbol(Link &lk) { return lk.table->symbolPool.make(); }
Psect *pool_psect(Link &lk) { return lk.table->psectPool.make(); }
Module *pool_module(Link &lk) { return lk.table->modulePool.make(); }

LinkSymbol *sym_new(Link &lk, std::string_view name, uint32_t flags) {
  LinkSymbol *s = pool_symbol(lk);
  s->sy_name.assign(name);
  s->sy_flags = flags;
  s->sy_file = static_cast<uint16_t>(lk.pos.input);
  s->sy_module = static_cast<uint16_t>(lk.pos.moduleIndex < 0 ? 0 : lk.pos.moduleIndex);
  s->sy_serial = lk.serial++;
  if ((flags & SF_KIND) == 0) lk.ordinary.push_back(s);
  return s;
}

// The ordinary table is sized from the number of inputs, a few global names
// each, so that a large link does not move its names to a larger table again
// and again while pass 0 fills it.
void sym_expect(Link &lk, size_t inputs) {
  lk.table->table[0].expect(8 * inputs);
  lk.table->memoPos.reserve(32 * inputs);  // only what is used is touched
  lk.table->memoSym.reserve(32 * inputs);
  // The lists every new symbol joins, so that they are not moved again
  // and again while pass 0 fills them.
  lk.ordinary.reserve(16 * inputs);
  lk.table->slotted.reserve(16 * inputs);
}

void sym_init(Link &lk) { lk.defaultPsect = sym_enter(lk, "", SF_PSECT | SF_GLOBAL | uint32_t(PSECT_ABS | PSECT_OVRLD)); }

LinkSymbol *sym_lookupGlobal(Link &lk, std::string_view name, uint32_t kind) {
  int64_t pos;
  if (kind == 0) return ordinaryFind(lk, name, true, pos);
  return lk.table->table[kindIndex(kind)].find(name);
}

LinkSymbol *sym_lookup(Link &lk, std::string_view name, uint32_t kind) {
  if (Module *m = lk.pos.module) {
    if (kind == SF_PSECT) {
      if (LinkSymbol *own = m->psects.find(name)) return own->sy_psect ? own->sy_psect : own;
    } else if (kind == 0) {
      if (LinkSymbol *own = m->syms.find(name)) return own;
    }
  }
  return sym_lookupGlobal(lk, name, kind);
}

LinkSymbol *sym_enter(Link &lk, std::string_view name, uint32_t flags) {
  return enter(lk, name, flags, nullptr, nullptr, false);
}

namespace {
LinkSymbol *psectOwnFind(Link &lk, std::string_view name) {
  if (Module *m = lk.pos.module) {
    if (LinkSymbol *own = m->psects.find(name)) return own;
  }
  LinkSymbol *s = sym_lookupGlobal(lk, name, SF_PSECT);
  return s ? s : sym_enter(lk, name, SF_PSECT | SF_GLOBAL);
}
}  // namespace

LinkSymbol *sym_psectOwn(Link &lk, std::string_view name) {
  if (lk.pos.pass == 0 || memoPosition(lk, name) < 0) return psectOwnFind(lk, name);
  SymTable::PsectSeen &e = lk.table->psectSeen[(name.size() + static_cast<uint8_t>(name.back())) & 7];
  if (e.sym && sameName(e.name, name)) return e.sym;
  LinkSymbol *s = psectOwnFind(lk, name);
  e.name = name;
  e.sym = s;
  return s;
}

PartRef psect_part(LinkSymbol *own) {
  PartRef r;
  LinkSymbol *s = own;
  for (int guard = 0; s->sy_psect && s->kind() == SF_PSECT && guard < 64; guard++) {
    if (s->ps) r.offset += s->ps->ps_link;
    s = s->sy_psect;
  }
  r.root = s;
  r.rec = own->ps ? own->ps : s->ps;
  r.flags = own->ps ? own->sy_flags : s->sy_flags;
  return r;
}

uint32_t PartRef::link() const { return root->ps->ps_link + offset; }
uint32_t PartRef::load() const { return root->ps->ps_load + offset / root->ps->ps_scale; }

const std::vector<LinkSymbol *> &sym_slotOrder(Link &lk) {
  SymTable &t = *lk.table;
  if (t.orderDirty) {
    // The slots in order, then the symbols that found no slot.  A few
    // symbols are sorted by slot; many are collected by walking the slots.
    t.slotOrder.clear();
    t.slotOrder.reserve(t.used + t.overflowed.size());
    if (t.used < kSlots / 32) {
      t.slotOrder = t.slotted;
      std::sort(t.slotOrder.begin(), t.slotOrder.end(),
                [](const LinkSymbol *a, const LinkSymbol *b) { return a->slot < b->slot; });
    } else {
      // Every slot number is taken once: each symbol goes to its place.
      std::vector<LinkSymbol *> bySlot(kSlots, nullptr);
      for (LinkSymbol *s : t.slotted) bySlot[s->slot] = s;
      for (LinkSymbol *s : bySlot)
        if (s) t.slotOrder.push_back(s);
    }
    t.slotOrder.insert(t.slotOrder.end(), t.overflowed.begin(), t.overflowed.end());
    t.orderDirty = false;
  }
  return t.slotOrder;
}

const std::string &sym_fileName(Link &lk, const LinkSymbol *s) {
  static const std::string none;
  if (s->sy_file >= lk.inputs.size()) return none;
  const Input &in = lk.inputs[s->sy_file];
  if (in.isLib) {
    if (s->sy_module < in.modules.size() && in.modules[s->sy_module])
      return in.modules[s->sy_module]->name;
    return in.name;
  }
  return in.name;
}

// ---- sym_define ----------------------------------------------------------
LinkSymbol *sym_define(Link &lk, std::string_view name, LinkSymbol *psect, uint32_t value, uint32_t flags) {
  uint32_t old = 0;
  bool created = false;
  LinkSymbol *s = enter(lk, name, flags, &old, &created, true);
  unsigned t = flags & SF_TYPE;
  unsigned ot = created ? s->type() : (old & SF_TYPE);
  bool fresh = created && ot != SYM_EXTERN;  // made just now in a module's list
  Psect *pp = psect && psect->ps ? psect->ps : nullptr;
  if (!fresh && ot == SYM_COMM && t == SYM_COMM) {
    if (value > s->sy_value) s->sy_value = value;
    if (s->sy_psect != psect) msg(481, s->sy_name);
    return s;
  }
  if (!fresh && ot != SYM_COMM && ot != SYM_EXTERN) {
    if ((old & SF_GLOBAL) || (flags & SF_GLOBAL) || ot != t) {
      if (t == SYM_COMM) return s;
      if (!(flags & SF_GLOBAL)) return s;
      if (lk.pos.pass == 1 && !(s->sy_state & ST_DEFINED1)) {
        s->sy_state |= ST_DEFINED1;
      } else {
        uint32_t v = value;
        if (pp && !(psect->sy_flags & PSECT_OVRLD) && t != SYM_REDIRECT) v += pp->ps_size;
        if (v == s->sy_value && s->sy_psect == psect &&
            (psect->sy_flags & (PSECT_ABS | PSECT_OVRLD)) == (PSECT_ABS | PSECT_OVRLD))
          return s;
        msg_once(482, s->sy_name, sym_fileName(lk, s));
        return s;
      }
    } else if (lk.pos.pass == 1) {
      s->sy_state |= ST_DEFINED1;
    }
  } else if (!fresh && ot == SYM_EXTERN) {
    lk.nundef--;
    if (lk.opt.debugLevel >= 3) dbg(lk, 3, "nundef-- == %d: %s\n", lk.nundef, s->sy_name.c_str());
    if (!(flags & SF_GLOBAL)) s->sy_flags &= ~SF_GLOBAL;
    if (lk.pos.pass == 1) s->sy_state |= ST_DEFINED1;
  } else if (lk.pos.pass == 1) {
    s->sy_state |= ST_DEFINED1;
  }
  s->sy_value = value;
  s->sy_psect = psect;
  if (t != SYM_COMM && t != SYM_REDIRECT && pp && !(psect->sy_flags & PSECT_OVRLD))
    s->sy_value += pp->ps_size;
  s->sy_flags = (s->sy_flags & ~SF_TYPE) | t;
  s->sy_file = static_cast<uint16_t>(lk.pos.input);
  s->sy_module = static_cast<uint16_t>(lk.pos.moduleIndex < 0 ? 0 : lk.pos.moduleIndex);
  return s;
}

// ---- numbers --------------------------------------------------------------
bool get_number(const char *&cursor, uint32_t &result) { return linknum_read(cursor, result); }

uint32_t space_limit(Link &lk, uint8_t space) {
  for (auto &e : lk.spaceLimits)
    if (e.first == space) return e.second;
  return 0;
}

// ---- class options ------------------------------------------------------------
// -A class=range{,range}   range: lo "-" hi ["-" overrun] ["/" load] [("x"|"*"|"X") count]
void class_ranges(Link &lk, const std::string &arg) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos) msg_fatal(441, arg);
  LinkSymbol *cls = sym_enter(lk, std::string_view(arg).substr(0, eq), SF_ISGROUP | SF_GLOBAL);
  Psect *c = cls->ps;
  const char *p = arg.c_str() + eq + 1;
  bool anyLoad = false;
  // The highest end of the class's ranges so far: most ranges lie above
  // the ones before them and need no containment check.
  uint64_t maxEnd = 0;
  for (const ClassRange &r : c->ps_ranges)
    if (r.cls == c) maxEnd = std::max(maxEnd, uint64_t(r.lo) + r.len);
  for (;;) {
    if (*p == '\0' || *p == ',') msg_fatal(442);
    uint32_t lo, hi, overrun, load, count = 1;
    if (!get_number(p, lo)) msg_fatal(443, arg);
    if (*p != '-') msg_fatal(444);
    p++;
    if (!get_number(p, hi)) msg_fatal(445, arg);
    overrun = hi;
    if (*p == '-') {
      p++;
      if (!get_number(p, overrun)) msg_fatal(446, arg);
    }
    load = lo;
    bool hasLoad = false;
    if (*p == '/') {
      p++;
      if (!get_number(p, load)) msg_fatal(447, arg);
      hasLoad = anyLoad = true;
    }
    if (*p == 'x' || *p == '*' || *p == 'X') {
      p++;
      if (!get_number(p, count)) msg_fatal(448, arg);
    }
    (void)hasLoad;
    if (c->ps_ranges.empty() && !(cls->sy_flags & SF_RANGES) &&
        std::find(lk.classesWithRanges.begin(), lk.classesWithRanges.end(), cls) ==
            lk.classesWithRanges.end())
      lk.classesWithRanges.push_back(cls);
    for (uint32_t k = 0; k < count; k++) {
      Addrange(lk, c->ps_ranges, c, lo, hi - lo + 1, overrun - hi, load, false, nullptr, 0, &maxEnd);
      uint32_t step = overrun - lo + 1;
      if (anyLoad) {
        load += step;
      } else {
        lo += step;
        hi += step;
        overrun += step;
        load += step;
      }
    }
    cls->sy_flags |= SF_RANGES;
    if (*p == ',') {
      p++;
      continue;
    }
    if (*p != '\0') msg_fatal(449, p);
    break;
  }
}

// -C psect=class
void class_of_psect(Link &lk, const std::string &arg) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos) msg_fatal(437);
  std::string ps = arg.substr(0, eq), cl = arg.substr(eq + 1);
  auto it = lk.table->classOf.find(ps);
  if (it != lk.table->classOf.end()) {
    if (it->second != cl) msg(484, ps, cl, it->second);
    return;
  }
  lk.table->classOf.emplace(ps, cl);
}

// -D class=delta
void class_delta(Link &lk, const std::string &arg) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos) msg_fatal(439, arg);
  const char *p = arg.c_str() + eq + 1;
  uint32_t v;
  if (!get_number(p, v)) msg_fatal(440);
  LinkSymbol *cls = sym_enter(lk, std::string_view(arg).substr(0, eq), SF_ISGROUP | SF_GLOBAL);
  cls->ps->ps_delta = static_cast<uint8_t>(v);
  lk.opt.wordMode = true;
}

// -S class=size[,align[,limit]]
void class_size(Link &lk, const std::string &arg) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos) msg_fatal(437);
  LinkSymbol *cls = sym_enter(lk, std::string_view(arg).substr(0, eq), SF_ISGROUP | SF_GLOBAL);
  Psect *c = cls->ps;
  const char *p = arg.c_str() + eq + 1;
  if (*p != ',') {
    uint32_t size = 0;
    if (!get_number(p, size) || size == 0) msg_fatal(438);
    if (c->ps_maxsize == 0 || size < c->ps_maxsize) c->ps_maxsize = size;
  }
  if (*p == ',') {
    p++;
    uint32_t align = 0;
    if (get_number(p, align) && align > c->ps_reloc) c->ps_reloc = align;
    if (*p == ',') {
      p++;
      uint32_t limit = 0;
      if (get_number(p, limit) && limit > c->ps_limit) c->ps_limit = limit;
    }
  }
}

void sym_undefine(Link &lk, const std::string &name) { sym_enter(lk, name, SF_GLOBAL); }

// ---- records --------------------------------------------------------------------
static void setClass(LinkSymbol *ps, LinkSymbol *cls) {
  ps->ps->ps_class = cls;
  cls->ps->members.push_back(ps);
}

// PSECT: flags, name
void rec_psect(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjPsect rec;
  if (!obj_parsePsect(c, rec)) return;  // a truncated record names no psect
  // Bits above NOTE are not psect flags of the format; in the linker they
  // would mean a psect made by placement, a class or another kind.
  uint16_t flags = rec.flags & 0x1FFF;
  std::string_view name = rec.name;
  LinkSymbol *ps = sym_enter(lk, name, SF_PSECT | flags);
  if ((ps->sy_flags & SF_GLOBAL) && !ps->ps->ps_class) {
    auto it = lk.table->classOf.find(name);
    if (it != lk.table->classOf.end()) setClass(ps, sym_enter(lk, it->second, SF_ISGROUP | SF_GLOBAL));
  }
}

static bool inPNames(Link &lk, std::string_view name) {
  return std::binary_search(lk.pNames.begin(), lk.pNames.end(), name,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

// True when `target` is `from` or is placed with it, at any depth.
static bool withReaches(LinkSymbol *from, LinkSymbol *target) {
  std::vector<LinkSymbol *> todo{from};
  std::unordered_map<LinkSymbol *, bool> seen;
  while (!todo.empty()) {
    LinkSymbol *s = todo.back();
    todo.pop_back();
    if (s == target) return true;
    if (!s->ps || !seen.emplace(s, true).second) continue;
    for (LinkSymbol *w : s->ps->ps_withs) todo.push_back(w);
  }
  return false;
}

// XPSECT: size, reloc, sel, space, delta, reserved, type, name, class, with
void rec_xpsect(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjXpsect rec;
  if (!obj_parseXpsect(c, rec)) return;  // a truncated record names no psect
  uint32_t maxsize = rec.size;
  uint32_t reloc = rec.reloc;
  uint16_t sel = rec.selector;
  uint8_t space = rec.space, delta = rec.delta;
  uint8_t type = rec.type;
  std::string_view name = rec.name, cname = rec.className, with = rec.with;
  unsigned ver = lk.verMajor * 100u + lk.verMinor;
  LinkSymbol *ps = sym_enter(lk, name, SF_PSECT | SF_GLOBAL);
  Psect *p = ps->ps;
  LinkSymbol *cls = nullptr;
  if (!cname.empty()) {
    cls = sym_enter(lk, cname, SF_ISGROUP | SF_GLOBAL);
    if (p->ps_class && p->ps_class != cls) {
      msg(484, ps->sy_name, cls->sy_name, p->ps_class->sy_name);
    } else if (!p->ps_class) {
      if ((cls->sy_flags & SF_RANGES) && (ps->sy_flags & SF_GLOBAL) &&
          !(ps->sy_flags & PSECT_OVRLD) && !inPNames(lk, name) && lk.pos.module) {
        LinkSymbol *loc = sym_new(lk, name, (ps->sy_flags & ~SF_GLOBAL) | SF_PSECT);
        Psect *lp = pool_psect(lk);
        lp->ps_symbol = loc;
        lp->ps_scale = p->ps_scale;
        loc->ps = lp;
        lk.psects.push_back(lp);
        lk.pos.module->psects.add(loc);
        ps = loc;
        p = lp;
      }
      setClass(ps, cls);
    }
  }
  if (ver >= 305 && !with.empty()) {
    LinkSymbol *w = sym_lookupGlobal(lk, with, SF_PSECT);
    if (!w) {
      msg(485, ps->sy_name);
    } else {
      // When this module split the named psect into a module-local part
      // (its class has ranges), the code is in that part: it gets the list.
      if (lk.pos.module) {
        LinkSymbol *own = lk.pos.module->psects.find(with);
        if (own && own->ps) w = own;
      }
      // A psect placed with itself, directly or through its own with
      // psects, would make the allocation search recurse for ever: such a
      // link is not made.
      if (!withReaches(ps, w)) w->ps->ps_withs.push_back(ps);
    }
  }
  if (maxsize && (p->ps_maxsize == 0 || maxsize < p->ps_maxsize)) p->ps_maxsize = maxsize;
  if (ps->sy_flags & PSECT_BIGSEG) reloc *= 65536u;
  if (reloc > p->ps_reloc) p->ps_reloc = reloc;
  if (ver >= 100 && sel) {
    if (p->ps_selector && p->ps_selector != sel) msg(486, ps->sy_name);
    else p->ps_selector = sel;
  }
  if (ver >= 101) {
    if (p->ps_type && p->ps_type != type) msg(487, ps->sy_name, p->ps_type, type);
    else p->ps_type = type;
  }
  if (ver >= 303) {
    if (p->ps_space && space && p->ps_space != space) {
      msg(488, ps->sy_name, p->ps_space, space);
    } else if (space) {
      p->ps_space = space;
    }
    if (!p->loadspaceSet) {
      p->ps_loadspace = p->ps_space;
      p->loadspaceSet = true;
    }
  }
  if (ver >= 304) {
    if (delta == 0) delta = 1;
    if (p->ps_delta && p->ps_delta != delta) msg(489, ps->sy_name, p->ps_delta, delta);
    else p->ps_delta = delta;
  } else if (!p->ps_delta) {
    p->ps_delta = 1;
  }
  if (cls) {
    Psect *cp = cls->ps;
    if (cp->ps_maxsize && (p->ps_maxsize == 0 || cp->ps_maxsize < p->ps_maxsize))
      p->ps_maxsize = cp->ps_maxsize;
    if (cp->ps_reloc > p->ps_reloc) p->ps_reloc = cp->ps_reloc;
    if (ver >= 303) {
      if (!cp->ps_space) {
        cp->ps_space = p->ps_space;
        if (!cp->loadspaceSet) {
          cp->ps_loadspace = p->ps_space;
          cp->loadspaceSet = true;
        }
      } else if (p->ps_space && cp->ps_space != p->ps_space) {
        msg(490, cls->sy_name, p->ps_space, cp->ps_space);
      }
    }
  }
}

// PSECTBOUND: name offset, flags, start, end, space, delta, name, class
void rec_psectbound(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjPsectBound rec;
  if (!obj_parsePsectBound(c, rec)) return;
  uint16_t flags = rec.flags & 0x1FFF;
  uint32_t lo = rec.start, hi = rec.end;
  std::string_view name = rec.name;
  LinkSymbol *ps = sym_enter(lk, name, SF_PSECT | flags);
  if ((ps->sy_flags & (PSECT_ABS | PSECT_OVRLD)) != (PSECT_ABS | PSECT_OVRLD)) return;
  Psect *p = ps->ps;
  if (!(ps->sy_flags & SF_BOUND)) {
    p->ps_lowbound = lo;
    p->ps_highbound = hi;
    ps->sy_flags |= SF_BOUND;
  } else {
    if (lo < p->ps_lowbound) p->ps_lowbound = lo;
    if (hi < p->ps_highbound) p->ps_highbound = hi;
  }
}

// PSECTLIM: limit, 12 zero bytes, name
void rec_psectlim(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjPsectLim rec;
  if (!obj_parsePsectLim(c, rec)) return;  // a truncated record names no psect
  uint32_t limit = rec.limit;
  std::string_view name = rec.name;
  Psect *p = sym_enter(lk, name, SF_PSECT | SF_GLOBAL)->ps;
  if (limit && (p->ps_limit == 0 || limit < p->ps_limit)) p->ps_limit = limit;
  if (p->ps_class) {
    uint32_t cl = p->ps_class->ps->ps_limit;
    if (cl && (p->ps_limit == 0 || cl < p->ps_limit)) p->ps_limit = cl;
  }
}

// type 21: space, limit
void rec_spacelim(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjSpaceLim rec;
  if (!obj_parseSpaceLim(c, rec)) return;
  uint8_t space = rec.space;
  uint32_t limit = rec.limit;
  for (auto &e : lk.spaceLimits)
    if (e.first == space) {
      if (limit < e.second) e.second = limit;
      return;
    }
  lk.spaceLimits.emplace_back(space, limit);
}

void rec_signat(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjSignat rec;
  while (obj_nextSignat(c, rec)) {
    uint16_t sig = rec.signature;
    std::string_view name = rec.name;
    LinkSymbol *s = sym_enter(lk, name, SF_GLOBAL);
    if (!(s->sy_flags & SF_SIGNATURE)) {
      s->sy_signature = sig;
      s->sy_flags |= SF_SIGNATURE;
    } else if (s->sy_signature != sig) {
      msg(480, s->sy_name, sym_fileName(lk, s), sig, s->sy_signature);
    }
  }
}

void rec_dabs(Link &lk, std::span<const uint8_t> body, int pass) {
  ObjCursor c(body, lk.byteOrder);
  ObjDabs rec;
  while (obj_nextDabs(c, rec)) {
    DabsEntry e;
    e.space = rec.space;
    e.address = rec.address;
    e.size = rec.size;
    e.name = std::string(rec.name);
    if (pass == 0) {
      uint64_t end = uint64_t(e.address) + e.size;
      for (const DabsEntry &o : lk.dabs)
        if (e.address < uint64_t(o.address) + o.size && o.address < end)
          msg(1482, e.name, o.name);
      lk.dabs.push_back(e);
    }
    if (!e.name.empty()) sym_define(lk, e.name, lk.defaultPsect, e.address, SF_GLOBAL);
  }
}

// SYM entries: value, flags, psect name, name
void rec_sym(Link &lk, std::span<const uint8_t> body, int pass) {
  Module *m = lk.pos.module;
  if (pass == 2 && (lk.opt.noLocals || lk.opt.noSymbols || (m && m->allRead0 && !m->copiedSyms))) return;
  ObjCursor c(body, lk.byteOrder);
  ObjSymEntry e;
  // The entries of a record mostly name the psect the entry before named:
  // entering that name again finds the same psect and changes nothing, so
  // the record keeps the last one it entered.
  std::string_view lastName;
  LinkSymbol *lastPsect = nullptr;
  auto psectNamed = [&](std::string_view name) {
    if (!lastPsect || !sameName(name, lastName)) {
      lastPsect = sym_enter(lk, name, SF_PSECT | SF_GLOBAL);
      lastName = name;
    }
    return lastPsect;
  };
  while (obj_nextSym(c, e)) {
    unsigned t = e.flags & 15;
    uint32_t f = e.flags & 0x1F;
    bool global = f & SF_GLOBAL;
    bool copied = !global && (t == SYM_STACK || t == SYM_REG || t == SYM_LINENO || t == SYM_FILNAM);
    if (pass == 0 && copied && m) m->copiedSyms = true;
    if (pass == 2) {
      if (copied) {
        uint8_t *q = out_begin(lk, REC_SYM, 8 + e.name.size() + e.psect.size());
        if (q) {
          ObjBody b(lk.byteOrder);
          obj_putSym(b, e);
          std::memcpy(q, b.data(), b.size());
        }
      }
      continue;
    }
    switch (t) {
      case SYM_PLAIN:
        if (!global) break;
        [[fallthrough]];
      case SYM_COMM:
      case SYM_LOCAL: {
        LinkSymbol *ps = psectNamed(e.psect);
        uint32_t v = e.value;
        if (ps->ps->ps_delta) v *= ps->ps->ps_delta;
        uint32_t ff = t == SYM_LOCAL ? (f & SF_GLOBAL) : f;
        sym_define(lk, e.name, ps, v, ff);
        break;
      }
      case SYM_STACK:
      case SYM_REG:
        if (global) msg(483, std::string(e.name));
        break;
      case SYM_LINENO:
        if (global) {
          msg(483, std::string(e.name));
        } else if (pass == 1 && !lk.table->source.empty()) {
          LinkSymbol *ps = psectNamed(e.psect);
          LineRecord r;
          r.line = static_cast<uint32_t>(std::strtoul(std::string(e.name).c_str(), nullptr, 10));
          r.psect = ps;
          r.address = e.value + ps->ps->ps_size;
          r.source = lk.table->source;
          r.object = lk.pos.file;
          lk.lines.push_back(std::move(r));
        }
        break;
      case SYM_FILNAM:
        if (global) {
          if (pass == 0) msg(483, std::string(e.name));
        } else if (pass == 1) {
          lk.table->source = std::string(e.name);
        }
        break;
      case SYM_EXTERN:
        if (pass == 0) sym_enter(lk, e.name, f);
        break;
      case SYM_REDIRECT: {
        if (!global) break;
        LinkSymbol *target = sym_enter(lk, e.psect, SF_GLOBAL);
        uint32_t v = e.value;
        if (target->sy_psect && target->sy_psect->ps && target->sy_psect->ps->ps_delta)
          v *= target->sy_psect->ps->ps_delta;
        sym_define(lk, e.name, target, v, f);
        break;
      }
      default:
        if (pass == 0) msg(515, t);
        break;
    }
  }
}

void pending_touch(Link &lk, Psect *p) {
  if (p->touched) return;
  p->touched = true;
  lk.table->touched.push_back(p);
}

const std::vector<Psect *> &pending_list(Link &lk) { return lk.table->touched; }

void fold_pending(Link &lk) {
  for (Psect *p : lk.table->touched) {
    p->touched = false;
    if (!p->ps_pending) continue;
    if (p->ps_symbol->sy_flags & PSECT_OVRLD) {
      if (p->ps_pending > p->ps_size) p->ps_size = p->ps_pending;
    } else {
      p->ps_size += p->ps_pending;
    }
    p->ps_pending = 0;
  }
  lk.table->touched.clear();
}

void rec_end(Link &lk, int pass) {
  if (pass == 2) map_modulePsects(lk, lk.pos.file);
  fold_pending(lk);
  lk.table->source.clear();
}

// The symbol writer: one SYM (or XSYM) entry of the output object.
void write_symbol(Link &lk, LinkSymbol *s) {
  unsigned t = s->type();
  if (lk.opt.noCode && (t & 6)) return;
  if (lk.opt.noCompilerSymbols || lk.opt.noLocals) {
    const std::string &n = s->sy_name;
    if (!n.empty() && std::strchr("klfLSuh", n[0]) &&
        std::all_of(n.begin() + 1, n.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      return;
  }
  report_symbol(lk, s);  // the map, the symbol file and the LKM file take it too
  if (lk.opt.binaryOutput || lk.opt.noSymbols) return;
  LinkSymbol *ps = s->sy_psect;
  uint32_t delta = ps && ps->ps ? ps->ps->delta() : 1;
  ObjSymEntry e;
  e.value = s->sy_value / delta;
  e.flags = static_cast<uint16_t>(s->sy_flags & 0xFFFF);
  if (lk.opt.selectorGiven && ps && ps->ps) {
    LinkSymbol *r = ps->sy_psect && ps->sy_psect->ps ? ps->sy_psect : ps;
    e.selector = static_cast<uint16_t>(r->ps->ps_selector);
  }
  e.psect = (!lk.opt.noCode && ps) ? std::string_view(ps->sy_name) : std::string_view();
  e.name = s->sy_name;
  ObjBody b(lk.byteOrder);
  if (!obj_putSym(b, e, lk.opt.selectorGiven)) return;
  uint8_t *q = out_begin(lk, lk.opt.selectorGiven ? REC_XSYM : REC_SYM, b.size());
  if (q) std::memcpy(q, b.data(), b.size());
}

// Pass 2, start of a module: its local symbols to the output.
void module_start2(Link &lk) {
  Module *m = lk.pos.module;
  if (!m || lk.opt.noLocals || lk.opt.noSymbols) return;
  for (LinkSymbol *s : m->symList)
    if (s->type() != SYM_EXTERN) write_symbol(lk, s);
}

// Line records sorted for the LKM file (object file, psect, address, source,
// line), and an index of them by address for line_at.

void lines_sort(Link &lk) {
  std::stable_sort(lk.lines.begin(), lk.lines.end(), [](const LineRecord &a, const LineRecord &b) {
    if (a.object != b.object) return a.object < b.object;
    uint32_t sa = a.psect ? a.psect->sy_serial : UINT32_MAX, sb = b.psect ? b.psect->sy_serial : UINT32_MAX;
    if (sa != sb) return sa < sb;
    if (a.address != b.address) return a.address < b.address;
    if (a.source != b.source) return a.source < b.source;
    return a.line < b.line;
  });
  lk.table->lineIndex.clear();
  for (const LineRecord &r : lk.lines) lk.table->lineIndex.push_back(&r);
  std::stable_sort(lk.table->lineIndex.begin(), lk.table->lineIndex.end(),
                   [](const LineRecord *a, const LineRecord *b) { return a->address < b->address; });
}

// The source line of the field at `offset` in the current TEXT image: the
// record at that address, or else the last one below it.
void line_at(Link &lk, uint32_t offset) {
  lk.lineNow = nullptr;
  if (lk.table->lineIndex.empty()) return;
  uint32_t key = (lk.text.link + offset) / (lk.text.delta ? lk.text.delta : 1);
  auto it = std::upper_bound(lk.table->lineIndex.begin(), lk.table->lineIndex.end(), key,
                             [](uint32_t k, const LineRecord *r) { return k < r->address; });
  if (it == lk.table->lineIndex.begin()) return;
  --it;
  if (it + 1 != lk.table->lineIndex.end() || (*it)->address == key) lk.lineNow = *it;
}

}  // namespace binder
