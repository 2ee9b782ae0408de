// The symbol table (see symtab.h).
#include "syntan/symtab.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/alert.h"
#include "common/stringcache.h"
#include "c/common/cmode.h"
#include "syntan/context.h"
#include "syntan/expr.h"
#include "syntan/icput.h"
#include "syntan/icwriter.h"
#include "syntan/optab.h"
#include "syntan/typestr.h"

namespace syn {
namespace {

// Keeps every linked symbol in two structures at once: hash chains ordered from the deepest level
// to file scope, which closing a scope pops from the head, and an open-addressed table of per-name
// lists, which lookups search. symLookupName finds or creates a symbol, and symDeclare then gives
// it a class and type, or checks it against an earlier declaration. Closing a scope only unlinks
// symbols; their records stay in the blocks until symReclaim marks what is still reachable and
// puts the rest on the free list that symAlloc draws from. Code that links, moves or removes a
// symbol must therefore update both structures.
const char kEmpty[] = "";

bool matches(const SymTab &t, const ParserSymbol *p) {
  // A symbol without a class fits whichever name space is asked for, because symDeclare has not
  // settled it yet.
  if (p->sy_sclass == SC_NONE) return true;
  // All three switches must agree with the symbol's class. With memberSwitch alone set only SUMEM
  // symbols match, and with all three off tags, members and labels are passed over.
  return symIsTag(p) == t.tagSwitch && (p->sy_sclass == SUMEM) == t.memberSwitch &&
         (p->sy_sclass == LABEL) == t.labelSwitch;
}

// Chain 70 is bit 6 of word 1. A set bit only means that the chain may have a deeper symbol at its
// head; symCloseScope clears it after looking.
void markDeep(SymTab &t, uint32_t chain) { t.deepChains[chain / 64] |= uint64_t{1} << (chain % 64); }

uint32_t nameHash(const char *name, size_t n) {
  // This is FNV-1a, used for the name table only. The chains use sym_fullHash, and the two values
  // are not interchangeable.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
  return h;
}

void growNames(SymTab &t) {
  // Slots move here, so a list pointer obtained from nameList before a growth must not be used
  // afterwards. The size starts at 64 and doubles, which keeps it a power of two as the masks
  // require.
  std::vector<SymTab::NameSlot> old = std::move(t.byName);
  t.byName.assign(old.empty() ? 64 : old.size() * 2, SymTab::NameSlot{0, 0, nullptr, nullptr});
  const size_t mask = t.byName.size() - 1;
  for (const SymTab::NameSlot &e : old) {
    if (!e.name) continue;
    // The stored hash is reused, and probing finds a gap because the table is kept at most half
    // full.
    size_t i = e.hash & mask;
    while (t.byName[i].name) i = (i + 1) & mask;
    t.byName[i] = e;
  }
}

// The result points at the head field inside a slot, so the caller can relink the list through it,
// but only until the table next grows. It is null when the name is absent and `make` is false.
ParserSymbol **nameList(SymTab &t, const char *name, size_t length, uint32_t h, bool make);

// Links a new symbol at the head of its chain and of its name's list
// (`names`: that list when the caller found it already).
void pushHead(SymTab &t, ParserSymbol *p, ParserSymbol **names = nullptr) {
  const int h = static_cast<int>(p->sy_hash % SymTab::kChains);
  p->sy_hnext = t.chains[h];
  t.chains[h] = p;
  markDeep(t, static_cast<uint32_t>(h));
  // A caller passing `names` must not have caused the name table to grow since it got that
  // pointer.
  ParserSymbol *&head = names ? *names : *symNameList(t, p->sy_name, std::strlen(p->sy_name), true);
  p->sy_nnext = head;
  head = p;
  // The range is half open: a first symbol in chain 5 gives 5 and 6. It widens here and is reset
  // only by symInit, so it may cover chains that have become empty.
  if (h < t.lowChain) t.lowChain = h;
  if (h + 1 > t.highChain) t.highChain = h + 1;
}

bool isMain(const SymTab &t, const ParserSymbol *p, uint32_t sclass) {
  return t.level == 0 && sclass == SC_EXTERN && std::strcmp(p->sy_name, "main") == 0;
}

}  // namespace

// h = 2h + c over the bytes of the name (as unsigned), in 32 bits; the
// chain is h mod 256.
uint32_t sym_fullHash(const char *name) {
  // For "ab" this gives 2 * 97 + 98 = 292, which is chain 36. Each step doubles the earlier bytes,
  // so only the last eight characters of a name affect its chain.
  uint32_t h = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) h = 2u * h + *p;
  return h;
}

uint32_t sym_hash(const char *name) { return sym_fullHash(name) % SymTab::kChains; }

ParserSymbol **symNameList(SymTab &t, const char *name, size_t length, bool make) {
  return nameList(t, name, length, nameHash(name, length), make);
}

namespace {

// The name's list, its hash `h` (nameHash) already known.
ParserSymbol **nameList(SymTab &t, const char *name, size_t length, uint32_t h, bool make) {
  // The first slots are made only when a name is to be added; a pure lookup in an empty table must
  // stop here, since the mask below needs a nonzero size.
  if (t.byName.empty()) {
    if (!make) return nullptr;
    growNames(t);
  }
  size_t mask = t.byName.size() - 1;
  size_t i = h & mask;
  for (; t.byName[i].name; i = (i + 1) & mask) {
    const SymTab::NameSlot &e = t.byName[i];
    // Comparing hash and length first keeps memcmp to likely matches and within the stored name.
    if (e.hash == h && e.length == length && std::memcmp(e.name, name, length) == 0) return &t.byName[i].head;
  }
  if (!make) return nullptr;
  // The 33rd name in 64 slots gives 66 > 64 and doubles the table. The free slot found above is
  // then meaningless, so the probe is repeated with the new mask.
  if ((t.namesUsed + 1) * 2 > t.byName.size()) {
    growNames(t);
    mask = t.byName.size() - 1;
    for (i = h & mask; t.byName[i].name; i = (i + 1) & mask) {
    }
  }
  // Slots are not given back when their list becomes empty; removing one would break the probe
  // sequences that run across it.
  ++t.namesUsed;
  // The slot keeps the first symbol's name: the names are interned and
  // live for the run.
  t.byName[i] = SymTab::NameSlot{h, static_cast<uint32_t>(length), name, nullptr};
  return &t.byName[i].head;
}

}  // namespace

// The chains and their range are left alone here, just as symInit leaves the name table and the
// bits alone.
void symClearNames(SymTab &t) {
  t.byName.clear();
  t.namesUsed = 0;
  for (uint64_t &w : t.deepChains) w = 0;
}

void symInit(Syn &s) {
  SymTab &t = s.syms;
  for (ParserSymbol *&c : t.chains) c = nullptr;
  // Low above high is the empty range: loops over the chains do nothing, and the first pushHead
  // sets both ends.
  t.lowChain = SymTab::kChains;
  t.highChain = 0;
  t.level = 0;
  t.highLevel = 0;
  t.freeList = nullptr;
}

// New symbols go to the head of their name's list, so the first match is the innermost visible
// one. Nothing is created on a miss.
ParserSymbol *symFindName(Syn &s, const char *name) {
  SymTab &t = s.syms;
  ParserSymbol **list = symNameList(t, name, std::strlen(name), false);
  if (!list) return nullptr;
  for (ParserSymbol *p = *list; p; p = p->sy_nnext)
    if (matches(t, p)) return p;
  return nullptr;
}

ParserSymbol *symLookupName(Syn &s, const char *name, bool *created) {
  SymTab &t = s.syms;
  if (t.xref) std::fprintf(t.xref, "%s %u\n", name, s.lex.line);
  if (created) *created = false;
  // The name is hashed once for the lookup and the new symbol's link.
  const size_t length = std::strlen(name);
  const uint32_t h = nameHash(name, length);
  ParserSymbol **list = nameList(t, name, length, h, false);
  if (list)
    for (ParserSymbol *p = *list; p; p = p->sy_nnext)
      if (matches(t, p)) return p;
  ParserSymbol *p = symAlloc(s, name);
  // A list that exists but holds no match is reused. That works because symAlloc does not touch
  // the name table. A new slot is given the interned p->sy_name, as the caller's buffer may not
  // last.
  pushHead(t, p, list ? list : nameList(t, p->sy_name, length, h, true));
  if (created) *created = true;
  return p;
}

ParserSymbol *symAlloc(Syn &s, const char *name) {
  SymTab &t = s.syms;
  // The free list (after a reclaim), then the last block's symbols in
  // address order, then a new block.
  ParserSymbol *p;
  // Free records are linked through sy_next, so the successor is read before the record is reset.
  if (t.freeList) {
    p = t.freeList;
    t.freeList = p->sy_next;
    *p = ParserSymbol();
  } else {
    if (t.bumpNext >= SymTab::kBlockSize) {
      if (t.blocks.size() >= SymTab::kMaxBlocks) msg_fatal(309);
      // The block is raw memory whose records are constructed one at a time as bumpNext advances.
      // Records never move, so symbol pointers stay valid as blocks are added.
      t.blocks.push_back(static_cast<ParserSymbol *>(::operator new(sizeof(ParserSymbol) * SymTab::kBlockSize)));
      t.capacity += SymTab::kBlockSize;
      t.bumpNext = 0;
    }
    p = new (&t.blocks.back()[t.bumpNext++]) ParserSymbol();
  }
  ++t.live;
  ++t.recent;
  p->sy_lev = static_cast<uint8_t>(t.level);
  p->sy_number = ++t.numberCounter;
  // A null or empty name becomes the shared empty string, so sy_name can be read without a null
  // test; symDeclare recognises an unnamed member by it.
  p->sy_name = name && *name ? cache_string(name) : kEmpty;
  p->sy_hash = sym_fullHash(p->sy_name);
  p->sy_mark = 1;
  // highLevel is one more than the deepest level that may hold a symbol: a symbol at level 2 makes
  // it 3. symCloseScope uses it to return early.
  if (t.level + 1 > t.highLevel) t.highLevel = t.level + 1;
  return p;
}

// The symbol is linked into neither a chain nor a name list, so lookups do not find it and closing
// a scope does not report it. It survives symReclaim only if s.pending or another reachable symbol
// leads to it.
ParserSymbol *symNewAnon(Syn &s) {
  ParserSymbol *p = symAlloc(s, nullptr);
  p->sy_flags = SY_DEFINED | SY_USED | FAKE | SY_LOCALNAME;
  p->sy_file = s.lex.file;
  p->sy_line = s.lex.line;
  if (s.opt.lexTypes) p->sy_lextype = &p->sy_type;
  return p;
}

// Moves a symbol to another level, normally an outer one, while keeping both lists ordered by
// falling level. The search for the new place starts at the old one, so the symbol can only move
// towards the tail. With levels 2, 2, 1, 0 and the first symbol moved to level 0, it ends up just
// before the old level 0 symbol. An unlinked symbol only has its level changed.
void symRelevel(Syn &s, ParserSymbol *sym, uint32_t level) {
  SymTab &t = s.syms;
  sym->sy_lev = static_cast<uint8_t>(level);
  ParserSymbol **pp = &t.chains[sym->sy_hash % SymTab::kChains];
  while (*pp && *pp != sym) pp = &(*pp)->sy_hnext;
  if (*pp) {
    *pp = sym->sy_hnext;
    while (*pp && (*pp)->sy_lev > level) pp = &(*pp)->sy_hnext;
    sym->sy_hnext = *pp;
    *pp = sym;
  }
  markDeep(t, sym->sy_hash % SymTab::kChains);
  if (ParserSymbol **list = symNameList(t, sym->sy_name, std::strlen(sym->sy_name), false)) {
    ParserSymbol **np = list;
    while (*np && *np != sym) np = &(*np)->sy_nnext;
    if (*np) {
      *np = sym->sy_nnext;
      while (*np && (*np)->sy_lev > level) np = &(*np)->sy_nnext;
      sym->sy_nnext = *np;
      *np = sym;
    }
  }
  if (level + 1 > t.highLevel) t.highLevel = level + 1;
}

namespace {

void unlinkName(SymTab &t, ParserSymbol *sym) {
  ParserSymbol **np = symNameList(t, sym->sy_name, std::strlen(sym->sy_name), false);
  if (!np) return;
  while (*np && *np != sym) np = &(*np)->sy_nnext;
  if (*np) *np = sym->sy_nnext;
  // Cleared so that the popped symbol no longer leads into a list it has left.
  sym->sy_nnext = nullptr;
}

}  // namespace

void symUnlink(Syn &s, ParserSymbol *sym) {
  // Removal may change the chain's head, so the bit is set again; if that was needless, it costs
  // one look in symCloseScope.
  markDeep(s.syms, sym->sy_hash % SymTab::kChains);
  ParserSymbol **pp = &s.syms.chains[sym->sy_hash % SymTab::kChains];
  while (*pp && *pp != sym) pp = &(*pp)->sy_hnext;
  if (*pp) *pp = sym->sy_hnext;
  sym->sy_hnext = nullptr;
  unlinkName(s.syms, sym);
}

void symEnterBlock(Syn &s) {
  ic_scope(s, T_LBRACE);
  ++s.syms.level;
}

void symExitBlock(Syn &s) {
  SymTab &t = s.syms;
  // File scope is not closed here; its symbols need a direct call of symCloseScope.
  if (t.level == 0) return;
  // This must run before the level is lowered, because it pops symbols whose level is at least the
  // current one. Reclaiming comes after it, when the popped symbols are no longer roots.
  symCloseScope(s);
  // Reclaim when the records allocated since the last time are at least
  // half of the free ones; while more blocks may still be added, only once
  // a whole block and a quarter of the live records have been allocated,
  // so that the sweeps cost a bounded amount per allocation.
  const bool due = t.recent * 2 >= t.capacity - t.live;
  const bool worth = t.blocks.size() >= SymTab::kMaxBlocks || t.recent >= std::max(SymTab::kBlockSize, t.live / 4);
  // With a capacity of 1000 and 600 live records, 400 are free, so a sweep is due from 200 recent
  // allocations, provided the second condition holds too.
  if (!t.blocks.empty() && due && worth) symReclaim(s);
  --t.level;
  ic_scope(s, T_RBRACE);
}

// Pops every symbol of the current or a deeper level off the chain heads,
// reporting undefined labels and variables and unused definitions.
void symCloseScope(Syn &s) {
  SymTab &t = s.syms;
  if (t.highLevel <= t.level) return;
  for (int h = t.lowChain; h < t.highChain; ++h) {
    // At file scope each chain in the range is visited, because a chain headed by a level 0 symbol
    // loses its bit.
    if (t.level > 0) {
      // Above file scope only the chains that may have a deeper symbol at
      // their head are looked at: on to the next one from h.
      int w = h / 64;
      // Bits below h are masked off in the first word only. For h = 70 that is word 1 without bits
      // 0 to 5; later words are taken whole.
      uint64_t rest = t.deepChains[w] & (~uint64_t{0} << (h % 64));
      while (!rest && ++w < SymTab::kChains / 64) rest = t.deepChains[w];
      if (!rest) break;
      h = w * 64 + __builtin_ctzll(rest);
      if (h >= t.highChain) break;
    }
    uint64_t &word = t.deepChains[h / 64];
    const uint64_t bit = uint64_t{1} << (h % 64);
    // The destructor settles the bit at the end of each pass over a chain. The bit stays set while
    // an enclosing block's symbol is at the head, since that block's own close must still find the
    // chain.
    struct Settle {
      SymTab &t;
      int h;
      uint64_t &word;
      uint64_t bit;
      ~Settle() {
        if (!t.chains[h] || t.chains[h]->sy_lev == 0) word &= ~bit;
      }
    } settle{t, h, word, bit};
    // Stopping at the first outer symbol is correct only because levels never rise along a chain,
    // an order that symRelevel preserves.
    while (t.chains[h] && t.chains[h]->sy_lev >= t.level) {
      ParserSymbol *p = t.chains[h];
      t.chains[h] = p->sy_hnext;
      p->sy_hnext = nullptr;
      unlinkName(t, p);
      const uint32_t c = p->sy_sclass;
      // Used but never defined. Structure tags and externs are exempt, as they may stay incomplete
      // or be defined elsewhere.
      if (c != SC_STRTAG && c != SC_EXTERN && (p->sy_flags & SY_USED) && !(p->sy_flags & SY_DEFINED)) {
        const char *what = c == LABEL ? "label" : (c == SC_UNTAG || c == SC_ENTAG) ? "" : "variable";
        msg(254, what, p->sy_name);
        continue;
      }
      // Other file-scope symbols may be meant for use elsewhere, so only statics go on to the
      // unused check.
      if (t.level == 0 && c != SC_STATIC) continue;
      if (p->sy_flags & (SY_USED | FAKE)) continue;
      const char *word = nullptr;
      const bool absolute = (p->sy_flags & SY_ABSOLUTE) != 0;
      switch (c) {
        case SC_PARAM: case SUMEM: case SC_ENCONST: case SC_NONE: break;
        case LABEL: word = "label"; break;
        case SC_STRTAG: word = absolute ? nullptr : "structure"; break;
        case SC_UNTAG: word = absolute ? nullptr : "union"; break;
        case SC_ENTAG: word = absolute ? nullptr : "enum"; break;
        case SC_TYPEDEF: word = absolute ? nullptr : "typedef"; break;
        default:
          if (isftn(p->sy_type)) {
            // An interrupt function has no visible caller, so it is not reported as unused.
            const bool irq = s.quals.role[QR_INTERRUPT] && (p->sy_type.ty_qualif & s.quals.role[QR_INTERRUPT]);
            if (!irq && (p->sy_flags & SY_DEFINED) && std::strcmp(p->sy_name, "rcsid") && std::strcmp(p->sy_name, "sccsid"))
              msg(967, p->sy_name, p->sy_line);
          } else if (p->sy_declared && p->sy_type.ty_ref && !absolute) {
            word = (p->sy_flags & SY_DEFINED) ? "variable definition" : "variable declaration";
          }
          break;
      }
      if (word && std::strcmp(p->sy_name, "rcsid") && std::strcmp(p->sy_name, "sccsid"))
        msg(350, word, p->sy_name, p->sy_line);
    }
  }
  // Nothing at this level or deeper remains, so a second close at the same level returns at once.
  t.highLevel = t.level;
}

// Returns 1 only if the symbol was already defined, which lets the caller detect a redefinition.
// Fake symbols give 0 and are left unchanged.
int symMarkDefined(Syn &s, ParserSymbol *sym) {
  if (sym->sy_flags & FAKE) return 0;
  if (s.syms.xref) std::fprintf(s.syms.xref, "#%s %u\n", sym->sy_name, s.lex.line);
  if (sym->sy_flags & SY_DEFINED) return 1;
  sym->sy_flags = (sym->sy_flags | SY_DEFINED) & ~SY_WRITTEN;
  return 0;
}

void symAddMember(Syn &s, ParserSymbol *tag, ParserSymbol *member, const char *name) {
  if (!tag->sy_members) tag->sy_members = new std::unordered_map<std::string, ParserSymbol *>;
  auto it = tag->sy_members->find(name);
  if (it != tag->sy_members->end()) {
    const ParserSymbol *a = it->second, *b = member;
    // The first entry is kept. A repeat with the same offset and type passes silently, while a
    // differing one is reported.
    if (a->sy_offset != b->sy_offset || !typeEqual(s, a->sy_type, b->sy_type, true)) msg(261, name);
    return;
  }
  tag->sy_members->emplace(name, member);
}

// A merged entry stands for an unnamed struct or union member, so the search goes on in that
// member's tag. For struct { int a; struct { int b; }; }, looking up b first yields the unnamed
// member and then b itself. The guard bounds the nesting, and a failure names the last tag
// searched.
ParserSymbol *symFindMember(Syn &, ParserSymbol *tag, const char *name) {
  for (int guard = 0; tag && tag->sy_members && guard < 100; ++guard) {
    auto it = tag->sy_members->find(name);
    if (it == tag->sy_members->end()) break;
    ParserSymbol *m = it->second;
    if (!(m->sy_flags & SY_MERGED)) return m;
    tag = m->sy_type.ty_tag;
  }
  msg(255, tag ? tag->sy_name : "");
  return nullptr;
}

int32_t symNewLabelNumber(Syn &s) { return ++s.syms.serialCounter; }

// There are three cases: a symbol without a class is declared in place; one from another level, or
// a member of another owner, is hidden by a new symbol; anything else is a redeclaration and is
// checked. The result may differ from `sym`, so callers must go on with the returned pointer.
ParserSymbol *symDeclare(Syn &s, ParserSymbol *sym, uint32_t c, const ParserType *type, ParserSymbol *owner) {
  SymTab &t = s.syms;
  ParserType nt;
  if (type) {
    // The work is done on a copy, so resolving the link and setting the dimension leave the
    // caller's type record as it was.
    typeDup(s, *type, nt);
    if (nt.ty_basic == TLINK && !nt.ty_ref && !nt.ty_qualif) typeResolveLink(s, nt);
    if (nt.ty_modif == MARRAY) {
      int64_t v = 0;
      // A missing or non-constant dimension is stored as 0, which the redeclaration check below
      // treats as unknown.
      nt.ty_dim = const_eval(s, nt.ty_dimexpr, v) ? static_cast<uint64_t>(v) : 0;
    }
  }
  if (sym->sy_sclass == SC_NONE) {
    sym->sy_declared = 1;
    sym->sy_sclass = c;
  } else if (sym->sy_lev != t.level || (c == SUMEM && !(sym->sy_sclass == SUMEM && sym->sy_owner == owner))) {
    ParserSymbol *n = symAlloc(s, sym->sy_name);
    pushHead(t, n);
    n->sy_declared = 1;
    n->sy_sclass = c;
    n->sy_file = s.lex.file;
    n->sy_line = s.lex.line;
    if (c == SC_AUTO) msg(346, sym->sy_name);
    sym = n;
  } else {
    bool conflict = false;
    if (sym->sy_sclass != c) {
      const bool ulm = (s.opt.cmodeBits & (CMODE_ULM | CMODE_ULME)) != 0;
      if (c == SC_STATIC && sym->sy_sclass == SC_EXTERN) {
        // Static after extern gets a message but does not count as a conflict, unlike the cases
        // below that end in symReportConflict.
        msg(367);
      } else if (ulm && c == SC_EXTERN && sym->sy_sclass == SC_STATIC && isftn(sym->sy_type)) {
      } else if (c == SC_AUTO && sym->sy_sclass == SC_PARAM) {
        conflict = true;
      } else if (msg(983, sym->sy_name)) {
        conflict = true;
      }
    }
    // The type comparison is for objects, functions and enumeration constants, the classes that
    // get SY_OBJECT at the end of this function.
    if (!(sym->sy_flags & SY_OBJECT)) {
      if (conflict) symReportConflict(s, sym);
      return sym;
    }
    bool printed = false;
    if (type) {
      ParserType oldNoProto = sym->sy_type, newNoProto = nt;
      if (isftn(oldNoProto) && isftn(newNoProto) && oldNoProto.ty_modif == MFUNC && newNoProto.ty_modif == MFUNC)
        oldNoProto.ty_proto = newNoProto.ty_proto = nullptr;  // the parameters are compared below
      if (!typeEqual(s, oldNoProto, newNoProto, true)) {
        printed = msg(984) != 0;
      } else if (!typeSameQuals(s, sym->sy_type, nt)) {
        printed = msg(985) != 0;
      } else if (typeIsBasic(nt, TENUM) && sym->sy_sclass == SC_ENCONST) {
        printed = msg(986) != 0;
      } else if (isftn(sym->sy_type) && isftn(nt) && typeProto(nt)) {
        ProtoList *np = typeProto(nt), *op = typeProto(sym->sy_type);
        if (!op) {
          // An earlier declaration without a prototype adopts a later (void) one, as both take no
          // parameters. A later prototype with parameters is reported instead.
          if (protoIsVoid(np)) typeSetProto(sym->sy_type, typeCopyProto(s, np));
          else printed = msg(987) != 0;
        } else if (op->count() == np->count()) {
          for (uint32_t i = op->count(); i-- > 0;)
            if (!typeEqual(s, op->entries[i], np->entries[i], false)) {
              printed = msg(987) != 0;
              break;
            }
        } else {
          printed = msg(988) != 0;
        }
      } else if (sym->sy_type.ty_modif == MARRAY && nt.ty_modif == MARRAY) {
        if (nt.ty_dimexpr && !expr_equal(nt.ty_dimexpr, sym->sy_type.ty_dimexpr)) {
          // In this branch an old dimension of 0 takes the new one silently, so a[] followed by
          // a[10] ends with 10. Two known but different values are reported.
          const uint64_t old = sym->sy_type.ty_dim;
          sym->sy_type.ty_dimexpr = nt.ty_dimexpr;
          if (old && old != nt.ty_dim) printed = msg(251) != 0;
        }
        int64_t v = 0;
        sym->sy_type.ty_dim = const_eval(s, sym->sy_type.ty_dimexpr, v) ? static_cast<uint64_t>(v) : 0;
      }
    }
    if (printed || conflict) symReportConflict(s, sym);
    return sym;
  }
  // A new declaration.
  switch (c) {
    case LABEL: sym->sy_serial = symNewLabelNumber(s); break;
    case SC_STRTAG:
    case SC_UNTAG:
      // The tag owns this map, and symReclaim deletes it with the record.
      sym->sy_members = new std::unordered_map<std::string, ParserSymbol *>;
      sym->sy_serial = symNewLabelNumber(s);
      break;
    case SUMEM:
      // The owner closes the member list into a ring, which is how markFrom knows where the walk
      // over a tag's members ends.
      sym->sy_next = owner;
      sym->sy_owner = owner;
      sym->sy_type = nt;
      if (*sym->sy_name) {
        symAddMember(s, owner, sym, sym->sy_name);
      } else if ((nt.ty_basic == TSTRUCT || nt.ty_basic == TUNION) && !nt.ty_ref && nt.ty_modif == MNORM && nt.ty_tag &&
                 nt.ty_tag->sy_members) {
        // Each name of the unnamed struct or union is entered in the owner but mapped to this
        // member; symFindMember sees SY_MERGED and descends.
        sym->sy_flags |= SY_MERGED;
        for (auto &kv : *nt.ty_tag->sy_members) symAddMember(s, owner, sym, kv.first.c_str());
      }
      break;
    case SC_ENTAG: break;
    case SC_ENCONST:
      sym->sy_flags |= SY_OBJECT;
      sym->sy_next = owner;
      sym->sy_owner = owner;
      sym->sy_type = nt;
      break;
    case SC_TYPEDEF: sym->sy_type = nt; break;
    default:
      sym->sy_flags |= SY_OBJECT;
      sym->sy_type = nt;
      break;
  }
  if ((c == SC_AUTO && !isptr(sym->sy_type)) || (c == SC_STATIC && t.level > 0 && !isptr(sym->sy_type)))
    symCheckLocalQuals(s, sym, sym->sy_type, c == SC_STATIC);
  if (s.regargs && type && isftn(sym->sy_type)) {
    sym->sy_regargs = 1;
    const ProtoList *p = typeProto(sym->sy_type);
    if (p && p->count()) {
      // A trailing "..." gives VARARG and a fixed list gives SY_PROTO. Having no prototype at all
      // is reported, except for statics, typedefs and main at file scope.
      if (p->entries.back().ty_basic == TDOTS) sym->sy_flags |= VARARG;
      else sym->sy_flags |= SY_PROTO;
    } else if (!p && !(typeFnFlags(sym->sy_type) & 1u) && c != SC_STATIC && !isMain(t, sym, c) && c != SC_TYPEDEF) {
      msg(349, sym->sy_name);
    } else {
      sym->sy_flags |= SY_PROTO;
    }
  }
  return sym;
}

void symReportConflict(Syn &s, const ParserSymbol *sym) {
  (void)s;
  msg_fatal(1098, sym->sy_name, sym->sy_file ? sym->sy_file : "", sym->sy_line);
}

void symCheckLocalQuals(Syn &s, ParserSymbol *sym, ParserType &ty, bool isStatic) {
  // The two lowest qualifier bits are always accepted; the others depend on whether the object is
  // static or automatic.
  const uint64_t allowed = 0x3u | (isStatic ? s.quals.staticAllowed : s.quals.autoAllowed);
  const uint64_t pack = s.quals.role[QR_PACK];
  uint64_t q = ty.ty_qualif;
  // Removed before the loop so that it gets its own message and is not reported twice.
  if (pack && (q & pack)) {
    msg(1483);
    q &= ~pack;
  }
  for (int i = 0; i < s.quals.used; ++i) {
    const uint64_t b = s.quals.entries[i].bit;
    if ((q & b) && !(allowed & b)) {
      msg(2025, s.quals.entries[i].name.c_str(), sym->sy_name);
      q &= ~b;
    }
  }
  // Rejected bits are dropped from both types, since `ty` need not be the symbol's own type.
  ty.ty_qualif = q;
  sym->sy_type.ty_qualif = q;
}

// The parameters of the definition begin their life: positions, array
// parameters turned into pointers, declaration records, the prototype-file
// line, and the check against an earlier prototype.
void symBeginFunction(Syn &s, ParserSymbol *fn, ParserSymbol *params) {
  FILE *pf = s.syms.proto;
  const ProtoList *proto = typeProto(fn->sy_type);
  const bool hasProto = proto != nullptr;
  if (pf) {
    std::fputs(fn->sy_sclass == SC_STATIC ? "static " : "extern ", pf);
    // The return type is printed in two halves, the prefix before the name and the suffix after
    // the parameter list, because C declarators wrap around the name.
    ParserType ret = fn->sy_type;
    typeDeref(s, ret);
    print_type_prefix(s, ret, pf);
    std::fprintf(pf, " %s(", fn->sy_name);
  }
  uint32_t index = 0;
  bool first = true;
  for (ParserSymbol *p = params; p; p = p->sy_next) {
    p->sy_flags &= ~(SY_TYPED | SY_ISPARAM);
    if (hasProto) {
      // Prototyped parameters are numbered from 1; 0 marks those of an old-style definition.
      p->sy_index = ++index;
      p->sy_flags |= VARARG;
    } else {
      p->sy_index = 0;
      if (std::strcmp(fn->sy_name, "main") == 0) p->sy_flags &= ~VARARG;
    }
    // The conversion comes before the declaration record, the printed line and the prototype
    // check, so all three see the pointer: int a[10] is handled as int *a.
    if (p->sy_type.ty_modif == MARRAY) {
      if (p->sy_type.ty_dim >= 2) msg(368, p->sy_name);
      p->sy_type.ty_dimexpr = nullptr;
      p->sy_type.ty_dim = 0;
      p->sy_type.ty_modif = MNORM;
      typeAddPointer(s, p->sy_type);
    }
    // The caller supplies the value, so the parameter counts as defined; otherwise symCloseScope
    // would report a used one as undefined.
    symMarkDefined(s, p);
    ic_var(s, p, nullptr);
    if (pf && (hasProto || s.syms.protoVoid)) {
      if (!first) std::fputs(", ", pf);
      print_decl_type(s, p->sy_type, pf);
    }
    first = false;
  }
  if (pf) {
    if (!params && s.syms.protoVoid) std::fputs("void", pf);
    if (proto && proto->count() && proto->entries.back().ty_basic == TDOTS) std::fputs(", ...", pf);
    std::fputs(")", pf);
    ParserType ret = fn->sy_type;
    typeDeref(s, ret);
    print_type_suffix(s, ret, pf);
    std::fputs(";\n", pf);
  }
  // A (void) prototype holds an entry although there are no parameters, so this pair is accepted
  // without counting.
  if (proto && !(protoIsVoid(proto) && !params)) {
    uint32_t i = 0;
    const ParserSymbol *p = params;
    for (; p; p = p->sy_next, ++i) {
      // A named parameter with no entry, or one facing the "...", means the counts differ.
      if (i >= proto->count() || proto->entries[i].ty_basic == TDOTS) {
        msg(253);
        return;
      }
      if (!typeEqual(s, p->sy_type, proto->entries[i], false)) {
        // The reported position counts from 0, so a mismatch in the second parameter gives 1.
        msg(252, static_cast<int>(i));
        if (s.opt.warnLevel < 0) describe_mismatch(s, p->sy_type, proto->entries[i], nullptr);
      }
    }
    // Entries left over mean too few parameters, unless the next one is "...": for (int, ...) and
    // one parameter, i is 1 and the check passes.
    if (i < proto->count() && proto->entries[i].ty_basic != TDOTS) msg(253);
  }
}

// The forms are "F12" for generated names, "_12" for local classes under the shroud option, and
// "_name" otherwise. Symbol numbers are unique while numberCounter does not wrap, so numbered
// names do not clash.
const char *symIcName(Syn &s, const ParserSymbol *sym) {
  if (!sym) return "";
  if (sym->sy_flags & SY_LOCALNAME) return cache_sprintf("F%u", sym->sy_number);
  if (s.opt.shroud && !(sym->sy_flags & SY_OWNNAME)) {
    switch (sym->sy_sclass) {
      case SC_PARAM: case LABEL: case SC_ENCONST: case SC_AUTO: case SC_STATIC:
        return cache_sprintf("_%u", sym->sy_number);
      default: break;
    }
  }
  return cache_sprintf("_%s", sym->sy_name);
}

// Must produce the same text as symIcName, or references would not match; it writes the common
// forms directly without caching a string.
void symWriteIcName(Syn &s, const ParserSymbol *sym, FILE *f) {
  if (!sym) return;
  if (sym->sy_flags & SY_LOCALNAME) {
    ic_printf(f, "F%u", sym->sy_number);
    return;
  }
  if (s.opt.shroud && !(sym->sy_flags & SY_OWNNAME)) {
    ic_puts(symIcName(s, sym), f);
    return;
  }
  ic_putc('_', f);
  ic_puts(sym->sy_name, f);
}

bool symIsRootFunc(Syn &s, const ParserSymbol *sym) {
  if (!sym || sym->sy_lev != 0 || sym->sy_sclass != SC_EXTERN || !(sym->sy_flags & SY_DEFINED) || !isftn(sym->sy_type))
    return false;
  if (std::strcmp(sym->sy_name, "main") == 0) return true;
  const uint64_t irq = s.quals.role[QR_INTERRUPT];
  return irq && (sym->sy_type.ty_qualif & irq);
}

namespace {

// Marking walks with an explicit stack, so long member lists and deep type
// chains never recurse.
void markType(const ParserType &t, std::vector<ParserSymbol *> &work) {
  // Symbols are pushed without being tested; markFrom discards those already marked. Only nested
  // prototypes recurse here.
  if (t.ty_tag) work.push_back(t.ty_tag);
  if (t.ty_link) work.push_back(t.ty_link);
  if (t.ty_proto)
    for (const ParserType &e : t.ty_proto->entries) markType(e, work);
  std::vector<const ExprNode *> exprs;
  // A dimension expression may name symbols, which must live as long as the type that refers to
  // them.
  if (t.ty_dimexpr) exprs.push_back(t.ty_dimexpr);
  while (!exprs.empty()) {
    const ExprNode *e = exprs.back();
    exprs.pop_back();
    if (e->sym) work.push_back(e->sym);
    if (e->left) exprs.push_back(e->left);
    if (e->right) exprs.push_back(e->right);
  }
}

void markFrom(ParserSymbol *root, std::vector<ParserSymbol *> &work) {
  work.push_back(root);
  while (!work.empty()) {
    ParserSymbol *p = work.back();
    work.pop_back();
    // Skipping marked symbols is what ends the walk on cycles, such as a member and its owner
    // pointing at each other.
    if (!p || p->sy_mark || p->sy_free) continue;
    p->sy_mark = 1;
    switch (p->sy_sclass) {
      case LABEL: case SC_NONE: break;
      // An enumeration constant keeps its enum tag alive.
      case SC_ENCONST: work.push_back(p->sy_owner); break;
      case SC_STRTAG: case SC_UNTAG: case SC_ENTAG:
        for (ParserSymbol *m = p->sy_next; m && m != p && !m->sy_mark; m = m->sy_next) work.push_back(m);
        break;
      default:
        markType(p->sy_type, work);
        if (p->sy_lextype && p->sy_lextype != &p->sy_type) markType(*p->sy_lextype, work);
        if (p->sy_sclass == SUMEM) work.push_back(p->sy_owner);
        break;
    }
  }
}

}  // namespace

// A mark and sweep over all blocks whose roots are the linked symbols and s.pending. A symbol
// reached from neither is recycled, so code that holds an unlinked symbol across symExitBlock must
// have it in s.pending.
void symReclaim(Syn &s) {
  SymTab &t = s.syms;
  t.recent = 0;
  // Every symbol of every block takes part: make the ones not handed out yet.
  for (; !t.blocks.empty() && t.bumpNext < SymTab::kBlockSize; ++t.bumpNext) {
    // The sweep reads every record of every block, so the unused tail must be constructed first.
    // It then joins the free list, and bumpNext ends at the block size.
    ParserSymbol *r = new (&t.blocks.back()[t.bumpNext]) ParserSymbol();
    r->sy_free = true;
  }
  for (ParserSymbol *b : t.blocks)
    for (uint32_t i = 0; i < SymTab::kBlockSize; ++i) b[i].sy_mark = 0;
  std::vector<ParserSymbol *> work;
  for (int h = t.lowChain; h < t.highChain; ++h)
    for (ParserSymbol *p = t.chains[h]; p; p = p->sy_hnext) markFrom(p, work);
  for (ParserSymbol *p : s.pending) markFrom(p, work);
  // The list is rebuilt from nothing, because records that were already free are linked again
  // below.
  t.freeList = nullptr;
  t.live = 0;
  for (ParserSymbol *b : t.blocks)
    for (uint32_t i = 0; i < SymTab::kBlockSize; ++i) {
      ParserSymbol &r = b[i];
      if (r.sy_mark && !r.sy_free) {
        ++t.live;
        continue;
      }
      if (!r.sy_free) {
        // The map is deleted before the record is reset, and the reset drops the pointer, so a
        // later sweep cannot delete it again.
        delete r.sy_members;
        r = ParserSymbol();
        r.sy_free = true;
      }
      r.sy_next = t.freeList;
      t.freeList = &r;
    }
}

}  // namespace syn
