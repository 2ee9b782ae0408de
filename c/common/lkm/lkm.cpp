// The LKM model: the tables of one linked program, their adders with the
// checks each record passes, the queries, and the address ranges of a
// function across the split chains of its psects.  The map file that
// carries the model is in lkm_file.cpp.
#include "c/common/lkm/lkm.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "c/common/lkm/lkm_private.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/skiplist.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

LkmState g_state;

// Psects by name, each name's psects in object-file order: the search for
// the psect of a symbol and the linking of split chains use it.  Rebuilt
// after psects were added.
std::unordered_map<std::string_view, std::vector<LkmPsect *>> g_byName;
bool g_byNameValid = false;

const char *kNone = "-";

bool empty(const char *s) { return s == nullptr || *s == '\0'; }
const char *intern(const char *s) { return cache_string(s ? s : ""); }
const char *internOrNone(const char *s) { return s ? cache_string(s) : nullptr; }

// A zeroed record of the model, from the model's blocks (a record is never
// freed on its own: the blocks go with the model).
template <class T> T *newRecord() {
  constexpr size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  static_assert(alignof(T) <= kAlign, "records fit the blocks' alignment");
  constexpr size_t size = (sizeof(T) + kAlign - 1) / kAlign * kAlign;
  constexpr size_t kBlock = 8192;
  if (g_state.blockLeft < size) {
    // Blocks are zeroed when made, records are never handed out twice.
    g_state.blocks.push_back(std::unique_ptr<char[]>(new char[kBlock]()));
    g_state.blockNext = g_state.blocks.back().get();
    g_state.blockLeft = kBlock;
  }
  char *p = g_state.blockNext;
  g_state.blockNext += size;
  g_state.blockLeft -= size;
  return reinterpret_cast<T *>(p);
}

SkipList *newTable() {
  return skiplist_new(hash_strHash, hash_strCompare, skiplist_defaultKeyText);
}

// The values of a skip list, in its order; an empty vector for none.
Vector *values(SkipList *t) { return t ? skiplist_values(t) : vec_new(); }

// False (after the consistency check) while there is no model.
bool modelReady() {
  DB_CHECK_TEXT(g_state.initialised, "lkm_initialised");
  return g_state.initialised;
}

void freeSkipValues(SkipList *t, void (*freeValue)(void *)) {
  if (t == nullptr) return;
  Vector *v = skiplist_values(t);
  for (uint32_t i = 0; i < vec_size(v); i++) freeValue(vec_elementAt(v, i));
  vec_destroy(v);
  skiplist_destroy(t);
}

// The records themselves are in the model's blocks; these free what a
// record holds.
void freePsectTable(void *p) { skiplist_destroy(static_cast<SkipList *>(p)); }
void freeLineList(void *p) { vec_destroy(static_cast<LkmLineList *>(p)->lkmll_lines); }
void freeUnused(void *p) { lkm_free_ranges(static_cast<LkmUnused *>(p)->lkmun_ranges); }
void freeNote(void *p) { free(static_cast<LkmNote *>(p)->lkmnp_data); }
void freeVectorOf(Vector *v) {
  if (v == nullptr) return;
  for (uint32_t i = 0; i < vec_size(v); i++) free(vec_elementAt(v, i));
  vec_destroy(v);
}

uint64_t deltaOf(const LkmPsect *p) { return p->lkmps_delta ? p->lkmps_delta : 1; }

const std::unordered_map<std::string_view, std::vector<LkmPsect *>> &psectsByName() {
  if (!g_byNameValid) {
    g_byName.clear();
    if (g_state.psects) {
      Vector *objs = skiplist_values(g_state.psects);
      for (uint32_t i = 0; i < vec_size(objs); i++) {
        Vector *ps = skiplist_values(static_cast<SkipList *>(vec_elementAt(objs, i)));
        for (uint32_t j = 0; j < vec_size(ps); j++) {
          auto *p = static_cast<LkmPsect *>(vec_elementAt(ps, j));
          g_byName[p->lkmps_name].push_back(p);
        }
        vec_destroy(ps);
      }
      vec_destroy(objs);
    }
    g_byNameValid = true;
  }
  return g_byName;
}

// The psect that holds a symbol: among the psects named by its psect field,
// in object-file order, the first with link <= value / delta <= link + length.
LkmPsect *lkm_psect_of_symbol(const LkmSymbol *sym) {
  if (sym == nullptr || sym->lkmsym_psect == nullptr) return nullptr;
  const auto &index = psectsByName();
  auto it = index.find(sym->lkmsym_psect);
  if (it == index.end()) return nullptr;
  for (LkmPsect *p : it->second) {
    uint64_t unit = sym->lkmsym_value / deltaOf(p);
    if (unit >= p->lkmps_link && unit - p->lkmps_link <= p->lkmps_length) return p;
  }
  return nullptr;
}

// Links the split chains: each split not yet linked goes into the first
// object file (in table order) that holds both its parent and its child,
// the child directly after the parent.  Splits are taken in the order
// added, so a later split of a parent stands before the earlier ones.
// (Which object file takes a split does not depend on the order in which
// the splits are visited, so walking the splits once, each through the
// object files that hold its parent, gives the chains of walking every
// object file over every split, without the product of the two.)
void linkSplits() {
  if (!g_state.splitsChanged) return;
  const auto &index = psectsByName();
  for (uint32_t i = 0; i < vec_size(g_state.splits); i++) {
    auto *s = static_cast<LkmSplit *>(vec_elementAt(g_state.splits, i));
    if (s->lkmsp_linked || strcmp(s->lkmsp_parent, s->lkmsp_child) == 0) continue;
    auto it = index.find(s->lkmsp_parent);
    if (it == index.end()) continue;
    for (LkmPsect *parent : it->second) {
      auto *table = static_cast<SkipList *>(skiplist_lookup(g_state.psects, parent->lkmps_obj));
      auto *child = table ? static_cast<LkmPsect *>(skiplist_lookup(table, s->lkmsp_child)) : nullptr;
      if (child == nullptr) continue;
      // A psect stands in one chain once: a child that already has a place
      // (a split repeated, or a child split from two parents) is not moved,
      // which also keeps every chain free of cycles.
      s->lkmsp_linked = 1;
      if (child == parent || child->lkmps_prev != nullptr) break;
      child->lkmps_next = parent->lkmps_next;
      parent->lkmps_next = child;
      child->lkmps_prev = parent;
      if (child->lkmps_next) child->lkmps_next->lkmps_prev = child;
      s->lkmsp_linked = 1;
      break;
    }
  }
  g_state.splitsChanged = false;
}

int lineSlotCompare(const void *a, const void *b) {
  return lkm_line_compare(*static_cast<LkmLine *const *>(a), *static_cast<LkmLine *const *>(b));
}

void sortLineList(LkmLineList *ll) {
  if (ll->lkmll_sorted) return;
  vec_sort(ll->lkmll_lines, lineSlotCompare);
  ll->lkmll_sorted = 1;
}

}  // namespace

LkmState &lkm_state() { return g_state; }

// ---- interning ----------------------------------------------------------------

// Interned strings live until the program exits, so a remembered one stays
// good; null stays none.
const char *LkmInternMemo::get(unsigned field, const char *s) {
  if (s == nullptr) return nullptr;
  const char *&last = text[field];
  if (last != nullptr && (last == s || strcmp(last, s) == 0)) return last;
  last = cache_string(s);
  return last;
}

// ---- the symbol table ---------------------------------------------------------

size_t LkmSymbolTable::probe(const char *label, uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = (hash * 0x9E3779B97F4A7C15ull) >> 32 & mask;; i = (i + 1) & mask) {
    const Entry &e = slots_[i];
    if (e.label == nullptr || (e.hash == hash && strcmp(e.label, label) == 0)) return i;
  }
}

void LkmSymbolTable::grow() {
  std::vector<Entry> old(slots_.empty() ? 256 : slots_.size() * 2, Entry{nullptr, 0, nullptr});
  old.swap(slots_);
  for (const Entry &e : old)
    if (e.label != nullptr) slots_[probe(e.label, e.hash)] = e;
}

LkmSymbol *LkmSymbolTable::find(const char *label) const {
  if (used_ == 0) return nullptr;
  const Entry &e = slots_[probe(label, hash_strHash(label))];
  return e.label != nullptr ? e.symbol : nullptr;
}

bool LkmSymbolTable::add(const char *label, LkmSymbol *symbol) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  uint32_t hash = hash_strHash(label);
  Entry &e = slots_[probe(label, hash)];
  if (e.label != nullptr) return false;
  e = Entry{label, hash, symbol};
  ++used_;
  entries_.push_back(e);
  sorted_ = false;
  return true;
}

const std::vector<LkmSymbol *> &LkmSymbolTable::ordered() {
  if (!sorted_) {
    std::sort(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) {
      return a.hash != b.hash ? a.hash < b.hash : strcmp(a.label, b.label) < 0;
    });
    ordered_.clear();
    ordered_.reserve(entries_.size());
    for (const Entry &e : entries_) ordered_.push_back(e.symbol);
    sorted_ = true;
  }
  return ordered_;
}

void LkmSymbolTable::clear() {
  slots_.clear();
  used_ = 0;
  entries_.clear();
  ordered_.clear();
  sorted_ = true;
}

void lkm_error(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *text = safe_vsprintf(format, ap);
  va_end(ap);
  if (g_state.lkm_fp)
    msg(1437, text);
  else
    msg_noline(1437, text);
  free(text);
}

// ---- model life ---------------------------------------------------------------

void lkm_init() {
  lkm_free();
  g_state.psects = newTable();
  g_state.unused = newTable();
  g_state.lines = newTable();
  g_state.symbols.clear();
  g_state.splits = vec_new();
  g_state.dabs = newTable();
  g_state.unnamedDabs = vec_new();
  g_state.segments = newTable();
  g_state.notes = newTable();
  g_state.splitsChanged = false;
  g_state.psectCount = 0;
  g_state.initialised = true;
  g_byName.clear();
  g_byNameValid = false;
}

void lkm_free() {
  // A failed read leaves the tables in place with the model marked not
  // initialised; they go here all the same.
  freeSkipValues(g_state.psects, freePsectTable);
  freeSkipValues(g_state.unused, freeUnused);
  freeSkipValues(g_state.lines, freeLineList);
  g_state.symbols.clear();
  vec_destroy(g_state.splits);
  skiplist_destroy(g_state.dabs);
  vec_destroy(g_state.unnamedDabs);
  skiplist_destroy(g_state.segments);
  freeSkipValues(g_state.notes, freeNote);
  g_state.blocks.clear();
  g_state.blockNext = nullptr;
  g_state.blockLeft = 0;
  g_state.psects = g_state.unused = g_state.lines = nullptr;
  g_state.dabs = g_state.segments = g_state.notes = nullptr;
  g_state.splits = g_state.unnamedDabs = nullptr;
  g_state.lkm_currtoks.clear();
  g_state.initialised = false;
  g_state.psectCount = 0;
  g_state.memo = LkmInternMemo{};
  g_byName.clear();
  g_byNameValid = false;
}

int lkm_initialised() { return g_state.initialised ? 1 : 0; }

// ---- adders ---------------------------------------------------------------------

// The public adders intern their strings and hand them to the reader's
// adders, which hold the checks.  Interning keeps a null as none, so a
// check for an empty text sees what the caller gave.
LkmPsect *lkm_add_psect(const char *obj, const char *name, const char *cls, uint32_t space,
                        uint64_t link, uint64_t load, uint64_t length, uint32_t delta) {
  if (!modelReady()) return nullptr;
  return lkm_addPsectInterned(internOrNone(obj), internOrNone(name), internOrNone(cls), space, link, load,
                              length, delta);
}

LkmPsect *lkm_addPsectInterned(const char *obj, const char *name, const char *cls, uint32_t space,
                               uint64_t link, uint64_t load, uint64_t length, uint32_t delta) {
  if (!modelReady()) return nullptr;
  if (empty(name)) lkm_error("psect name is NULL or an empty string");
  if (empty(obj)) lkm_error("psect object file name is NULL or an empty string");
  if (name == nullptr) name = intern(name);
  if (obj == nullptr) obj = intern(obj);
  auto *table = static_cast<SkipList *>(skiplist_lookup(g_state.psects, obj));
  if (table == nullptr) {
    table = newTable();
    skiplist_insert(g_state.psects, const_cast<char *>(obj), table);
  }
  // Made whole, then entered (an insertion that finds the name leaves the
  // table as it is); the checks of its fields follow.
  auto *p = newRecord<LkmPsect>();
  p->lkmps_obj = obj;
  p->lkmps_name = name;
  p->lkmps_class = cls != nullptr ? cls : intern(kNone);
  p->lkmps_space = space;
  p->lkmps_link = link;
  p->lkmps_load = load;
  p->lkmps_length = length;
  p->lkmps_delta = delta;
  if (!skiplist_insert(table, const_cast<char *>(name), p)) {
    lkm_error("psect (%s) from object file \"%s\" already defined", name, obj);
    return nullptr;
  }
  if (cls != nullptr && *cls == '\0') lkm_error("psect's class name is an empty string");
  if (length == 0) lkm_error("psect with a zero length");
  if (delta == 0) lkm_error("psect with a zero delta");
  g_state.psectCount++;
  g_byNameValid = false;
  return p;
}

LkmUnused *lkm_add_unused(const char *cls, uint32_t delta, uint64_t lo, uint64_t hi) {
  if (!modelReady()) return nullptr;
  return lkm_addUnusedInterned(internOrNone(cls), delta, lo, hi);
}

LkmUnused *lkm_addUnusedInterned(const char *cls, uint32_t delta, uint64_t lo, uint64_t hi) {
  if (!modelReady()) return nullptr;
  if (empty(cls)) {
    lkm_error("unused memory in a class with a NULL name or empty string");
    return nullptr;
  }
  if (hi < lo)
    lkm_error("unused memory low address (0x%llX) is > high address (0x%llX)",
              static_cast<unsigned long long>(lo), static_cast<unsigned long long>(hi));
  if (delta == 0) lkm_error("unused memory range with a delta of 0");
  auto *u = static_cast<LkmUnused *>(skiplist_lookup(g_state.unused, cls));
  if (u == nullptr) {
    u = newRecord<LkmUnused>();
    u->lkmun_class = cls;
    u->lkmun_delta = delta;
    u->lkmun_ranges = vec_new();
    skiplist_insert(g_state.unused, const_cast<char *>(cls), u);
  }
  auto *r = static_cast<AddressRange *>(safe_calloc(sizeof(AddressRange)));
  r->lo = lo;
  r->hi = hi;
  vec_add(u->lkmun_ranges, r);
  return u;
}

LkmLine *lkm_add_line(const char *obj, const char *file, uint64_t line, uint64_t addr,
                      const char *psect, const char *cls) {
  if (!modelReady()) return nullptr;
  LkmInternMemo &m = g_state.memo;
  return lkm_addLineInterned(m.get(m.LineObj, obj), m.get(m.LineFile, file), line, addr,
                             m.get(m.LinePsect, psect), m.get(m.LineClass, cls));
}

LkmLine *lkm_addLineInterned(const char *obj, const char *file, uint64_t line, uint64_t addr,
                             const char *psect, const char *cls) {
  if (!modelReady()) return nullptr;
  const char *complaint = empty(obj)     ? "no object file defined for the line"
                          : empty(file)  ? "no source file defined for the line"
                          : empty(psect) ? "no psect defined for the line"
                          : empty(cls)   ? "no class defined for the line"
                          : line == 0    ? "zero line number"
                                         : nullptr;
  if (complaint) {
    lkm_error("%s", complaint);
    return nullptr;
  }
  auto *ll = static_cast<LkmLineList *>(skiplist_lookup(g_state.lines, obj));
  if (ll == nullptr) {
    ll = newRecord<LkmLineList>();
    ll->lkmll_obj = obj;
    ll->lkmll_lines = vec_new();
    skiplist_insert(g_state.lines, const_cast<char *>(obj), ll);
  }
  ll->lkmll_sorted = 0;
  auto *l = newRecord<LkmLine>();
  l->lkmln_obj = obj;
  l->lkmln_file = file;
  l->lkmln_line = line;
  l->lkmln_addr = addr;
  l->lkmln_psect = psect;
  l->lkmln_class = cls;
  vec_add(ll->lkmll_lines, l);
  return l;
}

LkmSymbol *lkm_add_symbol(const char *label, uint64_t value, int64_t adjust, const char *cls,
                          uint32_t space, const char *psect, const char *obj) {
  if (!modelReady()) return nullptr;
  if (empty(label)) {
    lkm_error("symbol name is NULL or an empty string");
    return nullptr;
  }
  LkmInternMemo &m = g_state.memo;
  return lkm_addSymbolInterned(intern(label), value, adjust, m.get(m.SymClass, cls), space,
                               m.get(m.SymPsect, psect), m.get(m.SymObj, obj));
}

LkmSymbol *lkm_addSymbolInterned(const char *label, uint64_t value, int64_t adjust, const char *cls,
                                 uint32_t space, const char *psect, const char *obj) {
  if (!modelReady()) return nullptr;
  if (empty(label)) {
    lkm_error("symbol name is NULL or an empty string");
    return nullptr;
  }
  // Made whole, then entered; the checks of its fields follow.
  auto *s = newRecord<LkmSymbol>();
  s->lkmsym_label = label;
  s->lkmsym_value = value;
  s->lkmsym_adjust = adjust;
  s->lkmsym_class = cls != nullptr ? cls : intern(kNone);
  s->lkmsym_space = space;
  s->lkmsym_psect = psect != nullptr ? psect : intern(kNone);
  s->lkmsym_obj = obj != nullptr ? obj : intern(kNone);
  if (!g_state.symbols.add(label, s)) {
    lkm_error("symbol with the same name (%s) already in the table", label);
    return nullptr;
  }
  if (cls != nullptr && *cls == '\0') lkm_error("symbol's (%s) linker class is an empty string", label);
  if (psect != nullptr && *psect == '\0') lkm_error("symbol's (%s) psect is an empty string", label);
  if (obj != nullptr && *obj == '\0') lkm_error("symbol's (%s) object file name is an empty string", label);
  return s;
}

void lkm_add_split(const char *parent, const char *child) {
  if (!modelReady()) return;
  lkm_addSplitInterned(internOrNone(parent), internOrNone(child));
}

void lkm_addSplitInterned(const char *parent, const char *child) {
  if (!modelReady()) return;
  if (empty(parent)) {
    lkm_error("parent of a psect split is NULL or an empty string");
    return;
  }
  if (empty(child)) {
    lkm_error("child of a psect split is NULL or an empty string");
    return;
  }
  auto *s = newRecord<LkmSplit>();
  s->lkmsp_parent = parent;
  s->lkmsp_child = child;
  vec_add(g_state.splits, s);
  g_state.splitsChanged = true;
}

void lkm_add_dabs(const char *name, uint32_t space, uint64_t addr, uint32_t size) {
  if (!modelReady()) return;
  lkm_addDabsInterned(internOrNone(name), space, addr, size);
}

void lkm_addDabsInterned(const char *name, uint32_t space, uint64_t addr, uint32_t size) {
  if (!modelReady()) return;
  if (name == nullptr)
    name = intern(kNone);
  else if (*name == '\0')
    lkm_error("dabs label is an empty string");
  bool unnamed = strcmp(name, kNone) == 0;
  if (!unnamed && skiplist_haskey(g_state.dabs, name)) return;
  auto *d = newRecord<LkmDabs>();
  d->lkmdabs_name = name;
  d->lkmdabs_space = space;
  d->lkmdabs_addr = addr;
  d->lkmdabs_size = size;
  if (unnamed)
    vec_add(g_state.unnamedDabs, d);
  else
    skiplist_insert(g_state.dabs, const_cast<char *>(name), d);
}

LkmSegment *lkm_add_segment(const char *name, uint32_t space, uint64_t link, uint64_t file,
                            uint32_t size, uint32_t delta) {
  // The interned form checks the model and the name.
  return lkm_addSegmentInterned(empty(name) ? name : intern(name), space, link, file, size, delta);
}

LkmSegment *lkm_addSegmentInterned(const char *name, uint32_t space, uint64_t link, uint64_t file,
                                   uint32_t size, uint32_t delta) {
  if (!modelReady()) return nullptr;
  if (empty(name)) {
    lkm_error("segment name is NULL or an empty string");
    return nullptr;
  }
  if (skiplist_haskey(g_state.segments, name)) {
    lkm_error("segment (%s) already defined", name);
    return nullptr;
  }
  if (delta == 0) lkm_error("segment (%s) has a zero delta", name);
  auto *s = newRecord<LkmSegment>();
  s->lkmseg_name = name;
  s->lkmseg_space = space;
  s->lkmseg_link = link;
  s->lkmseg_file = file;
  s->lkmseg_size = size;
  s->lkmseg_delta = delta;
  skiplist_insert(g_state.segments, const_cast<char *>(name), s);
  return s;
}

void lkm_append_note(const char *name, uint32_t count, const uint8_t *bytes) {
  if (!modelReady()) return;
  DB_CHECK_TEXT(!empty(name), "name != NULL && *name");
  DB_CHECK_TEXT(count != 0, "count != 0");
  if (empty(name) || count == 0 || bytes == nullptr) return;
  TRACE_ENTER("lkm_append_note", "%s,%u bytes", name, count);
  name = intern(name);
  auto *np = static_cast<LkmNote *>(skiplist_lookup(g_state.notes, name));
  if (np == nullptr) {
    np = newRecord<LkmNote>();
    np->lkmnp_name = name;
    skiplist_insert(g_state.notes, const_cast<char *>(name), np);
  }
  uint64_t need = static_cast<uint64_t>(np->lkmnp_length) + count;
  if (need > UINT32_MAX) {
    msg_fatal(296);  // a note longer than its 32-bit length can count
    msg_exit(1);
  }
  if (need > np->lkmnp_capacity) {
    // Doubling keeps a note built from many small rows linear.
    uint64_t cap = np->lkmnp_capacity ? np->lkmnp_capacity : 16;
    while (cap < need) cap *= 2;
    if (cap > UINT32_MAX) cap = UINT32_MAX;
    auto *grown = static_cast<uint8_t *>(safe_calloc(static_cast<uint32_t>(cap)));
    if (np->lkmnp_length) memcpy(grown, np->lkmnp_data, np->lkmnp_length);
    free(np->lkmnp_data);
    np->lkmnp_data = grown;
    np->lkmnp_capacity = static_cast<uint32_t>(cap);
  }
  memcpy(np->lkmnp_data + np->lkmnp_length, bytes, count);
  np->lkmnp_length += count;
  if (kvdebug_flags() & KVDEBUG_TRACE) {
    trace_hexdump("data", bytes, count, 16, 1, __FILE__, __LINE__);
    trace_hexdump("np->lkmnp_data", np->lkmnp_data, np->lkmnp_length, 16, 1, __FILE__, __LINE__);
  }
  TRACE_EXIT("lkm_append_note", "%s", "");
}

// ---- queries ---------------------------------------------------------------------

Vector *lkm_psects() {
  Vector *out = vec_new();
  if (!g_state.initialised) return out;
  Vector *objs = skiplist_values(g_state.psects);
  for (uint32_t i = 0; i < vec_size(objs); i++) {
    Vector *ps = skiplist_values(static_cast<SkipList *>(vec_elementAt(objs, i)));
    vec_addAll(out, ps);
    vec_destroy(ps);
  }
  vec_destroy(objs);
  return out;
}

LkmPsect *lkm_find_psect(const char *obj, const char *name) {
  if (!g_state.initialised || obj == nullptr || name == nullptr) return nullptr;
  auto *table = static_cast<SkipList *>(skiplist_lookup(g_state.psects, obj));
  return table ? static_cast<LkmPsect *>(skiplist_lookup(table, name)) : nullptr;
}

Vector *lkm_unused() { return g_state.initialised ? values(g_state.unused) : vec_new(); }

LkmUnused *lkm_find_unused(const char *cls) {
  if (!g_state.initialised || cls == nullptr) return nullptr;
  return static_cast<LkmUnused *>(skiplist_lookup(g_state.unused, cls));
}

Vector *lkm_line_objects() {
  return g_state.initialised ? skiplist_keys(g_state.lines) : vec_new();
}

Vector *lkm_lines_of_object(const char *obj) {
  if (!g_state.initialised || obj == nullptr) return vec_new();
  auto *ll = static_cast<LkmLineList *>(skiplist_lookup(g_state.lines, obj));
  if (ll == nullptr) return vec_new();
  sortLineList(ll);
  return vec_copy(ll->lkmll_lines);
}

void lkm_sort_lines() {
  if (!g_state.initialised) return;
  Vector *lists = skiplist_values(g_state.lines);
  for (uint32_t i = 0; i < vec_size(lists); i++)
    sortLineList(static_cast<LkmLineList *>(vec_elementAt(lists, i)));
  vec_destroy(lists);
}

int lkm_line_compare(const LkmLine *a, const LkmLine *b) {
  DB_CHECK_TEXT(strcmp(a->lkmln_obj, b->lkmln_obj) == 0, "lkmln_obj");
  if (a->lkmln_addr != b->lkmln_addr) return a->lkmln_addr < b->lkmln_addr ? -1 : 1;
  int c = strcmp(a->lkmln_file, b->lkmln_file);
  if (c) return c;
  if (a->lkmln_line != b->lkmln_line) return a->lkmln_line < b->lkmln_line ? -1 : 1;
  return strcmp(a->lkmln_psect, b->lkmln_psect);
}

LkmSymbol *lkm_find_symbol(const char *label) {
  if (!g_state.initialised || label == nullptr) return nullptr;
  return g_state.symbols.find(label);
}

Vector *lkm_symbols() {
  if (!g_state.initialised) return vec_new();
  const std::vector<LkmSymbol *> &all = g_state.symbols.ordered();
  Vector *v = vec_newSized(static_cast<uint32_t>(all.size()));
  for (LkmSymbol *s : all) vec_add(v, s);
  return v;
}

Vector *lkm_splits() { return g_state.initialised ? vec_copy(g_state.splits) : vec_new(); }

Vector *lkm_dabs() {
  if (!g_state.initialised) return vec_new();
  Vector *out = vec_copy(g_state.unnamedDabs);
  Vector *named = skiplist_values(g_state.dabs);
  vec_addAll(out, named);
  vec_destroy(named);
  return out;
}

LkmDabs *lkm_find_dabs(const char *label) {
  if (!g_state.initialised || label == nullptr) return nullptr;
  return static_cast<LkmDabs *>(skiplist_lookup(g_state.dabs, label));
}

LkmSegment *lkm_find_segment(const char *name) {
  if (!g_state.initialised || name == nullptr) return nullptr;
  return static_cast<LkmSegment *>(skiplist_lookup(g_state.segments, name));
}

Vector *lkm_segments() { return g_state.initialised ? values(g_state.segments) : vec_new(); }

LkmNote *lkm_find_note(const char *name) {
  if (!g_state.initialised || name == nullptr) return nullptr;
  return static_cast<LkmNote *>(skiplist_lookup(g_state.notes, name));
}

Vector *lkm_notes() { return g_state.initialised ? values(g_state.notes) : vec_new(); }

// ---- function ranges ---------------------------------------------------------------

void lkm_add_range(Vector *ranges, uint64_t lo, uint64_t hi) {
  DB_CHECK_TEXT(lo <= hi, "lo <= hi");
  // A reversed range has no size; it is not kept, so that sizes never wrap.
  if (ranges == nullptr || lo > hi) return;
  auto *r = static_cast<AddressRange *>(safe_calloc(sizeof(AddressRange)));
  r->lo = lo;
  r->hi = hi;
  vec_add(ranges, r);
}

Vector *lkm_function_ranges(const char *label) {
  Vector *ranges = vec_new();
  if (label == nullptr || !g_state.initialised) return ranges;
  LkmSymbol *entry = lkm_find_symbol(label);
  if (entry == nullptr) return ranges;
  LkmPsect *p = lkm_psect_of_symbol(entry);
  if (p == nullptr) {
    lkm_add_range(ranges, 0, 0);
    return ranges;
  }
  const std::string endLabel = std::string("__end_of") + label;  // looked up, not kept
  LkmSymbol *endSym = lkm_find_symbol(endLabel.c_str());
  if (endSym == nullptr) return ranges;
  LkmPsect *e = lkm_psect_of_symbol(endSym);
  DB_CHECK_TEXT(e != nullptr, "end_psect != NULL");
  if (e == nullptr) return ranges;

  uint64_t lo = entry->lkmsym_value / deltaOf(p);
  if (e == p) {
    uint64_t end = endSym->lkmsym_value / deltaOf(p);
    uint64_t hi = (end != lo && endSym->lkmsym_value >= deltaOf(p)) ? end - 1 : end;
    lkm_add_range(ranges, lo, hi);
    return ranges;
  }
  linkSplits();
  if (p->lkmps_length) lkm_add_range(ranges, lo, p->lkmps_link + p->lkmps_length - 1);
  // The walk is bounded by the number of psects, so that chains damaged by
  // contradictory splits in a read file cannot make it go round for ever.
  uint32_t steps = 0;
  LkmPsect *q = p->lkmps_next;
  for (; q != nullptr && q != e && steps < g_state.psectCount; q = q->lkmps_next, steps++)
    if (q->lkmps_length) lkm_add_range(ranges, q->lkmps_link, q->lkmps_link + q->lkmps_length - 1);
  DB_CHECK_TEXT(q == e, "psect == end_psect");
  uint64_t end = endSym->lkmsym_value / deltaOf(e);
  uint64_t hi = (end != e->lkmps_link && endSym->lkmsym_value >= deltaOf(e)) ? end - 1 : end;
  lkm_add_range(ranges, e->lkmps_link, hi);
  return ranges;
}

uint64_t lkm_ranges_size(const Vector *ranges) {
  uint64_t total = 0;
  for (uint32_t i = 0; ranges && i < vec_size(ranges); i++) {
    auto *r = static_cast<const AddressRange *>(vec_elementAt(ranges, i));
    total += r->hi - r->lo + 1;
  }
  return total;
}

uint64_t lkm_function_size(const char *label) {
  Vector *r = lkm_function_ranges(label);
  uint64_t size = lkm_ranges_size(r);
  lkm_free_ranges(r);
  return size;
}

void lkm_free_ranges(Vector *ranges) { freeVectorOf(ranges); }
