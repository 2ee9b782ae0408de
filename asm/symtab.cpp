// The assembler's symbol table.
#include "asm/symtab.h"

#include <algorithm>
#include <cstring>

#include "asm/expr.h"
#include "asm/nodes.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {
// Enters, finds and removes symbols by name in three separate name spaces, and yields them in
// fixed orders. A lookup hashes the name once, probes the index of its space, and on a miss makes
// a record, appends it to the list of entries and fills the slot found. That list only grows:
// removal clears a mark on the symbol, and readers skip places that are no longer current. The
// table order is built from the list on demand and kept until an entry is added or removed.
int spaceIndex(uint64_t flags) {
  uint64_t space = flags & SF_SPACEMASK;
  return space == NS_PSECT ? 1 : space == NS_CLASS ? 2 : 0;
}
}  // namespace

uint32_t SymbolIndex::hash(std::string_view name) { return cache_hash(name.data(), name.size()); }

// The slots must exist already. The loop ends because growth at 70% always leaves a free slot.
size_t SymbolIndex::slotOf(std::string_view name, uint32_t h) const {
  for (size_t i = home(h);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot &e = slots_[i];
    if (e.sym == nullptr || (e.hash == h && name == e.sym->s_name)) return i;
  }
}

Symbol *SymbolIndex::find(std::string_view name, uint32_t h) const {
  // With no slots the mask in home would wrap around and index an empty vector.
  if (slots_.empty()) return nullptr;
  return slots_[slotOf(name, h)].sym;
}

void SymbolIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? firstSize_ : old.size() * 2, Slot{});
  for (const Slot &e : old)
    if (e.sym) {
      // Names in the old slots are all different, so the first free slot will do without comparing
      // names; used_ stays as it was.
      size_t i = home(e.hash);
      while (slots_[i].sym) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = e;
    }
}

size_t SymbolIndex::slotForEntry(std::string_view name, uint32_t h) {
  // With 256 slots the 179th entry still fits (1790 against 1792) and the 180th doubles them. With
  // no slots the test always holds, so the first entry creates them.
  if (10 * (used_ + 1) > 7 * slots_.size()) grow();
  return slotOf(name, h);
}

void SymbolIndex::set(Symbol *sym, uint32_t h) {
  // Growth comes first because it changes slot numbers.
  if (10 * (used_ + 1) > 7 * slots_.size()) grow();
  Slot &e = slots_[slotOf(sym->s_name, h)];
  if (e.sym == nullptr) ++used_;
  e.hash = h;
  e.sym = sym;
}

void SymbolIndex::erase(std::string_view name, uint32_t h) {
  if (slots_.empty()) return;
  size_t mask = slots_.size() - 1;
  size_t i = slotOf(name, h);
  if (slots_[i].sym == nullptr) return;
  // Backward shift: each later entry of the run that may move up does.
  for (size_t j = (i + 1) & mask; slots_[j].sym; j = (j + 1) & mask) {
    // An entry may fill the hole at i only if its home is not after the hole, going round the end.
    // With 8 slots, hole 6 and an entry at 1: home 7 stays, since a probe from 7 never passes 6;
    // home 5 moves, or the hole would cut its probe short.
    size_t k = home(slots_[j].hash);
    bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (between) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --used_;
}

// Ordering by serial rather than by address makes sets of symbols iterate alike on every run.
bool SymbolOrder::operator()(const Symbol *a, const Symbol *b) const { return a->serial < b->serial; }
bool symbol_order(const Symbol *a, const Symbol *b) { return a->serial < b->serial; }

// h = 2h + c over the bytes, 32-bit.
uint32_t sym_bucket(const char *name) {
  uint32_t h = 0;
  // For "ab" h is 97, then 2 * 97 + 98 = 292, before the remainder is taken.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) h = 2 * h + *p;
  return h % kSymbolBuckets;
}

// The record belongs to the pool and is in no table yet; serials start at 1.
Symbol *sym_alloc(AsmContext &ctx) {
  ctx.symbolPool.emplace_back();
  Symbol *s = &ctx.symbolPool.back();
  s->serial = ++ctx.nextSerial;
  return s;
}

namespace {
// Whether the list of entries holds the symbol's current entry at i.
bool entryAt(const AsmContext &ctx, size_t i) {
  const Symbol *s = ctx.entered[i];
  // A symbol removed and entered again stands in the list twice; only the place matching tableSeq
  // counts.
  return s->inTable && s->tableSeq == i;
}

// Adds the symbol to the list of entries (its index entry is the caller's).
void addEntry(AsmContext &ctx, Symbol *sym) {
  sym->tableSeq = static_cast<uint32_t>(ctx.entered.size());
  ctx.entered.push_back(sym);
  ctx.tableOrderKnown = false;
  sym->inTable = true;
}

// Enters the symbol whose name has the index hash h.
void insertHashed(AsmContext &ctx, Symbol *sym, uint32_t h) {
  addEntry(ctx, sym);
  ctx.symIndex[spaceIndex(sym->flags)].set(sym, h);
}
}  // namespace

void sym_insert(AsmContext &ctx, Symbol *sym) { insertHashed(ctx, sym, SymbolIndex::hash(sym->s_name)); }

void sym_unlink(AsmContext &ctx, Symbol *sym) {
  if (!sym->inTable) {
    msg(782);
    return;
  }
  // Cleared before the search below, which would otherwise find this same symbol again.
  sym->inTable = false;
  ctx.tableOrderKnown = false;
  // The flags must still name the space the symbol was entered under, or the wrong index is
  // searched.
  SymbolIndex &index = ctx.symIndex[spaceIndex(sym->flags)];
  uint32_t h = SymbolIndex::hash(sym->s_name);
  // A symbol hidden by a newer one of its name has no index entry to remove.
  if (index.find(sym->s_name, h) == sym) {
    index.erase(sym->s_name, h);
    // The newest other entry of the same name and space is found again.
    for (size_t i = ctx.entered.size(); i-- > 0;) {
      Symbol *s = ctx.entered[i];
      if (entryAt(ctx, i) && spaceIndex(s->flags) == spaceIndex(sym->flags) &&
          std::strcmp(s->s_name, sym->s_name) == 0) {
        index.set(s, h);
        break;
      }
    }
  }
}

void make_psect(AsmContext &ctx, Symbol *sym) {
  if (sym->inTable && !(sym->flags & SF_PSECT)) {
    // The flag decides the index, so the symbol leaves the old one before the flag changes and
    // enters the psect index after.
    sym_unlink(ctx, sym);
    sym->flags |= SF_PSECT;
    sym_insert(ctx, sym);
  }
  sym->flags |= SF_PSECT;
  if (sym->s_psect) return;
  ctx.psectPool.emplace_back();
  PsectPart *p = &ctx.psectPool.back();
  sym->s_psect = p;
  p->number = ctx.nextPsectNumber++;
  p->p_node.psect = sym;
  p->p_node.head = node_sentinel(ctx, sym);
  p->p_node.tail = node_sentinel(ctx, sym);
  // An empty list is its two sentinels linked to each other.
  p->p_node.head->next = p->p_node.tail;
  p->p_node.tail->prev = p->p_node.head;
  ctx.psects.push_back(sym);
}

Symbol *sym_findIn(AsmContext &ctx, const char *name, NameSpace space) {
  std::string_view n(name);
  return ctx.symIndex[spaceIndex(space)].find(n, SymbolIndex::hash(n));
}

Symbol *sym_find(AsmContext &ctx, const char *name) { return sym_findIn(ctx, name, NS_ORDINARY); }

Symbol *sym_lookup(AsmContext &ctx, std::string_view name, NameSpace space) {
  if (ctx.crossRef && space == NS_ORDINARY)
    std::fprintf(ctx.crossRef, "%.*s %lld\n", static_cast<int>(name.size()), name.data(),
                 static_cast<long long>(ctx.physLine));
  // One hash and one probe: a new name goes into the free slot the probe
  // ended at.
  uint32_t h = SymbolIndex::hash(name);
  SymbolIndex &index = ctx.symIndex[spaceIndex(space)];
  size_t slot = index.slotForEntry(name, h);
  if (Symbol *s = index.at(slot)) return s;
  // The count covers all name spaces and does not fall when a symbol is unlinked.
  if (ctx.symbolCount + 1 >= kSymbolBuckets) msg_fatal(309);
  Symbol *s = sym_alloc(ctx);
  ++ctx.symbolCount;
  s->s_name = cache_viewHashed(name.data(), name.size(), h);
  s->defFile = ctx.fileName;
  s->defLine = ctx.physLine;
  size_t len = name.size();
  if (len > ctx.longestName) ctx.longestName = len;
  if (space == NS_ORDINARY) {
    s->flags = SF_UNDEF;
    expr_setSymRef(s->value, s);
  } else {
    s->flags = space;
  }
  addEntry(ctx, s);
  index.fill(slot, s, h);
  // Must follow fill, since nothing may touch the index while the slot is held.
  if (space == NS_PSECT) make_psect(ctx, s);
  return s;
}

// The label is not entered in the table, so neither lookups nor walks meet it.
Symbol *sym_new_label(AsmContext &ctx) {
  Symbol *s = sym_alloc(ctx);
  s->labelNumber = ++ctx.nextLabelNumber;
  s->s_name = cache_sprintf("L%u", static_cast<unsigned>(s->labelNumber));
  expr_setSymRef(s->value, s);
  return s;
}

Symbol *sym_define_abs(AsmContext &ctx, const char *name, int64_t value) {
  // A symbol already entered is returned unchanged, and the value given is ignored.
  if (Symbol *old = sym_find(ctx, name)) return old;
  Symbol *s = sym_lookup(ctx, name, NS_ORDINARY);
  s->flags = (s->flags & ~SF_UNDEF) | SF_SET | SF_GLOBAL;
  // Replaces the reference to itself, set by the lookup, with a plain constant.
  s->value = ExprValue{};
  s->value.v_offs = value;
  s->refCount = 1;
  return s;
}

void sym_init(AsmContext &ctx) {
  ctx.entered.clear();
  ctx.entered.reserve(256);
  ctx.tableOrder.clear();
  ctx.tableOrderKnown = false;
  // Set before the lookups, which copy it into each new symbol's defFile.
  ctx.fileName = cache_string("(command line)");
  ctx.physLine = 0;
  Symbol *t = sym_lookup(ctx, "__TANDREL__", NS_ORDINARY);
  t->flags = (t->flags & ~SF_UNDEF) | SF_SET;
  t->value = ExprValue{};
  t->value.v_offs = 1;
  Symbol *abs = sym_lookup(ctx, "", NS_PSECT);
  if (abs == nullptr) msg(781);
  abs->flags |= SF_ABS | SF_OVRLD | SF_GLOBAL;
  abs->value = ExprValue{};
  ctx.defaultPsect = abs;
  ctx.currentPsect = abs;
  ctx.fileName = "";
}

namespace {
// The entries that `keep` accepts (all without it) in the table's order.
// One key per entry: the bucket in the high half, the entry's place
// reversed in the low half.  Every key differs, so the order is the same on
// every run, and the entries of a part of the table keep their order.
void tableOrder(const AsmContext &ctx, bool (*keep)(const Symbol *), std::vector<Symbol *> &out) {
  std::vector<uint64_t> keys;
  keys.reserve(ctx.entered.size());
  for (size_t i = 0; i < ctx.entered.size(); ++i)
    if (entryAt(ctx, i) && (!keep || keep(ctx.entered[i])))
      keys.push_back(static_cast<uint64_t>(sym_bucket(ctx.entered[i]->s_name)) << 32 | (UINT32_MAX - i));
  std::sort(keys.begin(), keys.end());
  out.resize(keys.size());
  // The cast drops the bucket and the subtraction restores the place. Place 2 is stored as
  // UINT32_MAX - 2, so within a bucket newer entries come first.
  for (size_t k = 0; k < keys.size(); ++k) out[k] = ctx.entered[UINT32_MAX - static_cast<uint32_t>(keys[k])];
}
}  // namespace

const std::vector<Symbol *> &sym_walk(AsmContext &ctx) {
  if (!ctx.tableOrderKnown) {
    tableOrder(ctx, nullptr, ctx.tableOrder);
    ctx.tableOrderKnown = true;
  }
  return ctx.tableOrder;
}

std::vector<Symbol *> sym_walkWhere(AsmContext &ctx, bool (*keep)(const Symbol *)) {
  // Filters the known order if there is one; otherwise only the accepted entries are sorted, and
  // the kept order stays unbuilt.
  if (ctx.tableOrderKnown) {
    std::vector<Symbol *> some;
    for (Symbol *s : ctx.tableOrder)
      if (keep(s)) some.push_back(s);
    return some;
  }
  std::vector<Symbol *> some;
  tableOrder(ctx, keep, some);
  return some;
}

std::vector<Symbol *> sym_sorted(AsmContext &ctx) {
  // A copy, so that sorting by name leaves the kept table order alone.
  std::vector<Symbol *> all = sym_walk(ctx);
  std::sort(all.begin(), all.end(), [](const Symbol *a, const Symbol *b) {
    int c = std::strcmp(a->s_name, b->s_name);
    return c != 0 ? c < 0 : a->serial < b->serial;
  });
  return all;
}

std::vector<Symbol *> number_psects(AsmContext &ctx) {
  std::vector<Symbol *> v = ctx.psects;
  for (Symbol *p : v) {
    // A psect without "with" has depth 1. If A is with B and B with C, the depths are 3, 2 and 1,
    // and the result lists A, B, C.
    uint32_t depth = 1;
    for (Symbol *w = p->s_psect->with; w; w = w->s_psect ? w->s_psect->with : nullptr) {
      if (w == p) {
        msg(783);
        break;
      }
      if (++depth > v.size()) break;  // a cycle that does not pass through p
    }
    p->s_psect->depth = depth;
  }
  std::sort(v.begin(), v.end(), [](const Symbol *a, const Symbol *b) {
    if (a->s_psect->depth != b->s_psect->depth) return a->s_psect->depth > b->s_psect->depth;
    // At equal depth the newer psect comes first.
    return a->serial > b->serial;
  });
  return v;
}
