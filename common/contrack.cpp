// Container tracking: records, master lists and the exit-time reports
// (see contrack.h).
#include "common/contrack.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/safealloc.h"
#include "common/vector.h"

namespace {

struct KindState {
  bool tracking;
  Vector *master;
};

KindState vectors, tables, skiplists;
ContrackTraceWriter trace_writer;

KindState &state_of(ContrackKind kind) {
  switch (kind) {
    case CONTRACK_VECTOR: return vectors;
    case CONTRACK_HASH: return tables;
    default: return skiplists;
  }
}

ContainerDebugRecord *new_record(void *container, const char *file, int line) {
  auto *r = (ContainerDebugRecord *)safe_calloc(sizeof(ContainerDebugRecord));
  r->container = container;
  r->flags = CDR_ALIVE;
  r->file = file;
  r->line = (uint32_t)line;
  return r;
}

// The hash-table and skip-list master lists are made by their first tracked
// creation, so with vector tracking on they are tracked vectors themselves.
void enter(KindState &k, ContainerDebugRecord *r) {
  if (!k.master) k.master = vec_new();
  vec_add(k.master, r);
  r->flags |= CDR_LISTED;
}

// One line of a report through the trace writer.
void emit(int line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void emit(int line, const char *format, ...) {
  if (!trace_writer) return;
  va_list ap, aq;
  va_start(ap, format);
  va_copy(aq, ap);
  char small[256];
  int n = vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(aq);
    return;
  }
  if ((size_t)n < sizeof small) {
    va_end(aq);
    trace_writer(__FILE__, line, small);
    return;
  }
  std::string big((size_t)n + 1, '\0');
  vsnprintf(big.data(), big.size(), format, aq);
  va_end(aq);
  trace_writer(__FILE__, line, big.c_str());
}

char yn(uint32_t flags, uint32_t bit) { return (flags & bit) ? 'Y' : 'n'; }

const ContainerDebugRecord *rec(const void *slot) {
  return *(const ContainerDebugRecord *const *)slot;
}

// Ties end with the record address, higher first.
int by_address(const ContainerDebugRecord *a, const ContainerDebugRecord *b) {
  return a > b ? -1 : a < b ? 1 : 0;
}

template <class T> int desc(T a, T b) { return a > b ? -1 : a < b ? 1 : 0; }

int hash_order(const void *pa, const void *pb) {
  const ContainerDebugRecord *a = rec(pa), *b = rec(pb);
  if (int c = desc(a->clashes, b->clashes)) return c;
  return by_address(a, b);
}

int skiplist_order(const void *pa, const void *pb) {
  const ContainerDebugRecord *a = rec(pa), *b = rec(pb);
  if (int c = desc(a->clashes, b->clashes)) return c;
  if (int c = desc(a->inserts, b->inserts)) return c;
  if (int c = desc(a->maxCount, b->maxCount)) return c;
  return by_address(a, b);
}

int vector_order(const void *pa, const void *pb) {
  const ContainerDebugRecord *a = rec(pa), *b = rec(pb);
  if (int c = desc(a->capacity, b->capacity)) return c;
  if (int c = -desc(a->maxCount, b->maxCount)) return c;
  if (int c = strcmp(a->file ? a->file : "", b->file ? b->file : "")) return c < 0 ? -1 : 1;
  if (int c = -desc(a->line, b->line)) return c;
  return by_address(a, b);
}

const char *file_of(const ContainerDebugRecord *r) { return r->file ? r->file : "(null)"; }

}  // namespace

void vec_setTracking(int on) {
  vectors.tracking = false;
  if (on) {
    vectors.master = vec_new();  // made while the flag is clear: untracked
    vectors.tracking = true;
  }
}

void hash_setTracking(int on) { tables.tracking = on != 0; }
void skiplist_setTracking(int on) { skiplists.tracking = on != 0; }
int vec_isTracking() { return vectors.tracking; }
int hash_isTracking() { return tables.tracking; }
int skiplist_isTracking() { return skiplists.tracking; }

ContainerDebugRecord *contrack_newVectorRecord(void *vec, const char *file, int line) {
  ContainerDebugRecord *r = new_record(vec, file, line);
  if (vectors.master) {
    vec_add(vectors.master, r);
    r->flags |= CDR_LISTED;
  }
  return r;
}

ContainerDebugRecord *contrack_newHashRecord(void *table, uint32_t buckets,
                                             uint32_t flags, const char *file,
                                             int line) {
  ContainerDebugRecord *r = new_record(table, file, line);
  r->flags |= flags & (CDR_VOIDCMP | CDR_VOIDHASH);
  r->capacity = buckets;
  enter(tables, r);
  return r;
}

ContainerDebugRecord *contrack_newSkiplistRecord(void *list, uint32_t flags,
                                                 const char *file, int line) {
  ContainerDebugRecord *r = new_record(list, file, line);
  r->flags |= flags & (CDR_VOIDCMP | CDR_VOIDHASH);
  enter(skiplists, r);
  return r;
}

ContainerDebugRecord *contrack_copyRecord(const ContainerDebugRecord *src,
                                          void *container, const char *file,
                                          int line, ContrackKind kind, int enterIt) {
  auto *r = (ContainerDebugRecord *)safe_calloc(sizeof(ContainerDebugRecord));
  *r = *src;
  r->flags &= ~CDR_LISTED;
  r->container = container;
  r->file = file;
  r->line = (uint32_t)line;
  if (enterIt) {
    KindState &k = state_of(kind);
    if (kind == CONTRACK_VECTOR) {
      if (k.master) {
        vec_add(k.master, r);
        r->flags |= CDR_LISTED;
      }
    } else {
      enter(k, r);
    }
  }
  return r;
}

void contrack_bury(ContainerDebugRecord **record) {
  ContainerDebugRecord *r = *record;
  if (!r) return;
  r->flags &= ~CDR_ALIVE;
  if (!(r->flags & CDR_LISTED)) {
    free(r);
    *record = nullptr;
  }
}

Vector *contrack_masterList(ContrackKind kind) { return state_of(kind).master; }

void contrack_setTraceWriter(ContrackTraceWriter writer) { trace_writer = writer; }
int contrack_hasTraceWriter() { return trace_writer != nullptr; }
void contrack_trace(const char *source, int line, const char *text) {
  if (trace_writer) trace_writer(source, line, text);
}

void hash_printMasterList() {
  Vector *list = tables.master;
  if (!list) return;
  vec_sort(list, hash_order);
  emit(__LINE__, "# Hash Table Master List:");
  emit(__LINE__, "# ptr    file:line    max_util/capacity    max_usage/capacity    clashes    voidcmp    voidhash    alive");
  if (!vec_size(list)) emit(__LINE__, "# No hash tables were used");
  for (uint32_t i = 0; i < vec_size(list); i++) {
    auto *r = (const ContainerDebugRecord *)vec_elementAt(list, i);
    emit(__LINE__, "# %p    %s:%d    %u/%u    %u/%u    %u    %c    %c    %c",
         r->container, file_of(r), (int)r->line, r->maxUtil, r->capacity,
         r->maxCount, r->capacity, r->clashes, yn(r->flags, CDR_VOIDCMP),
         yn(r->flags, CDR_VOIDHASH), yn(r->flags, CDR_ALIVE));
  }
}

void skiplist_printMasterList() {
  Vector *list = skiplists.master;
  emit(__LINE__, "# Skiplist Master List:");
  if (!vec_size(list)) {
    emit(__LINE__, "# None.");
    return;
  }
  vec_sort(list, skiplist_order);
  emit(__LINE__, "# ptr    file:line    max_usage    clashes/inserts    max_chain    voidcmp    voidhash    alive");
  for (uint32_t i = 0; i < vec_size(list); i++) {
    auto *r = (const ContainerDebugRecord *)vec_elementAt(list, i);
    emit(__LINE__, "# %p    %s:%d    %u    %u/%u    %u    %c    %c    %c",
         r->container, file_of(r), (int)r->line, r->maxCount, r->clashes,
         r->inserts, r->maxChain, yn(r->flags, CDR_VOIDCMP),
         yn(r->flags, CDR_VOIDHASH), yn(r->flags, CDR_ALIVE));
  }
}

void vec_printMasterList() {
  Vector *list = vectors.master;
  if (!list) return;
  vec_sort(list, vector_order);
  emit(__LINE__, "# Living Vector Master List:");
  emit(__LINE__, "# ptr    file:line    max_count/capacity    alive");

  // Summary rows, one per creation place (file name object and line), in
  // the order the places are first met in the sorted list, newest first;
  // the total row comes last.
  struct Row {
    const char *file;
    uint32_t line;
    uintmax_t liveVecs, liveCap, deadVecs, deadCap;
  };
  std::vector<Row> rows;
  std::map<std::pair<const char *, uint32_t>, size_t> index;
  Row total{"Total Summary", 0, 0, 0, 0, 0};

  for (uint32_t i = 0; i < vec_size(list); i++) {
    auto *r = (const ContainerDebugRecord *)vec_elementAt(list, i);
    bool alive = contrack_isAlive(r);
    if (alive)
      emit(__LINE__, "# %p    %s:%d    %u/%u    %c", r->container, file_of(r),
           (int)r->line, r->maxCount, r->capacity, 'Y');
    auto [it, fresh] = index.try_emplace({r->file, r->line}, rows.size());
    if (fresh) rows.push_back(Row{r->file, r->line, 0, 0, 0, 0});
    for (Row *row : {&rows[it->second], &total}) {
      if (alive) {
        row->liveVecs++;
        row->liveCap += r->capacity;
      } else {
        row->deadVecs++;
        row->deadCap += r->capacity;
      }
    }
  }

  emit(__LINE__, "# Vector Master List Summary:");
  emit(__LINE__, "#                                                                  Living              Dead                Total");
  emit(__LINE__, "#                                file:line                         vectors/capacity    vectors/capacity    vectors/capacity");
  auto print_row = [](const Row &row) {
    emit(__LINE__, "# %35s:%-5d                        %ju/%ju    %ju/%ju    %ju/%ju",
         row.file ? row.file : "(null)", (int)row.line, row.liveVecs, row.liveCap,
         row.deadVecs, row.deadCap, row.liveVecs + row.deadVecs,
         row.liveCap + row.deadCap);
  };
  for (size_t i = rows.size(); i-- > 0;) print_row(rows[i]);
  print_row(total);
}
