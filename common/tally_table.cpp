// Counting table (see tally_table.h).
#include "common/tally_table.h"

#include <cstdlib>

#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/vector.h"

namespace {

// The compare function of the table being sorted (sorting is not reentrant
// across tables, and the programs are single-threaded).
TallyCompare gSortCompare = nullptr;

int compareEntries(const void *l, const void *r) {
  const TallyEntry *a = *static_cast<TallyEntry *const *>(l);
  const TallyEntry *b = *static_cast<TallyEntry *const *>(r);
  if (a->count != b->count) return a->count > b->count ? -1 : 1;
  return gSortCompare ? gSortCompare(a->key, b->key) : 0;
}

void sortTop(TallyTable *t) {
  gSortCompare = t->compare;
  vec_sort(t->topList, compareEntries);
  gSortCompare = nullptr;
}

}  // namespace

TallyTable *tally_new(uint32_t buckets, uint32_t topListSize, TallyHash hash, TallyCompare compare) {
  DB_CHECK(buckets);
  DB_CHECK(topListSize);
  if (buckets == 0) buckets = 1;
  TallyTable *tab = static_cast<TallyTable *>(safe_calloc(sizeof(TallyTable)));
  tab->table = hash_new_func(buckets, hash, nullptr, __FILE__, __LINE__);
  DB_CHECK(tab->table);
  tab->topListSize = topListSize;
  tab->topList = vec_new_func(__FILE__, __LINE__);
  tab->compare = compare;
  return tab;
}

uint32_t tally_add(TallyTable *t, const void *key) {
  DB_CHECK(t != NULL);
  if (t == nullptr) return 0;
  TallyEntry *te = static_cast<TallyEntry *>(hash_lookup(t->table, const_cast<void *>(key)));
  if (te) {
    te->count++;
    DB_CHECK(te->count != 0);
  } else {
    te = static_cast<TallyEntry *>(safe_calloc(sizeof(TallyEntry)));
    DB_CHECK(te);
    te->key = key;
    te->count = 1;
    hash_insert_func(t->table, const_cast<void *>(key), te, __FILE__, __LINE__);
  }
  if (te->inTopList) {
    sortTop(t);
    return te->count;
  }
  if (vec_size(t->topList) < t->topListSize) {
    vec_add(t->topList, te);
    te->inTopList = 1;
    sortTop(t);
    return te->count;
  }
  uint32_t lastIndex = vec_size(t->topList) - 1;
  TallyEntry *last = static_cast<TallyEntry *>(vec_elementAt(t->topList, lastIndex));
  if (last == nullptr || last->count >= te->count) return te->count;
  last->inTopList = 0;
  vec_setAt(t->topList, te, lastIndex);
  te->inTopList = 1;
  sortTop(t);
  return te->count;
}

const void *tally_top(TallyTable *t) {
  DB_CHECK(t != NULL);
  if (t == nullptr) return nullptr;
  TallyEntry *e = static_cast<TallyEntry *>(vec_elementAt(t->topList, 0));
  return e ? e->key : nullptr;
}

Vector *tally_topList(TallyTable *t) { return t ? t->topList : nullptr; }
const void *tally_entryKey(const TallyEntry *e) { return e ? e->key : nullptr; }
uint32_t tally_entryCount(const TallyEntry *e) { return e ? e->count : 0; }

void tally_freeEntries(TallyTable *t) {
  DB_CHECK(t != NULL);
  if (t == nullptr) return;
  Vector *entries = hash_values(t->table);
  for (uint32_t i = 0; i < vec_size(entries); i++) free(vec_elementAt(entries, i));
  vec_destroy(entries);
}

void tally_reset(TallyTable *t) {
  if (t == nullptr) return;
  tally_freeEntries(t);
  hash_removeAll(t->table);
  vec_removeAll(t->topList);
}

void tally_destroy(TallyTable *t) {
  if (t == nullptr) return;
  tally_freeEntries(t);
  hash_destroy(t->table);
  vec_destroy(t->topList);
  free(t);
}
